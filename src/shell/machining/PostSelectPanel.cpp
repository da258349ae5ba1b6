/*
 * Builds the post-processor page and keeps the configuration's Pst in step with the drop-down.
 * Fill installs the shipped definitions the user lacks and lists the pst folder in the order
 * OrderForChoice gives. It attaches to each name the first description line of its file, which the
 * delegate draws under the name. It then selects the configured name or, while PstChosen is unset,
 * selects none and shows the asking label. Choose writes Pst and PstChosen, leaves asking mode,
 * brings the drop-down and the description in line, then calls OnPostChosen. The Filling flag
 * keeps changes the code itself makes from reaching Choose.
 */
#include "shell/machining/PostSelectPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "nc/PostProcessor.h"
#include "platform/Folders.h"
#include "shell/main/AppContext.h"

namespace vorlan {

namespace {

// The data of a list entry: the line on which machines the definition is for.
constexpr int MachinesRole = Qt::UserRole + 1;

// The drop-down of definitions: each name with the line on which machines it is for below it.
class TPostItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style first draws the background and selection with the text cleared. Then the name is
  // drawn in bold on the first line, and the machines line, cut with an ellipsis at the box width,
  // is drawn in the normal font below it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString machines = index.data(MachinesRole).toString();
    // Without clearing, the style would draw the name a second time under the bold one.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect box = option.rect.adjusted(6, 2, -6, -2);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int line = QFontMetrics(bold).height();
    painter->drawText(QRect(box.left(), box.top(), box.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    if (!machines.isEmpty()) {
      painter->setFont(option.font);
      painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
      const QString shown = QFontMetrics(option.font).elidedText(machines, Qt::ElideRight, box.width());
      painter->drawText(QRect(box.left(), box.top() + line, box.width(), box.height() - line),
                        Qt::AlignLeft | Qt::AlignTop, shown);
    }
    painter->restore();
  }

  // The height is one line of the option font, or two when there is a machines line, plus 6
  // pixels: with a 16-pixel font and a machines line that is 2*16+6 = 38.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int lines = index.data(MachinesRole).toString().isEmpty() ? 1 : 2;
    size.setHeight(lines * QFontMetrics(option.font).height() + 6);
    return size;
  }
};

// The first description line of a definition: which machines it is for. Empty when it has none or
// cannot be read (the description list says why when it is chosen).
std::string MachinesOf(const std::string& fileName, double systemTol) {
  TPostProcessor definition;
  // A definition that loads but throws, fails to load or has no description lines all give the
  // empty string. The entry then simply has no second line.
  try {
    if (definition.LoadPostFile(fileName, systemTol) && !definition.PostComment.empty())
      return definition.PostComment.front();
  } catch (const EPostProcessorError&) {
  }
  return {};
}

}  // namespace

TPostSelectPanel::TPostSelectPanel(TAppContext& context, QWidget* parent) : QWidget(parent), Context(context) {
  setObjectName("tabPostSel");
  auto* nameLabel = new QLabel("Post-processor", this);
  nameLabel->setObjectName("lblPostName");
  ChooseLabel = new QLabel(this);
  ChooseLabel->setObjectName("lblPstChoose");
  ChooseLabel->setWordWrap(true);
  ChooseLabel->hide();
  NameBox = new QComboBox(this);
  NameBox->setObjectName("cboPostName");
  NameBox->setItemDelegate(new TPostItemDelegate(NameBox));
  auto* descriptionLabel = new QLabel("Description", this);
  descriptionLabel->setObjectName("lblPstCommento");
  DescriptionList = new QListWidget(this);
  DescriptionList->setObjectName("lstPstCommento");
  DescriptionList->setWordWrap(true);
  DescriptionList->setSelectionMode(QAbstractItemView::NoSelection);
  EditButton = new QPushButton("Edit...", this);
  EditButton->setObjectName("sbtPstEdit");
  EditButton->setEnabled(false);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("sbtPstOk");
  ok->setDefault(true);
  OkButton = ok;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ChooseLabel);
  layout->addWidget(nameLabel);
  layout->addWidget(NameBox);
  layout->addWidget(descriptionLabel);
  layout->addWidget(DescriptionList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(EditButton);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  // Empty names come from clear() and from the -1 index of asking mode, and neither is a choice.
  connect(NameBox, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (!Filling && !name.isEmpty()) Choose(name.toStdString());
  });
  connect(EditButton, &QPushButton::clicked, this, [this] {
    if (OnEdit) OnEdit();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose();
  });
}

void TPostSelectPanel::Fill() {
  // A first run, or definitions added by a newer version: the user gets the shipped ones they lack.
  // Without a writable folder the list shows what is there.
  try {
    // A failure here is ignored, so the list still shows what the folder already holds.
    InstallShippedFiles(Context.ProgramFolder(), Context.UserFolder(), "pst");
  } catch (const EFolderError&) {
  }
  Filling = true;
  NameBox->clear();
  const std::string current = Context.Config().Pst;
  // Asking is true until the user has picked once, whatever Pst holds.
  Asking = !Context.Config().PstChosen;
  bool listed = false;
  for (const std::string& name : OrderForChoice(ListPostNames(PostFolder(Context.UserFolder())))) {
    NameBox->addItem(QString::fromStdString(name));
    const std::string machines = MachinesOf(PostFileName(Context.UserFolder(), name), Context.Config().SystemTol);
    // The same machines line serves as the delegate's data and as the tooltip.
    NameBox->setItemData(NameBox->count() - 1, QString::fromStdString(machines), MachinesRole);
    NameBox->setItemData(NameBox->count() - 1, QString::fromStdString(machines), Qt::ToolTipRole);
    listed = listed || name == current;
  }
  // A configured name without its file stays visible, so the user sees what the posting would use.
  if (!listed && !current.empty() && !Asking) NameBox->addItem(QString::fromStdString(current));
  const std::string ask = Context.Language().LangString(LangKey::ChoosePostText);
  ChooseLabel->setText(QString::fromStdString(ask));
  ChooseLabel->setVisible(Asking);
  if (Asking) {
    NameBox->setPlaceholderText(QString::fromStdString(Context.Language().LangString(LangKey::ChoosePostTitle)));
    // Adding items to an empty combo box makes the first one current, so -1 is needed to show the
    // placeholder instead of a silent choice.
    NameBox->setCurrentIndex(-1);
  } else {
    NameBox->setCurrentText(QString::fromStdString(current));
  }
  Filling = false;
  // OnEdit is read here and in Choose only, so setting it later enables the button at the next
  // Fill or Choose.
  EditButton->setEnabled(static_cast<bool>(OnEdit) && !Asking);
  OkButton->setEnabled(!Asking);
  if (Asking)
    DescriptionList->clear();
  else
    ShowDescription(current);
}

void TPostSelectPanel::Choose(const std::string& name) {
  // The configuration is written before OnPostChosen runs, so the callback finds the new name in
  // Pst.
  Context.Config().Pst = name;
  Context.Config().PstChosen = true;
  if (Asking) {
    Asking = false;
    ChooseLabel->hide();
    OkButton->setEnabled(true);
    EditButton->setEnabled(static_cast<bool>(OnEdit));
  }
  // This differs when Choose is called directly rather than by picking. A name the list lacks is
  // then added so it can be shown, and Filling keeps setCurrentText from calling Choose again.
  if (NameBox->currentText().toStdString() != name) {
    Filling = true;
    if (NameBox->findText(QString::fromStdString(name)) < 0) NameBox->addItem(QString::fromStdString(name));
    NameBox->setCurrentText(QString::fromStdString(name));
    Filling = false;
  }
  ShowDescription(name);
  if (OnPostChosen) OnPostChosen(name);
}

// The description shows the definition's comment lines, a not-in-folder line when loading returns
// false, or a not-read line followed by the error text when loading throws.
void TPostSelectPanel::ShowDescription(const std::string& name) {
  DescriptionList->clear();
  TPostProcessor definition;
  try {
    if (!definition.LoadPostFile(PostFileName(Context.UserFolder(), name), Context.Config().SystemTol)) {
      DescriptionList->addItem(QString::fromStdString(Context.Language().LangString(LangKey::PostNotInFolder)));
      return;
    }
  } catch (const EPostProcessorError& e) {
    DescriptionList->addItem(QString::fromStdString(Context.Language().LangString(LangKey::PostNotReadNothingWritten)));
    DescriptionList->addItem(QString::fromStdString(e.what()));
    return;
  }
  for (const std::string& line : definition.PostComment) DescriptionList->addItem(QString::fromStdString(line));
}

void TPostSelectPanel::keyPressEvent(QKeyEvent* event) {
  // While asking, Enter falls through to the base class, so the keyboard cannot close the page
  // before a definition is chosen.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnClose && !Asking) {
    OnClose();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vorlan

/*
 * Lets the user pick the post-processor: the combo lists the definitions in the user folder, the
 * pick is written to the configuration's Pst, and the list below shows the chosen definition's
 * comment lines or why it could not be read. The Filling flag keeps the combo's change signal from
 * acting while the code itself fills or sets the combo. Editing, closing and reacting to a new
 * choice are optional callbacks; Fill must run before the panel shows anything.
 */
#include "shell/PostSelectPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "nc/PostProcessor.h"
#include "platform/Folders.h"
#include "shell/AppContext.h"

namespace vorlan {

TPostSelectPanel::TPostSelectPanel(TAppContext& context, QWidget* parent) : QWidget(parent), Context(context) {
  setObjectName("tabPostSel");
  auto* nameLabel = new QLabel("Post-processor", this);
  nameLabel->setObjectName("lblPostName");
  NameBox = new QComboBox(this);
  NameBox->setObjectName("cboPostName");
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

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nameLabel);
  layout->addWidget(NameBox);
  layout->addWidget(descriptionLabel);
  layout->addWidget(DescriptionList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(EditButton);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  connect(NameBox, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    // An empty text comes from clearing the combo and is not a choice.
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
    // A folder error is swallowed here, so the list is still built from whatever is already in the
    // user folder.
    InstallShippedFiles(Context.ProgramFolder(), Context.UserFolder(), "pst");
  } catch (const EFolderError&) {
  }
  Filling = true;
  NameBox->clear();
  const std::string current = Context.Config().Pst;
  bool listed = false;
  for (const std::string& name : ListPostNames(PostFolder(Context.UserFolder()))) {
    NameBox->addItem(QString::fromStdString(name));
    // Records whether the configured name has a file among the listed ones.
    listed = listed || name == current;
  }
  // A configured name without its file stays visible, so the user sees what the posting would use.
  if (!listed && !current.empty()) NameBox->addItem(QString::fromStdString(current));
  NameBox->setCurrentText(QString::fromStdString(current));
  Filling = false;
  // The Edit button works only if an edit callback was set before this fill.
  EditButton->setEnabled(static_cast<bool>(OnEdit));
  ShowDescription(current);
}

void TPostSelectPanel::Choose(const std::string& name) {
  // The configuration changes first, whatever the combo shows.
  Context.Config().Pst = name;
  if (NameBox->currentText().toStdString() != name) {
    Filling = true;
    // A name the combo does not have is added first, since setting the current text alone would
    // not select it.
    if (NameBox->findText(QString::fromStdString(name)) < 0) NameBox->addItem(QString::fromStdString(name));
    NameBox->setCurrentText(QString::fromStdString(name));
    Filling = false;
  }
  ShowDescription(name);
  // Listeners are told last, after the combo and the description already show the new name.
  if (OnPostChosen) OnPostChosen(name);
}

void TPostSelectPanel::ShowDescription(const std::string& name) {
  DescriptionList->clear();
  TPostProcessor definition;
  try {
    // A false return and a thrown error are told apart: the first shows only message 789, the
    // second shows message 783 followed by the error's own text.
    if (!definition.LoadPostFile(PostFileName(Context.UserFolder(), name), Context.Config().SystemTol)) {
      DescriptionList->addItem(QString::fromStdString(Context.Language().LangString("789")));
      return;
    }
  } catch (const EPostProcessorError& e) {
    DescriptionList->addItem(QString::fromStdString(Context.Language().LangString("783")));
    DescriptionList->addItem(QString::fromStdString(e.what()));
    return;
  }
  for (const std::string& line : definition.PostComment) DescriptionList->addItem(QString::fromStdString(line));
}

void TPostSelectPanel::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere in the panel acts as OK, but only when a close callback is set; otherwise the
  // key goes on to Qt.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnClose) {
    OnClose();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vorlan

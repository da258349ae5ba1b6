/*
 * Builds the non-modal tab dialog and passes every user action on through its callbacks. The
 * dialog keeps only its widgets and the index of the shape picture shown. Fill, DeleteSelected and
 * DeleteAll set Filling while they change the list or the boxes themselves, so those changes do
 * not come back as OnSelect or OnWidthChanged. Deleting tells the owner the row first and removes
 * the list row afterwards. OK, Cancel and closing the window all call OnClose.
 */
#include "shell/machining/TabDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/machining/OperationPages.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

namespace {

// Latin-1 is enough for the fixed texts passed here.
QLineEdit* Box(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* box = new QLineEdit(QString::fromLatin1(text), parent);
  box->setObjectName(name);
  box->setToolTip(QString::fromLatin1(hint));
  return box;
}

// Uses up to 12 significant digits with no trailing zeros: 2.5 shows as "2.5" and 1.0 as "1".
QString Number(double value) {
  return QString::number(value, 'g', 12);
}

}  // namespace

// Qt::Tool with stays-on-top keeps the dialog above the main window, and being non-modal lets the
// user place tabs in the drawing while it is open.
TTabDialog::TTabDialog(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("frmCncTab");
  setWindowTitle("Tabs");
  setModal(false);

  auto* shape = new QGroupBox("Tab shape", this);
  shape->setObjectName("grpTabSet");
  auto* full = new QRadioButton("Full height", shape);
  full->setObjectName("rbtTabFull");
  full->setChecked(true);
  auto* partial = new QRadioButton("Partial height", shape);
  partial->setObjectName("rbtTabPartial");
  partial->setEnabled(false);
  Thickness = Box(shape, "txtTabThick", "1", "Tab thickness");
  AttachNumberKeys(*Thickness, TNumberKeys::Positive);
  Width = Box(shape, "txtTabWidth", "1", "Tab width");
  AttachNumberKeys(*Width, TNumberKeys::Positive);
  Picture = new QLabel(shape);
  Picture->setObjectName("imgTab");
  Picture->setFixedSize(120, 110);
  auto* shapeGrid = new QGridLayout(shape);
  shapeGrid->addWidget(full, 0, 0, 1, 2);
  shapeGrid->addWidget(partial, 1, 0, 1, 2);
  shapeGrid->addWidget(Picture, 0, 2, 4, 1);
  ThicknessLabel = new QLabel("Thickness", shape);
  ThicknessLabel->setObjectName("lblTabThick");
  shapeGrid->addWidget(ThicknessLabel, 2, 0);
  shapeGrid->addWidget(Thickness, 2, 1);
  auto* widthLabel = new QLabel("Width", shape);
  widthLabel->setObjectName("lblTabWidth");
  shapeGrid->addWidget(widthLabel, 3, 0);
  shapeGrid->addWidget(Width, 3, 1);
  // The width reaches the tabs at every change, as it is typed.
  connect(Width, &QLineEdit::textChanged, this, &TTabDialog::WidthEdited);
  connect(partial, &QRadioButton::toggled, this, &TTabDialog::ShapeChanged);
  // toggled does not fire for the initial state, so the call sets the full-height picture and
  // disables thickness at the start.
  ShapeChanged(false);

  // The setting the contour toolpath leaves its tabs standing by.
  auto* heightRow = new QHBoxLayout;
  auto* heightLabel = new QLabel("Tabs stand above the depth by", this);
  heightLabel->setObjectName("lblTabHeight");
  TabHeight =
      Box(this, "txtTabHeight", "1", "How high every tab of a contour stands above its final depth (a setting)");
  AttachNumberKeys(*TabHeight, TNumberKeys::Positive);
  heightLabel->setBuddy(TabHeight);
  heightRow->addWidget(heightLabel);
  heightRow->addWidget(TabHeight);
  // The height is taken only on Enter or focus loss. Zero, negative or unparsable text is ignored
  // and stays in the box.
  connect(TabHeight, &QLineEdit::editingFinished, this, [this] {
    const auto value = ParseNumberField(TabHeight->text().toStdString());
    if (!Filling && value && *value > 0 && OnHeightChanged) OnHeightChanged(*value);
  });

  auto* positions = new QGroupBox("Tab positions", this);
  positions->setObjectName("grpTabPos");
  auto* manual = new QRadioButton("Place by hand", positions);
  manual->setObjectName("rbtTabManual");
  manual->setChecked(true);
  auto* automatic = new QRadioButton("Place automatically", positions);
  automatic->setObjectName("rbtTabAuto");
  automatic->setEnabled(false);
  Place = new QPushButton("Place tabs", positions);
  Place->setObjectName("sbtTabPos");
  connect(Place, &QPushButton::clicked, this, [this] {
    if (OnPlace) OnPlace();
  });
  // The count box is neither stored nor read; it only shows the default.
  auto* count = Box(positions, "txtTabNum", "2", "Number of tabs");
  count->setEnabled(false);
  auto* countLabel = new QLabel("Number", positions);
  countLabel->setObjectName("lblTabNum");
  countLabel->setEnabled(false);
  TabList = new QListWidget(positions);
  TabList->setObjectName("lstTab");
  TabList->setFrameShape(QFrame::Box);
  TabList->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(this);
  menu->setObjectName("mnuCncTab");
  QAction* deleteOne = menu->addAction("Delete tab");
  deleteOne->setObjectName("mnuTabDel");
  QAction* deleteAll = menu->addAction("Delete all tabs");
  deleteAll->setObjectName("mnuTabDelAll");
  connect(deleteOne, &QAction::triggered, this, &TTabDialog::DeleteSelected);
  connect(deleteAll, &QAction::triggered, this, &TTabDialog::DeleteAll);
  connect(TabList, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->exec(TabList->viewport()->mapToGlobal(at)); });
  // clear() and removals emit -1, which the row check drops.
  connect(TabList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!Filling && row >= 0 && OnSelect) OnSelect(row);
  });
  auto* posGrid = new QGridLayout(positions);
  posGrid->addWidget(manual, 0, 0);
  posGrid->addWidget(Place, 0, 1);
  posGrid->addWidget(automatic, 1, 0);
  posGrid->addWidget(countLabel, 1, 1);
  posGrid->addWidget(count, 1, 2);
  posGrid->addWidget(TabList, 2, 0, 1, 3);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("sbtTabOk");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("sbtTabCancel");
  // OK and Cancel act the same: neither undoes the width changes already passed on. hide() sends
  // no close event, so OnClose runs once.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose();
    hide();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose();
    hide();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(shape);
  layout->addLayout(heightRow);
  layout->addWidget(positions, 1);
  layout->addLayout(buttons);
  resize(280, 420);
}

void TTabDialog::Fill(const std::vector<std::string>& lines, const std::string& widthText, double tabHeight) {
  // The width box's textChanged still fires, but WidthEdited returns while Filling is set, so
  // loading a contour does not report its width back.
  Filling = true;
  TabList->clear();
  for (const std::string& line : lines) TabList->addItem(QString::fromStdString(line));
  Width->setText(QString::fromStdString(widthText));
  TabHeight->setText(Number(tabHeight));
  Filling = false;
}

void TTabDialog::ShapeChanged(bool partial) {
  Thickness->setEnabled(partial);
  ThicknessLabel->setEnabled(partial);
  // Image 9 is full height and image 10 is partial.
  ShownImage = partial ? 10 : 9;
  Picture->setPixmap(HelpPixmap(ShownImage));
}

void TTabDialog::AddLine(const std::string& line) {
  TabList->addItem(QString::fromStdString(line));
}

void TTabDialog::WidthEdited() {
  if (Filling) return;
  // For example "2.5" calls OnWidthChanged(2.5), while "0" or "abc" calls nothing.
  const auto value = ParseNumberField(Width->text().toStdString());
  if (value && *value > 0 && OnWidthChanged) OnWidthChanged(*value);
}

void TTabDialog::DeleteSelected() {
  const int row = TabList->currentRow();
  if (row < 0) return;
  // The owner hears the row before it is taken, so the index still matches its list. Filling stops
  // the row change caused by the removal from being reported as a selection.
  if (OnDelete) OnDelete(row);
  Filling = true;
  delete TabList->takeItem(row);
  Filling = false;
}

void TTabDialog::DeleteAll() {
  if (OnDeleteAll) OnDeleteAll();
  Filling = true;
  TabList->clear();
  Filling = false;
}

// This also covers the title bar's close button, which bypasses OK and Cancel.
void TTabDialog::closeEvent(QCloseEvent* event) {
  if (OnClose) OnClose();
  QDialog::closeEvent(event);
}

}  // namespace vorlan

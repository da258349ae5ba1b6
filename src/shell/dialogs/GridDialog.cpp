/*
 * Edits six numeric steps in editable combo boxes and writes each valid change straight into the
 * viewport's grid fields or the program's snap fields. When a row's link box is checked, the value
 * is mirrored into the partner box. exec() loads the boxes from the configuration under the
 * Loading flag, so filling them is not taken as edits or as show-grid and snap callbacks. In
 * done(), OK first checks every box for a number and then copies the live values into the
 * configuration. Any other result copies the configuration's steps back into the viewport and
 * program and repaints.
 */
#include "shell/dialogs/GridDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "platform/AppConfig.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

namespace {

// Values offered for the grid-step and snap boxes; the boxes are editable, so other numbers may be
// typed.
const QStringList Steps = {"0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25",
                           "0.5",   "1",      "2.5",   "5",    "10",    "25",   "50"};
// Offered only to the two subdivision boxes, indexes 2 and 3.
const QStringList Subdivisions = {"0", "2", "3", "4", "5", "10"};

}  // namespace

TGridDialog::TGridDialog(TAppConfig& config, TQZViewport2D& view, TQZPrg2D& program, TUserServices& services,
                         QWidget* parent)
    : QDialog(parent), Config(config), View(view), Program(program), Services(services) {
  setObjectName("frmGrid");
  setWindowTitle("Grid");
  setModal(true);
  setWhatsThis("Help context 1000");
  // Each row lists X then Y, so row r holds boxes 2r and 2r+1, and Apply finds a box's partner
  // from its parity.
  const char* names[6] = {"nol_cboGridX",    "nol_cboGridY", "nol_cboGridSubX",
                          "nol_cboGridSubY", "nol_cboXSnap", "nol_cboYSnap"};
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("X", this), 0, 1);
  grid->addWidget(new QLabel("Y", this), 0, 2);
  const char* rowLabels[3][2] = {
      {"lblGridStep", "Grid step"}, {"lblGridSub", "Subdivisions"}, {"lblSnap", "Snap step"}};
  const char* linkNames[3] = {"chkUnisceGrid", "chkUnisceSubGrid", "chkUnisceSnap"};
  for (int i = 0; i < 6; ++i) {
    auto* box = new QComboBox(this);
    box->setObjectName(names[i]);
    box->setEditable(true);
    box->addItems(i == 2 || i == 3 ? Subdivisions : Steps);
    AttachNumberKeys(*box->lineEdit(), TNumberKeys::Positive);
    Boxes[i] = box;
    // Each box passes its own index, which Apply maps to the field that box sets.
    connect(box, &QComboBox::currentTextChanged, this, [this, i](const QString& text) { Apply(i, text); });
  }
  for (int r = 0; r < 3; ++r) {
    auto* label = new QLabel(rowLabels[r][1], this);
    label->setObjectName(rowLabels[r][0]);
    grid->addWidget(label, r + 1, 0);
    grid->addWidget(Boxes[2 * r], r + 1, 1);
    grid->addWidget(Boxes[2 * r + 1], r + 1, 2);
    Links[r] = new QCheckBox("Link X and Y", this);
    Links[r]->setObjectName(linkNames[r]);
    // Links start checked, so a new dialog edits X and Y together.
    Links[r]->setChecked(true);
    grid->addWidget(Links[r], r + 1, 3);
  }
  ShowGrid = new QCheckBox("Show grid", this);
  ShowGrid->setObjectName("chkShowGrid");
  SnapToGrid = new QCheckBox("Snap to grid", this);
  SnapToGrid->setObjectName("chkSnap2Grid");
  // Loading keeps Load's setChecked calls from reaching the main window's callbacks.
  connect(ShowGrid, &QCheckBox::toggled, this, [this](bool on) {
    if (!Loading && OnShowGrid) OnShowGrid(on);
  });
  connect(SnapToGrid, &QCheckBox::toggled, this, [this](bool on) {
    if (!Loading && OnSnapToGrid) OnSnapToGrid(on);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("sbtOk");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("sbtCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(ShowGrid);
  layout->addWidget(SnapToGrid);
  layout->addWidget(buttons);
}

int TGridDialog::exec() {
  Load();
  return QDialog::exec();
}

void TGridDialog::Load() {
  // Set before the boxes are filled: each setEditText raises currentTextChanged, and Apply returns
  // at once while this is true.
  Loading = true;
  const double values[6] = {Config.GridX, Config.GridY, Config.SubGridX, Config.SubGridY, Config.SnapX, Config.SnapY};
  for (int i = 0; i < 6; ++i) Boxes[i]->setEditText(QString::fromStdString(Config.FormatLength(values[i])));
  ShowGrid->setChecked(Config.ShowGrid);
  SnapToGrid->setChecked(Config.SnapToGrid);
  Loading = false;
}

void TGridDialog::Apply(int box, const QString& text) {
  if (Loading) return;
  // A box that holds no number (a lone point, an empty box) changes nothing until it does.
  const std::optional<double> value = ParseNumberField(text.toStdString());
  // Negative values are dropped as well, so a typed "-1" leaves the field at its last accepted
  // value.
  if (!value || *value < 0) return;
  auto set = [this](int which, double v) {
    switch (which) {
      case 0:
        View.GridDeltaX = v;
        break;
      case 1:
        View.GridDeltaY = v;
        break;
      case 2:
        View.GridSubX = v;
        break;
      case 3:
        View.GridSubY = v;
        break;
      case 4:
        Program.XSnap = v;
        break;
      default:
        Program.YSnap = v;
        break;
    }
  };
  set(box, *value);
  // Pairs are (0,1), (2,3) and (4,5); for example, box 3 gives pair 1 and partner 2.
  const int pair = box / 2;
  if (Links[pair]->isChecked()) {
    const int other = box % 2 == 0 ? box + 1 : box - 1;
    // The partner box is only rewritten when its text differs.
    if (Boxes[other]->currentText() != text) {
      const bool loading = Loading;
      Loading = true;  // the copy is applied here, not by its own change handler
      Boxes[other]->setEditText(text);
      Loading = loading;
    }
    set(other, *value);
  }
  // Boxes 0 to 3 change the viewport's grid and need a repaint; boxes 4 and 5 only set program
  // fields.
  if (box < 4) View.Repaint();
}

void TGridDialog::done(int result) {
  if (result == QDialog::Accepted) {
    // A box that holds no number refuses OK, naming the box; nothing is kept.
    const char* labels[3] = {"lblGridStep", "lblGridSub", "lblSnap"};
    // A failing box is named by its row label plus X or Y, for example "Subdivisions Y" for box 3.
    // The first failure returns without calling QDialog::done, so the dialog stays open.
    for (int i = 0; i < 6; ++i) {
      const QLineEdit* edit = Boxes[i]->lineEdit();
      const auto* label = findChild<QLabel*>(labels[i / 2]);
      const std::string field = (label ? label->text().toStdString() : std::string()) + (i % 2 ? " Y" : " X");
      if (!ReadNumberField(*edit, field, Services, windowTitle().toStdString())) return;
    }
    Config.GridX = View.GridDeltaX;
    Config.GridY = View.GridDeltaY;
    Config.SubGridX = View.GridSubX;
    Config.SubGridY = View.GridSubY;
    Config.ShowGrid = View.ShowGrid;
    Config.SnapX = Program.XSnap;
    Config.SnapY = Program.YSnap;
    Config.SnapToGrid = SnapToGrid->isChecked();
  } else {
    // Only the steps are undone. Show-grid and snap-to-grid reached the callbacks when they were
    // toggled and are not reverted here.
    Program.XSnap = Config.SnapX;
    Program.YSnap = Config.SnapY;
    View.GridDeltaX = Config.GridX;
    View.GridDeltaY = Config.GridY;
    View.GridSubX = Config.SubGridX;
    View.GridSubY = Config.SubGridY;
    View.Repaint();
  }
  QDialog::done(result);
}

}  // namespace vorlan

/*
 * Builds the four transform sheets and ties them to the shared transform settings. An edit in a
 * field writes into the settings and, when the mouse is off the view, sends the matching user
 * event to the running command. The settings' show callbacks carry the command's values back into
 * the fields. Fill copies all settings into every sheet's controls under the Filling guard, so
 * those writes do not come back as edits. The tool window is hidden through the program's idle
 * callback once no command runs.
 */
#include "shell/panels/TransformPanels.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <string>

#include "interaction/QZPrg2D.h"
#include "platform/AppConfig.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// Tab name, title key and client size that Show passes to the tool window for one transform kind.
struct TPanelShape {
  const char* Tab;
  const char* TitleKey;
  int Width;
  int Height;
};

const TPanelShape& ShapeOf(TTransformKind kind) {
  // Indexed by the kind's numeric value, so the entries must stay in the order of TTransformKind's
  // values: move, rotate, scale, mirror.
  static const TPanelShape shapes[] = {{"tabTranslate", "twTrans", 250, 214},
                                       {"tabRotate", "twRotate", 250, 213},
                                       {"tabScale", "twScale", 250, 258},
                                       {"tabMirror", "twMirror", 250, 214}};
  return shapes[static_cast<int>(kind)];
}

// The title keys of the four sheets: the idle hook hides the tool window only when one of these is
// showing, so another command's panel is left alone.
bool IsTransformPanel(const std::string& titleKey) {
  return titleKey == "twTrans" || titleKey == "twRotate" || titleKey == "twMirror" || titleKey == "twScale";
}

QGridLayout* GridOf(QWidget* sheet) {
  return static_cast<QGridLayout*>(sheet->layout());
}

}  // namespace

TTransformPanels::TTransformPanels(TTransformSettings& settings, TToolWindow& tools, TQZPrg2D& program, QWidget& view,
                                   const TAppConfig& config, QObject* parent)
    : TToolPanel(tools, parent), Settings(settings), Program(program), Config(config) {
  setObjectName("TransformPanels");
  // Captures the view by reference, so the view must outlive this object for as long as
  // MouseOverView can be called.
  MouseOverView = [&view] { return view.underMouse(); };
  BuildMove();
  BuildRotate();
  BuildMirror();
  BuildScale();

  Settings.OnShowPanel = [this](TTransformKind kind) { Show(kind); };
  // The command reports its values here: the settings take them, and each field shows them unless
  // the user is typing in it (see SetShown).
  Settings.OnShowMove = [this](double dx, double dy) {
    Settings.Dx = dx;
    Settings.Dy = dy;
    SetShown(TransDx, dx);
    SetShown(TransDy, dy);
  };
  Settings.OnShowAngle = [this](double degrees) {
    Settings.Angle = degrees;
    SetShown(RotateAngle, degrees);
  };
  Settings.OnShowScale = [this](double sx, double sy) {
    Settings.ScaleX = sx;
    SetShown(ScaleX, sx);
    // With uniform scaling only the X factor is kept and shown; the Y field and ScaleY stay as
    // they were.
    if (!Settings.ScaleUniform) {
      Settings.ScaleY = sy;
      SetShown(ScaleY, sy);
    }
  };
  // The panel belongs to its command: when nothing runs any more, it goes.
  Program.OnIdle = [this, previous = std::move(Program.OnIdle)] {
    // An idle callback installed earlier runs first, so this hook chains onto it rather than
    // replacing it.
    if (previous) previous();
    // HideNow rather than HidePanel: the window goes at once, and its clean-up steps run.
    if (Tools.PanelShowing() && IsTransformPanel(Tools.PanelTitleKey())) Tools.HideNow();
  };
}

TTransformPanels::~TTransformPanels() {
  // Clears the callbacks that capture this, so the settings never call into a destroyed panel.
  Settings.OnShowPanel = nullptr;
  Settings.OnShowMove = nullptr;
  Settings.OnShowAngle = nullptr;
  Settings.OnShowScale = nullptr;
}

// Adds a caption and a number box as one row; the name must begin with a three-letter prefix,
// which the caption's name replaces with lbl.
QLineEdit* TTransformPanels::NumberBox(QWidget* sheet, const char* name, const char* label, bool integer) {
  auto* caption = new QLabel(label, sheet);
  caption->setObjectName(QString("lbl") + (name + 3));  // txtTransDx: lblTransDx
  auto* box = new QLineEdit(sheet);
  box->setObjectName(name);
  // Only the copy counts are integer boxes; the typed values take signed decimals.
  AttachNumberKeys(*box, integer ? TNumberKeys::Integers : TNumberKeys::Signed);
  AddRow(sheet, caption, box);
  return box;
}

void TTransformPanels::AddCopyControls(QWidget* sheet, const char* moveName, const char* copyName,
                                       const char* repeatName, const char* repeatLabel) {
  auto* move = new QRadioButton("Move", sheet);
  move->setObjectName(moveName);
  auto* copy = new QRadioButton("Copy", sheet);
  copy->setObjectName(copyName);
  AddRow(sheet, move, copy);
  // Each pair of choices is a group of its own on the sheet.
  auto* group = new QButtonGroup(sheet);
  group->addButton(move);
  group->addButton(copy);
  // Only Copy is connected: the button group keeps the pair exclusive, so checking Move unchecks
  // Copy and this handler runs with false.
  connect(copy, &QRadioButton::toggled, this, [this](bool on) {
    if (Filling) return;
    Settings.CopyMode = on;
    Fill();  // every panel shows the same choice
  });
  MoveCopy.emplace_back(move, copy);
  if (!repeatName) return;
  QLineEdit* repeat = NumberBox(sheet, repeatName, repeatLabel, true);
  // A count is taken only when it parses to 0 or more and below a million; the cast truncates, so
  // 2.7 gives 2 copies, and the other sheets' count boxes get the same text.
  connect(repeat, &QLineEdit::textEdited, this, [this, repeat](const QString& text) {
    // A count that is not (yet) a number changes nothing.
    if (std::optional<double> value = ParseNumberField(text.toStdString()); value && *value >= 0 && *value < 1e6) {
      Settings.Copies = static_cast<int>(*value);
      for (QLineEdit* other : Repeats)
        if (other != repeat) other->setText(text);
    }
  });
  // Enter in a count box accepts the transform, as OK does.
  connect(repeat, &QLineEdit::returnPressed, this, [this] { Program.SendUserEvent(UserCode::Done); });
  Repeats.push_back(repeat);
}

void TTransformPanels::AddOk(QWidget* sheet, const char* name) {
  auto* ok = new QPushButton("OK", sheet);
  ok->setObjectName(name);
  connect(ok, &QPushButton::clicked, this, [this] { Program.SendUserEvent(UserCode::Done); });
  QGridLayout* grid = GridOf(sheet);
  grid->addWidget(ok, grid->rowCount(), 1);
  // After addWidget the row count has grown by one, so the stretch goes to an empty row below OK.
  grid->setRowStretch(grid->rowCount(), 1);  // the controls keep together at the top
}

void TTransformPanels::BuildMove() {
  QWidget* sheet = NewSheet("tabTranslate", "Move");
  auto* help = new QLabel("Click the base point and the destination, or type the move and press OK.", sheet);
  help->setObjectName("lblTransHelp");
  help->setWordWrap(true);
  AddRow(sheet, help);
  AddCopyControls(sheet, "rbtTransMove", "rbtTransCopy", "txtTransRepeat", "Copies");
  TransDx = NumberBox(sheet, "txtTransDx", "Move X", false);
  TransDy = NumberBox(sheet, "txtTransDy", "Move Y", false);
  connect(TransDx, &QLineEdit::textEdited, this, [this] { Typed(TransDx, Settings.Dx, UserCode::TypedMove); });
  connect(TransDy, &QLineEdit::textEdited, this, [this] { Typed(TransDy, Settings.Dy, UserCode::TypedMove); });
  AddOk(sheet, "sbtTranslateOk");
}

void TTransformPanels::BuildRotate() {
  QWidget* sheet = NewSheet("tabRotate", "Rotate");
  auto* help = new QLabel("Click the centre and a point in the direction, or type the angle and press OK.", sheet);
  help->setObjectName("lblRotateHelp");
  help->setWordWrap(true);
  AddRow(sheet, help);
  AddCopyControls(sheet, "rbtRotateMove", "rbtRotateCopy", "txtRotateRepeat", "Copies");
  RotateAngle = NumberBox(sheet, "txtRotateAngle", "Angle (degrees)", false);
  connect(RotateAngle, &QLineEdit::textEdited, this,
          [this] { Typed(RotateAngle, Settings.Angle, UserCode::TypedRotation); });
  AddOk(sheet, "sbtRotateOk");
}

void TTransformPanels::BuildMirror() {
  QWidget* sheet = NewSheet("tabMirror", "Mirror");
  auto* help = new QLabel("Click two points of the mirror line, or choose an axis.", sheet);
  help->setObjectName("lblMirrorHelp");
  help->setWordWrap(true);
  AddRow(sheet, help);
  AddCopyControls(sheet, "rbtMirrorMove", "rbtMirrorCopy", nullptr, nullptr);
  auto* label = new QLabel("Axis", sheet);
  label->setObjectName("lblMirrorAxis");
  AddRow(sheet, label);
  MirrorAxis = new QListWidget(sheet);
  MirrorAxis->setObjectName("gprMirrorAxis");
  MirrorAxis->addItems({"By two points", "Across the X axis", "Across the Y axis", "Through the origin"});
  MirrorAxis->setSelectionMode(QAbstractItemView::SingleSelection);
  AddRow(sheet, MirrorAxis);
  connect(MirrorAxis, &QListWidget::currentRowChanged, this, [this](int row) {
    // currentRowChanged gives -1 when the selection is cleared; only rows 0 to 3, the four listed
    // axes, are stored, in the list's order.
    if (!Filling && row >= 0 && row <= 3) Settings.MirrorAxis = static_cast<TMirrorAxis>(row);
  });
}

void TTransformPanels::BuildScale() {
  QWidget* sheet = NewSheet("tabScale", "Scale");
  auto* help = new QLabel("Click the base point and drag, or type the factors and press OK.", sheet);
  help->setObjectName("lblScaleHelp");
  help->setWordWrap(true);
  AddRow(sheet, help);
  AddCopyControls(sheet, "rbtScaleMove", "rbtScaleCopy", "txtScaleRepeat", "Copies");
  Uniform = new QRadioButton("Uniform", sheet);
  Uniform->setObjectName("rbtScaleUniform");
  NonUniform = new QRadioButton("Non-uniform", sheet);
  NonUniform->setObjectName("rbtScaleNonUniform");
  AddRow(sheet, Uniform, NonUniform);
  auto* group = new QButtonGroup(sheet);
  group->addButton(Uniform);
  group->addButton(NonUniform);
  // Only Uniform is connected; the group makes a check of Non-uniform uncheck it, and the Y factor
  // is enabled only when not uniform.
  connect(Uniform, &QRadioButton::toggled, this, [this](bool on) {
    if (Filling) return;
    Settings.ScaleUniform = on;
    ScaleY->setEnabled(!on);
  });
  ScaleX = NumberBox(sheet, "txtScaleX", "Factor X", false);
  ScaleY = NumberBox(sheet, "txtScaleY", "Factor Y", false);
  connect(ScaleX, &QLineEdit::textEdited, this, [this] { Typed(ScaleX, Settings.ScaleX, UserCode::TypedScale); });
  connect(ScaleY, &QLineEdit::textEdited, this, [this] { Typed(ScaleY, Settings.ScaleY, UserCode::TypedScale); });
  AddOk(sheet, "sbtScaleOk");
}

void TTransformPanels::Fill() {
  // Filling makes the handlers above ignore the changes these setters cause, so filling never
  // writes back into the settings or re-enters Fill.
  Filling = true;
  for (auto& [move, copy] : MoveCopy) {
    move->setChecked(!Settings.CopyMode);
    copy->setChecked(Settings.CopyMode);
  }
  // A count below 1 is shown as 1, so 0 copies reads 1.
  for (QLineEdit* repeat : Repeats) repeat->setText(QString::number(std::max(1, Settings.Copies)));
  TransDx->setText(QString::fromStdString(Config.FormatLength(Settings.Dx)));
  TransDy->setText(QString::fromStdString(Config.FormatLength(Settings.Dy)));
  RotateAngle->setText(QString::fromStdString(Config.FormatLength(Settings.Angle)));
  ScaleX->setText(QString::fromStdString(Config.FormatLength(Settings.ScaleX)));
  ScaleY->setText(QString::fromStdString(Config.FormatLength(Settings.ScaleY)));
  ScaleY->setEnabled(!Settings.ScaleUniform);
  Uniform->setChecked(Settings.ScaleUniform);
  NonUniform->setChecked(!Settings.ScaleUniform);
  MirrorAxis->setCurrentRow(static_cast<int>(Settings.MirrorAxis));
  Filling = false;
}

void TTransformPanels::Show(TTransformKind kind) {
  // Fills first so the sheet opens with the current settings; ShowPanel ignores the call while any
  // panel is showing.
  Fill();
  const TPanelShape& shape = ShapeOf(kind);
  Tools.ShowPanel({shape.Tab}, shape.TitleKey, shape.Width, shape.Height);
}

void TTransformPanels::Typed(QLineEdit* box, double& value, UserCode userEvent) {
  // A text that is not (yet) a number, "-" or "2." while typing, changes nothing.
  const std::optional<double> number = ParseNumberField(box->text().toStdString());
  if (!number) return;
  value = *number;
  // With the mouse over the view the value waits in the settings; with no MouseOverView set it is
  // always sent.
  if (!MouseOverView || !MouseOverView()) Program.SendUserEvent(userEvent);
}

void TTransformPanels::SetShown(QLineEdit* box, double value) {
  // The field being typed in keeps what the user typed.
  if (box->hasFocus() || !std::isfinite(value)) return;
  box->setText(QString::fromStdString(Config.FormatLength(value)));
}

}  // namespace vorlan

/*
 * Builds the points-along page and keeps its fields, the working chains and the view in step.
 * Edits to the count, the diameter or the check boxes run Preview. Preview copies the fields into
 * Settings.Options, places points along the working chains, writes the chain length and spacing
 * back into the page, and draws the result over a freshly repainted view. ChainLength is shared
 * between Preview, which measures it, and SpacingEntered, which divides it by the typed spacing to
 * get a new count. Show resets ChainLength to zero, so Enter in the spacing field does nothing
 * until a preview has measured a chain. OK commits through CommitPointsAlong, and Cancel drops the
 * working chains.
 */
#include "shell/panels/ConstructionPanels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <optional>

#include "editing/Chains.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "platform/AppConfig.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

constexpr const char* TabName = "tabPtAlong";
constexpr const char* TitleKey = "twPtAlong";

// Adds a caption and an edit box as a new row below the grid's current rows. The caption's name
// replaces the first three characters of the box's name with "lbl", so every name passed in must
// start with a three-letter prefix.
QLineEdit* NumberBox(QWidget* sheet, QGridLayout* grid, const char* name, const char* label, TNumberKeys keys) {
  auto* caption = new QLabel(label, sheet);
  caption->setObjectName(QString("lbl") + (name + 3));  // txtNumPtAlong: lblNumPtAlong
  auto* box = new QLineEdit(sheet);
  box->setObjectName(name);
  AttachNumberKeys(*box, keys);
  const int row = grid->rowCount();
  grid->addWidget(caption, row, 0);
  grid->addWidget(box, row, 1);
  return box;
}

}  // namespace

TPointsAlongPanel::TPointsAlongPanel(TPointsAlongSettings& settings, TChainContext& chains, TToolWindow& tools,
                                     TQZPrg2D& program, const TAppConfig& config, QObject* parent)
    : TToolPanel(tools, parent), Settings(settings), Chains(chains), Program(program), Config(config) {
  setObjectName("PointsAlongPanel");
  Sheet = NewSheet(TabName, "Points along");
  auto* grid = static_cast<QGridLayout*>(Sheet->layout());

  PickButton = new QPushButton("Select chain", Sheet);
  PickButton->setObjectName("sbtPtAlongChain");
  PickButton->setToolTip("Pick the chain to place points along");
  grid->addWidget(PickButton, 0, 0, 1, 2);
  Count = NumberBox(Sheet, grid, "txtNumPtAlong", "Number of points", TNumberKeys::Integers);
  Count->setText("3");
  Spacing = NumberBox(Sheet, grid, "txtBtPoints", "Spacing", TNumberKeys::Positive);
  Spacing->setText("3");
  Length = NumberBox(Sheet, grid, "txtLength", "Chain length", TNumberKeys::Positive);
  // The length is only ever written by Preview and cannot be typed in.
  Length->setReadOnly(true);
  MakePoints = new QCheckBox("Points", Sheet);
  MakePoints->setObjectName("chkAlPoints");
  MakeHoles = new QCheckBox("Holes", Sheet);
  MakeHoles->setObjectName("chkAlHoles");
  grid->addWidget(MakePoints, grid->rowCount(), 0);
  // Adding the Points box raised the row count, so subtracting one puts Holes on the same row.
  grid->addWidget(MakeHoles, grid->rowCount() - 1, 1);
  HoleDiameter = NumberBox(Sheet, grid, "txtHoleDia", "Hole diameter", TNumberKeys::Positive);
  HoleDiameter->setText("1");
  Ok = new QPushButton("OK", Sheet);
  Ok->setObjectName("sbtPtAlongOk");
  CancelButton = new QPushButton("Cancel", Sheet);
  CancelButton->setObjectName("sbtPtAlongCan");
  const int last = grid->rowCount();
  grid->addWidget(Ok, last, 0);
  grid->addWidget(CancelButton, last, 1);
  // The stretch row below the buttons takes any spare height, keeping the fields packed at the
  // top.
  grid->setRowStretch(last + 1, 1);

  connect(PickButton, &QPushButton::clicked, this,
          [this] { StartPointsAlongPick(Program, Chains, [this](TCatena&) { ChainPicked(); }); });
  connect(Count, &QLineEdit::textChanged, this, [this] { Preview(); });
  connect(HoleDiameter, &QLineEdit::textChanged, this, [this] { Preview(); });
  connect(MakePoints, &QCheckBox::toggled, this, [this] { Preview(); });
  connect(MakeHoles, &QCheckBox::toggled, this, [this] { Preview(); });
  // Spacing reacts only to Enter, not to every edit; Preview's own setText on this field does not
  // emit returnPressed, so preview and spacing cannot trigger each other in a loop.
  connect(Spacing, &QLineEdit::returnPressed, this, [this] { SpacingEntered(); });
  connect(Ok, &QPushButton::clicked, this, [this] { Accept(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });

  Settings.OnShowPage = [this] { Show(); };
}

TPointsAlongPanel::~TPointsAlongPanel() {
  Settings.OnShowPage = nullptr;
}

void TPointsAlongPanel::Show() {
  ChainLength = 0;
  Length->clear();
  Tools.ShowPanel({TabName}, TitleKey, 233, 264);
}

bool TPointsAlongPanel::ReadFields() {
  // Empty fields stop here, so the settings keep their last values and nothing is drawn.
  if (Count->text().isEmpty() || HoleDiameter->text().isEmpty()) return false;
  const std::optional<double> count = ParseNumberField(Count->text().toStdString());
  const std::optional<double> diameter = ParseNumberField(HoleDiameter->text().toStdString());
  if (!count || !diameter) return false;
  // The cap of the walk applies; a count beyond any int is taken as the cap.
  Settings.Options.Count = *count >= MaxPatternPoints ? MaxPatternPoints + 1 : static_cast<int>(*count);
  Settings.Options.HoleRadius = *diameter;
  Settings.Options.Points = MakePoints->isChecked();
  Settings.Options.Holes = MakeHoles->isChecked();
  return true;
}

bool TPointsAlongPanel::Preview() {
  if (!ReadFields()) return false;
  TQZViewport2D* view = Program.Viewport2D();
  if (!view || Chains.WorkingChains.Empty()) return false;
  // Points go on the view drawing's current layer, or on layer 0 when the view has no drawing.
  const std::uint8_t layer = view->CADCmp2D() ? view->CADCmp2D()->CurrentLayer : 0;
  TPointsAlongChains along = PointsAlongChains(Chains.WorkingChains, Settings.Options, layer);
  ChainLength = along.Length;
  Length->setText(QString::fromStdString(Config.FormatLength(along.Length)));
  // Spacing is written back only when the computation yields a positive one, so a value the user
  // typed is not overwritten with zero.
  if (along.Spacing > 0) Spacing->setText(QString::fromStdString(Config.FormatLength(along.Spacing)));
  // The repaint removes the previous preview before the new points are drawn over the view.
  view->Repaint();
  PreviewPointsAlong(*view, along.Result);
  return true;
}

void TPointsAlongPanel::ChainPicked() {
  Preview();
  // The message comes from a second computation and is shown even when Preview returned false.
  TPointsAlongChains along = PointsAlongChains(Chains.WorkingChains, Settings.Options, 0);
  ShowPatternMessage(Program, along.Message);
}

void TPointsAlongPanel::SpacingEntered() {
  const std::optional<double> spacing = ParseNumberField(Spacing->text().toStdString());
  // The negated tests also reject NaN; a zero ChainLength means no chain has been measured since
  // Show.
  if (!spacing || !(*spacing > 0) || !(ChainLength > 0)) return;
  // Example: a 10 mm chain with spacing 3 gives round(3.33) = 3 points. The new text fires
  // textChanged on Count, which runs Preview again.
  const double count = std::round(ChainLength / *spacing);
  Count->setText(QString::number(count >= MaxPatternPoints ? MaxPatternPoints : count, 'f', 0));
}

void TPointsAlongPanel::Accept() {
  // The page closes even when the fields cannot be read; in that case nothing is added.
  if (ReadFields()) CommitPointsAlong(Program, Chains.WorkingChains, Settings.Options);
  Tools.HidePanel();
}

void TPointsAlongPanel::Cancel() {
  ClearChains(Chains);
  // The repaint clears the red preview left on the view.
  if (Program.Viewport2D()) Program.Viewport2D()->Repaint();
  Tools.HidePanel();
}

}  // namespace vorlan

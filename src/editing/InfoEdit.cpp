/*
 * Drives an input panel from a table of modes. Each TModeDef names the caption, row and column
 * titles, gutter, first parameter index, the number of values shown, and whether live read-outs
 * and reruns apply. SetMode rebuilds the grid from the table inside BeginUpdate/EndUpdate, so
 * OnChanged fires once per rebuild. Values live in Parameters, indexed by Base plus row;
 * CellChanged writes typed text back and can ask the window to rerun the command. A THook
 * registered as the entity info hook routes live geometry to the Show*Live read-outs, and
 * ShowObjectInfo fills the grid from a chosen entity.
 */
#include "editing/InfoEdit.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "interaction/QZPrg2D.h"
#include "model/Entities.h"
#include "model/EntityInfoHook.h"
#include "platform/IniFile.h"
#include "platform/Language.h"

namespace vorlan {

namespace {

// How a mode builds the panel. Rows: the gutter title keys; Unchanged keeps rows, columns and base
// (only the caption changes); None hides the grid; Buttons shows the polyline or spline buttons.
enum class TRows { List, Unchanged, None, Buttons };

struct TModeDef {
  PanelMode Mode;
  LangKey Caption;
  TRows Rows;
  std::vector<LangKey> RowKeys;
  std::vector<LangKey> ColumnKeys;
  // Width of the row-title column, taken off the grid width before the rest is shared among the
  // columns.
  int Gutter;
  int Base;  // -1: unchanged
  // How many rows of column 0 SetMode fills from Parameters, starting at Base. BoltCircle, for
  // instance, shows parameters 10 to 14.
  int Values;
  // Whether the panel registers its hook so that entities report live geometry.
  bool Live;
  bool RunsAgain;  // an edit of one of its values runs the mode's command again
  // The command the window runs for it; none: the command reads the value itself.
  std::optional<CommandId> RerunCommand;
};

// Column title sets shared by many modes: coordinate pairs, or a single value column.
const std::vector<LangKey> Xy = {LangKey::ColumnX, LangKey::ColumnY};
const std::vector<LangKey> Value = {LangKey::ColumnValue};

const std::vector<TModeDef>& ModeTable() {
  // Built once on first use. Fillet and CircleTangent2 both use base 25, so they share one radius
  // parameter. Simplify fills only its tolerance row from parameters; ShowCounts fills the other
  // two.
  static const std::vector<TModeDef> table = {
      // clang-format off
      {PanelMode::Point, LangKey::PointTitle, TRows::List,
       {LangKey::PointPosition},
       Xy, 60, 0, 0, true, false, std::nullopt},
      {PanelMode::PointGrid, LangKey::PointGridTitle, TRows::List,
       {LangKey::PointGridRowSpacing, LangKey::PointGridRowDistance, LangKey::PointGridPointsPerRow, LangKey::PointGridRows, LangKey::PointGridAngle},
       Value, 110, 5, 5, false, true, CommandId::PointGrid},
      {PanelMode::BoltCircle, LangKey::BoltCircleTitle, TRows::List,
       {LangKey::BoltCircleRadius, LangKey::BoltCircleFirstAngle, LangKey::BoltCircleAngleStep, LangKey::BoltCirclePoints, LangKey::BoltCircleHoleDiameter},
       Value, 110, 10, 5, false, true, CommandId::BoltCircle},
      {PanelMode::Line, LangKey::LineTitle, TRows::List,
       {LangKey::LineStart, LangKey::LineEnd, LangKey::LineDelta, LangKey::LineLength, LangKey::LineAngle},
       Xy, 60, 0, 0, true, false, std::nullopt},
      {PanelMode::LinePolar, LangKey::LinePolarTitle, TRows::List,
       {LangKey::LinePolarLength, LangKey::LinePolarAngle},
       Value, 100, 15, 2, false, true, CommandId::LinePolar},
      {PanelMode::LineTangentAngle, LangKey::LineTangentAngleTitle, TRows::List,
       {LangKey::LinePolarLength, LangKey::LinePolarAngle},
       Value, 100, 15, 2, false, true, std::nullopt},
      {PanelMode::LineTangent2Arcs, LangKey::LineTangent2ArcsTitle, TRows::None,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::Rectangle, LangKey::RectangleTitle, TRows::List,
       {LangKey::RectangleFirstCorner, LangKey::RectangleOppositeCorner, LangKey::RectangleWidth, LangKey::RectangleHeight},
       Xy, 60, 0, 0, true, false, std::nullopt},
      {PanelMode::CircleCentrePoint, LangKey::CircleCentrePointTitle, TRows::List,
       {LangKey::CircleCentre, LangKey::CirclePoint, LangKey::CircleRadius},
       Xy, 60, 0, 0, true, false, std::nullopt},
      {PanelMode::CircleCentreDiameter, LangKey::CircleCentreDiameterTitle, TRows::List,
       {LangKey::CircleDiameter},
       Value, 100, 20, 1, false, true, CommandId::CircleCentreDiameter},
      {PanelMode::ThreePoints, LangKey::Arc3PointsTitle, TRows::List,
       {LangKey::ArcCentre, LangKey::ArcRadius, LangKey::ArcStartAngle, LangKey::ArcEndAngle},
       Xy, 80, 0, 0, true, false, std::nullopt},
      {PanelMode::ArcCentre, LangKey::ArcCentreTitle, TRows::List,
       {LangKey::ArcCentre, LangKey::ArcRadius, LangKey::ArcStartAngle, LangKey::ArcEndAngle},
       Xy, 80, 0, 0, true, false, std::nullopt},
      {PanelMode::ArcPolar, LangKey::ArcPolarTitle, TRows::List,
       {LangKey::ArcPolarRadius, LangKey::ArcPolarStartAngle, LangKey::ArcPolarEndAngle},
       Value, 100, 22, 3, false, true, CommandId::ArcPolar},
      {PanelMode::CircleTangent1, LangKey::CircleTangent1Title, TRows::Unchanged,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::CircleTangent2, LangKey::CircleTangent2Title, TRows::List,
       {LangKey::CircleTangent2Radius},
       Value, 100, 25, 1, false, true, std::nullopt},
      {PanelMode::Ellipse, LangKey::EllipseTitle, TRows::List,
       {LangKey::EllipseWidth, LangKey::EllipseHeight},
       Value, 80, 0, 0, true, false, std::nullopt},
      {PanelMode::Polyline, LangKey::PolylineTitle, TRows::Buttons,
       {LangKey::PolylineUndoLast, LangKey::PolylineClose},
       {}, 0, 0, 0, false, false, std::nullopt},
      {PanelMode::Spline, LangKey::SplineTitle, TRows::Buttons,
       {LangKey::SplineUndoLast, LangKey::SplineClose},
       {}, 0, 0, 0, false, false, std::nullopt},
      {PanelMode::Fillet, LangKey::FilletTitle, TRows::List,
       {LangKey::FilletRadius},
       Value, 100, 25, 1, false, true, std::nullopt},
      {PanelMode::Trim, LangKey::TrimTitle, TRows::None,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::Break, LangKey::BreakTitle, TRows::None,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::Divide, LangKey::DivideTitle, TRows::Unchanged,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::Join, LangKey::JoinTitle, TRows::None,
       {},
       {}, 0, -1, 0, false, false, std::nullopt},
      {PanelMode::Extend, LangKey::ExtendTitle, TRows::List,
       {LangKey::ExtendLength},
       Value, 100, 26, 1, false, false, std::nullopt},
      {PanelMode::Simplify, LangKey::SimplifyTitle, TRows::List,
       {LangKey::SimplifyTolerance, LangKey::SimplifyPointsBefore, LangKey::SimplifyPointsAfter},
       Value, 100, 28, 1, false, false, std::nullopt},
      {PanelMode::Distance, LangKey::DistanceTitle, TRows::List,
       {LangKey::LineStart, LangKey::LineEnd, LangKey::LineDelta, LangKey::LineLength, LangKey::LineAngle},
       Xy, 60, 0, 0, true, false, std::nullopt},
      // clang-format on
  };
  return table;
}

const TModeDef* FindMode(PanelMode mode) {
  for (const TModeDef& def : ModeTable())
    if (def.Mode == mode) return &def;
  // Modes missing from the table, such as the end of an interaction, return null.
  return nullptr;
}

}  // namespace

std::optional<CommandId> CommandRerunByMode(PanelMode mode) {
  const TModeDef* def = FindMode(mode);
  // Modes that rerun without a command, such as Fillet, read the edited value themselves.
  if (!def || !def->RerunCommand) return std::nullopt;
  return def->RerunCommand;
}

// Receives the entities' reports while live read-outs are on.
class TInfoEdit::THook : public TEntityInfoHook {
 public:
  explicit THook(TInfoEdit& panel) : Panel(panel) {}
  // Each report goes straight to the panel; the Show*Live methods decide whether the current mode
  // uses it.
  void PointInfo(const TPoint2D& p) override { Panel.ShowPointLive(p); }
  void SegmentInfo(const TPoint2D& a, const TPoint2D& b) override { Panel.ShowSegmentLive(a, b); }
  void RectangleInfo(const TPoint2D& a, const TPoint2D& b) override { Panel.ShowRectangleLive(a, b); }
  void CircleInfo(const TPoint2D& c, const TPoint2D& p, double r) override { Panel.ShowCircleLive(c, p, r); }
  void ArcInfo(const TPoint2D& c, double r, double start, double end) override { Panel.ShowArcLive(c, r, start, end); }
  void EllipseInfo(const TPoint2D& a, const TPoint2D& b) override { Panel.ShowEllipseLive(a, b); }

 private:
  TInfoEdit& Panel;
};

TInfoEdit::TInfoEdit(bool unitIsMM, const TLanguage& language, TLengthFormatter formatLength)
    : Language(language), FormatLength(std::move(formatLength)), Hook(std::make_unique<THook>(*this)) {
  // Inch defaults are twentieths of the millimetre ones, through a factor held in single precision.
  const double f = unitIsMM ? 1.0 : static_cast<double>(0.05f);
  // Angles (12, 16, 23, 24) and counts (7, 8, 13) are left unscaled. In inches, the fillet radius
  // 25 × f comes out just above 1.25, because f carries the float rounding of 0.05.
  Parameters[5] = 10 * f;
  Parameters[6] = 10 * f;
  Parameters[7] = 5;
  Parameters[8] = 5;
  Parameters[10] = 50 * f;
  Parameters[12] = 45;
  Parameters[13] = 8;
  Parameters[15] = 50 * f;
  Parameters[16] = 45;
  Parameters[20] = 50 * f;
  Parameters[22] = 50 * f;
  Parameters[23] = 45;
  Parameters[24] = 270;
  Parameters[25] = 25 * f;
  Parameters[26] = 5 * f;
  Parameters[28] = 0.025 * f;
  // The fillet command starts from the same default as parameter 25.
  FilletRadius = Parameters[25];
}

TInfoEdit::~TInfoEdit() {
  // Only this panel's own hook is removed; a hook another panel set is left in place.
  if (EntityInfoHook() == Hook.get()) SetEntityInfoHook(nullptr);
}

std::string TInfoEdit::Text(LangKey key) const {
  return Language.LangString(key);
}

void TInfoEdit::Changed() {
  // While an update is open, changes only mark the panel dirty; EndUpdate then reports once.
  if (Updating > 0) {
    Dirty = true;
    return;
  }
  if (OnChanged) OnChanged();
}

void TInfoEdit::EndUpdate() {
  // Nested updates report only when the outermost one ends. The reset to 0 keeps an unmatched
  // EndUpdate from driving the counter negative.
  if (--Updating > 0) return;
  Updating = 0;
  Dirty = false;
  // OnChanged fires here even when Dirty was never set.
  if (OnChanged) OnChanged();
}

void TInfoEdit::SetGridMetrics(int width, int defaultRowHeight) {
  GridWidth = width;
  DefaultRowHeight = defaultRowHeight;
}

std::string TInfoEdit::Cell(int row, int column) const {
  // Out-of-range requests return an empty string.
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  return Cells[std::size_t(row)][std::size_t(column)];
}

void TInfoEdit::SetCell(int row, int column, std::string text) {
  // Read-outs write only into the rows and columns the grid has.
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
  Cells[std::size_t(row)][std::size_t(column)] = std::move(text);
}

void TInfoEdit::SetPointCells(int row, const TPoint2D& p) {
  SetCell(row, 0, Number(p.X));
  SetCell(row, 1, Number(p.Y));
}

void TInfoEdit::SetRows(const std::vector<LangKey>& titleKeys) {
  ButtonList.clear();
  RowTitles.clear();
  for (const LangKey key : titleKeys) RowTitles.push_back(Text(key));
  // One more row than titles is allowed for. With 5 rows at a default height of 20, the grid is
  // 120 and the group 156.
  GridHeightValue = (RowCount() + 1) * DefaultRowHeight;
  GroupHeightValue = GridHeightValue + 36;
  GridShown = RowCount() > 0;
  // Reshaping clears every cell, so any earlier text is lost.
  Cells.assign(RowTitles.size(), std::vector<std::string>(ColumnTitles.size()));
  Changed();
}

void TInfoEdit::SetColumns(const std::vector<LangKey>& titleKeys, int gutterWidth) {
  ColumnTitles.clear();
  for (const LangKey key : titleKeys) ColumnTitles.push_back(Text(key));
  Gutter = gutterWidth;
  // With a grid of 300, a gutter of 60 and two columns, each column is 120 wide. With no column
  // titles every width is 0 and no division happens.
  Widths.assign(ColumnTitles.size(), ColumnTitles.empty() ? 0 : (GridWidth - gutterWidth) / ColumnCount());
  Cells.assign(RowTitles.size(), std::vector<std::string>(ColumnTitles.size()));
  Changed();
}

void TInfoEdit::SetButtons(const std::vector<std::pair<LangKey, std::pair<int, int>>>& buttons, bool gridVisible) {
  GridShown = gridVisible;
  ButtonList.clear();
  int tag = 0;
  // Tags count up from 0 in order; ButtonClick maps tag 0 to removing the last point and any other
  // tag to closing.
  for (const auto& [key, place] : buttons) ButtonList.push_back({Text(key), place.first, place.second, 120, tag++});
  Changed();
}

void TInfoEdit::SetMode(PanelMode mode) {
  // Any mode change brings the machining tab back to geometry.
  if (Tab == MachiningTab) Tab = GeometryTab;
  GroupShown = true;
  // Picking the same mode again keeps the grid and any typed values; it only reports a change.
  if (mode == ModeValue) {
    Changed();
    return;
  }
  ModeValue = mode;
  BeginUpdate();
  const TModeDef* def = FindMode(mode);
  if (!def) {
    // Mode 0 (the end of an interaction) and the modes no command uses only switch live read-outs off.
    SetLiveInfo(false);
    EndUpdate();
    return;
  }
  ShowingObject = false;
  SetCaption(def->Caption);
  switch (def->Rows) {
    case TRows::List:
      SetRows(def->RowKeys);
      SetColumns(def->ColumnKeys, def->Gutter);
      break;
    case TRows::None:
      SetRows({});
      break;
    case TRows::Unchanged:
      // CircleTangent1 and Divide keep the grid the previous mode built.
      break;
    case TRows::Buttons:
      break;
  }
  // A base of −1 keeps the previous base, so a kept grid keeps reading the same parameters.
  if (def->Base >= 0) Base = def->Base;
  // Example: PointGrid, with base 5 and 5 values, shows parameters 5 to 9 in rows 0 to 4.
  for (int r = 0; r < def->Values; ++r) SetCell(r, 0, Number(GetParameter(r)));
  SetLiveInfo(def->Live);
  if (def->Rows == TRows::Buttons) {
    GroupHeightValue = 120;
    // The buttons sit at fixed places inside a 120-high group, with the grid hidden.
    SetButtons({{def->RowKeys[0], {35, 20}}, {def->RowKeys[1], {35, 50}}}, false);
  }
  EndUpdate();
}

double TInfoEdit::GetParameter(int k) const {
  const int i = Base + k;
  // Indexes outside the array read as 0.
  if (i < 0 || i >= ParameterCount) return 0;
  return Parameters[std::size_t(i)];
}

void TInfoEdit::SetParameter(int row, const std::string& text) {
  const int i = Base + row;
  if (i < 0 || i >= ParameterCount) return;
  // Text that does not parse leaves the stored parameter unchanged.
  if (const std::optional<double> value = ParseFloat(text)) Parameters[std::size_t(i)] = *value;
}

void TInfoEdit::CellChanged(int row, const std::string& text) {
  if (ReadOnly()) return;
  // The typed text stays in the cell until the mode is rebuilt, whether or not it was a number.
  if (row >= 0 && row < RowCount() && ColumnCount() > 0) Cells[std::size_t(row)][0] = text;
  SetParameter(row, text);
  // Keeps the running fillet in step with the edited radius, since Fillet reruns without a
  // command.
  if (ModeValue == PanelMode::Fillet) FilletRadius = GetParameter(0);
  const TModeDef* def = FindMode(ModeValue);
  // Only modes with RunsAgain in the table notify the window.
  if (def && def->RunsAgain && OnParameterEdited) OnParameterEdited(ModeValue);
}

void TInfoEdit::SetLiveInfo(bool live) {
  Live = live;
  if (live) {
    GroupShown = true;
    // Registering replaces whatever hook was set before.
    SetEntityInfoHook(Hook.get());
  } else if (EntityInfoHook() == Hook.get()) {
    SetEntityInfoHook(nullptr);
  }
  Changed();
}

void TInfoEdit::SetPanelVisible(bool visible) {
  GroupShown = visible;
  Changed();
}

void TInfoEdit::ShowCounts(long long a, long long b) {
  BeginUpdate();
  // In Simplify mode these rows are the point counts before and after.
  SetCell(1, 0, std::to_string(a));
  SetCell(2, 0, std::to_string(b));
  EndUpdate();
}

void TInfoEdit::ButtonClick(int tag) {
  // The PolylineInfo mode that ShowObjectInfo sets for polylines is not Polyline, so button clicks
  // there are ignored.
  if (ModeValue != PanelMode::Polyline && ModeValue != PanelMode::Spline) return;
  if (OnUserEvent) OnUserEvent(tag == 0 ? UserCode::RemoveLast : UserCode::Close);
}

// ------------------------------------------------------------------------------------ live read-outs

void TInfoEdit::ShowPointLive(const TPoint2D& p) {
  // Reports arriving in any other mode are dropped.
  if (ModeValue != PanelMode::Point) return;
  BeginUpdate();
  SetPointCells(0, p);
  EndUpdate();
}

void TInfoEdit::ShowSegmentLive(const TPoint2D& a, const TPoint2D& b) {
  if (ModeValue != PanelMode::Line && ModeValue != PanelMode::LinePolar && ModeValue != PanelMode::LineTangentAngle &&
      ModeValue != PanelMode::LineTangent2Arcs && ModeValue != PanelMode::Distance)
    return;
  // The deltas are held in single precision, and the angle is computed from them; the length uses
  // the full points. For a = (0,0) and b = (3,4), the read-out shows delta 3, 4, length 5 and
  // about 53.13°.
  const float dx = static_cast<float>(b.X - a.X);
  const float dy = static_cast<float>(b.Y - a.Y);
  BeginUpdate();
  SetPointCells(0, a);
  SetPointCells(1, b);
  SetCell(2, 0, Number(dx));
  SetCell(2, 1, Number(dy));
  SetCell(3, 0, Number(PointsDistance2D(a, b)));
  SetCell(4, 0, Number(RadToDeg(std::atan2(dy, dx))));
  EndUpdate();
}

void TInfoEdit::ShowRectangleLive(const TPoint2D& a, const TPoint2D& b) {
  // No mode check is made: cells that the current grid lacks are skipped by SetCell.
  BeginUpdate();
  SetPointCells(0, a);
  SetPointCells(1, b);
  SetCell(2, 0, Number(std::fabs(b.X - a.X)));
  SetCell(3, 0, Number(std::fabs(b.Y - a.Y)));
  EndUpdate();
}

void TInfoEdit::ShowCircleLive(const TPoint2D& centre, const TPoint2D& p, double radius) {
  BeginUpdate();
  SetPointCells(0, centre);
  SetPointCells(1, p);
  SetCell(2, 0, Number(radius));
  EndUpdate();
}

void TInfoEdit::ShowArcLive(const TPoint2D& centre, double radius, double startAngle, double endAngle) {
  BeginUpdate();
  SetPointCells(0, centre);
  SetCell(1, 0, Number(radius));
  SetCell(2, 0, Number(RadToDeg(startAngle)));
  SetCell(3, 0, Number(RadToDeg(endAngle)));
  EndUpdate();
}

void TInfoEdit::ShowEllipseLive(const TPoint2D& a, const TPoint2D& b) {
  BeginUpdate();
  // Only the sizes are shown, as absolute differences of the two points.
  SetCell(0, 0, Number(std::fabs(b.X - a.X)));
  SetCell(1, 0, Number(std::fabs(b.Y - a.Y)));
  EndUpdate();
}

// ------------------------------------------------------------------------------- object information

void TInfoEdit::ShowObjectInfo(TObject2D& object) {
  // Objects that are not primitives leave the panel unchanged.
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  if (!primitive) return;
  auto world = [primitive](std::uint32_t i) {
    // A missing control point reads as the origin.
    return i < primitive->ControlPoints().Count() ? primitive->WorldPoint(i) : TPoint2D{0, 0, 1};
  };
  auto grid = [this](LangKey caption, const std::vector<LangKey>& rows, int gutter) {
    SetCaption(caption);
    SetRows(rows);
    SetColumns(Xy, gutter);
  };
  auto noGrid = [this](LangKey caption, LangKey buttonKey) {
    SetCaption(caption);
    SetRows({});
    GroupHeightValue = 120;
    SetButtons({{buttonKey, {35, 20}}}, false);
  };

  BeginUpdate();
  bool shown = true;
  if (object.Is<TPunto2D>()) {
    grid(LangKey::PointTitle, {LangKey::PointPosition}, 60);
    SetPointCells(0, world(0));
  } else if (object.Is<TLine2D>()) {
    grid(LangKey::LineTitle, {LangKey::LineStart, LangKey::LineEnd}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TFrame2D>()) {
    grid(LangKey::RectangleTitle, {LangKey::RectangleFirstCorner, LangKey::RectangleOppositeCorner}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TCerchio2D>()) {
    grid(LangKey::CircleTitle, {LangKey::CircleCentre, LangKey::CircleRadius}, 60);
    const TPoint2D centre = world(0);
    SetPointCells(0, centre);
    // The radius is the distance from the centre to the second control point.
    SetCell(1, 0, Number(PointsDistance2D(centre, world(1))));
  } else if (const auto* arc = dynamic_cast<const TArco2D*>(&object)) {
    grid(LangKey::ArcTitle, {LangKey::ArcCentre, LangKey::ArcRadius, LangKey::ArcStartAngle, LangKey::ArcEndAngle}, 80);
    const TArcGeometry g = arc->GetArcGeometry();
    SetPointCells(0, {g.Centre.X, g.Centre.Y, 1});
    SetCell(1, 0, Number(g.Radius));
    SetCell(2, 0, Number(RadToDeg(g.StartAngle)));
    SetCell(3, 0, Number(RadToDeg(g.EndAngle)));
  } else if (object.Is<TEllipse2D>()) {
    grid(LangKey::EllipseTitle, {LangKey::EllipseWidth, LangKey::EllipseHeight}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TPolyline2D>()) {
    noGrid(LangKey::PolylineTitle, LangKey::PolylineEditNodes);
    // The mode is switched by hand here, without a rebuild through SetMode.
    ModeValue = PanelMode::PolylineInfo;
  } else if (object.Is<TBSpline2D>() || object.Is<TQZBSpline2D>()) {
    noGrid(LangKey::SplineTitle, LangKey::SplineEditNodes);
  } else if (const auto* bitmap = dynamic_cast<const TBitmap2D*>(&object)) {
    grid(LangKey::ImageTitle,
         {LangKey::ImageLowerLeft, LangKey::ImageUpperRight, LangKey::ImagePanelWidth, LangKey::ImagePanelHeight}, 80);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
    // The image's own pixel size is shown in the two size rows.
    SetCell(2, 0, std::to_string(bitmap->Image().Width()));
    SetCell(3, 0, std::to_string(bitmap->Image().Height()));
  } else {
    // Classes not listed leave ShowingObject as it was, though the update still reports a change.
    shown = false;
  }
  if (shown) ShowingObject = true;
  EndUpdate();
}

}  // namespace vorlan

#include "editing/InfoEdit.h"

#include <cmath>
#include <numbers>
#include <optional>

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
  int Mode;
  int Caption;
  TRows Rows;
  std::vector<int> RowKeys;
  std::vector<int> ColumnKeys;
  int Gutter;
  int Base;  // -1: unchanged
  int Values;
  bool Live;
};

const std::vector<int> Xy = {1001, 1002};
const std::vector<int> Value = {1005};

const std::vector<TModeDef>& ModeTable() {
  static const std::vector<TModeDef> table = {
      {1, 1100, TRows::List, {1101}, Xy, 60, 0, 0, true},
      {2, 1110, TRows::List, {1111, 1112, 1113, 1114, 1115}, Value, 110, 5, 5, false},
      {3, 1120, TRows::List, {1121, 1122, 1123, 1124, 1127}, Value, 110, 10, 5, false},
      {5, 1200, TRows::List, {1201, 1202, 1203, 1204, 1205}, Xy, 60, 0, 0, true},
      {6, 1210, TRows::List, {1211, 1212}, Value, 100, 15, 2, false},
      {7, 1220, TRows::List, {1211, 1212}, Value, 100, 15, 2, false},
      {8, 1230, TRows::None, {}, {}, 0, -1, 0, false},
      {9, 1300, TRows::List, {1301, 1302, 1303, 1304}, Xy, 60, 0, 0, true},
      {11, 1410, TRows::List, {1411, 1412, 1413}, Xy, 60, 0, 0, true},
      {12, 1420, TRows::List, {1421}, Value, 100, 20, 1, false},
      {13, 1560, TRows::List, {1511, 1512, 1513, 1514}, Xy, 80, 0, 0, true},
      {14, 1510, TRows::List, {1511, 1512, 1513, 1514}, Xy, 80, 0, 0, true},
      {15, 1520, TRows::List, {1521, 1522, 1523}, Value, 100, 22, 3, false},
      {16, 1530, TRows::Unchanged, {}, {}, 0, -1, 0, false},
      {17, 1540, TRows::List, {1541}, Value, 100, 25, 1, false},
      {19, 1550, TRows::List, {1551, 1552}, Value, 80, 0, 0, true},
      {20, 1600, TRows::Buttons, {1601, 1602}, {}, 0, 0, 0, false},
      {21, 1700, TRows::Buttons, {1701, 1702}, {}, 0, 0, 0, false},
      {25, 2010, TRows::List, {2011}, Value, 100, 25, 1, false},
      {26, 2020, TRows::None, {}, {}, 0, -1, 0, false},
      {27, 2030, TRows::None, {}, {}, 0, -1, 0, false},
      {28, 2040, TRows::Unchanged, {}, {}, 0, -1, 0, false},
      {29, 2050, TRows::None, {}, {}, 0, -1, 0, false},
      {30, 2060, TRows::List, {2061}, Value, 100, 26, 1, false},
      {32, 2090, TRows::List, {2091, 2092, 2093}, Value, 100, 28, 1, false},
      {33, 2200, TRows::List, {1201, 1202, 1203, 1204, 1205}, Xy, 60, 0, 0, true},
  };
  return table;
}

const TModeDef* FindMode(int mode) {
  for (const TModeDef& def : ModeTable())
    if (def.Mode == mode) return &def;
  return nullptr;
}

// The modes whose command runs again when one of its values is edited.
bool RunsAgainOnEdit(int mode) {
  switch (mode) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 12:
    case 15:
    case 17:
    case 25:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Receives the entities' reports while live read-outs are on.
class TInfoEdit::THook : public TEntityInfoHook {
 public:
  explicit THook(TInfoEdit& panel) : Panel(panel) {}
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
  FilletRadius = Parameters[25];
}

TInfoEdit::~TInfoEdit() {
  if (EntityInfoHook() == Hook.get()) SetEntityInfoHook(nullptr);
}

std::string TInfoEdit::Text(int key) const {
  return Language.LangString(std::to_string(key));
}

void TInfoEdit::Changed() {
  if (Updating > 0) {
    Dirty = true;
    return;
  }
  if (OnChanged) OnChanged();
}

void TInfoEdit::EndUpdate() {
  if (--Updating > 0) return;
  Updating = 0;
  Dirty = false;
  if (OnChanged) OnChanged();
}

void TInfoEdit::SetGridMetrics(int width, int defaultRowHeight) {
  GridWidth = width;
  DefaultRowHeight = defaultRowHeight;
}

std::string TInfoEdit::Cell(int row, int column) const {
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

void TInfoEdit::SetRows(const std::vector<int>& titleKeys) {
  ButtonList.clear();
  RowTitles.clear();
  for (const int key : titleKeys) RowTitles.push_back(Text(key));
  GridHeightValue = (RowCount() + 1) * DefaultRowHeight;
  GroupHeightValue = GridHeightValue + 36;
  GridShown = RowCount() > 0;
  Cells.assign(RowTitles.size(), std::vector<std::string>(ColumnTitles.size()));
  Changed();
}

void TInfoEdit::SetColumns(const std::vector<int>& titleKeys, int gutterWidth) {
  ColumnTitles.clear();
  for (const int key : titleKeys) ColumnTitles.push_back(Text(key));
  Gutter = gutterWidth;
  Widths.assign(ColumnTitles.size(), ColumnTitles.empty() ? 0 : (GridWidth - gutterWidth) / ColumnCount());
  Cells.assign(RowTitles.size(), std::vector<std::string>(ColumnTitles.size()));
  Changed();
}

void TInfoEdit::SetButtons(const std::vector<std::pair<int, std::pair<int, int>>>& buttons, bool gridVisible) {
  GridShown = gridVisible;
  ButtonList.clear();
  int tag = 0;
  for (const auto& [key, place] : buttons) ButtonList.push_back({Text(key), place.first, place.second, 120, tag++});
  Changed();
}

void TInfoEdit::SetMode(int mode) {
  if (Tab == MachiningTab) Tab = GeometryTab;
  GroupShown = true;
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
      break;
    case TRows::Buttons:
      break;
  }
  if (def->Base >= 0) Base = def->Base;
  for (int r = 0; r < def->Values; ++r) SetCell(r, 0, Number(GetParameter(r)));
  SetLiveInfo(def->Live);
  if (def->Rows == TRows::Buttons) {
    GroupHeightValue = 120;
    SetButtons({{def->RowKeys[0], {35, 20}}, {def->RowKeys[1], {35, 50}}}, false);
  }
  EndUpdate();
}

double TInfoEdit::GetParameter(int k) const {
  const int i = Base + k;
  if (i < 0 || i >= ParameterCount) return 0;
  return Parameters[std::size_t(i)];
}

void TInfoEdit::SetParameter(int row, const std::string& text) {
  const int i = Base + row;
  if (i < 0 || i >= ParameterCount) return;
  if (const std::optional<double> value = ParseFloat(text)) Parameters[std::size_t(i)] = *value;
}

void TInfoEdit::CellChanged(int row, const std::string& text) {
  if (ReadOnly()) return;
  // The typed text stays in the cell until the mode is rebuilt, whether or not it was a number.
  if (row >= 0 && row < RowCount() && ColumnCount() > 0) Cells[std::size_t(row)][0] = text;
  SetParameter(row, text);
  if (ModeValue == 25) FilletRadius = GetParameter(0);
  if (RunsAgainOnEdit(ModeValue) && OnParameterEdited) OnParameterEdited(ModeValue);
}

void TInfoEdit::SetLiveInfo(bool live) {
  Live = live;
  if (live) {
    GroupShown = true;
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
  SetCell(1, 0, std::to_string(a));
  SetCell(2, 0, std::to_string(b));
  EndUpdate();
}

void TInfoEdit::ButtonClick(int tag) {
  if (ModeValue != 20 && ModeValue != 21) return;
  if (OnUserEvent) OnUserEvent(tag == 0 ? 7 : 3);
}

// ------------------------------------------------------------------------------------ live read-outs

void TInfoEdit::ShowPointLive(const TPoint2D& p) {
  if (ModeValue != 1) return;
  BeginUpdate();
  SetPointCells(0, p);
  EndUpdate();
}

void TInfoEdit::ShowSegmentLive(const TPoint2D& a, const TPoint2D& b) {
  if (ModeValue != 5 && ModeValue != 6 && ModeValue != 7 && ModeValue != 8 && ModeValue != 33) return;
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
  SetCell(0, 0, Number(std::fabs(b.X - a.X)));
  SetCell(1, 0, Number(std::fabs(b.Y - a.Y)));
  EndUpdate();
}

// ------------------------------------------------------------------------------- object information

void TInfoEdit::ShowObjectInfo(TObject2D& object) {
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  if (!primitive) return;
  auto world = [primitive](std::uint32_t i) {
    return i < primitive->ControlPoints().Count() ? primitive->WorldPoint(i) : TPoint2D{0, 0, 1};
  };
  auto grid = [this](int caption, const std::vector<int>& rows, int gutter) {
    SetCaption(caption);
    SetRows(rows);
    SetColumns(Xy, gutter);
  };
  auto noGrid = [this](int caption, int buttonKey) {
    SetCaption(caption);
    SetRows({});
    GroupHeightValue = 120;
    SetButtons({{buttonKey, {35, 20}}}, false);
  };

  BeginUpdate();
  bool shown = true;
  if (object.Is<TPunto2D>()) {
    grid(1100, {1101}, 60);
    SetPointCells(0, world(0));
  } else if (object.Is<TLine2D>()) {
    grid(1200, {1201, 1202}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TFrame2D>()) {
    grid(1300, {1301, 1302}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TCerchio2D>()) {
    grid(1400, {1411, 1413}, 60);
    const TPoint2D centre = world(0);
    SetPointCells(0, centre);
    SetCell(1, 0, Number(PointsDistance2D(centre, world(1))));
  } else if (const auto* arc = dynamic_cast<const TArco2D*>(&object)) {
    grid(1500, {1511, 1512, 1513, 1514}, 80);
    const TArcGeometry g = arc->GetArcGeometry();
    SetPointCells(0, {g.Centre.X, g.Centre.Y, 1});
    SetCell(1, 0, Number(g.Radius));
    SetCell(2, 0, Number(RadToDeg(g.StartAngle)));
    SetCell(3, 0, Number(RadToDeg(g.EndAngle)));
  } else if (object.Is<TEllipse2D>()) {
    grid(1550, {1551, 1552}, 60);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
  } else if (object.Is<TPolyline2D>()) {
    noGrid(1600, 1603);
    ModeValue = 24;
  } else if (object.Is<TBSpline2D>() || object.Is<TQZBSpline2D>()) {
    noGrid(1700, 1703);
  } else if (const auto* bitmap = dynamic_cast<const TBitmap2D*>(&object)) {
    grid(1800, {1801, 1802, 1803, 1804}, 80);
    SetPointCells(0, world(0));
    SetPointCells(1, world(1));
    SetCell(2, 0, std::to_string(bitmap->Image().Width()));
    SetCell(3, 0, std::to_string(bitmap->Image().Height()));
  } else {
    shown = false;
  }
  if (shown) ShowingObject = true;
  EndUpdate();
}

}  // namespace vorlan

#pragma once
// The command parameter panel: the group under the geometry tree with its string grid. One object
// serves three uses. Commands switch it to their mode (SetMode) and read their numbers from a table of
// 31 parameters (GetParameter) that the user edits in the grid; drawing commands show the rubber-band
// entity's geometry in it live (through the entity-information hook); a click in the geometry tree
// shows an object's defining data (ShowObjectInfo). This is the model: the shell's grid view draws
// what it holds and passes cell edits and button clicks back; the commands never see the view.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/CommandIds.h"
#include "model/Geometry2D.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

class TLanguage;
class TObject2D;
enum class UserCode : int;

struct TInfoButton {
  std::string Caption;
  int Left = 0;
  int Top = 0;
  int Width = 120;
  int Tag = 0;
};

class TInfoEdit {
 public:
  static constexpr int ParameterCount = 31;
  static constexpr int GeometryTab = 0;
  static constexpr int MachiningTab = 1;

  using TLengthFormatter = std::function<std::string(double)>;

  // Texts come from section "String" of the language; numbers are shown through formatLength.
  TInfoEdit(bool unitIsMM, const TLanguage& language, TLengthFormatter formatLength);
  ~TInfoEdit();
  TInfoEdit(const TInfoEdit&) = delete;
  TInfoEdit& operator=(const TInfoEdit&) = delete;

  // Commands.
  void SetMode(PanelMode mode);
  double GetParameter(int k) const;
  void SetParameter(int row, const std::string& text);
  void SetLiveInfo(bool live);
  void SetPanelVisible(bool visible);
  void ShowCounts(long long a, long long b);
  // The mode last built; the geometry tree click sets 0 without building.
  PanelMode Mode() const { return ModeValue; }
  void ResetModeWithoutBuilding() { ModeValue = PanelMode::None; }
  bool LiveInfo() const { return Live; }
  int ParameterBase() const { return Base; }
  double Parameter(int index) const { return Parameters.at(std::size_t(index)); }
  // The radius the running fillet uses; a cell edit in the fillet mode sets it.
  double FilletRadius = 0;

  // Live read-outs (world coordinates, angles in radians).
  void ShowPointLive(const TPoint2D& p);
  void ShowSegmentLive(const TPoint2D& a, const TPoint2D& b);
  void ShowRectangleLive(const TPoint2D& a, const TPoint2D& b);
  void ShowCircleLive(const TPoint2D& centre, const TPoint2D& p, double radius);
  void ShowArcLive(const TPoint2D& centre, double radius, double startAngle, double endAngle);
  void ShowEllipseLive(const TPoint2D& a, const TPoint2D& b);

  // The defining data of an object (a click in the geometry tree); classes outside the table change
  // nothing. The grid is read-only while it shows them.
  void ShowObjectInfo(TObject2D& object);

  // From the view.
  // A cell was edited: stores the value and runs the mode's command again where the mode says so. An
  // edit while the grid is read-only (live read-outs, object information) is refused.
  void CellChanged(int row, const std::string& text);
  void ButtonClick(int tag);
  void SetActiveTab(int tab) { Tab = tab; }
  // The grid's width and default row height in pixels, which the layout of rows and columns follows.
  void SetGridMetrics(int width, int defaultRowHeight);

  // What the view shows.
  const std::string& Caption() const { return CaptionText; }
  bool GroupVisible() const { return GroupShown; }
  int GroupHeight() const { return GroupHeightValue; }
  bool GridVisible() const { return GridShown; }
  int GridHeight() const { return GridHeightValue; }
  bool ReadOnly() const { return Live || ShowingObject; }
  int ActiveTab() const { return Tab; }
  int RowCount() const { return static_cast<int>(RowTitles.size()); }
  int ColumnCount() const { return static_cast<int>(ColumnTitles.size()); }
  const std::vector<std::string>& RowTitleList() const { return RowTitles; }
  const std::vector<std::string>& ColumnTitleList() const { return ColumnTitles; }
  int GutterWidth() const { return Gutter; }
  const std::vector<int>& ColumnWidths() const { return Widths; }
  // The cell text; empty outside the grid.
  std::string Cell(int row, int column) const;
  const std::vector<TInfoButton>& Buttons() const { return ButtonList; }

  // Hooks the program installs.
  std::function<void()> OnChanged;                        // the panel's contents changed
  std::function<void(UserCode code)> OnUserEvent;         // a polyline or spline button: remove the last point, close
  std::function<void(PanelMode mode)> OnParameterEdited;  // run the mode's command again with the new value

  // Building blocks of the modes, public for the information views.
  void SetRows(const std::vector<LangKey>& titleKeys);
  void SetColumns(const std::vector<LangKey>& titleKeys, int gutterWidth);
  void SetButtons(const std::vector<std::pair<LangKey, std::pair<int, int>>>& buttons, bool gridVisible);

 private:
  class THook;
  void BeginUpdate() { ++Updating; }
  void EndUpdate();
  void Changed();
  std::string Text(LangKey key) const;
  std::string Number(double value) const { return FormatLength(value); }
  void SetCell(int row, int column, std::string text);
  void SetPointCells(int row, const TPoint2D& p);
  void SetCaption(LangKey key) { CaptionText = Text(key); }

  const TLanguage& Language;
  TLengthFormatter FormatLength;
  std::array<double, ParameterCount> Parameters{};
  bool Live = false;
  bool ShowingObject = false;
  int Base = 0;
  PanelMode ModeValue = PanelMode::None;
  int Tab = GeometryTab;

  std::string CaptionText;
  bool GroupShown = false;
  int GroupHeightValue = 36;
  bool GridShown = false;
  int GridHeightValue = 0;
  int GridWidth = 216;
  int DefaultRowHeight = 24;
  std::vector<std::string> RowTitles;
  std::vector<std::string> ColumnTitles;
  int Gutter = 0;
  std::vector<int> Widths;
  std::vector<std::vector<std::string>> Cells;  // [row][column]
  std::vector<TInfoButton> ButtonList;
  int Updating = 0;
  bool Dirty = false;
  std::unique_ptr<THook> Hook;
};

// The command a cell edit in the panel runs again: the typed line, circle and arc, and the point grid and
// bolt circle being placed; none for the other modes.
std::optional<CommandId> CommandRerunByMode(PanelMode mode);

}  // namespace vorlan

// The command parameter panel: modes, parameters, live read-outs through the entities, object
// information, and the refusal of edits while the grid only shows data.

#include <gtest/gtest.h>

#include <numbers>

#include "EditingTestSupport.h"
#include "editing/InfoEdit.h"
#include "interaction/QZPrg2D.h"
#include "model/Entities.h"
#include "model/EntityInfoHook.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

// Fixture for tests of the command parameter panel, which builds its grid, caption, buttons and
// group height per mode and keeps typed values in an indexed parameter table. Each mode reads its
// rows at an offset into that table, so values typed under one mode survive later modes. In
// read-out modes the panel installs a global entity hook, so entities fill rows when drawn or
// built. It stays read-only while it shows an object's data. Draw reproduces the view's draw call
// and discards the canvas, because only what reaches the hook matters.
struct Panel : ::testing::Test {
  test::TPanelTexts texts;
  // Built with true; the inch test builds a second panel with false, whose length defaults are a
  // twentieth of these.
  TInfoEdit panel{true, texts.Language, texts.Formatter()};

  // Draws the entity as the view does, so that it reports through the hook.
  static void Draw(TObject2D& object) {
    test::TRecordingCanvas canvas;
    // Identity transform and a ±1000 clip rectangle, so every entity these tests draw lies inside
    // the view.
    object.Draw(IdentityMatrix2D, canvas, 0, MakeRect2D(-1000, -1000, 1000, 1000));
  }
  // Both columns of a row, e.g. {"3", "4"} for the end point of a line to (3, 4).
  std::vector<std::string> Row(int row) const { return {panel.Cell(row, 0), panel.Cell(row, 1)}; }
};

TEST_F(Panel, AFilletRadiusTypedOnceIsOfferedAgainAndSharedWithTheTangentCircle) {
  panel.SetMode(PanelMode::Fillet);
  // Default millimetre radius; the inch panel gives 25 / 20 = 1.25.
  EXPECT_EQ(panel.Cell(0, 0), "25");
  panel.CellChanged(0, "3");
  EXPECT_DOUBLE_EQ(panel.FilletRadius, 3);
  // Ending the command keeps the typed 3, and the tangent circle reads the same stored value.
  panel.SetMode(PanelMode::None);  // the command ends
  panel.SetMode(PanelMode::Fillet);
  EXPECT_EQ(panel.Cell(0, 0), "3");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 3);
  panel.SetMode(PanelMode::CircleTangent2);
  EXPECT_EQ(panel.Caption(), texts.S(LangKey::CircleTangent2Title));
  EXPECT_EQ(panel.Cell(0, 0), "3");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 3);
}

TEST_F(Panel, TheSameModeAgainKeepsTheGridAndAnEditRunsTheCommandAgain) {
  std::vector<PanelMode> reruns;
  panel.OnParameterEdited = [&](PanelMode mode) { reruns.push_back(mode); };
  panel.SetMode(PanelMode::PointGrid);
  // PointGrid has five rows at base 5; row 2 holds a count, shown as "5".
  ASSERT_EQ(panel.RowCount(), 5);
  EXPECT_EQ(panel.Cell(2, 0), "5");
  panel.CellChanged(3, "7");
  // The cell keeps "abc", but GetParameter(0) still gives the default 10.
  panel.CellChanged(0, "abc");  // not a number: ignored, but the text stays in the cell
  panel.SetMode(PanelMode::PointGrid);
  EXPECT_EQ(panel.Cell(3, 0), "7");
  EXPECT_EQ(panel.Cell(0, 0), "abc");
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 7);
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 10);
  // Exactly two PointGrid reruns are expected before the mode changes.
  EXPECT_EQ(reruns, (std::vector<PanelMode>{PanelMode::PointGrid, PanelMode::PointGrid}));
  // Modes without a command to run again only store the value.
  panel.SetMode(PanelMode::Extend);
  panel.CellChanged(0, "8");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 8);
  EXPECT_EQ(reruns.size(), 2u);
}

TEST_F(Panel, EachModeBuildsItsCaptionRowsColumnsBaseAndLiveState) {
  struct TCase {
    PanelMode Mode;
    LangKey Caption;
    int Rows, Columns, Base;
    bool Live, Grid;
    LangKey FirstRow;
    const char* FirstValue;
  };
  // Modes with Live true start at base 0 with empty first cells and are read-only; the others show
  // editable defaults.
  const TCase cases[] = {
      {PanelMode::Point, LangKey::PointTitle, 1, 2, 0, true, true, LangKey::PointPosition, ""},
      {PanelMode::PointGrid, LangKey::PointGridTitle, 5, 1, 5, false, true, LangKey::PointGridRowSpacing, "10"},
      {PanelMode::BoltCircle, LangKey::BoltCircleTitle, 5, 1, 10, false, true, LangKey::BoltCircleRadius, "50"},
      {PanelMode::Line, LangKey::LineTitle, 5, 2, 0, true, true, LangKey::LineStart, ""},
      {PanelMode::LinePolar, LangKey::LinePolarTitle, 2, 1, 15, false, true, LangKey::LinePolarLength, "50"},
      {PanelMode::Rectangle, LangKey::RectangleTitle, 4, 2, 0, true, true, LangKey::RectangleFirstCorner, ""},
      {PanelMode::CircleCentreDiameter, LangKey::CircleCentreDiameterTitle, 1, 1, 20, false, true,
       LangKey::CircleDiameter, "50"},
      {PanelMode::ArcPolar, LangKey::ArcPolarTitle, 3, 1, 22, false, true, LangKey::ArcPolarRadius, "50"},
      {PanelMode::Ellipse, LangKey::EllipseTitle, 2, 1, 0, true, true, LangKey::EllipseWidth, ""},
      {PanelMode::Simplify, LangKey::SimplifyTitle, 3, 1, 28, false, true, LangKey::SimplifyTolerance, "0.025"},
      {PanelMode::Distance, LangKey::DistanceTitle, 5, 2, 0, true, true, LangKey::LineStart, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    panel.SetMode(c.Mode);
    EXPECT_EQ(panel.Caption(), texts.S(c.Caption));
    EXPECT_EQ(panel.RowCount(), c.Rows);
    EXPECT_EQ(panel.ColumnCount(), c.Columns);
    EXPECT_EQ(panel.ParameterBase(), c.Base);
    EXPECT_EQ(panel.LiveInfo(), c.Live);
    EXPECT_EQ(panel.ReadOnly(), c.Live);
    EXPECT_EQ(panel.GridVisible(), c.Grid);
    EXPECT_EQ(panel.RowTitleList().at(0), texts.S(c.FirstRow));
    EXPECT_EQ(panel.Cell(0, 0), c.FirstValue);
    // E.g. PointGrid: (5 + 1) * 24 + 36 = 180.
    EXPECT_EQ(panel.GroupHeight(), (c.Rows + 1) * 24 + 36);
  }
}

TEST_F(Panel, ModesWithoutRowsAndTheButtonModes) {
  panel.SetMode(PanelMode::CircleCentreDiameter);
  // With zero rows the height is the single caption row, 24 + 36 = 60, and base 20 stays from the
  // previous mode.
  panel.SetMode(PanelMode::Break);  // break: no rows, base kept
  EXPECT_FALSE(panel.GridVisible());
  EXPECT_EQ(panel.RowCount(), 0);
  EXPECT_EQ(panel.ParameterBase(), 20);
  EXPECT_EQ(panel.GroupHeight(), 24 + 36);
  panel.SetMode(PanelMode::Divide);  // divide: only the caption changes
  EXPECT_EQ(panel.Caption(), texts.S(LangKey::DivideTitle));
  EXPECT_EQ(panel.RowCount(), 0);

  std::vector<UserCode> events;
  panel.OnUserEvent = [&](UserCode e) { events.push_back(e); };
  // In Polyline mode button 0 sends RemoveLast and button 1 sends Close; Spline's button 1 also
  // sends Close, and Line mode has no buttons, so only three events arrive.
  panel.SetMode(PanelMode::Polyline);
  ASSERT_EQ(panel.Buttons().size(), 2u);
  EXPECT_EQ(panel.Buttons()[0].Caption, texts.S(LangKey::PolylineUndoLast));
  EXPECT_EQ(panel.Buttons()[1].Top, 50);
  EXPECT_FALSE(panel.GridVisible());
  EXPECT_EQ(panel.GroupHeight(), 120);
  panel.ButtonClick(0);
  panel.ButtonClick(1);
  panel.SetMode(PanelMode::Spline);
  EXPECT_EQ(panel.Buttons()[1].Caption, texts.S(LangKey::SplineClose));
  panel.ButtonClick(1);
  panel.SetMode(PanelMode::Line);
  EXPECT_TRUE(panel.Buttons().empty());
  panel.ButtonClick(0);
  EXPECT_EQ(events, (std::vector<UserCode>{UserCode::RemoveLast, UserCode::Close, UserCode::Close}));
}

TEST_F(Panel, IndicesBeyondTheTableAreNeitherStoredNorRead) {
  // Unset count rows read 0; a write to index 31 is dropped and reads back as 0.
  panel.SetMode(PanelMode::Simplify);  // base 28: rows 1 and 2 are counts, row 3 would be index 31
  EXPECT_DOUBLE_EQ(panel.GetParameter(2), 0);
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 0);
  panel.SetParameter(3, "5");
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 0);
  // ShowCounts writes its two numbers as text into rows 1 and 2.
  panel.ShowCounts(120, 37);
  EXPECT_EQ(panel.Cell(1, 0), "120");
  EXPECT_EQ(panel.Cell(2, 0), "37");
}

TEST_F(Panel, InchDefaultsAreTwentiethsOfTheMillimetreOnes) {
  TInfoEdit inches(false, texts.Language, texts.Formatter());
  inches.SetMode(PanelMode::Fillet);
  // 25 / 20; Simplify gives 0.025 / 20 = 0.00125 and PointGrid 10 / 20 = 0.5.
  EXPECT_NEAR(inches.GetParameter(0), 1.25, 1e-7);
  inches.SetMode(PanelMode::Simplify);
  EXPECT_NEAR(inches.GetParameter(0), 0.00125, 1e-9);
  inches.SetMode(PanelMode::PointGrid);
  EXPECT_NEAR(inches.GetParameter(0), 0.5, 1e-7);
  EXPECT_DOUBLE_EQ(inches.GetParameter(2), 5);  // counts do not scale
}

TEST_F(Panel, ALineRubberBandedInTheLineModeShowsItsSegment) {
  panel.SetMode(PanelMode::Line);
  // Entering a live mode installs the global hook that entities report through.
  ASSERT_NE(EntityInfoHook(), nullptr);
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(3, 4));
  Draw(line);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"3", "4"}));
  // Length sqrt(3² + 4²) = 5; the angle atan2(4, 3) = 53.13 degrees, shown to two decimals.
  EXPECT_EQ(panel.Cell(3, 0), "5");
  EXPECT_EQ(panel.Cell(4, 0), "53.13");
  // A moved line reports through its transform.
  line.Transform(TranslationMatrix2D(10, 0));
  // Translated by 10 in x, the start reads (10, 0) and the end (13, 4).
  Draw(line);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"10", "0"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"13", "4"}));
}

TEST_F(Panel, ReadOutsGoOnlyWhereTheyBelongAndStopWithTheCommand) {
  panel.SetMode(PanelMode::Rectangle);
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(3, 4));
  Draw(line);
  // A line's report fills no Rectangle row; every cell stays empty.
  for (int r = 0; r < panel.RowCount(); ++r) EXPECT_EQ(Row(r), (std::vector<std::string>{"", ""}));
  // Reports without Draw; width 4 − 1 = 3 and height 8 − 2 = 6 land in rows 2 and 3.
  TFrame2D frame(0, MakePoint2D(1, 2), MakePoint2D(4, 8));  // a frame reports when its extent is computed
  EXPECT_EQ(Row(1), (std::vector<std::string>{"4", "8"}));
  EXPECT_EQ(panel.Cell(2, 0), "3");
  EXPECT_EQ(panel.Cell(3, 0), "6");

  // Leaving the mode clears LiveInfo and removes the hook, so the later frame changes nothing.
  panel.SetMode(PanelMode::None);
  EXPECT_FALSE(panel.LiveInfo());
  EXPECT_EQ(EntityInfoHook(), nullptr);
  TFrame2D other(0, MakePoint2D(0, 0), MakePoint2D(1, 1));
  EXPECT_EQ(panel.Cell(2, 0), "3");  // the command's last read-out stays
}

TEST_F(Panel, CirclesArcsEllipsesAndPointsReportTheirDefiningValues) {
  panel.SetMode(PanelMode::CircleCentrePoint);
  // Reports on construction; radius sqrt(3² + 4²) = 5.
  TCerchio2D circle(0, MakePoint2D(1, 1), MakePoint2D(4, 5));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(panel.Cell(2, 0), "5");

  panel.SetMode(PanelMode::ArcCentre);
  // Centre (1, 1) with radius point (3, 1) gives radius 2; the end angle π/2 shows as 90.
  TArco2D arc(0, MakePoint2D(1, 1), MakePoint2D(3, 1), 0, std::numbers::pi / 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(panel.Cell(1, 0), "2");
  EXPECT_EQ(panel.Cell(2, 0), "0");
  EXPECT_EQ(panel.Cell(3, 0), "90");

  panel.SetMode(PanelMode::Ellipse);
  // The rows show the offset's absolute sizes, 6 and 2, though x is negative.
  TEllipse2D ellipse(0, MakePoint2D(0, 0), MakePoint2D(-6, 2));
  EXPECT_EQ(panel.Cell(0, 0), "6");
  EXPECT_EQ(panel.Cell(1, 0), "2");

  panel.SetMode(PanelMode::Point);
  // A point reports only when drawn.
  TPunto2D point(0, MakePoint2D(2.5, -1));
  Draw(point);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"2.5", "-1"}));
}

TEST_F(Panel, ObjectInformationShowsTheDefiningDataAndRefusesEdits) {
  panel.SetMode(PanelMode::Fillet);
  panel.CellChanged(0, "4");
  // A click in the geometry tree.
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(true);
  panel.ResetModeWithoutBuilding();
  // Centre (0, 0) with radius 2; the angles π/2 and π show as 90 and 180.
  TArco2D arc(7, MakePoint2D(0, 0), MakePoint2D(2, 0), std::numbers::pi / 2, std::numbers::pi);
  panel.ShowObjectInfo(arc);
  EXPECT_EQ(panel.Caption(), texts.S(LangKey::ArcTitle));
  EXPECT_EQ(panel.RowCount(), 4);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(panel.Cell(1, 0), "2");
  EXPECT_EQ(panel.Cell(2, 0), "90");
  EXPECT_EQ(panel.Cell(3, 0), "180");
  EXPECT_TRUE(panel.ReadOnly());
  // The cell keeps "0", and index 25, the fillet radius, keeps 4.
  panel.CellChanged(0, "99");  // typing there must not change the fillet radius
  EXPECT_EQ(panel.Cell(0, 0), "0");
  EXPECT_DOUBLE_EQ(panel.Parameter(25), 4);
  panel.SetMode(PanelMode::None);  // the end of an interaction does not make it editable
  EXPECT_TRUE(panel.ReadOnly());

  // Radius |5 − 2| = 3.
  TCerchio2D circle(8, MakePoint2D(1, 2), MakePoint2D(1, 5));
  panel.ShowObjectInfo(circle);
  EXPECT_EQ(panel.Caption(), texts.S(LangKey::CircleTitle));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(panel.Cell(1, 0), "3");

  TPolyline2D polyline(9, {MakePoint2D(0, 0), MakePoint2D(1, 0), MakePoint2D(1, 1)});
  panel.ShowObjectInfo(polyline);
  // A polyline switches to PolylineInfo with one button and no grid.
  EXPECT_EQ(panel.Mode(), PanelMode::PolylineInfo);
  EXPECT_FALSE(panel.GridVisible());
  ASSERT_EQ(panel.Buttons().size(), 1u);
  EXPECT_EQ(panel.Buttons()[0].Caption, texts.S(LangKey::PolylineEditNodes));
  panel.ButtonClick(0);  // does nothing outside the polyline and spline modes

  TContainer2D group;
  const std::string caption = panel.Caption();
  // A container changes no caption.
  panel.ShowObjectInfo(group);
  EXPECT_EQ(panel.Caption(), caption);

  // A command mode ends read-only display and brings back the stored radius 4.
  panel.SetMode(PanelMode::Fillet);  // a command makes the grid editable again
  EXPECT_FALSE(panel.ReadOnly());
  EXPECT_EQ(panel.Cell(0, 0), "4");
}

TEST_F(Panel, AModeSwitchesToTheGeometryTabAndShowsTheGroup) {
  int changes = 0;
  panel.OnChanged = [&] { ++changes; };
  // Even hidden and on the machining tab, setting a mode switches to the geometry tab, shows the
  // group and fires OnChanged.
  panel.SetPanelVisible(false);
  panel.SetActiveTab(TInfoEdit::MachiningTab);
  panel.SetMode(PanelMode::LinePolar);
  EXPECT_EQ(panel.ActiveTab(), TInfoEdit::GeometryTab);
  EXPECT_TRUE(panel.GroupVisible());
  EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace vorlan

// The command parameter panel: modes, parameters, live read-outs through the entities, object
// information, and the refusal of edits while the grid only shows data.

#include <gtest/gtest.h>

#include <numbers>

#include "EditingTestSupport.h"
#include "editing/InfoEdit.h"
#include "model/Entities.h"
#include "model/EntityInfoHook.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

struct Panel : ::testing::Test {
  test::TPanelTexts texts;
  TInfoEdit panel{true, texts.Language, texts.Formatter()};

  // Draws the entity as the view does, so that it reports through the hook.
  static void Draw(TObject2D& object) {
    test::TRecordingCanvas canvas;
    object.Draw(IdentityMatrix2D, canvas, 0, MakeRect2D(-1000, -1000, 1000, 1000));
  }
  std::vector<std::string> Row(int row) const { return {panel.Cell(row, 0), panel.Cell(row, 1)}; }
};

TEST_F(Panel, AFilletRadiusTypedOnceIsOfferedAgainAndSharedWithTheTangentCircle) {
  panel.SetMode(25);
  EXPECT_EQ(panel.Cell(0, 0), "25");
  panel.CellChanged(0, "3");
  EXPECT_DOUBLE_EQ(panel.FilletRadius, 3);
  panel.SetMode(0);  // the command ends
  panel.SetMode(25);
  EXPECT_EQ(panel.Cell(0, 0), "3");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 3);
  panel.SetMode(17);
  EXPECT_EQ(panel.Caption(), texts.S("1540"));
  EXPECT_EQ(panel.Cell(0, 0), "3");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 3);
}

TEST_F(Panel, TheSameModeAgainKeepsTheGridAndAnEditRunsTheCommandAgain) {
  std::vector<int> reruns;
  panel.OnParameterEdited = [&](int mode) { reruns.push_back(mode); };
  panel.SetMode(2);
  ASSERT_EQ(panel.RowCount(), 5);
  EXPECT_EQ(panel.Cell(2, 0), "5");
  panel.CellChanged(3, "7");
  panel.CellChanged(0, "abc");  // not a number: ignored, but the text stays in the cell
  panel.SetMode(2);
  EXPECT_EQ(panel.Cell(3, 0), "7");
  EXPECT_EQ(panel.Cell(0, 0), "abc");
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 7);
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 10);
  EXPECT_EQ(reruns, (std::vector<int>{2, 2}));
  // Modes without a command to run again only store the value.
  panel.SetMode(30);
  panel.CellChanged(0, "8");
  EXPECT_DOUBLE_EQ(panel.GetParameter(0), 8);
  EXPECT_EQ(reruns.size(), 2u);
}

TEST_F(Panel, EachModeBuildsItsCaptionRowsColumnsBaseAndLiveState) {
  struct TCase {
    int Mode;
    const char* Caption;
    int Rows, Columns, Base;
    bool Live, Grid;
    const char* FirstRow;
    const char* FirstValue;
  };
  const TCase cases[] = {
      {1, "1100", 1, 2, 0, true, true, "1101", ""},      {2, "1110", 5, 1, 5, false, true, "1111", "10"},
      {3, "1120", 5, 1, 10, false, true, "1121", "50"},  {5, "1200", 5, 2, 0, true, true, "1201", ""},
      {6, "1210", 2, 1, 15, false, true, "1211", "50"},  {9, "1300", 4, 2, 0, true, true, "1301", ""},
      {12, "1420", 1, 1, 20, false, true, "1421", "50"}, {15, "1520", 3, 1, 22, false, true, "1521", "50"},
      {19, "1550", 2, 1, 0, true, true, "1551", ""},     {32, "2090", 3, 1, 28, false, true, "2091", "0.025"},
      {33, "2200", 5, 2, 0, true, true, "1201", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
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
    EXPECT_EQ(panel.GroupHeight(), (c.Rows + 1) * 24 + 36);
  }
}

TEST_F(Panel, ModesWithoutRowsAndTheButtonModes) {
  panel.SetMode(12);
  panel.SetMode(27);  // break: no rows, base kept
  EXPECT_FALSE(panel.GridVisible());
  EXPECT_EQ(panel.RowCount(), 0);
  EXPECT_EQ(panel.ParameterBase(), 20);
  EXPECT_EQ(panel.GroupHeight(), 24 + 36);
  panel.SetMode(28);  // divide: only the caption changes
  EXPECT_EQ(panel.Caption(), texts.S("2040"));
  EXPECT_EQ(panel.RowCount(), 0);

  std::vector<int> events;
  panel.OnUserEvent = [&](int e) { events.push_back(e); };
  panel.SetMode(20);
  ASSERT_EQ(panel.Buttons().size(), 2u);
  EXPECT_EQ(panel.Buttons()[0].Caption, texts.S("1601"));
  EXPECT_EQ(panel.Buttons()[1].Top, 50);
  EXPECT_FALSE(panel.GridVisible());
  EXPECT_EQ(panel.GroupHeight(), 120);
  panel.ButtonClick(0);
  panel.ButtonClick(1);
  panel.SetMode(21);
  EXPECT_EQ(panel.Buttons()[1].Caption, texts.S("1702"));
  panel.ButtonClick(1);
  panel.SetMode(5);
  EXPECT_TRUE(panel.Buttons().empty());
  panel.ButtonClick(0);
  EXPECT_EQ(events, (std::vector<int>{7, 3, 3}));
}

TEST_F(Panel, IndicesBeyondTheTableAreNeitherStoredNorRead) {
  panel.SetMode(32);  // base 28: rows 1 and 2 are counts, row 3 would be index 31
  EXPECT_DOUBLE_EQ(panel.GetParameter(2), 0);
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 0);
  panel.SetParameter(3, "5");
  EXPECT_DOUBLE_EQ(panel.GetParameter(3), 0);
  panel.ShowCounts(120, 37);
  EXPECT_EQ(panel.Cell(1, 0), "120");
  EXPECT_EQ(panel.Cell(2, 0), "37");
}

TEST_F(Panel, InchDefaultsAreTwentiethsOfTheMillimetreOnes) {
  TInfoEdit inches(false, texts.Language, texts.Formatter());
  inches.SetMode(25);
  EXPECT_NEAR(inches.GetParameter(0), 1.25, 1e-7);
  inches.SetMode(32);
  EXPECT_NEAR(inches.GetParameter(0), 0.00125, 1e-9);
  inches.SetMode(2);
  EXPECT_NEAR(inches.GetParameter(0), 0.5, 1e-7);
  EXPECT_DOUBLE_EQ(inches.GetParameter(2), 5);  // counts do not scale
}

TEST_F(Panel, ALineRubberBandedInTheLineModeShowsItsSegment) {
  panel.SetMode(5);
  ASSERT_NE(EntityInfoHook(), nullptr);
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(3, 4));
  Draw(line);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(panel.Cell(3, 0), "5");
  EXPECT_EQ(panel.Cell(4, 0), "53.13");
  // A moved line reports through its transform.
  line.Transform(TranslationMatrix2D(10, 0));
  Draw(line);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"10", "0"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"13", "4"}));
}

TEST_F(Panel, ReadOutsGoOnlyWhereTheyBelongAndStopWithTheCommand) {
  panel.SetMode(9);
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(3, 4));
  Draw(line);
  for (int r = 0; r < panel.RowCount(); ++r) EXPECT_EQ(Row(r), (std::vector<std::string>{"", ""}));
  TFrame2D frame(0, MakePoint2D(1, 2), MakePoint2D(4, 8));  // a frame reports when its extent is computed
  EXPECT_EQ(Row(1), (std::vector<std::string>{"4", "8"}));
  EXPECT_EQ(panel.Cell(2, 0), "3");
  EXPECT_EQ(panel.Cell(3, 0), "6");

  panel.SetMode(0);
  EXPECT_FALSE(panel.LiveInfo());
  EXPECT_EQ(EntityInfoHook(), nullptr);
  TFrame2D other(0, MakePoint2D(0, 0), MakePoint2D(1, 1));
  EXPECT_EQ(panel.Cell(2, 0), "3");  // the command's last read-out stays
}

TEST_F(Panel, CirclesArcsEllipsesAndPointsReportTheirDefiningValues) {
  panel.SetMode(11);
  TCerchio2D circle(0, MakePoint2D(1, 1), MakePoint2D(4, 5));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(panel.Cell(2, 0), "5");

  panel.SetMode(14);
  TArco2D arc(0, MakePoint2D(1, 1), MakePoint2D(3, 1), 0, std::numbers::pi / 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(panel.Cell(1, 0), "2");
  EXPECT_EQ(panel.Cell(2, 0), "0");
  EXPECT_EQ(panel.Cell(3, 0), "90");

  panel.SetMode(19);
  TEllipse2D ellipse(0, MakePoint2D(0, 0), MakePoint2D(-6, 2));
  EXPECT_EQ(panel.Cell(0, 0), "6");
  EXPECT_EQ(panel.Cell(1, 0), "2");

  panel.SetMode(1);
  TPunto2D point(0, MakePoint2D(2.5, -1));
  Draw(point);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"2.5", "-1"}));
}

TEST_F(Panel, ObjectInformationShowsTheDefiningDataAndRefusesEdits) {
  panel.SetMode(25);
  panel.CellChanged(0, "4");
  // A click in the geometry tree.
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(true);
  panel.ResetModeWithoutBuilding();
  TArco2D arc(7, MakePoint2D(0, 0), MakePoint2D(2, 0), std::numbers::pi / 2, std::numbers::pi);
  panel.ShowObjectInfo(arc);
  EXPECT_EQ(panel.Caption(), texts.S("1500"));
  EXPECT_EQ(panel.RowCount(), 4);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(panel.Cell(1, 0), "2");
  EXPECT_EQ(panel.Cell(2, 0), "90");
  EXPECT_EQ(panel.Cell(3, 0), "180");
  EXPECT_TRUE(panel.ReadOnly());
  panel.CellChanged(0, "99");  // typing there must not change the fillet radius
  EXPECT_EQ(panel.Cell(0, 0), "0");
  EXPECT_DOUBLE_EQ(panel.Parameter(25), 4);
  panel.SetMode(0);  // the end of an interaction does not make it editable
  EXPECT_TRUE(panel.ReadOnly());

  TCerchio2D circle(8, MakePoint2D(1, 2), MakePoint2D(1, 5));
  panel.ShowObjectInfo(circle);
  EXPECT_EQ(panel.Caption(), texts.S("1400"));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(panel.Cell(1, 0), "3");

  TPolyline2D polyline(9, {MakePoint2D(0, 0), MakePoint2D(1, 0), MakePoint2D(1, 1)});
  panel.ShowObjectInfo(polyline);
  EXPECT_EQ(panel.Mode(), 24);
  EXPECT_FALSE(panel.GridVisible());
  ASSERT_EQ(panel.Buttons().size(), 1u);
  EXPECT_EQ(panel.Buttons()[0].Caption, texts.S("1603"));
  panel.ButtonClick(0);  // does nothing outside the polyline and spline modes

  TContainer2D group;
  const std::string caption = panel.Caption();
  panel.ShowObjectInfo(group);
  EXPECT_EQ(panel.Caption(), caption);

  panel.SetMode(25);  // a command makes the grid editable again
  EXPECT_FALSE(panel.ReadOnly());
  EXPECT_EQ(panel.Cell(0, 0), "4");
}

TEST_F(Panel, AModeSwitchesToTheGeometryTabAndShowsTheGroup) {
  int changes = 0;
  panel.OnChanged = [&] { ++changes; };
  panel.SetPanelVisible(false);
  panel.SetActiveTab(TInfoEdit::MachiningTab);
  panel.SetMode(6);
  EXPECT_EQ(panel.ActiveTab(), TInfoEdit::GeometryTab);
  EXPECT_TRUE(panel.GroupVisible());
  EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace vorlan

// Node editing and measuring as a user does them: a point dragged and the edit cancelled or done, a
// point inserted by a double click, a transformed entity edited where it is shown; the distance
// between two clicks in the parameter panel.

#include <map>
#include <set>

#include "ModifyTestSupport.h"
#include "editing/EditPrimitive.h"
#include "editing/MeasureDistance.h"
#include "editing/Transforms.h"

namespace vorlan {
namespace {

using test::Line;

// What XOR drawing leaves on the screen since the last refresh: the strokes drawn an odd number of times.
std::set<std::string> Visible(const test::TRecordingCanvas& screen) {
  std::map<std::string, int> times;
  for (const std::string& stroke : screen.Strokes()) ++times[stroke];
  std::set<std::string> shown;
  for (const auto& [stroke, n] : times)
    if (n % 2 == 1) shown.insert(stroke);
  return shown;
}

struct NodeEditing : test::ModifyFixture {
  // Picks the entity at the point for editing.
  void Edit(double x, double y) {
    Run(CommandId::MoveNode);
    ASSERT_EQ(h.StateName(), "TQZ2D_Select1Object");
    h.MoveTo(x, y);
    h.Click(x, y);
    ASSERT_EQ(h.StateName(), "TQZ2D_EditPrimitive");
  }
  void Drag(double x0, double y0, double x1, double y1) {
    h.MoveTo(x0, y0);
    h.Down(x0, y0);
    h.MoveTo(x1, y1);
    h.Up(x1, y1);
  }
  void DoubleClick(double x, double y) {
    h.Prg.SetCurrentViewportPoint(MakePoint2D(x, y));
    h.Prg.SendCADEvent(ceMouseDblClick, mbLeft, 0, 0);
    h.Prg.SendCADEvent(ceMouseDown, mbLeft, 0, 0);  // as the program follows a double click
  }
  TPoint2D World(std::int32_t id, std::uint32_t i) { return static_cast<TPrimitive2D&>(Entity(id)).WorldPoint(i); }
};

TEST_F(NodeEditing, ADraggedPointIsKeptByDoneAndForgottenByCancel) {
  const std::int32_t line = Add(Line(10, 10, 50, 10));
  const std::string before = Bytes();

  Edit(30, 10);
  // The working copy shows once over the line (one unit a pixel, Y upwards), also after a repaint.
  EXPECT_TRUE(Visible(h.Surface.Screen).count("10,90 50,90"));
  h.Paint();
  EXPECT_TRUE(Visible(h.Surface.Screen).count("10,90 50,90"));
  Drag(50, 10, 60, 40);
  EXPECT_TRUE(Visible(h.Surface.Screen).count("10,90 60,60"));
  EXPECT_FALSE(Visible(h.Surface.Screen).count("10,90 50,90"));
  EXPECT_EQ(Bytes(), before);  // only the working copy moved
  h.User(UserCode::Cancel);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);

  Edit(30, 10);
  Drag(50, 10, 60, 40);
  Drag(10, 10, 5, 5);  // any number of points before Done
  h.User(UserCode::Done);
  ExpectLine(line, 5, 5, 60, 40);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::NodeEdit);
  ExpectUndoRestores(before);
}

TEST_F(NodeEditing, ADoubleClickInsertsAPointBeforeTheOneHit) {
  const std::int32_t polyline = Add(std::make_unique<TPolyline2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(10, 10), MakePoint2D(40, 10), MakePoint2D(40, 40)}));
  Edit(25, 10);
  DoubleClick(11, 12);  // near point 0: the new point is where the cursor is, and comes first
  h.MoveTo(15, 20);     // the grab that follows the double click holds the new point
  h.Up(15, 20);
  h.User(UserCode::Done);
  const TPointsSet2D& points = static_cast<TPolyline2D&>(Entity(polyline)).ControlPoints();
  ASSERT_EQ(points.Count(), 4u);
  const double want[4][2] = {{15, 20}, {10, 10}, {40, 10}, {40, 40}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].X, want[i][0]) << i;
    EXPECT_EQ(points[i].Y, want[i][1]) << i;
  }
  EXPECT_EQ(undo.StepCount(), 1u);

  // A line's points cannot grow: a double click inserts nothing.
  const std::int32_t line = Add(Line(10, 80, 50, 80));
  Edit(30, 80);
  DoubleClick(10, 80);
  h.Up(10, 80);
  h.User(UserCode::Done);
  EXPECT_EQ(static_cast<TLine2D&>(Entity(line)).ControlPoints().Count(), 2u);
}

TEST_F(NodeEditing, ATransformedEntityIsEditedWhereItIsShown) {
  auto moved = Line(0, 0, 20, 0);
  moved->SetModelMatrix(ComposeMatrix2D(RotationMatrix2D(std::numbers::pi / 2), TranslationMatrix2D(50, 10)));
  const std::int32_t line = Add(std::move(moved));  // shown from (50, 10) up to (50, 30)
  Edit(50, 20);
  Drag(50, 30, 70, 40);
  h.User(UserCode::Done);
  const TPoint2D p0 = World(line, 0), p1 = World(line, 1);
  EXPECT_NEAR(p0.X, 50, 1e-9);
  EXPECT_NEAR(p0.Y, 10, 1e-9);
  EXPECT_NEAR(p1.X, 70, 1e-9);
  EXPECT_NEAR(p1.Y, 40, 1e-9);
}

TEST_F(NodeEditing, WrongParametersEndTheCommandWithTheirTexts) {
  h.Prg.StartOperation(TCAD2DEditSelectedPrimitive::StaticClass(), std::make_unique<TCADPrgParam>());
  EXPECT_TRUE(h.Logged("error TCAD2DEditSelectedObjects: Invalid param"));
  h.Prg.StartOperation(TQZ2D_EditPrimitive::StaticClass(), std::make_unique<TCADPrgParam>());
  EXPECT_TRUE(h.Logged("error TQZ2D_EditPrimitive: Invalid param"));
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(NodeEditing, TheDistanceOfTwoClicksIsShownInThePanel) {
  Add(Line(10, 10, 50, 10));
  Run(CommandId::Distance);
  EXPECT_EQ(panel.Mode(), PanelMode::Distance);
  EXPECT_TRUE(panel.LiveInfo());
  h.Click(10, 10);
  h.MoveTo(13, 14);
  const std::set<std::string> shown = Visible(h.Surface.Screen);
  ASSERT_EQ(shown.size(), 1u);  // one rubber line, from the cursor to the first point
  EXPECT_TRUE(shown.begin()->ends_with(" 10,90")) << *shown.begin();
  EXPECT_EQ(panel.Cell(3, 0), texts.Config.FormatLength(5));
  EXPECT_EQ(panel.Cell(2, 0), texts.Config.FormatLength(3));
  h.Click(13, 14);
  h.MoveTo(100, 100);  // measured: the line stays where it was
  EXPECT_EQ(panel.Cell(3, 0), texts.Config.FormatLength(5));
  h.Click(0, 0);
  h.MoveTo(0, 7);
  EXPECT_EQ(panel.Cell(3, 0), texts.Config.FormatLength(7));
  h.User(UserCode::Done);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(undo.StepCount(), 0u);
}

}  // namespace
}  // namespace vorlan

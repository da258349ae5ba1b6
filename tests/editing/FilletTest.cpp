// The fillet: the corner of two lines with its tangent points and angles, the picks choosing the
// quadrant, a line and a circle, two circles, the construction circle, parallel and nearly parallel
// lines, the radius of 0 and a negative one; each with an undo that gives the drawing back byte for
// byte; and the command run from the table with the radius typed while picking.

#include "ModifyTestSupport.h"
#include "editing/Fillet.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

using test::Circle;
using test::Degrees;
using test::Line;
using test::Pi;

struct Fillet : test::ModifyFixture {
  bool FilletFirstTwo(const TPointXY& pick1, const TPointXY& pick2, double radius, bool construction = false) {
    return Apply(FilletEntities(Entity(0), Entity(1), pick1, pick2, radius, construction, 0));
  }
  // The new arc: the entity after the two picked ones.
  std::int32_t NewArc() { return h.Doc.NextObjectID() - 1; }
};

TEST(FilletAngles, TheArcRunsCounterClockwiseOverTheSmallerAngle) {
  struct Case {
    TPointXY U, W;
    double Start, End;
  };
  const Case cases[] = {
      {{0, -2}, {-2, 0}, Pi, 3 * Pi / 2},  // the corner of the first quadrant
      {{-2, 0}, {0, -2}, Pi, 3 * Pi / 2},  // the same from the other tangent point
      {{1, 0}, {0, 1}, 0, Pi / 2},           {{0, 1}, {1, 0}, 0, Pi / 2},
      {{1, 1}, {1, -1}, 7 * Pi / 4, Pi / 4},  // across angle 0
  };
  for (const Case& c : cases) {
    const TFilletAngles a = FilletAngles(c.U, c.W);
    EXPECT_NEAR(a.Start, c.Start, 1e-12) << c.U.X << " " << c.U.Y;
    EXPECT_NEAR(a.End, c.End, 1e-12) << c.U.X << " " << c.U.Y;
  }
}

TEST_F(Fillet, TwoLinesGetATangentArcAndAreCutToItsEnds) {
  Add(Line(0, 0, 10, 0));
  Add(Line(0, 0, 0, 10));
  const std::string before = Bytes();
  ASSERT_TRUE(FilletFirstTwo({5, 0}, {0, 5}, 2));
  ExpectLine(0, 2, 0, 10, 0);
  ExpectLine(1, 0, 2, 0, 10);
  const TArcGeometry arc = ExpectArc(NewArc(), 2, 2, 2, Pi, Pi / 2);
  EXPECT_NEAR(arc.StartPoint.X, 0, 1e-9);  // at (0, 2) ...
  EXPECT_NEAR(arc.StartPoint.Y, 2, 1e-9);
  EXPECT_NEAR(arc.EndPoint.X, 2, 1e-9);  // ... to (2, 0)
  EXPECT_NEAR(arc.EndPoint.Y, 0, 1e-9);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::FilletLines);
  EXPECT_EQ(undo.StepList()[0].Count, 3);
  ExpectUndoRestores(before);
  EXPECT_EQ(h.Doc.ObjectsCount(), 2);
}

TEST_F(Fillet, ThePicksChooseTheQuadrantOfTheFillet) {
  // Two lines crossing at the origin, picked on either side of it: the fillet lies between the picks.
  for (const double sx : {1.0, -1.0}) {
    for (const double sy : {1.0, -1.0}) {
      SCOPED_TRACE(std::to_string(sx) + " " + std::to_string(sy));
      h.Doc.DeleteAllObjects();
      undo.Clear();
      Add(Line(-10, 0, 10, 0));
      Add(Line(0, -10, 0, 10));
      const std::string before = Bytes();
      ASSERT_TRUE(FilletFirstTwo({5 * sx, 0}, {0, 5 * sy}, 2));
      ExpectLine(0, sx > 0 ? 2 : -10, 0, sx > 0 ? 10 : -2, 0);
      ExpectLine(1, 0, sy > 0 ? 2 : -10, 0, sy > 0 ? 10 : -2);
      auto& arc = static_cast<TArco2D&>(Entity(NewArc()));
      const TArcGeometry g = arc.GetArcGeometry();
      EXPECT_NEAR(g.Centre.X, 2 * sx, 1e-9);
      EXPECT_NEAR(g.Centre.Y, 2 * sy, 1e-9);
      EXPECT_NEAR(g.Sweep, Pi / 2, 1e-9);
      // The arc bulges towards the corner: its middle is the point of the circle nearest the origin.
      const TPointXY middle = arc.PointAtParameter(0.5);
      EXPECT_NEAR(DistanceXY(middle, {0, 0}), 2 * std::sqrt(2.0) - 2, 1e-9);
      ExpectUndoRestores(before);
    }
  }
}

TEST_F(Fillet, TheConstructionModeAddsTheTangentCircleAndLeavesTheLines) {
  Add(Line(0, 0, 10, 0));
  Add(Line(0, 0, 0, 10));
  const std::string before = Bytes();
  ASSERT_TRUE(FilletFirstTwo({5, 0}, {0, 5}, 2, true));
  ExpectLine(0, 0, 0, 10, 0);
  ExpectLine(1, 0, 0, 0, 10);
  ExpectArc(NewArc(), 2, 2, 2, 0, 2 * Pi);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Create);
  ExpectUndoRestores(before);

  // A circle is not turned into an arc for it: it keeps its geometry too.
  h.Doc.DeleteAllObjects();
  Add(Circle(0, 0, 5));
  Add(Line(-10, 3, 10, 3));
  ASSERT_TRUE(FilletFirstTwo({5 * std::cos(Degrees(10)), 5 * std::sin(Degrees(10))}, {7, 3}, 1, true));
  EXPECT_TRUE(Entity(0).Is<TCerchio2D>());
  ExpectLine(1, -10, 3, 10, 3);
  ExpectArc(NewArc(), std::sqrt(32.0), 2, 1, 0, 2 * Pi);
}

TEST_F(Fillet, ALineAndACircleTheCircleCutAsAnArcInItsPlace) {
  const std::int32_t line = Add(Line(-10, 3, 10, 3));
  const std::int32_t circle = Add(Circle(0, 0, 5), 2);
  const std::string before = Bytes();
  // The corner right of the crossing at (4, 3), below the line and outside the circle: the line moves
  // down by 1 to y = 2, the circle out to radius 6, and the centre is where they meet.
  const double mx = std::sqrt(32.0);
  ASSERT_TRUE(FilletFirstTwo({7, 3}, {5 * std::cos(Degrees(10)), 5 * std::sin(Degrees(10))}, 1));
  ExpectLine(line, mx, 3, 10, 3);
  const double tangent = std::atan2(2, mx);
  // The circle, an arc from angle 0, keeps the part from there to the tangent point, where it was picked.
  ExpectArc(circle, 0, 0, 5, 0, tangent);
  EXPECT_EQ(Entity(circle).Layer, 2);
  const TArcGeometry fillet = ExpectArc(NewArc(), mx, 2, 1, Pi / 2, Pi / 2 + tangent);
  EXPECT_NEAR(DistanceXY(fillet.StartPoint, {mx, 3}), 0, 1e-9);  // from the line's new end ...
  EXPECT_NEAR(DistanceXY(fillet.EndPoint, {5 * std::cos(tangent), 5 * std::sin(tangent)}), 0,
              1e-9);  // ... to the arc's
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::FilletLineArc);
  ExpectUndoRestores(before);
  EXPECT_TRUE(Entity(circle).Is<TCerchio2D>());
}

TEST_F(Fillet, TwoCirclesAreJoinedOutsideWhereTheyWerePicked) {
  Add(Circle(0, 0, 5));
  Add(Circle(12, 0, 5));
  const std::string before = Bytes();
  // Both picked on their upper parts, outside the other circle: both move out by 2 and meet at
  // (6, sqrt(13)); the fillet runs below that centre, in the gap, like a belt round the two.
  ASSERT_TRUE(FilletFirstTwo({5 * std::cos(Degrees(60)), 5 * std::sin(Degrees(60))},
                             {12 - 5 * std::cos(Degrees(60)), 5 * std::sin(Degrees(60))}, 2));
  const double my = std::sqrt(13.0);
  const double a1 = std::atan2(my, 6);  // the tangent point on the first circle
  ExpectArc(0, 0, 0, 5, a1, 2 * Pi - a1);
  ExpectArc(1, 12, 0, 5, 0, Pi - a1);
  const TArcGeometry fillet = ExpectArc(NewArc(), 6, my, 2, Pi + a1, Pi - 2 * a1);
  EXPECT_NEAR(DistanceXY(fillet.StartPoint, {5 * std::cos(a1), 5 * std::sin(a1)}), 0, 1e-9);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::FilletArcs);
  ExpectUndoRestores(before);
}

TEST_F(Fillet, ARadiusOf0CutsToTheCornerWithoutAnArc) {
  Add(Line(0, 0, 10, 0));
  Add(Line(5, -5, 5, 5));
  const std::string before = Bytes();
  ASSERT_TRUE(FilletFirstTwo({8, 0}, {5, 3}, 0));
  ExpectLine(0, 5, 0, 10, 0);
  ExpectLine(1, 5, 0, 5, 5);
  EXPECT_EQ(h.Doc.ObjectsCount(), 2);
  ExpectUndoRestores(before);
}

TEST_F(Fillet, WhatNoFilletCanJoinIsRefused) {
  struct Case {
    const char* Name;
    double L2[4];
    TPointXY Pick2;
    double Radius;
    bool Construction;
    TEditRefusal Why;
  };
  const Case cases[] = {
      {"parallel", {0, 5, 10, 5}, {5, 5}, 2, false, TEditRefusal::ParallelLines},
      // Once a centre 10^12 units away.
      {"nearly parallel", {0, 5, 10, 5 + 1e-9}, {5, 5}, 2, false, TEditRefusal::ParallelLines},
      {"pick on the other line", {5, -5, 5, 5}, {5, 0}, 2, false, TEditRefusal::Nothing},
      {"negative radius", {5, -5, 5, 5}, {5, 3}, -2, false, TEditRefusal::BadRadius},
      {"circle of no radius", {5, -5, 5, 5}, {5, 3}, 0, true, TEditRefusal::BadRadius},
      {"beyond the range of numbers", {5, -5, 5, 5}, {5, 3}, 1e308, false, TEditRefusal::BadNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Doc.DeleteAllObjects();
    Add(Line(0, 0, 10, 0));
    Add(Line(c.L2[0], c.L2[1], c.L2[2], c.L2[3]));
    const std::string before = Bytes();
    EXPECT_EQ(FilletEntities(Entity(0), Entity(1), {8, 0}, c.Pick2, c.Radius, c.Construction, 0).Refusal, c.Why);
    EXPECT_EQ(Bytes(), before);
  }
  // A circle inside which no fillet of the radius fits from inside.
  h.Doc.DeleteAllObjects();
  Add(Line(-10, 0, 10, 0));
  Add(Circle(0, 0, 1));
  EXPECT_EQ(FilletEntities(Entity(0), Entity(1), {0.5, 0}, {0, 1}, 2, false, 0).Refusal, TEditRefusal::Nothing);
}

TEST_F(Fillet, TheCommandUsesTheRadiusTypedWhilePickingAndReportsParallelLines) {
  Add(Line(20, 20, 120, 20));
  Add(Line(20, 20, 20, 90));
  Add(Line(150, 30, 190, 30));
  h.Doc.CurrentLayer = 4;
  const std::string before = Bytes();
  Run(CommandId::Fillet);
  EXPECT_EQ(panel.Mode(), PanelMode::Fillet);
  EXPECT_EQ(h.StateName(), "TCAD2DSeleziona2Ogg");
  h.Click(60, 20);
  panel.CellChanged(0, "5");
  EXPECT_DOUBLE_EQ(panel.FilletRadius, 5);
  h.Click(20, 60);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ExpectLine(0, 25, 20, 120, 20);
  ExpectLine(1, 20, 25, 20, 90);
  ExpectArc(NewArc(), 25, 25, 5, Pi, Pi / 2);
  EXPECT_EQ(Entity(NewArc()).Layer, 4);
  EXPECT_TRUE(services.Messages.empty());
  ExpectUndoRestores(before);

  Run(CommandId::Fillet);
  h.Click(60, 20);
  h.Click(170, 30);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::FilletParallelLines));
  EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace vorlan

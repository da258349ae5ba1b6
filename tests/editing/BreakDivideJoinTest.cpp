// Break, divide and join: the pieces and their layers, the cases that change nothing or are refused with
// a message, and an undo that gives the drawing back byte for byte.

#include <algorithm>
#include <cmath>

#include "ModifyTestSupport.h"
#include "editing/BreakDivideJoin.h"

namespace vorlan {
namespace {

using test::Degrees;
using test::Pi;

struct BreakDivideJoin : test::ModifyFixture {
  // The IDs of the entities, in drawing order.
  std::vector<std::int32_t> Ids() {
    std::vector<std::int32_t> ids;
    for (TObject2D* object : h.Doc.ObjectsInOrder()) ids.push_back(object->ID);
    return ids;
  }
  bool Break(std::int32_t a, std::int32_t b) { return Apply(BreakEntities(Entity(a), Entity(b)).Outcome); }
};

TEST_F(BreakDivideJoin, TwoCrossingLinesBecomeFourMeetingAtTheCrossing) {
  const std::int32_t a = Add(test::Line(0, 0, 10, 0));
  const std::int32_t b = Add(test::Line(5, -5, 5, 5), 2);
  const std::string before = Bytes();
  const TBreakOutcome outcome = BreakEntities(Entity(a), Entity(b));
  ASSERT_EQ(outcome.Crossings.size(), 1u);
  EXPECT_NEAR(outcome.Crossings[0].X, 5, 1e-12);
  ASSERT_TRUE(Apply(BreakEntities(Entity(a), Entity(b)).Outcome));
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(h.Doc.GetObject(a), nullptr);
  ExpectLine(ids[0], 0, 0, 5, 0);
  ExpectLine(ids[1], 5, 0, 10, 0);
  ExpectLine(ids[2], 5, -5, 5, 0);
  ExpectLine(ids[3], 5, 0, 5, 5);
  EXPECT_EQ(Entity(ids[2]).Layer, 2);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Break);
  ExpectUndoRestores(before);
}

TEST_F(BreakDivideJoin, LinesThatMeetAtAnEndOrDoNotMeetChangeNothing) {
  const std::int32_t a = Add(test::Line(0, 0, 10, 0));
  const std::int32_t b = Add(test::Line(10, 0, 10, 5));
  const std::int32_t c = Add(test::Line(0, 3, 4, 3));
  const std::string before = Bytes();
  EXPECT_FALSE(Break(a, b));
  EXPECT_FALSE(Break(a, c));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);
  EXPECT_TRUE(services.Messages.empty());
}

TEST_F(BreakDivideJoin, ALineAndACircleGiveThreeLinesAndThreeArcsOfTheCircle) {
  const std::int32_t line = Add(test::Line(-10, 3, 10, 3));
  const std::int32_t circle = Add(test::Circle(0, 0, 5), 4);
  const std::string before = Bytes();
  ASSERT_TRUE(Break(line, circle));
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 6u);
  ExpectLine(ids[0], -10, 3, -4, 3);
  ExpectLine(ids[1], -4, 3, 4, 3);
  ExpectLine(ids[2], 4, 3, 10, 3);
  const double a1 = std::atan2(3, 4), a2 = Pi - a1;  // 36.87 and 143.13 degrees
  ExpectArc(ids[3], 0, 0, 5, 0, a1);
  ExpectArc(ids[4], 0, 0, 5, a1, a2 - a1);
  ExpectArc(ids[5], 0, 0, 5, a2, 2 * Pi - a2);
  // The circle's pieces stay on its layer, and undo gives the circle back (not an arc).
  EXPECT_EQ(Entity(ids[4]).Layer, 4);
  ExpectUndoRestores(before);
  EXPECT_TRUE(Entity(circle).Is<TCerchio2D>());
}

TEST_F(BreakDivideJoin, ACrossingAtAnArcsEndCutsNothingThere) {
  // The line passes through the arc's start (5, 0) and crosses it again at 90 degrees.
  const std::int32_t arc = Add(test::Arc(0, 0, 5, 0, Pi));
  const std::int32_t line = Add(test::Line(5, 0, -5, 10));
  ASSERT_TRUE(Break(arc, line));
  std::vector<double> sweeps;
  for (std::int32_t id : Ids())
    if (auto* piece = dynamic_cast<TArco2D*>(&Entity(id))) sweeps.push_back(piece->GetArcGeometry().Sweep);
  ASSERT_EQ(sweeps.size(), 2u);
  EXPECT_NEAR(sweeps[0], Pi / 2, 1e-9);
  EXPECT_NEAR(sweeps[1], Pi / 2, 1e-9);
}

TEST_F(BreakDivideJoin, TwoCirclesAreCutAtBothCrossings) {
  const std::int32_t a = Add(test::Circle(0, 0, 5));
  const std::int32_t b = Add(test::Circle(6, 0, 5));
  const std::string before = Bytes();
  ASSERT_TRUE(Break(a, b));
  EXPECT_EQ(Ids().size(), 6u);  // each circle starts at angle 0, away from the crossings: three pieces each
  double total = 0;
  for (std::int32_t id : Ids()) total += dynamic_cast<TArco2D&>(Entity(id)).GetArcGeometry().Sweep;
  EXPECT_NEAR(total, 4 * Pi, 1e-9);
  ExpectUndoRestores(before);
}

TEST_F(BreakDivideJoin, APolylineCrossedTwiceByALineGivesPolylinePieces) {
  const std::int32_t poly = Add(std::make_unique<TPolyline2D>(
      -1, std::vector{MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10), MakePoint2D(0, 10)}));
  const std::int32_t line = Add(test::Line(2, -2, 12, 8), 3);  // crosses at (4, 0) and (10, 6)
  const std::string before = Bytes();
  ASSERT_TRUE(Break(poly, line));
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 6u);  // the polyline in three pieces, the line in three
  for (std::int32_t id : ids) EXPECT_TRUE(Entity(id).Is<TPolyline2D>());
  auto points = [&](std::int32_t id) { return dynamic_cast<TPolyline2D&>(Entity(id)).ControlPoints().Count(); };
  EXPECT_EQ(points(ids[0]), 2u);  // (0,0)-(4,0)
  EXPECT_EQ(points(ids[1]), 3u);  // (4,0)-(10,0)-(10,6)
  EXPECT_EQ(points(ids[2]), 3u);  // (10,6)-(10,10)-(0,10)
  EXPECT_EQ(points(ids[4]), 2u);  // (4,0)-(10,6)
  const TPoint2D cut = dynamic_cast<TPolyline2D&>(Entity(ids[1])).WorldPoint(2);
  EXPECT_NEAR(cut.X, 10, 1e-9);
  EXPECT_NEAR(cut.Y, 6, 1e-9);
  EXPECT_EQ(Entity(ids[4]).Layer, 3);
  EXPECT_EQ(Entity(ids[0]).Layer, 0);
  ExpectUndoRestores(before);
}

TEST_F(BreakDivideJoin, DivideGivesTwoHalves) {
  const std::int32_t line = Add(test::Line(0, 0, 10, 0), 5);
  const std::int32_t circle = Add(test::Circle(20, 0, 3));
  const std::int32_t arc = Add(test::Arc(40, 0, 2, 0, Pi / 2));
  const std::string before = Bytes();
  ASSERT_TRUE(Apply(DivideEntity(Entity(line))));
  ExpectLine(line, 5, 0, 10, 0);
  const std::int32_t half = Ids().back();
  ExpectLine(half, 0, 0, 5, 0);
  EXPECT_EQ(Entity(half).Layer, 5);
  ASSERT_TRUE(Apply(DivideEntity(Entity(circle))));
  ExpectArc(circle, 20, 0, 3, 0, Pi);
  ExpectArc(Ids().back(), 20, 0, 3, Pi, Pi);
  ASSERT_TRUE(Apply(DivideEntity(Entity(arc))));
  ExpectArc(arc, 40, 0, 2, 0, Pi / 4);
  ExpectArc(Ids().back(), 40, 0, 2, Pi / 4, Pi / 4);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Divide);
  undo.Undo();
  undo.Undo();
  EXPECT_TRUE(Entity(circle).Is<TCerchio2D>());
  ExpectUndoRestores(before);

  // Another class is refused with the message of the wrong classes and its hint.
  const std::int32_t frame = Add(std::make_unique<TFrame2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  EXPECT_FALSE(Apply(DivideEntity(Entity(frame))));
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text,
            h.Prg.LangString(LangKey::OnlyLinesArcsCircles) + "\r\n" + h.Prg.LangString(LangKey::SelectLineArcCircle));
}

TEST_F(BreakDivideJoin, JoinOfLinesBridgesTheGapOrIsRefused) {
  const std::int32_t a = Add(test::Line(0, 0, 2, 0));
  const std::int32_t b = Add(test::Line(5, 0, 9, 0));
  const std::string before = Bytes();
  ASSERT_TRUE(Apply(JoinEntities(Entity(a), Entity(b))));
  ExpectLine(a, 9, 0, 0, 0);  // the end farthest from the origin first
  EXPECT_EQ(h.Doc.GetObject(b), nullptr);
  EXPECT_EQ(undo.StepList().back().Kind, UndoKind::Join);
  ExpectUndoRestores(before);

  const std::int32_t c = Add(test::Line(3, 1, 5, 1));
  EXPECT_FALSE(Apply(JoinEntities(Entity(a), Entity(c))));
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, h.Prg.LangString(LangKey::LinesNotCollinear));
  // A line with an arc changes nothing; a circle is refused.
  const std::int32_t arc = Add(test::Arc(0, 0, 5, 0, Pi));
  const std::int32_t circle = Add(test::Circle(0, 0, 5));
  EXPECT_FALSE(Apply(JoinEntities(Entity(a), Entity(arc))));
  EXPECT_EQ(services.Messages.size(), 1u);
  EXPECT_FALSE(Apply(JoinEntities(Entity(arc), Entity(circle))));
  EXPECT_EQ(services.Messages.back().Text, h.Prg.LangString(LangKey::OnlyLinesArcsCircles));
}

TEST_F(BreakDivideJoin, JoinOfQuarterArcsInBothOrders) {
  {
    const std::int32_t first = Add(test::Arc(0, 0, 5, 0, Pi / 2));
    const std::int32_t second = Add(test::Arc(0, 0, 5, Pi / 2, Pi));
    const std::string before = Bytes();
    ASSERT_TRUE(Apply(JoinEntities(Entity(first), Entity(second))));
    ExpectArc(first, 0, 0, 5, 0, Pi);
    ExpectUndoRestores(before);
  }
  h.Doc.DeleteAllObjects();
  {
    // Picked the other way round the result runs from pi/2 round to pi/2: a whole turn, never an arc of
    // no sweep.
    const std::int32_t second = Add(test::Arc(0, 0, 5, Pi / 2, Pi));
    const std::int32_t first = Add(test::Arc(0, 0, 5, 0, Pi / 2));
    const std::string before = Bytes();
    ASSERT_TRUE(Apply(JoinEntities(Entity(second), Entity(first))));
    ExpectArc(second, 0, 0, 5, Pi / 2, 2 * Pi);
    ExpectUndoRestores(before);
    // Arcs of another circle are refused.
    const std::int32_t other = Add(test::Arc(1, 0, 5, 0, Pi));
    EXPECT_FALSE(Apply(JoinEntities(Entity(first), Entity(other))));
    EXPECT_EQ(services.Messages.back().Text, h.Prg.LangString(LangKey::ArcsNotConcentric));
  }
}

TEST_F(BreakDivideJoin, TheCommandsRunFromTheTableWithTheirSelections) {
  // Picks a pixel apart in the harness's view: the entities lie far enough apart for its aperture.
  const std::int32_t a = Add(test::Line(0, 0, 200, 0));
  Add(test::Line(100, -100, 100, 100));
  Run(CommandId::Break);
  EXPECT_EQ(panel.Mode(), PanelMode::Break);
  EXPECT_EQ(h.StateName(), "TCAD2DSeleziona2Ogg");
  h.Click(40, 0);
  h.Click(100, 60);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(Ids().size(), 4u);
  EXPECT_EQ(h.Doc.GetObject(a), nullptr);

  Run(CommandId::Divide);
  EXPECT_EQ(panel.Mode(), PanelMode::Divide);
  h.Click(20, 0);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(Ids().size(), 5u);

  Run(CommandId::Join);
  EXPECT_EQ(panel.Mode(), PanelMode::Join);
  h.Click(10, 0);
  h.Click(70, 0);
  EXPECT_EQ(Ids().size(), 4u);
  EXPECT_EQ(undo.StepCount(), 3u);
}

}  // namespace
}  // namespace vorlan

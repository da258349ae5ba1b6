// The constructions: the perpendicular line, the line tangent to two circles, the tangent line at an
// angle and the circle about a point that touches an entity, each checked by its geometry (tangency,
// right angles) and by the cases where no such entity exists, which make nothing and say why; and the
// commands run from the table with their picks, undo steps and layers.

#include <cmath>

#include "ModifyTestSupport.h"
#include "editing/Construction.h"
#include "editing/PointPatterns.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

using test::Circle;
using test::Degrees;
using test::Line;
using test::Pi;

struct Construction : test::ModifyFixture {
  std::int32_t NewEntity() { return h.Doc.NextObjectID() - 1; }
  // The end points of the only line a construction made.
  static TSegmentXY MadeLine(const TConstruction& made) {
    EXPECT_TRUE(made.Made());
    EXPECT_FALSE(made.Message);
    if (!made.Made()) return {};
    auto* line = dynamic_cast<TLine2D*>(made.Result.Added.front().Object.get());
    EXPECT_NE(line, nullptr);
    if (!line) return {};
    return {ToPointXY(line->WorldPoint(0)), ToPointXY(line->WorldPoint(1))};
  }
  static double DistanceToLine(const TPointXY& p, const TSegmentXY& line) {
    return DistanceXY(p, ProjectOnLine(line.P1, line.P2, p));
  }
};

void ExpectConstructedPoint(const TPointXY& p, double x, double y, double tol = 1e-6) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

TEST_F(Construction, PerpendicularLineRunsFromThePointToTheEntity) {
  const auto line = Line(0, 0, 10, 0);
  const auto circle = Circle(0, 0, 5);
  const auto arc = test::Arc(0, 0, 5, 0, Pi / 2);
  struct Case {
    const TObject2D* Entity;
    TPointXY K, Foot;
  };
  const Case cases[] = {
      {line.get(), {5, 5}, {5, 0}},    {line.get(), {20, -3}, {20, 0}},  // the line is taken as infinite
      {circle.get(), {10, 0}, {5, 0}}, {circle.get(), {1, 1}, {5 / std::sqrt(2), 5 / std::sqrt(2)}},  // from inside
      {arc.get(), {-8, 0}, {-5, 0}},  // the arc's whole circle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.K.X) + " " + std::to_string(c.K.Y));
    const TSegmentXY made = MadeLine(PerpendicularLine(*c.Entity, c.K, 3));
    ExpectConstructedPoint(made.P1, c.K.X, c.K.Y);
    ExpectConstructedPoint(made.P2, c.Foot.X, c.Foot.Y, 1e-5);  // the radius is held in single precision
  }
}

TEST_F(Construction, NoPerpendicularFromTheEntityItselfOrTheCentre) {
  const auto line = Line(0, 0, 10, 0);
  const auto circle = Circle(2, 2, 5);
  const auto point = std::make_unique<TPunto2D>(-1, MakePoint2D(1, 1));
  const auto zeroLine = Line(4, 4, 4, 4);
  EXPECT_EQ(PerpendicularLine(*line, {3, 0}, 0).Message, ConstructionMessage::PerpendicularFromEntity);
  EXPECT_EQ(PerpendicularLine(*circle, {2, 2}, 0).Message, ConstructionMessage::PerpendicularFromEntity);
  EXPECT_EQ(PerpendicularLine(*circle, {7, 2}, 0).Message, ConstructionMessage::PerpendicularFromEntity);
  EXPECT_EQ(PerpendicularLine(*zeroLine, {0, 0}, 0).Message, ConstructionMessage::PerpendicularFromEntity);
  EXPECT_EQ(PerpendicularLine(*point, {5, 5}, 0).Message, ConstructionMessage::WrongClass);
  EXPECT_EQ(PerpendicularLine(*line, {1e308, 1e308}, 0).Message, ConstructionMessage::BadNumber);
}

TEST_F(Construction, LineTangentToTwoCirclesFollowsThePicks) {
  const auto left = Circle(0, 0, 1);
  const auto right = Circle(10, 0, 1);
  // Picked near their tops: the upper outer tangent; near their bottoms: the lower one.
  TSegmentXY made = MadeLine(TangentLineTwoArcs(*left, *right, {0, 1.2}, {10, 1.2}, 0));
  ExpectConstructedPoint(made.P1, 0, 1);
  ExpectConstructedPoint(made.P2, 10, 1);
  made = MadeLine(TangentLineTwoArcs(*left, *right, {0, -1.2}, {10, -1.2}, 0));
  ExpectConstructedPoint(made.P1, 0, -1);
  ExpectConstructedPoint(made.P2, 10, -1);

  // Circles of different radii, picked on opposite sides: a crossing tangent. Whatever is chosen, it
  // touches both circles at the points it joins.
  const auto small = Circle(0, 0, 1);
  const auto big = Circle(12, 3, 4);
  const TPointXY picks[][2] = {{{0, 1}, {12, -1}}, {{0, -1}, {12, 7}}, {{0, 1}, {12, 7}}, {{-1, 0}, {16, 3}}};
  for (const auto& pick : picks) {
    made = MadeLine(TangentLineTwoArcs(*small, *big, pick[0], pick[1], 0));
    EXPECT_NEAR(DistanceXY(made.P1, {0, 0}), 1, 1e-9);
    EXPECT_NEAR(DistanceXY(made.P2, {12, 3}), 4, 1e-9);
    EXPECT_NEAR(DistanceToLine({0, 0}, made), 1, 1e-9);
    EXPECT_NEAR(DistanceToLine({12, 3}, made), 4, 1e-9);
  }
  // Picked on opposite sides, the tangent crosses between the centres.
  made = MadeLine(TangentLineTwoArcs(*small, *big, {0, 1}, {12, -1}, 0));
  EXPECT_GT(made.P1.Y, 0);
  EXPECT_LT(made.P2.Y, 3);
}

TEST_F(Construction, NoTangentLineForCirclesInsideEachOther) {
  const auto outer = Circle(0, 0, 5);
  const auto inner = Circle(1, 0, 1);
  const auto concentric = Circle(0, 0, 2);
  const auto line = Line(0, 0, 10, 0);
  for (const auto* other : {inner.get(), concentric.get()}) {
    const TConstruction made = TangentLineTwoArcs(*outer, *other, {0, 5}, {1, 1}, 0);
    EXPECT_FALSE(made.Made());
    EXPECT_EQ(made.Message, ConstructionMessage::NoCommonTangent);
  }
  // Lines are not taken, and that is not reported.
  const TConstruction made = TangentLineTwoArcs(*outer, *line, {0, 5}, {5, 0}, 0);
  EXPECT_FALSE(made.Made());
  EXPECT_FALSE(made.Message);
}

TEST_F(Construction, TangentLineAtAnAngleStartsOnTheSideOfThePick) {
  const auto circle = Circle(0, 0, 2);
  TSegmentXY made = MadeLine(TangentLineAtAngle(*circle, 5, 0, {0, 5}, 0));
  ExpectConstructedPoint(made.P1, 0, 2);
  ExpectConstructedPoint(made.P2, 5, 2);
  made = MadeLine(TangentLineAtAngle(*circle, 5, 0, {0, -5}, 0));
  ExpectConstructedPoint(made.P1, 0, -2);
  ExpectConstructedPoint(made.P2, 5, -2);
  // Any angle: the line has the length and direction asked for and touches the circle at its start.
  const auto arc = test::Arc(3, 4, 2.5, 0, Pi);
  for (const double angle : {30.0, 135.0, -60.0, 270.0}) {
    made = MadeLine(TangentLineAtAngle(*arc, 7, angle, {0, 0}, 0));
    EXPECT_NEAR(DistanceXY(made.P1, made.P2), 7, 1e-5);
    EXPECT_NEAR(std::remainder(std::atan2(made.P2.Y - made.P1.Y, made.P2.X - made.P1.X) - Degrees(angle), 2 * Pi), 0,
                1e-6);
    EXPECT_NEAR(DistanceXY(made.P1, {3, 4}), 2.5, 1e-6);
    EXPECT_NEAR(DistanceToLine({3, 4}, made), 2.5, 1e-6);
  }
  EXPECT_FALSE(TangentLineAtAngle(*Line(0, 0, 1, 0), 5, 0, {0, 5}, 0).Made());
}

TEST_F(Construction, CircleAboutAPointTouchesTheEntity) {
  const auto line = Line(0, 0, 10, 0);
  const auto circle = Circle(0, 0, 5);
  struct Case {
    const TObject2D* Entity;
    TPointXY K;
    double Radius;
  };
  const Case cases[] = {
      {line.get(), {3, 4}, 4}, {line.get(), {-7, -2}, 2}, {circle.get(), {8, 0}, 3}, {circle.get(), {0, 1}, 4}};
  for (const Case& c : cases) {
    const TConstruction made = CircleTangentToEntity(*c.Entity, c.K, 0);
    ASSERT_TRUE(made.Made());
    auto* arc = dynamic_cast<TArco2D*>(made.Result.Added.front().Object.get());
    ASSERT_NE(arc, nullptr);
    const TArcGeometry g = arc->GetArcGeometry();
    ExpectConstructedPoint(g.Centre, c.K.X, c.K.Y);
    EXPECT_NEAR(g.Radius, c.Radius, 1e-5);
    EXPECT_NEAR(g.Sweep, 2 * Pi, 1e-9);
  }
  EXPECT_EQ(CircleTangentToEntity(*line, {4, 0}, 0).Message, ConstructionMessage::CircleAboutEntityPoint);
  EXPECT_EQ(CircleTangentToEntity(*circle, {0, 0}, 0).Message, ConstructionMessage::CircleAboutEntityPoint);
  EXPECT_FALSE(CircleTangentToEntity(TPunto2D(-1, MakePoint2D(0, 0)), {4, 4}, 0).Made());
}

TEST_F(Construction, PerpendicularCommandPicksTheEntityThenThePoint) {
  Add(Line(20, 20, 120, 20));
  h.Doc.CurrentLayer = 5;
  panel.SetMode(PanelMode::Line);
  const std::string before = Bytes();
  Run(CommandId::LinePerpendicular);
  EXPECT_FALSE(panel.GroupVisible());
  EXPECT_FALSE(panel.LiveInfo());
  EXPECT_EQ(h.StateName(), "TQZ2D_Select1Object");
  h.Click(60, 20);
  EXPECT_EQ(h.StateName(), "TCAD2DSelectPoint");
  h.Click(70, 60);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ExpectLine(NewEntity(), 70, 60, 70, 20);
  EXPECT_EQ(Entity(NewEntity()).Layer, 5);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Create);
  ExpectUndoRestores(before);

  // From a point on the line: nothing, and the message says why.
  Run(CommandId::LinePerpendicular);
  h.Click(60, 20);
  h.Click(90, 20);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::NoPerpendicular));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(Construction, TwoStepCommandsRefuseAnythingButAPrimitive) {
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(Line(20, 20, 120, 20));
  Add(std::make_unique<TContainer2D>(-1, std::move(members)));
  const std::string before = Bytes();
  for (const CommandId id : {CommandId::LinePerpendicular, CommandId::CircleTangent1}) {
    h.Log.clear();
    Run(id);
    h.Click(60, 20);
    EXPECT_TRUE(h.Logged("error TCAD2DEditSelectedObjects: Invalid param"));
    EXPECT_EQ(h.StateName(), "TCADIdleState");
  }
  EXPECT_EQ(Bytes(), before);
}

TEST_F(Construction, TangentCommandsTakeTheirPicksAndPanelValues) {
  const std::int32_t left = Add(Circle(40, 50, 10));
  Add(Circle(140, 50, 10));
  Run(CommandId::LineTangent2Arcs);
  EXPECT_EQ(panel.Mode(), PanelMode::LineTangent2Arcs);
  h.Click(40, 60);
  h.Click(140, 60);
  ExpectLine(NewEntity(), 40, 60, 140, 60);

  // The tangent line at an angle: length and angle typed into the panel.
  Run(CommandId::LineTangentAngle);
  EXPECT_EQ(panel.Mode(), PanelMode::LineTangentAngle);
  panel.CellChanged(0, "30");
  panel.CellChanged(1, "0");
  h.Click(40, 40);  // picks the left circle below its centre
  ExpectLine(NewEntity(), 40, 40, 70, 40);

  // The circle about a point touching the left circle; it can be undone like the others.
  const std::size_t steps = undo.StepCount();
  Run(CommandId::CircleTangent1);
  EXPECT_EQ(panel.Mode(), PanelMode::CircleTangent1);
  h.Click(30, 50);
  h.Click(80, 50);
  ExpectArc(NewEntity(), 80, 50, 30, 0, 2 * Pi, 1e-5);
  EXPECT_EQ(undo.StepCount(), steps + 1);
  EXPECT_TRUE(services.Messages.empty());
  EXPECT_NE(h.Doc.GetObject(left), nullptr);

  // Concentric circles: no tangent line, said so.
  h.Doc.DeleteAllObjects();
  Add(Circle(40, 50, 10));
  Add(Circle(40, 50, 20));
  Run(CommandId::LineTangent2Arcs);
  h.Click(30, 50);
  h.Click(20, 50);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::NoTangentLine));
  EXPECT_EQ(h.Doc.ObjectsCount(), 2);
}

TEST_F(Construction, CircleTangentToTwoEntitiesIsTheFilletsConstruction) {
  const std::int32_t first = Add(Line(20, 20, 120, 20));
  Add(Line(20, 20, 20, 90));
  const std::string before = Bytes();
  Run(CommandId::CircleTangent2);
  EXPECT_EQ(panel.Mode(), PanelMode::CircleTangent2);
  panel.CellChanged(0, "5");
  h.Click(60, 20);
  h.Click(20, 60);
  ExpectArc(NewEntity(), 25, 25, 5, 0, 2 * Pi);
  ExpectLine(first, 20, 20, 120, 20);  // the entities keep their geometry
  EXPECT_EQ(undo.StepList().back().Kind, UndoKind::Create);
  ExpectUndoRestores(before);
}

}  // namespace
}  // namespace vorlan

/*
 * Drives drawing operations through an interaction harness. Each test starts an operation on the
 * program with a parameter object that owns a prototype primitive, then feeds clicks, moves,
 * button-downs and user codes. Afterwards it checks the document's objects, the undo steps
 * recorded, the messages shown through scripted user services, and the name of the current state.
 * The fixture plugs the recording undo sink and the scripted services into the program before any
 * operation starts, so what an operation creates can be checked against the steps it records.
 */
#include "interaction/DrawTasks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "interaction/UndoRecorder.h"
#include "platform/Tolerances.h"
#include "support/InteractionHarness.h"
#include "support/ScriptedUserServices.h"

namespace vorlan {
namespace {

// Undo sink that keeps every Record call in call order as its kind plus the IDs, copied into an
// owned vector so the steps outlive the span passed in.
class TRecordedUndo : public TUndoRecorder {
 public:
  void Record(std::uint8_t kind, std::span<const std::int32_t> ids) override {
    Steps.push_back({kind, {ids.begin(), ids.end()}});
  }
  std::vector<std::pair<std::uint8_t, std::vector<std::int32_t>>> Steps;
};

// Runs before each test body, so operations started by the test already see the recording undo
// sink and the scripted services.
struct DrawFixture : ::testing::Test {
  DrawFixture() {
    h.Prg.Undo = &undo;
    h.Prg.Services = &services;
  }
  // Gives the control points when the object is a TPrimitive2D; for any other object, or null, the
  // loop condition fails at once and the vector stays empty.
  std::vector<TPoint2D> PointsOf(TObject2D* object) {
    std::vector<TPoint2D> points;
    auto* primitive = dynamic_cast<TPrimitive2D*>(object);
    for (std::uint32_t i = 0; primitive && i < primitive->ControlPoints().Count(); ++i)
      points.push_back(primitive->ControlPoints()[i]);
    return points;
  }
  // The static_cast assumes the document's last object is a TObject2D, so call it only after
  // something has been added.
  TObject2D* Last() { return static_cast<TObject2D*>(h.Doc.ObjectList().LastObject()); }
  // The ortho flag goes into the parameter; lines keep the default of true, while the frame test
  // passes false.
  void StartSized(std::unique_ptr<TPrimitive2D> primitive, bool ortho = true) {
    h.Prg.StartOperation(TQZ2D_DrawSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawSizedPrimitiveParam>(nullptr, ortho, 0, std::move(primitive)));
  }
  // The prototype polyline starts with no vertices; clicks add them one by one.
  void StartPolyline() {
    h.Prg.StartOperation(TQZ2D_DrawUnSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawUnSizedPrimitiveParam>(
                             nullptr, true, 0, std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{})));
  }
  test::TInteractionHarness h;
  TRecordedUndo undo;
  test::TScriptedUserServices services;
};

// The default tolerance of 1e-9 suits exact inputs; pass a wider one for computed coordinates.
void ExpectPoint(const TPoint2D& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

// A point needs one click: afterwards there is one object, one Create step carrying exactly its
// ID, and the state is idle again.
TEST_F(DrawFixture, APointIsAddedOnTheFirstClickWithItsUndoStep) {
  StartSized(std::make_unique<TPunto2D>(-1, MakePoint2D(0, 0)));
  h.Click(12, 34);
  ASSERT_EQ(h.Doc.ObjectsCount(), 1);
  EXPECT_TRUE(Last()->Is<TPunto2D>());
  ExpectPoint(PointsOf(Last())[0], 12, 34);
  ASSERT_EQ(undo.Steps.size(), 1u);
  EXPECT_EQ(undo.Steps[0].first, UndoKind::Create);
  EXPECT_EQ(undo.Steps[0].second, std::vector<std::int32_t>{Last()->ID});
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// With ortho on, the second point snaps to the dominant axis from the first: (10, 3) becomes (10,
// 0) and (3, 10) becomes (0, 10).
TEST_F(DrawFixture, OrthogonalLinesButNotFlattenedRectangles) {
  h.Prg.UseOrto = true;
  StartSized(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.Click(0, 0);
  h.MoveTo(10, 3);
  h.Click(10, 3);
  ExpectPoint(PointsOf(Last())[1], 10, 0);
  StartSized(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.Click(0, 0);
  h.Click(3, 10);
  ExpectPoint(PointsOf(Last())[1], 0, 10);
  // The rectangle and ellipse commands pass no orthogonal constraint: their corner stays where clicked.
  StartSized(std::make_unique<TFrame2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)), false);
  h.Click(0, 0);
  h.Click(30, 20);
  ExpectPoint(PointsOf(Last())[1], 30, 20);
}

// Done after the first click takes the cursor as the second point: centre (50, 50) and cursor (60,
// 50) give radius 10. Done before any click cancels and returns to idle.
TEST_F(DrawFixture, DoneBeforeTheSecondClickUsesTheCursorAndBeforeTheFirstCancels) {
  StartSized(std::make_unique<TCerchio2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.Click(50, 50);
  h.MoveTo(60, 50);
  h.User(UserCode::Done);
  ASSERT_EQ(h.Doc.ObjectsCount(), 1);
  EXPECT_NEAR(static_cast<TCerchio2D*>(Last())->GetCircle().Radius, 10, 1e-9);
  StartSized(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.User(UserCode::Done);
  EXPECT_EQ(h.Doc.ObjectsCount(), 1);  // nothing added
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// Done appends the cursor position as the final vertex, so clicks at (0, 0) and (10, 0) with the
// cursor at (10, 0) give three points, the last two equal.
TEST_F(DrawFixture, PolylineDoneCloseAndRemoveLast) {
  StartPolyline();
  h.Click(0, 0);
  h.Click(0, 0);  // the same place fixes no new vertex
  h.Click(10, 0);
  h.MoveTo(10, 0);
  h.User(UserCode::Done);
  auto p = PointsOf(Last());
  ASSERT_EQ(p.size(), 3u);
  ExpectPoint(p[0], 0, 0);
  ExpectPoint(p[1], 10, 0);
  ExpectPoint(p[2], 10, 0);

  StartPolyline();
  h.Click(0, 0);
  h.Click(10, 0);
  h.User(UserCode::Close);  // two fixed vertices: nothing
  EXPECT_EQ(h.StateName(), "TQZ2D_DrawUnSizedPrimitive");
  h.Click(10, 10);
  // With three fixed vertices, Close succeeds and appends a copy of the first vertex, giving four
  // points.
  h.User(UserCode::Close);
  p = PointsOf(Last());
  ASSERT_EQ(p.size(), 4u);
  ExpectPoint(p[3], 0, 0);

  StartPolyline();
  h.Click(0, 0);
  h.Click(5, 0);
  h.Click(5, 5);
  h.User(UserCode::RemoveLast);  // A and B stay fixed; C is the vertex that follows the cursor now
  h.MoveTo(7, 1);
  h.User(UserCode::Done);
  p = PointsOf(Last());
  ASSERT_EQ(p.size(), 3u);
  ExpectPoint(p[1], 5, 0);
  ExpectPoint(p[2], 7, 1);

  const int before = h.Doc.ObjectsCount();
  StartPolyline();
  h.User(UserCode::Done);  // no point at all: cancelled, nothing added
  EXPECT_EQ(h.Doc.ObjectsCount(), before);
}

// A spline drawn this way takes MaxCurveSeg() as its curve precision.
TEST_F(DrawFixture, SplinesGetTheConfiguredPrecision) {
  h.Prg.StartOperation(TQZ2D_DrawUnSizedPrimitive::StaticClass(),
                       std::make_unique<TQZ2D_DrawUnSizedPrimitiveParam>(
                           nullptr, true, 0, std::make_unique<TBSpline2D>(-1, std::vector<TPoint2D>{})));
  h.Click(0, 0);
  h.Click(10, 10);
  h.Click(20, 0);
  h.User(UserCode::Done);
  EXPECT_EQ(static_cast<TBSpline2D*>(Last())->CurvePrecision(), MaxCurveSeg());
}

// Whichever order the ends are clicked in, the arc through (10, 0), (0, 10) and (-10, 0) runs from
// angle 0 to pi. With the parameter's last flag false, the same three points give a full-turn
// sweep.
TEST_F(DrawFixture, ThreePointArcsInBothOrdersAndCircles) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    h.Prg.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                         std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                             nullptr, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 0), true));
    h.Click(reversed ? -10 : 10, 0);
    h.Click(0, 10);
    h.Click(reversed ? 10 : -10, 0);
    const TArcGeometry g = static_cast<TArco2D*>(Last())->GetArcGeometry();
    EXPECT_NEAR(g.Centre.X, 0, 1e-9);
    EXPECT_NEAR(g.Centre.Y, 0, 1e-9);
    EXPECT_NEAR(g.Radius, 10, 1e-9);
    EXPECT_NEAR(g.StartAngle, 0, 1e-9);
    EXPECT_NEAR(g.EndAngle, Pi, 1e-9);
  }
  h.Prg.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                       std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                           nullptr, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 0), false));
  h.Click(10, 0);
  h.Click(0, 10);
  h.Click(-10, 0);
  EXPECT_NEAR(static_cast<TArco2D*>(Last())->GetArcGeometry().Sweep, TwoPi, 1e-9);
}

// The points lie about 1e5 from the origin on a radius of only 0.75, yet each clicked point lies
// on the fitted circle to within SystemTol().
TEST_F(DrawFixture, ThreePointCirclesAreExactFarFromTheOrigin) {
  const double cx = 123456.789, cy = -98765.4321, r = 0.75;
  const double angles[3] = {0.3, 1.9, 4.0};
  h.Prg.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                       std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                           nullptr, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 0), true));
  for (double a : angles) h.Click(cx + r * std::cos(a), cy + r * std::sin(a));
  const TArcGeometry g = static_cast<TArco2D*>(Last())->GetArcGeometry();
  for (double a : angles) {
    const double d = std::hypot(cx + r * std::cos(a) - g.Centre.X, cy + r * std::sin(a) - g.Centre.Y);
    EXPECT_NEAR(d, g.Radius, SystemTol());
  }
}

// Three collinear points have no circle through them: nothing is added, exactly one message is
// shown and the state goes back to idle.
TEST_F(DrawFixture, CollinearPointsAreRefusedWithAWarning) {
  h.Prg.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                       std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                           nullptr, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 0), true));
  h.Click(0, 0);
  h.Click(1, 1);
  h.Click(2, 2);
  EXPECT_EQ(h.Doc.ObjectsCount(), 0);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// The angles come from the directions of the third and fourth clicks seen from the centre: (0, 20)
// gives pi/2 and (-20, 0) gives pi.
TEST_F(DrawFixture, FourClickArcs) {
  h.Prg.StartOperation(TQZ2D_DrawArcoPrimitive::StaticClass(),
                       std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                           nullptr, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 0)));
  h.Click(50, 50);  // centre
  h.Click(60, 50);  // radius 10
  h.Click(50, 70);  // start direction: 90 degrees
  h.Click(30, 50);  // end direction: 180 degrees
  const TArcGeometry g = static_cast<TArco2D*>(Last())->GetArcGeometry();
  EXPECT_NEAR(g.Radius, 10, 1e-9);
  EXPECT_NEAR(g.StartAngle, Pi / 2, 1e-9);
  EXPECT_NEAR(g.EndAngle, Pi, 1e-9);
}

// The centre is read back through the model matrix and normalized, because placing moves the
// object by its matrix rather than its stored points.
TEST_F(DrawFixture, PlacingLandsOnTheClickEvenWithoutAMove) {
  auto circle = std::make_unique<TCerchio2D>(-1, MakePoint2D(0, 0), MakePoint2D(5, 0));
  h.Prg.StartOperation(TQZ2D_PositionObject::StaticClass(),
                       std::make_unique<TQZ2D_PositionObjectParam>(nullptr, std::move(circle)));
  h.Click(70, 30);  // a typed coordinate: no move before the click
  const TCircleGeometry g = static_cast<TCerchio2D*>(Last())->GetCircle();
  const TPoint2D centre = NormalizePoint2D(ApplyMatrix2D(g.Centre, Last()->GetModelMatrix()));
  ExpectPoint(centre, 70, 30);
}

// The line added first takes ID 0, so the two exploded members get 1 and 2. One undo step lists
// both, and the line keeps a pending matrix that maps its first point to the click.
TEST_F(DrawFixture, APlacedContainerExplodesIntoEntitiesWithFreshIds) {
  h.Doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));  // takes ID 0
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  members.push_back(std::make_unique<TCerchio2D>(1, MakePoint2D(5, 5), MakePoint2D(7, 5)));
  auto containerOwned = std::make_unique<TContainer2D>(-1, std::move(members));
  auto paramOwned =
      std::make_unique<TQZ2D_PositionObjectParam>(&TQZ2D_ExplodeContainer::StaticClass(), std::move(containerOwned));
  h.Prg.StartOperation(TQZ2D_PositionObject::StaticClass(), std::move(paramOwned));
  h.MoveTo(100, 50);
  h.Click(100, 50);
  ASSERT_EQ(h.Doc.ObjectsCount(), 3);
  ASSERT_EQ(undo.Steps.size(), 1u);
  EXPECT_EQ(undo.Steps[0].second, (std::vector<std::int32_t>{1, 2}));  // fresh IDs, not the members' 0 and 1
  auto* line = static_cast<TLine2D*>(h.Doc.GetObject(1));
  ASSERT_NE(line->StoredPendingMatrix(), nullptr);
  ExpectPoint(line->WorldPoint(0), 100, 50);
  // Cancel leaves the explode state running; only StopOperation brings back idle.
  EXPECT_EQ(h.StateName(), "TQZ2D_ExplodeContainer");  // busy until cancelled
  h.User(UserCode::Cancel);
  EXPECT_EQ(h.StateName(), "TQZ2D_ExplodeContainer");
  h.Prg.StopOperation();
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// An infinite coordinate on the second click ends the operation with nothing added.
TEST_F(DrawFixture, NonFiniteCoordinatesAreNeverAdded) {
  StartSized(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.Click(0, 0);
  h.Click(std::numeric_limits<double>::infinity(), 5);
  EXPECT_EQ(h.Doc.ObjectsCount(), 0);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// The two button-downs are consumed by the zoom, which then resumes the line. Its first point,
// fixed before the zoom, survives into the finished object.
TEST_F(DrawFixture, AZoomDuringAnEntryResumesIt) {
  StartSized(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(0, 0)));
  h.Click(10, 10);
  ASSERT_TRUE(h.Prg.SuspendOperation(TCADPrgZoomArea::StaticClass(), nullptr));
  h.Down(0, 0);
  h.Down(100, 50);
  EXPECT_EQ(h.StateName(), "TQZ2D_DrawSizedPrimitive");
  h.Click(40, 20);
  ASSERT_EQ(h.Doc.ObjectsCount(), 1);
  ExpectPoint(PointsOf(Last())[0], 10, 10);
}

}  // namespace
}  // namespace vorlan

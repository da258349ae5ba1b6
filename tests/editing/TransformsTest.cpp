// Move, rotate, scale and mirror: the matrices two points give, the copy of every class through turns,
// mirrors and uneven scales checked against the source seen through the same matrix, and the commands
// run as a user runs them (a window, clicks, typed values, Done, Cancel) with their undo steps.

#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "ModifyTestSupport.h"
#include "editing/Transforms.h"
#include "model/TesrakException.h"
#include "model/Text2D.h"

namespace vorlan {
namespace {

using test::Circle;
using test::Line;

// Checks the move, rotate, scale and mirror code at three levels: TransformStep turning a base and
// a second point into a matrix, TransformedCopy building a copy that must be its source seen
// through that matrix, and the command states driven on a harness where one unit is one pixel.
// Through applies a matrix and normalizes the homogeneous result; every geometric check goes
// through it. The fixture hands its settings object to each command, which reads typed values and
// modes from it and reports through its callbacks. Command tests compare the drawing's bytes and
// undo steps, and a seeded random run mixes every command and input, then undoes all.
TPoint2D Through(const TPoint2D& p, const TMatrix2D& m) {
  return NormalizePoint2D(ApplyMatrix2D(p, m));
}

// Each case gives the two clicked points, a probe point From and where the matrix must take it;
// every point carries a third coordinate of 1.
TEST(TransformStep, TwoPointsGiveTheMatrixOfEachKind) {
  // With the identity, screen distances equal world distances, so the pixel counts in the scale
  // cases are units too.
  const TMatrix2D screen = IdentityMatrix2D;  // one unit a pixel
  struct Case {
    const char* Name;
    TTransformKind Kind;
    bool Uniform;
    TPoint2D Base, Point, From, To;
  };
  // Traced: base (10, 10) with (5, 10) due left is a half turn, so (12, 10) goes to (8, 10); a
  // move from (1, 1) to (4, -3) is (3, -4); the uniform scale point is 100 from its base, factor
  // 2, so (11, 12), which is (1, 2) from the base, becomes (2, 4) from it, (12, 14); the uneven
  // point divided by 35.355 gives factors 2 and 3, so (1, 1) goes to (2, 3).
  const Case cases[] = {
      // The point (0, 5) seen from the origin is a quarter turn counter-clockwise.
      {"rotate a quarter turn", TTransformKind::Rotate, true, {0, 0, 1}, {0, 5, 1}, {1, 0, 1}, {0, 1, 1}},
      {"rotate about a base", TTransformKind::Rotate, true, {10, 10, 1}, {5, 10, 1}, {12, 10, 1}, {8, 10, 1}},
      {"mirror across the diagonal", TTransformKind::Mirror, true, {0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}},
      {"mirror across a vertical", TTransformKind::Mirror, true, {3, 0, 1}, {3, 7, 1}, {5, 2, 1}, {1, 2, 1}},
      {"move", TTransformKind::Move, true, {1, 1, 1}, {4, -3, 1}, {0, 0, 1}, {3, -4, 1}},
      // 50 pixels away is factor 1; 100 pixels is factor 2, about the base.
      {"uniform scale", TTransformKind::Scale, true, {10, 10, 1}, {10, 110, 1}, {11, 12, 1}, {12, 14, 1}},
      // Uneven: each axis on its own, 35.36 pixels along an axis is factor 1.
      {"uneven scale",
       TTransformKind::Scale,
       false,
       {0, 0, 1},
       {2 * 35.355339059327376, 3 * 35.355339059327376, 1},
       {1, 1, 1},
       {2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Uniform is false only in the uneven-scale case.
    const TTransformStep step = TransformStep(c.Kind, c.Base, c.Point, screen, c.Uniform);
    const TPoint2D got = Through(c.From, step.Matrix);
    // The move's (3, -4) is exact in single precision, so the 1e-12 bound holds despite the
    // rounding checked in the next test.
    EXPECT_NEAR(got.X, c.To.X, 1e-12);
    EXPECT_NEAR(got.Y, c.To.Y, 1e-12);
  }
}

// 0.1 has no exact float, so Dx and the moved point must equal the double of 0.1f exactly, not
// 0.1; EXPECT_EQ pins that rounding.
TEST(TransformStep, DisplacementsAreHeldInSinglePrecision) {
  const TTransformStep step =
      TransformStep(TTransformKind::Move, MakePoint2D(0, 0), MakePoint2D(0.1, 0), IdentityMatrix2D, true);
  EXPECT_EQ(step.Dx, static_cast<double>(0.1f));
  EXPECT_EQ(Through(MakePoint2D(0, 0), step.Matrix).X, static_cast<double>(0.1f));
}

// The outline of an object in world coordinates: its profile, or its control points.
std::vector<TPoint2D> WorldOutline(TObject2D& object) {
  // Curves other than B-splines give their profile points through the model matrix; B-splines and
  // other primitives give their control points in world coordinates, so the copy test compares
  // those point for point.
  std::vector<TPoint2D> points;
  const TMatrix2D m = object.GetModelMatrix();
  if (auto* curve = dynamic_cast<TCurve2D*>(&object); curve && !object.Is<TBSpline2D>()) {
    TProfileUse use(*curve);
    for (std::uint32_t i = 0; i < curve->ProfilePointsCount(); ++i)
      points.push_back(Through(curve->ProfilePoints()[i], m));
  } else if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) {
    for (std::uint32_t i = 0; i < primitive->ControlPoints().Count(); ++i) points.push_back(primitive->WorldPoint(i));
  }
  // An object that is neither gives an empty outline, which the copy test rejects with
  // ASSERT_FALSE.
  return points;
}

// How far a point (in the source's own space) is from the source's own curve, as the source defines it.
double OffCurve(TObject2D& source, const TPoint2D& q) {
  // The cast takes every source to be a primitive; each source in the test below is one.
  auto& p = static_cast<TPrimitive2D&>(source).ControlPoints();
  if (auto* circle = dynamic_cast<TCerchio2D*>(&source)) {
    const TCircleGeometry g = circle->GetCircle();
    return std::fabs(std::hypot(q.X - g.Centre.X, q.Y - g.Centre.Y) - g.Radius);
  }
  // Control point 0 is taken as the centre and point 1 as a point on the arc, so their distance is
  // the radius.
  if (source.Is<TArco2D>()) {
    const TPoint2D c = p[0], on = p[1];
    return std::fabs(std::hypot(q.X - c.X, q.Y - c.Y) - std::hypot(on.X - c.X, on.Y - c.Y));
  }
  // The point scaled by the half-axes lies at distance 1 from the centre exactly on the curve: for
  // the box (0, 0)-(20, 10), (20, 5) gives hypot(1, 0) - 1 = 0.
  if (source.Is<TEllipse2D>() || source.Is<TEllipseOpen2D>()) {
    const double cx = (p[0].X + p[1].X) / 2, cy = (p[0].Y + p[1].Y) / 2;
    const double rx = std::fabs(p[1].X - p[0].X) / 2, ry = std::fabs(p[1].Y - p[0].Y) / 2;
    return std::fabs(std::hypot((q.X - cx) / rx, (q.Y - cy) / ry) - 1);
  }
  // The distance to the nearest of the four lines through the box's sides, which is 0 for any
  // point on the frame.
  if (source.Is<TFrame2D>()) {
    const double l = std::min(p[0].X, p[1].X), r = std::max(p[0].X, p[1].X);
    const double b = std::min(p[0].Y, p[1].Y), t = std::max(p[0].Y, p[1].Y);
    return std::min({std::fabs(q.X - l), std::fabs(q.X - r), std::fabs(q.Y - b), std::fabs(q.Y - t)});
  }
  // Any other curve class gives 1e9, far past the 1e-9 bound, so it fails the check.
  return 1e9;
}

// A copy is the source seen through the matrix: every point of the copy's outline, taken back through
// the source's transform and the matrix, lies on the source's own curve; point-wise objects map their
// points one for one.
TEST(TransformedCopy, EveryClassKeepsItsShapeThroughTurnsMirrorsAndUnevenScales) {
  const double pi = std::numbers::pi;
  // The ellipse carries a rotation of 0.4 radians, so its own space differs from world space and
  // its outline must be taken back through its model matrix.
  auto slanted = [&] {
    auto e = std::make_unique<TEllipse2D>(-1, MakePoint2D(0, 0), MakePoint2D(20, 10));
    e->SetModelMatrix(RotationMatrix2D(0.4));
    return e;
  };
  // The same arc as the plain arc source below, with SetDirection(0); the test names it the
  // clockwise arc.
  auto clockwise = [&] {
    auto a = std::make_unique<TArco2D>(-1, MakePoint2D(5, 5), MakePoint2D(15, 5), 0.2, 2.0);
    a->SetDirection(0);
    return a;
  };
  std::vector<std::pair<const char*, std::unique_ptr<TObject2D>>> sources;
  sources.emplace_back("point", std::make_unique<TPunto2D>(-1, MakePoint2D(3, 4)));
  sources.emplace_back("line", Line(1, 2, 9, 7));
  sources.emplace_back("polyline",
                       std::make_unique<TPolyline2D>(
                           -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(5, 1), MakePoint2D(7, 6)}));
  sources.emplace_back("spline",
                       std::make_unique<TBSpline2D>(-1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(5, 8),
                                                                              MakePoint2D(9, 1), MakePoint2D(12, 6)}));
  sources.emplace_back("frame", std::make_unique<TRectangle2D>(-1, MakePoint2D(1, 1), MakePoint2D(9, 5)));
  sources.emplace_back("circle", Circle(5, 5, 4));
  sources.emplace_back("filled circle", std::make_unique<TFilledCerchio2D>(-1, MakePoint2D(2, 3), MakePoint2D(2, 9)));
  sources.emplace_back("ellipse", std::make_unique<TFilledEllipse2D>(-1, MakePoint2D(0, 0), MakePoint2D(20, 10)));
  sources.emplace_back("turned ellipse", slanted());
  sources.emplace_back("elliptic arc",
                       std::make_unique<TEllipseOpen2D>(-1, MakePoint2D(0, 0), MakePoint2D(16, 8), 0.5, 2.5));
  sources.emplace_back("arc", std::make_unique<TArco2D>(-1, MakePoint2D(5, 5), MakePoint2D(15, 5), 0.2, 2.0));
  sources.emplace_back("clockwise arc", clockwise());

  // The rotation's second point lies at pi/6 from (2, 1), a 30-degree turn; the slanted mirror's
  // axis runs from (1, 0) through (4, 2). The mirrors flip orientation and the uneven scale
  // stretches one axis, which a circle cannot follow as a circle.
  const std::pair<const char*, TMatrix2D> matrices[] = {
      {"move", TranslationMatrix2D(7, -3)},
      {"turn 30 degrees about (2, 1)",
       TransformStep(TTransformKind::Rotate, MakePoint2D(2, 1), MakePoint2D(2 + std::cos(pi / 6), 1 + std::sin(pi / 6)),
                     IdentityMatrix2D, true)
           .Matrix},
      {"mirror across a slanted line",
       TransformStep(TTransformKind::Mirror, MakePoint2D(1, 0), MakePoint2D(4, 2), IdentityMatrix2D, true).Matrix},
      {"mirror across the Y axis", MirrorMatrix2D(1)},
      {"uneven scale", ScalingMatrix2D(2, 0.5)},
  };
  for (auto& [sourceName, source] : sources) {
    source->UpdateAndNotify();
    for (const auto& [matrixName, m] : matrices) {
      SCOPED_TRACE(std::string(sourceName) + ", " + matrixName);
      // false leaves the copy's class to TransformedCopy; true is the polyline form tested next.
      std::unique_ptr<TObject2D> copy = TransformedCopy(*source, m, false);
      ASSERT_NE(copy, nullptr);
      // ID -1 is the value the sources here are built with, before any document holds them.
      EXPECT_EQ(copy->ID, -1);
      // A copy's world point is a source point taken through the source's model matrix and then m,
      // so the inverse of that composition brings the copy's outline into the source's own space,
      // where OffCurve measures.
      const TMatrix2D back = InverseMatrix2D(ComposeMatrix2D(source->GetModelMatrix(), m));
      const std::vector<TPoint2D> outline = WorldOutline(*copy);
      ASSERT_FALSE(outline.empty());
      // Curves are checked point against curve, as the copy's profile points need not be the
      // source's; the other classes, B-splines included, must map control points one for one.
      if (dynamic_cast<TCurve2D*>(source.get()) && !source->Is<TBSpline2D>()) {
        for (const TPoint2D& p : outline) EXPECT_LT(OffCurve(*source, Through(p, back)), 1e-9);
        // A whole profile lying on the circle would hold for the other part of the circle as well,
        // so the ends are compared too: the copy's first and last profile points must come back to
        // the source's first and last.
        if (auto* arc = dynamic_cast<TArcBase2D*>(source.get())) {
          // The same part of the curve: the copy starts and ends where the source does.
          const std::vector<TPoint2D> own = WorldOutline(*source);
          const TPoint2D first = Through(outline.front(), back), last = Through(outline.back(), back);
          // own is in world coordinates, so it goes back through the source's model matrix alone.
          const TPoint2D start = Through(own.front(), InverseMatrix2D(source->GetModelMatrix()));
          const TPoint2D end = Through(own.back(), InverseMatrix2D(source->GetModelMatrix()));
          EXPECT_NEAR(first.X, start.X, 1e-9);
          EXPECT_NEAR(first.Y, start.Y, 1e-9);
          EXPECT_NEAR(last.X, end.X, 1e-9);
          EXPECT_NEAR(last.Y, end.Y, 1e-9);
          EXPECT_EQ(arc->ClassName(), copy->ClassName());
        }
      } else {
        // Taken back, each world control point of the copy equals the source's control point of
        // the same index in its own space.
        const TPointsSet2D& own = static_cast<TPrimitive2D&>(*source).ControlPoints();
        ASSERT_EQ(outline.size(), own.Count());
        for (std::uint32_t i = 0; i < own.Count(); ++i) {
          const TPoint2D q = Through(outline[i], back);
          EXPECT_NEAR(q.X, own[i].X, 1e-9);
          EXPECT_NEAR(q.Y, own[i].Y, 1e-9);
        }
      }
    }
  }
}

TEST(TransformedCopy, AsPolylineGivesTheProfileThroughTheMatrixAndOtherClassesGiveNone) {
  auto circle = Circle(0, 0, 10);
  circle->SetCurvePrecision(36);
  // After SetCurvePrecision(36) and the update the polyline holds 37 points, the precision plus
  // one.
  circle->UpdateAndNotify();
  // A radius-10 circle at the origin scaled by 2 in X gives an ellipse of half-axes 20 and 10, so
  // each point has hypot(x / 20, y / 10) = 1.
  std::unique_ptr<TObject2D> copy = TransformedCopy(*circle, ScalingMatrix2D(2, 1), true);
  auto* polyline = dynamic_cast<TPolyline2D*>(copy.get());
  ASSERT_NE(polyline, nullptr);
  ASSERT_EQ(polyline->ControlPoints().Count(), 37u);
  for (std::uint32_t i = 0; i < 37; ++i) {
    const TPoint2D p = polyline->WorldPoint(i);
    EXPECT_NEAR(std::hypot(p.X / 20, p.Y / 10), 1, 1e-12);
  }

  // Text and the TQZBSpline2D class give nullptr, the answer for a class with no copy.
  TText2D text(-1, MakeRect2D(0, 0, 10, 5), 5, "A");
  EXPECT_EQ(TransformedCopy(text, TranslationMatrix2D(1, 1), false), nullptr);
  TQZBSpline2D rational(-1, {MakePoint2D(0, 0), MakePoint2D(1, 1), MakePoint2D(2, 0), MakePoint2D(3, 1)});
  EXPECT_EQ(TransformedCopy(rational, TranslationMatrix2D(1, 1), false), nullptr);
}

// The commands on the interaction harness (one unit a pixel), with the undo manager and the panel.
struct TransformCommand : test::ModifyFixture {
  void Run(CommandId id) {
    // The context carries a pointer to the fixture's settings, through which the commands read
    // typed values and modes and report what they show.
    TCommandContext context{h.Prg, panel, nullptr, &settings};
    ASSERT_TRUE(StandardCommands().Run(id, context));
  }
  // Two clicks of a window around everything the tests draw.
  void SelectAll() {
    h.Click(0.5, 0.5);
    h.MoveTo(199, 99);
    h.Click(199, 99);
    ASSERT_EQ(h.StateName(), "TSCTransformaOggetti");
  }
  TPoint2D World(std::int32_t id, std::uint32_t i) { return static_cast<TPrimitive2D&>(Entity(id)).WorldPoint(i); }
  void ExpectPoint(const TPoint2D& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
  }
  // Gives false as soon as any object still stores a pending matrix.
  bool NothingPending() {
    auto it = h.Doc.ObjectsIterator();
    for (TGraphicObject* item : it)
      if (static_cast<TObject2D*>(item)->StoredPendingMatrix()) return false;
    return true;
  }

  // Window selection by default so that SelectAll works; PickedSelectionsAndEmptyOnes turns it
  // off.
  TransformCommand() { settings.WindowSelect = true; }
  TTransformSettings settings;
};

TEST_F(TransformCommand, MoveByClicksAndByATypedValueInSinglePrecision) {
  const std::int32_t line = Add(Line(10, 10, 30, 20));
  const std::string before = Bytes();
  std::vector<std::pair<double, double>> shown;
  // Records each displacement the command reports; with the base at (10, 10) and the cursor at
  // (40, 50) the last must be (30, 40).
  settings.OnShowMove = [&](double dx, double dy) { shown.emplace_back(dx, dy); };

  Run(CommandId::Translate);
  SelectAll();
  h.Click(10, 10);  // base
  h.MoveTo(40, 50);
  // The feedback line from the cursor to the base shows once, also after a repaint.
  auto lineShown = [&] {
    int times = 0;
    for (const std::string& stroke : h.Surface.Screen.Strokes()) times += stroke == "40,50 10,90" ? 1 : 0;
    return times % 2 == 1;
  };
  EXPECT_TRUE(lineShown());
  h.Paint();
  EXPECT_TRUE(lineShown());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::make_pair(30.0, 40.0));
  EXPECT_TRUE(NothingPending());  // shown, not yet done
  EXPECT_EQ(Bytes(), before);
  h.Click(40, 50);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  // The click commits the (30, 40) move: (10, 10) to (40, 50) and (30, 20) to (60, 60).
  ExpectPoint(World(line, 0), 40, 50);
  ExpectPoint(World(line, 1), 60, 60);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TransformMove);
  ExpectUndoRestores(before);

  // Typed: the base at the origin and 0.1 in the X field moves by the single-precision 0.1.
  Run(CommandId::Translate);
  SelectAll();
  h.Click(0, 0);
  settings.Dx = 0.1;
  settings.Dy = 0;
  // TypedMove applies settings.Dx and Dy from the base and Done ends the command with that move.
  h.User(UserCode::TypedMove);
  h.User(UserCode::Done);
  EXPECT_EQ(World(line, 0).X, 10 + static_cast<double>(0.1f));
  EXPECT_EQ(World(line, 0).Y, 10);
}

TEST_F(TransformCommand, OrthoHoldsTheCursorButNotTypedValues) {
  const std::int32_t line = Add(Line(10, 10, 20, 10));
  h.Prg.UseOrto = true;
  Run(CommandId::Translate);
  SelectAll();
  h.Click(10, 10);
  // From the base (10, 10) the offset is (3, 4); 4 is the larger, so only the Y part survives and
  // the line goes to (10, 14).
  h.Click(13, 14);  // held to the nearer axis: a move of (0, 4)
  ExpectPoint(World(line, 0), 10, 14);

  Run(CommandId::Translate);
  SelectAll();
  h.Click(0, 0);
  settings.Dx = 3;
  settings.Dy = 4;
  h.User(UserCode::TypedMove);
  h.User(UserCode::Done);
  // The typed (3, 4) is applied whole: from (10, 14) to (13, 18).
  ExpectPoint(World(line, 0), 13, 18);
}

TEST_F(TransformCommand, RotateByATypedQuarterTurnAboutTheBase) {
  const std::int32_t line = Add(Line(20, 10, 30, 10));
  std::vector<double> angles;
  settings.OnShowAngle = [&](double degrees) { angles.push_back(degrees); };
  Run(CommandId::Rotate);
  SelectAll();
  h.Click(20, 10);
  // The cursor straight above the base (20, 10) is reported as 90 degrees.
  h.MoveTo(20, 40);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_DOUBLE_EQ(angles.back(), 90);
  settings.Angle = 90;
  h.User(UserCode::TypedRotation);
  EXPECT_EQ(angles.size(), 1u);  // a typed angle is not written back over what was typed
  h.User(UserCode::Done);
  // The angle went through single precision: a quarter turn within its rounding.
  ExpectPoint(World(line, 0), 20, 10);
  // (30, 10) turned a quarter about (20, 10) lands on (20, 20); cos of the float quarter turn is
  // not exactly 0, hence the 1e-6 bound.
  ExpectPoint(World(line, 1), 20, 20, 1e-6);
}

TEST_F(TransformCommand, ThreeCopiesAreMadeByPowersAndUndoneInOneStep) {
  const std::int32_t line = Add(Line(10, 10, 20, 10));
  h.Doc.CurrentLayer = 4;
  const std::string before = Bytes();
  settings.CopyMode = true;
  settings.Copies = 3;
  Run(CommandId::Translate);
  SelectAll();
  h.Click(0, 0);
  // A move of (10, 0) with three copies: copy k is moved by k times (10, 0), and the copies take
  // the IDs after the source in order.
  h.Click(10, 0);
  ASSERT_EQ(h.Doc.ObjectsCount(), 4);
  ExpectPoint(World(line, 0), 10, 10);  // the source stays
  for (std::int32_t k = 1; k <= 3; ++k) {
    ExpectLine(line + k, 10 + 10.0 * k, 10, 20 + 10.0 * k, 10);
    EXPECT_EQ(Entity(line + k).Layer, 4);  // copies go to the current layer
  }
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TransformCopy);
  EXPECT_EQ(undo.StepList()[0].Count, 3);
  ExpectUndoRestores(before);
}

TEST_F(TransformCommand, AFilledPolygonIsCopiedAsAClosedPolyline) {
  const std::vector<TPoint2D> square{MakePoint2D(10, 10), MakePoint2D(20, 10), MakePoint2D(20, 20),
                                     MakePoint2D(10, 20)};
  Add(std::make_unique<TPolygon2D>(-1, square));
  settings.CopyMode = true;
  Run(CommandId::Translate);
  SelectAll();
  h.Click(0, 0);
  h.Click(50, 0);
  auto* copy = h.Doc.GetObject(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassName(), "TPolyline2D");
  auto& points = static_cast<TPolyline2D*>(copy)->ControlPoints();
  ASSERT_EQ(points.Count(), 5u);  // the four vertices and the first again, for the closing edge
  // Point i of the copy is vertex i mod 4 moved by 50 in X, so point 4 repeats the first.
  for (std::uint32_t i = 0; i < 5; ++i) ExpectPoint(points[i], square[i % 4].X + 50, square[i % 4].Y);
}

TEST_F(TransformCommand, MirrorCopiesOncePerObjectWhateverTheCount) {
  Add(Line(10, 10, 20, 30));
  settings.CopyMode = true;
  settings.Copies = 3;
  Run(CommandId::Mirror);
  SelectAll();
  h.Click(30, 0);
  // Copies is 3, yet the mirror makes one copy: (10, 10) and (20, 30) across x = 30 become (50,
  // 10) and (40, 30), and the copy has ID 1.
  h.Click(30, 10);  // the vertical through x = 30
  ASSERT_EQ(h.Doc.ObjectsCount(), 2);
  ExpectLine(1, 50, 10, 40, 30);
}

TEST_F(TransformCommand, AFixedAxisMirrorsAtTheFirstMoveOverTheView) {
  const std::int32_t line = Add(Line(10, 10, 20, 30));
  settings.MirrorAxis = TMirrorAxis::Origin;
  Run(CommandId::Mirror);
  SelectAll();
  // With a fixed axis, the first move after the selection mirrors and ends the command; the Origin
  // axis negates both coordinates of each point.
  h.MoveTo(50, 50);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ExpectPoint(World(line, 0), -10, -10);
  ExpectPoint(World(line, 1), -20, -30);
}

TEST_F(TransformCommand, AnUnevenScaleReplacesACircleByAPolylineAndUndoBringsItBack) {
  const std::int32_t circle = Add(Circle(50, 50, 10), 3);
  const std::string before = Bytes();
  settings.ScaleUniform = false;
  settings.ScaleX = 2;
  settings.ScaleY = 3;
  Run(CommandId::Scale);
  SelectAll();
  // Base at the centre with factors 2 and 3: the radius-10 circle becomes an ellipse of half-axes
  // 20 and 30 about (50, 50).
  h.Click(50, 50);
  h.User(UserCode::TypedScale);
  h.User(UserCode::Done);
  EXPECT_EQ(h.Doc.GetObject(circle), nullptr);
  auto* polyline = dynamic_cast<TPolyline2D*>(h.Doc.GetObject(circle + 1));
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->Layer, 3);                      // in the circle's place
  ASSERT_EQ(polyline->ControlPoints().Count(), 51u);  // the circle's precision + 1
  for (std::uint32_t i = 0; i < 51; ++i) {
    const TPoint2D p = polyline->WorldPoint(i);
    EXPECT_NEAR(std::hypot((p.X - 50) / 20, (p.Y - 50) / 30), 1, 1e-6);
  }
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TransformReplace);
  // Undo removes the polyline and brings the circle back under its own ID, on layer 3 in both the
  // entity and the tree.
  undo.Undo();
  EXPECT_EQ(h.Doc.GetObject(circle + 1), nullptr);
  ASSERT_NE(dynamic_cast<TCerchio2D*>(h.Doc.GetObject(circle)), nullptr);
  EXPECT_EQ(h.Doc.GetObject(circle)->Layer, 3);
  EXPECT_EQ(tree.LayerOf(circle), 3);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(TransformCommand, ObjectsWithoutACopyAreLeftAsTheyWereAndNotRecorded) {
  const std::int32_t text = Add(std::make_unique<TText2D>(-1, MakeRect2D(60, 60, 80, 70), 10, "A"));
  const std::int32_t line = Add(Line(10, 10, 20, 10));
  const TRect2D textBox = Entity(text).Box();

  settings.CopyMode = true;
  Run(CommandId::Translate);
  SelectAll();
  h.Click(0, 0);
  h.Click(5, 5);
  // In copy mode the text gets no copy: the drawing holds the text, the line and one copy, the
  // step counts only the line's copy, and one message reports what was left.
  ASSERT_EQ(h.Doc.ObjectsCount(), 3);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Count, 1);  // the line's copy only: no ID -1
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::NotCopiedOrScaled));
  undo.Undo();

  settings.CopyMode = false;
  settings.ScaleUniform = false;
  settings.ScaleX = 2;
  settings.ScaleY = 2;
  Run(CommandId::Scale);
  SelectAll();
  h.Click(0, 0);
  h.User(UserCode::TypedScale);
  // A move-mode scale with factors 2 and 2 set as uneven: the line is replaced, the text stays as
  // it was, and a second message is given.
  h.User(UserCode::Done);
  // The text keeps its ID, place and size; the line is replaced by its scaled copy.
  ASSERT_NE(h.Doc.GetObject(text), nullptr);
  EXPECT_EQ(Entity(text).Box().Left(), textBox.Left());
  EXPECT_EQ(Entity(text).Box().Top(), textBox.Top());
  EXPECT_EQ(h.Doc.GetObject(line), nullptr);
  EXPECT_EQ(h.Doc.ObjectsCount(), 2);
  // The step's count of 2 is the removed line and its replacement.
  EXPECT_EQ(undo.StepList().back().Count, 2);  // one pair
  EXPECT_EQ(services.Messages.size(), 2u);
}

TEST_F(TransformCommand, AScaleFactorOfZeroIsRefusedAndTheCommandGoesOn) {
  const std::int32_t line = Add(Line(10, 10, 20, 10));
  settings.ScaleUniform = false;
  Run(CommandId::Scale);
  SelectAll();
  h.Click(10, 10);
  // From the base (10, 10) the second click has no height, so the Y factor is 0: refused with a
  // message while the state stays.
  h.Click(40, 10);  // straight across: no height, a Y factor of 0
  EXPECT_EQ(h.StateName(), "TSCTransformaOggetti");
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::ScaleByZero));
  settings.ScaleX = 0;
  settings.ScaleY = 1;
  h.User(UserCode::TypedScale);
  h.User(UserCode::Done);
  // The typed X factor of 0 is refused the same way, with no undo step recorded.
  EXPECT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(undo.StepCount(), 0u);
  settings.ScaleX = 3;
  h.User(UserCode::TypedScale);
  h.User(UserCode::Done);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(h.Doc.GetObject(line), nullptr);  // uneven: replaced by its scaled copy
  // Factor 3 on X about (10, 10) takes (20, 10) to (40, 10); the line is replaced under the next
  // ID.
  ExpectLine(line + 1, 10, 10, 40, 10, 1e-6);
}

TEST_F(TransformCommand, StoppingOrCancellingLeavesTheDrawingAsItWas) {
  Add(Line(10, 10, 20, 10));
  Add(Circle(50, 50, 5));
  const std::string before = Bytes();
  // Both ways of ending must leave no pending matrix, the bytes unchanged and no undo step, also
  // after a repaint of the feedback.
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "cancel");
    Run(CommandId::Rotate);
    SelectAll();
    h.Click(0, 0);
    h.MoveTo(30, 70);
    h.Paint();  // the feedback is drawn again after a refresh
    if (stop)
      h.Prg.StopOperation();
    else
      h.User(UserCode::Cancel);
    EXPECT_EQ(h.StateName(), "TCADIdleState");
    EXPECT_TRUE(NothingPending());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(undo.StepCount(), 0u);
  }
}

TEST_F(TransformCommand, PickedSelectionsAndEmptyOnes) {
  const std::int32_t line = Add(Line(10, 10, 30, 10));
  Add(Line(10, 50, 30, 50));
  settings.WindowSelect = false;
  bool panelShown = false;
  settings.OnShowPanel = [&](TTransformKind kind) { panelShown = kind == TTransformKind::Move; };
  Run(CommandId::Translate);
  EXPECT_TRUE(panelShown);
  // With picking and nothing picked, Done ends the command at once.
  h.User(UserCode::Done);  // nothing picked: the command ends
  EXPECT_EQ(h.StateName(), "TCADIdleState");

  Run(CommandId::Translate);
  // The click picks only the first line, Done passes it to the transform, and the (0, 5) move
  // shifts it alone.
  h.Click(20, 10);
  h.User(UserCode::Done);
  ASSERT_EQ(h.StateName(), "TSCTransformaOggetti");
  h.Click(0, 0);
  h.Click(0, 5);
  ExpectPoint(World(line, 0), 10, 15);
  ExpectPoint(World(line, 1), 30, 15);
  ExpectLine(line + 1, 10, 50, 30, 50);  // not picked, not moved
}

TEST_F(TransformCommand, WrongParametersEndTheCommandWithTheirTexts) {
  const std::pair<const TCADStateClass*, const char*> cases[] = {
      {&TSCTraslaSelectedObjects::StaticClass(), "TCAD2DMoveSelectedObjects: Invalid param"},
      {&TSCScalaSelectedObjects::StaticClass(), "TCAD2DRotateSelectedObjects: Invalid param"},
      {&TSCSpecchiaSelectedObjects::StaticClass(), "TCAD2DMirrorSelectedObjects: Invalid param"},
      {&TSCTransformaOggetti::StaticClass(), "TCAD2DTransformObjects: Invalid param"},
  };
  // Each state started with a bare TCADPrgParam logs its paired error text and leaves the program
  // idle.
  for (const auto& [state, text] : cases) {
    h.Log.clear();
    h.Prg.StartOperation(*state, std::make_unique<TCADPrgParam>());
    EXPECT_TRUE(h.Logged(std::string("error ") + text)) << text;
    EXPECT_EQ(h.StateName(), "TCADIdleState");
  }
  // A null parameter to TSCTraslaObjectsParam throws ETesrakException.
  EXPECT_THROW(TSCTraslaObjectsParam(nullptr, std::vector<TObject2D*>{}, nullptr), ETesrakException);
}

// Each entity's stream form by ID: an undone replacement puts the old entities back at the end of the
// drawing, so the order may differ while every entity is what it was.
std::map<std::int32_t, std::string> EntitiesById(TQZCmp2D& doc) {
  std::map<std::int32_t, std::string> entities;
  auto it = doc.ObjectsIterator();
  for (TGraphicObject* item : it) {
    TMemoryStream stream;
    item->SaveToStream(stream);
    entities[item->ID] = stream.Bytes();
  }
  return entities;
}

// Random transform sessions over every class: whatever the settings and the input, the drawing holds only
// finite entities with no transform left pending, and undoing every step gives back every entity.
TEST_F(TransformCommand, RandomSessionsOverEveryClassUndoToTheStart) {
  Add(Line(10, 10, 40, 20));
  Add(Circle(60, 50, 8));
  Add(std::make_unique<TArco2D>(-1, MakePoint2D(100, 50), MakePoint2D(110, 50), 0.3, 2.5));
  Add(std::make_unique<TPolygon2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(120, 10), MakePoint2D(140, 10), MakePoint2D(130, 30)}));
  Add(std::make_unique<TFrame2D>(-1, MakePoint2D(150, 60), MakePoint2D(170, 80)));
  Add(std::make_unique<TEllipseOpen2D>(-1, MakePoint2D(20, 60), MakePoint2D(50, 80), 0.5, 4));
  Add(std::make_unique<TText2D>(-1, MakeRect2D(160, 10, 180, 20), 10, "A"));
  const auto start = EntitiesById(h.Doc);
  // A fixed seed, so every run replays the same sessions.
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto coordinate = [&] { return std::uniform_real_distribution<double>(0, 200)(random); };
  const CommandId commands[] = {CommandId::Translate, CommandId::Rotate, CommandId::Mirror, CommandId::Scale};
  // The values include 0, a refused scale factor; a negative; 90; and 0.1, which has no exact
  // float.
  const double values[] = {0, 1, -2.5, 90, 0.1, 3};
  services.Messages.clear();
  int recorded = 0;
  for (int session = 0; session < 300; ++session) {
    settings.CopyMode = pick(3) == 0;
    settings.Copies = pick(3);
    settings.ScaleUniform = pick(2) == 0;
    settings.MirrorAxis = static_cast<TMirrorAxis>(pick(4));
    settings.Dx = values[pick(6)];
    settings.Dy = values[pick(6)];
    settings.Angle = values[pick(6)];
    settings.ScaleX = values[pick(6)];
    settings.ScaleY = values[pick(6)];
    const std::size_t stepsBefore = undo.StepCount();
    // Everything, wherever the sessions before took it.
    h.View.ZoomToExtension();
    Run(commands[pick(4)]);
    // Corners at plus and minus 1e300 enclose everything whatever the zoom, and push huge inputs
    // through the selection.
    h.Click(-1e300, -1e300);
    h.MoveTo(1e300, 1e300);
    h.Click(1e300, 1e300);
    for (int step = 0; step < 8 && h.Prg.IsBusy(); ++step) {
      const int what = pick(6);
      if (what == 0) h.MoveTo(coordinate(), coordinate());
      if (what == 1) h.Click(coordinate(), coordinate());
      // One of the three user codes from TypedRotation on.
      if (what == 2) h.User(static_cast<UserCode>(static_cast<int>(UserCode::TypedRotation) + pick(3)));
      if (what == 3) h.Paint();
      if (what == 4) h.User(pick(4) == 0 ? UserCode::Cancel : UserCode::Done);
      if (what == 5) h.Prg.StopOperation();
    }
    // Ends any session still running, so the pending-matrix check sees a finished state.
    h.Prg.StopOperation();
    ASSERT_TRUE(NothingPending()) << "session " << session;
    // Counts sessions that left a step; more than 50 of the 300 must, so the run does reach
    // commits.
    recorded += undo.StepCount() > stepsBefore ? 1 : 0;
    // Undo now and then, and whenever the copies pile up.
    if (pick(4) == 0 && undo.StepCount() > 0) undo.Undo();
    while (h.Doc.ObjectsCount() > 60 && undo.StepCount() > 0) undo.Undo();
    auto it = h.Doc.ObjectsIterator();
    for (TGraphicObject* item : it) {
      const TRect2D box = static_cast<TObject2D*>(item)->Box();
      ASSERT_TRUE(std::isfinite(box.Left()) && std::isfinite(box.Right()) && std::isfinite(box.Bottom()) &&
                  std::isfinite(box.Top()))
          << "session " << session;
    }
  }
  EXPECT_GT(recorded, 50);
  while (undo.StepCount() > 0) undo.Undo();
  // Compared by ID, since undone replacements put old entities back at the end of the drawing.
  EXPECT_EQ(EntitiesById(h.Doc), start);
}

}  // namespace
}  // namespace vorlan

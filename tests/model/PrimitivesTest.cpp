/*
 * Exercises the 2D primitives. It covers picking results and distances, pending and applied
 * transforms, and the profiles of circles, ellipses, arcs and splines. It also covers copying
 * geometry between kinds, conversion to polylines, stream round trips and clipped drawing on a
 * recording canvas. Profile copies a curve's points while holding a TProfileUse, since uncached
 * profiles exist only inside that bracket.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "model/Arco2D.h"
#include "model/BSpline2D.h"
#include "model/ClassRegistry.h"
#include "model/Frame2D.h"
#include "model/Polyline2D.h"
#include "model/Punto2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

void ExpectNear(const TPoint2D& p, double x, double y, double tol = 1e-12) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

std::vector<TPoint2D> Profile(TOutline2D& outline) {
  TProfileUse use(outline);
  std::vector<TPoint2D> points;
  for (std::uint32_t i = 0; i < outline.ProfilePointsCount(); ++i) points.push_back(outline.ProfilePoints()[i]);
  return points;
}

// Pick codes as the cases expect them: a non-negative result is the index of the control point
// hit, and the PickMiss, PickInExtent, PickOnOutline and PickInside constants are returned
// otherwise. The distance is 1e8 on a miss.
TEST(Primitives, LinePicking) {
  TLine2D line(1, MakePoint2D(0, 0), MakePoint2D(10, 0));
  struct Case {
    double x, y;
    int result;
    double distance;
  };
  // (10.5, 0.9) lies in the extent grown by the aperture, but is neither on the segment nor within
  // the aperture of an end point.
  for (const Case c : {Case{5, 0.5, PickOnOutline, 0.5}, Case{0, 0.2, 0, 0.2}, Case{5, 3, PickMiss, 1e8},
                       Case{10.5, 0.9, PickInExtent, 1}, Case{11.5, 0, PickMiss, 1e8}, Case{10.2, -0.3, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    double d = -1;
    EXPECT_EQ(line.PickTest(MakePoint2D(c.x, c.y), 1, d), c.result);
    // The end-point case reports the true distance sqrt(0.2^2 + 0.3^2) ≈ 0.361, so the table entry
    // is not used there.
    if (c.result == 1)
      EXPECT_NEAR(d, std::hypot(0.2, 0.3), 1e-12);
    else
      EXPECT_NEAR(d, c.distance, 1e-12);
  }
  line.Enabled = false;
  double d;
  // A disabled line misses even exactly on its first control point.
  EXPECT_EQ(line.PickTest(MakePoint2D(0, 0), 1, d), PickMiss);  // not even a control point
  EXPECT_EQ(d, 1e8);
}

TEST(Primitives, PickingSeesTheTransform) {
  TLine2D line(1, MakePoint2D(0, 0), MakePoint2D(10, 0));
  // After moving up by 5, hits follow the moved segment: near y = 5 it is on the outline, the old
  // place misses, and (10, 5) is end point 1.
  line.Transform(TranslationMatrix2D(0, 5));
  double d;
  EXPECT_EQ(line.PickTest(MakePoint2D(5, 5.5), 1, d), PickOnOutline);
  EXPECT_EQ(line.PickTest(MakePoint2D(5, 0), 1, d), PickMiss);
  EXPECT_EQ(line.PickTest(MakePoint2D(10, 5), 1, d), 1);
}

TEST(Primitives, FilledShapesAreHitInsideButTheFilledCircleIsNot) {
  TPolygon2D square(1, {MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10), MakePoint2D(0, 10)});
  double d;
  EXPECT_EQ(square.PickTest(MakePoint2D(5, 5), 1, d), PickInside);
  // Inside a filled shape the reported distance equals the aperture argument, 1.
  EXPECT_EQ(d, 1);
  EXPECT_EQ(square.PickTest(MakePoint2D(0.5, 5), 1, d), PickOnOutline);  // the closing edge counts
  EXPECT_NEAR(d, 0.5, 1e-12);
  TPolyline2D open(2, {MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10), MakePoint2D(0, 10)});
  EXPECT_EQ(open.PickTest(MakePoint2D(5, 5), 1, d), PickInExtent);
  // The same four points, open, are only in the extent at both the centre and the left side.
  EXPECT_EQ(open.PickTest(MakePoint2D(0.5, 5), 1, d), PickInExtent);  // no closing edge
  TRectangle2D rect(3, MakePoint2D(0, 0), MakePoint2D(10, 10));
  EXPECT_EQ(rect.PickTest(MakePoint2D(5, 5), 1, d), PickInside);
  TFilledEllipse2D ellipse(4, MakePoint2D(0, 0), MakePoint2D(10, 10));
  EXPECT_EQ(ellipse.PickTest(MakePoint2D(5, 5), 1, d), PickInside);
  TFilledCerchio2D disc(5, MakePoint2D(5, 5), MakePoint2D(10, 5));
  // (6, 6) lies inside the radius-5 disc centred at (5, 5), yet the disc reports only
  // PickInExtent.
  EXPECT_EQ(disc.PickTest(MakePoint2D(6, 6), 1, d), PickInExtent);
  TPunto2D point(6, MakePoint2D(3, 3));
  EXPECT_EQ(point.PickTest(MakePoint2D(3.5, 3), 1, d), 0);
  // (3.9, 3.9) is about 1.27 from the point, beyond the aperture of 1, so only the extent is hit.
  EXPECT_EQ(point.PickTest(MakePoint2D(3.9, 3.9), 1, d), PickInExtent);
}

TEST(Primitives, CircleAndEllipseProfilesRunClockwiseFromAngleZero) {
  TCerchio2D circle(1, MakePoint2D(0, 0), MakePoint2D(2, 0));
  circle.SetCurvePrecision(4);
  // Precision changes take effect only after UpdateAndNotify rebuilds the profile.
  circle.UpdateAndNotify();
  const auto p = Profile(circle);
  // Precision 4 gives four segments plus a closing point equal to the first, at angles 0, -90, 180
  // and 90 degrees.
  ASSERT_EQ(p.size(), 5u);
  ExpectNear(p[0], 2, 0);
  ExpectNear(p[1], 0, -2);
  ExpectNear(p[2], -2, 0);
  ExpectNear(p[3], 0, 2);
  ExpectNear(p[4], 2, 0);
  EXPECT_TRUE(circle.IsClosed());

  TEllipse2D ellipse(2, MakePoint2D(-4, -1), MakePoint2D(4, 1));
  ellipse.SetCurvePrecision(4);
  ellipse.UpdateAndNotify();
  const auto e = Profile(ellipse);
  // The corners (-4, -1) and (4, 1) give semi-axes 4 and 1, so the quarter point after angle zero
  // is (0, -1).
  ExpectNear(e[1], 0, -1);
  ExpectNear(e[2], -4, 0);
  EXPECT_NEAR(ellipse.Box().Left(), -4, 1e-12);
  EXPECT_NEAR(ellipse.Box().Top(), 1, 1e-12);

  TFrame2D frame(3, MakePoint2D(0, 0), MakePoint2D(4, 2));
  const auto f = Profile(frame);
  ASSERT_EQ(f.size(), 5u);
  // The frame also runs clockwise from its first corner: (0,0), (0,2), (4,2), (4,0), back to
  // (0,0).
  ExpectNear(f[1], 0, 2);
  ExpectNear(f[3], 4, 0);
  EXPECT_TRUE(frame.IsClosed());
}

TEST(Primitives, ArcProfilesFollowTheDirection) {
  TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, Pi / 2);
  arc.SetCurvePrecision(2);
  arc.UpdateAndNotify();
  auto p = Profile(arc);
  ASSERT_EQ(p.size(), 3u);
  // Precision 2 on a quarter arc samples 0, 45 and 90 degrees.
  ExpectNear(p[0], 1, 0);
  ExpectNear(p[1], std::cos(Pi / 4), std::sin(Pi / 4));
  ExpectNear(p[2], 0, 1);
  EXPECT_NEAR(arc.SweepAngle(), Pi / 2, 1e-12);

  // Direction 0 takes the long way from 0 to 90 degrees: a sweep of 3π/2 whose midpoint is at -135
  // degrees.
  arc.SetDirection(0);
  p = Profile(arc);
  EXPECT_NEAR(arc.SweepAngle(), 3 * Pi / 2, 1e-12);
  ExpectNear(p[0], 1, 0);
  ExpectNear(p[1], std::cos(-3 * Pi / 4), std::sin(-3 * Pi / 4));
  ExpectNear(p[2], 0, 1);
  EXPECT_FALSE(arc.IsClosed());

  // Control points: centre, radius point, start, end.
  EXPECT_EQ(arc.ControlPoints().Count(), 4);
  ExpectNear(arc.ControlPoints()[2], 1, 0);
  ExpectNear(arc.ControlPoints()[3], 0, 1);
}

TEST(Primitives, EqualArcAnglesMakeAFullTurn) {
  TArco2D arc(1, MakePoint2D(5, 5), MakePoint2D(7, 5), 1.0, 1.0);
  // Equal start and end angles give a full circle, and the rotation and translation must keep the
  // sweep at exactly 2π.
  EXPECT_NEAR(arc.GetArcGeometry().Sweep, TwoPi, 1e-12);
  arc.Transform(ComposeMatrix2D(RotationMatrix2D(0.7), TranslationMatrix2D(3, 1)));
  EXPECT_EQ(arc.GetArcGeometry().Sweep, TwoPi);  // not a sliver after the transform
  TEllipseOpen2D whole(2, MakePoint2D(0, 0), MakePoint2D(4, 2), 0, TwoPi);
  EXPECT_EQ(whole.EndAngle(), 0);  // 2*pi is kept as 0
  EXPECT_NEAR(whole.SweepAngle(), TwoPi, 1e-12);
  EXPECT_NEAR(whole.Box().Right(), 4, 1e-12);
  EXPECT_NEAR(whole.Box().Top(), 2, 0.01);  // the extent is that of the 50-segment profile
}

TEST(Primitives, ArcAnglesFollowMovedPoints) {
  TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(2, 0), 0, Pi / 2);
  // Dragging the end point to (-3, 0) sets the end angle to π; the geometry keeps radius 2, so the
  // end point reads (-2, 0).
  arc.ControlPoints().SetPoint(3, MakePoint2D(-3, 0));  // node editing drags the end point
  EXPECT_NEAR(arc.EndAngle(), Pi, 1e-12);
  const TArcGeometry g = arc.GetArcGeometry();
  EXPECT_NEAR(g.EndPoint.X, -2, 1e-12);
  EXPECT_NEAR(g.Sweep, Pi, 1e-12);
}

TEST(Primitives, ArcGeometryOfTransformedArcs) {
  {
    TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, Pi / 2);
    // Scale by 3, then shift by 10: centre (10, 0), radius 3, start (13, 0), end (10, 3), sweep
    // unchanged.
    arc.Transform(ComposeMatrix2D(ScalingMatrix2D(3, 3), TranslationMatrix2D(10, 0)));
    const TArcGeometry g = arc.GetArcGeometry();
    EXPECT_NEAR(g.Centre.X, 10, 1e-12);
    EXPECT_NEAR(g.Radius, 3, 1e-12);  // taken from the transformed points
    EXPECT_NEAR(g.StartPoint.X, 13, 1e-12);
    EXPECT_NEAR(g.EndPoint.Y, 3, 1e-12);
    EXPECT_NEAR(g.Sweep, Pi / 2, 1e-12);
  }
  {
    // Mirrored across the X axis, the quarter from 0 to 90 degrees is drawn from -90 to 0: start and
    // end swap so that the counter-clockwise arc is the one on the screen.
    TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, Pi / 2);
    arc.Transform(MirrorMatrix2D(0));
    const TArcGeometry g = arc.GetArcGeometry();
    EXPECT_NEAR(g.StartAngle, -Pi / 2, 1e-12);
    EXPECT_NEAR(g.EndAngle, 0, 1e-12);
    EXPECT_NEAR(g.StartPoint.Y, -1, 1e-12);
    EXPECT_NEAR(g.Sweep, Pi / 2, 1e-12);
    // Halfway along the mirrored arc lies -45 degrees, and parameter 1 must give the end point
    // exactly.
    const TPointXY mid = arc.PointAtParameter(0.5);
    EXPECT_NEAR(mid.X, std::cos(Pi / 4), 1e-12);
    EXPECT_NEAR(mid.Y, -std::sin(Pi / 4), 1e-12);
    EXPECT_EQ(arc.PointAtParameter(1).X, g.EndPoint.X);
  }
}

TEST(Primitives, TransformsArePendingUntilApplied) {
  TLine2D line(1, MakePoint2D(0, 0), MakePoint2D(1, 0));
  // An identity pending transform does not count as a transform.
  line.SetPendingTransform(IdentityMatrix2D);
  EXPECT_FALSE(line.HasTransform());
  line.Transform(TranslationMatrix2D(1, 0));
  line.Transform(RotationMatrix2D(Pi / 2));  // after the translation
  EXPECT_NE(line.StoredPendingMatrix(), nullptr);
  EXPECT_EQ(line.StoredModelMatrix(), nullptr);
  // Both transforms stay pending, yet the box already uses them: (0,0) goes to (1,0) then (0,1),
  // and (1,0) goes to (2,0) then (0,2), so Y runs from 1 to 2.
  EXPECT_NEAR(line.Box().Bottom(), 1, 1e-12);
  EXPECT_NEAR(line.Box().Top(), 2, 1e-12);
  // Applying moves the pending matrix into the model matrix, leaving no pending matrix.
  line.ApplyTransform();
  EXPECT_EQ(line.StoredPendingMatrix(), nullptr);
  ExpectNear(line.WorldPoint(1), 0, 2);
  line.Relocate(MakePoint2D(5, 5), MakePoint2D(0, 1));
  ExpectNear(line.WorldPoint(0), 5, 5);
  ExpectNear(line.ToObjectSpace(MakePoint2D(5, 5)), 0, 0);
  line.ResetTransform();
  EXPECT_FALSE(line.HasTransform());
  // An identity model matrix is not stored.
  line.SetModelMatrix(IdentityMatrix2D);
  EXPECT_EQ(line.StoredModelMatrix(), nullptr);
}

TEST(Primitives, UncachedProfilesExistOnlyInsideTheBracket) {
  TCerchio2D circle(1, MakePoint2D(0, 0), MakePoint2D(1, 0));
  // With caching off there is no stored profile, and reading points outside a TProfileUse throws.
  circle.SetProfileCaching(0);
  EXPECT_FALSE(circle.HasProfile());
  try {
    circle.ProfilePoints();
    FAIL();
  } catch (const ETesrakException& e) {
    EXPECT_STREQ(e.what(), "TCurve2D: Call BeginUseProfilePoints before accessing the curve points.");
  }
  EXPECT_THROW(circle.ProfilePointsCount(), ETesrakException);
  {
    TProfileUse use(circle);
    // The default precision gives 50 segments plus the closing point, 51 in all.
    EXPECT_EQ(circle.ProfilePointsCount(), 51u);
  }
  EXPECT_FALSE(circle.HasProfile());
  EXPECT_NEAR(circle.Box().Right(), 1, 1e-12);  // the extent is still known
  circle.SetProfileCaching(1);
  EXPECT_TRUE(circle.HasProfile());
  // Precision 0 yields no points, and the box then collapses to zero.
  circle.SetCurvePrecision(0);
  circle.UpdateAndNotify();
  EXPECT_EQ(circle.ProfilePointsCount(), 0u);
  EXPECT_EQ(circle.Box().Right(), 0);  // no profile, empty extent
}

TEST(Primitives, SplineExamples) {
  TBSpline2D line(1, {MakePoint2D(0, 0), MakePoint2D(4, 2)});
  auto p = Profile(line);
  // Two points are fewer than the spline order, so the profile is the control polygon itself.
  ASSERT_EQ(p.size(), 2u);  // fewer points than the order: the control polygon
  ExpectNear(p[1], 4, 2);

  TBSpline2D curve(2, {MakePoint2D(0, 0), MakePoint2D(1, 1), MakePoint2D(2, 0)});
  curve.SetCurvePrecision(2);
  curve.UpdateAndNotify();
  p = Profile(curve);
  ASSERT_EQ(p.size(), 3u);
  ExpectNear(p[0], 0, 0);
  // The middle sample of this quadratic is 0.25·(0,0) + 0.5·(1,1) + 0.25·(2,0) = (1, 0.5).
  ExpectNear(p[1], 1, 0.5);
  ExpectNear(p[2], 2, 0);

  // Degree 1 with knots 0,0,1,1 is the straight segment, sampled here at 0, 2 and 4.
  TQZBSpline2D nurbs(3, {MakePoint2D(0, 0), MakePoint2D(4, 0)});
  nurbs.Degree = 1;
  for (double k : {0, 0, 1, 1}) nurbs.Knots.Add(k);
  nurbs.Weights.Add(1);
  nurbs.Weights.Add(1);
  nurbs.SetCurvePrecision(3);
  nurbs.UpdateAndNotify();
  p = Profile(nurbs);
  ASSERT_EQ(p.size(), 3u);
  ExpectNear(p[0], 0, 0);
  ExpectNear(p[1], 2, 0);
  ExpectNear(p[2], 4, 0);
}

// Builds a clamped quadratic of four points: 4 + 2 + 1 = 7 knots, the inner knot at 0.5, and
// precision 20 giving 20 samples.
std::unique_ptr<TQZBSpline2D> Quadratic(const std::vector<double>& weights) {
  auto s = std::make_unique<TQZBSpline2D>(
      1, std::vector{MakePoint2D(0, 0), MakePoint2D(1, 2), MakePoint2D(3, 2), MakePoint2D(4, 0)});
  s->Degree = 2;
  for (double k : {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0}) s->Knots.Add(k);
  for (double w : weights) s->Weights.Add(w);
  s->SetCurvePrecision(20);
  s->UpdateAndNotify();
  return s;
}

TEST(Primitives, NurbsWeights) {
  auto plain = Quadratic({});
  auto equal = Quadratic({2, 2, 2, 2});
  // Equal weights cancel in the rational form, so b and c must match the unweighted curve sample
  // by sample.
  auto partial = Quadratic({1, 1});  // the missing weights count as 1
  auto heavy = Quadratic({1, 5, 1, 1});
  const auto a = Profile(*plain), b = Profile(*equal), c = Profile(*partial), d = Profile(*heavy);
  ASSERT_EQ(a.size(), 20u);
  ExpectNear(a.front(), 0, 0);
  ExpectNear(a.back(), 4, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    ExpectNear(b[i], a[i].X, a[i].Y, 1e-12);
    ExpectNear(c[i], a[i].X, a[i].Y, 1e-12);
  }
  // Weight 5 on (1, 2) lifts sample 4 above the unweighted curve.
  EXPECT_GT(d[4].Y, a[4].Y);  // a heavier weight pulls the curve towards its point
}

// Knot vectors too short or decreasing, and degrees of 0, negative or beyond the point count, must
// fall back to the control polygon instead of indexing past the knots.
TEST(Primitives, BrokenSplineDataNeverReadsOutOfRange) {
  struct Case {
    const char* name;
    int degree;
    std::vector<double> knots;
  };
  for (const Case& c :
       {Case{"short knots", 3, {0, 0, 1}}, Case{"decreasing", 1, {0, 1, 0.5, 1}}, Case{"degree 0", 0, {0, 1}},
        Case{"degree too high", 9, {0, 0, 1, 1}}, Case{"negative degree", -4, {0, 0, 1, 1}}}) {
    SCOPED_TRACE(c.name);
    TQZBSpline2D s(1, {MakePoint2D(0, 0), MakePoint2D(4, 0)});
    s.Degree = c.degree;
    for (double k : c.knots) s.Knots.Add(k);
    s.UpdateAndNotify();
    const auto p = Profile(s);
    ASSERT_EQ(p.size(), 2u);  // the control polygon
    ExpectNear(p[1], 4, 0);
  }
  // Orders 0, 1 and 200 on three points still give a three-point profile.
  for (std::uint8_t order : {0, 1, 200}) {
    TBSpline2D s(1, {MakePoint2D(0, 0), MakePoint2D(1, 1), MakePoint2D(2, 0)});
    s.Order = order;
    s.UpdateAndNotify();
    EXPECT_EQ(Profile(s).size(), 3u);
  }
  TQZBSpline2D tiny(1, {MakePoint2D(0, 0), MakePoint2D(4, 0)});
  tiny.Degree = 1;
  for (double k : {0, 0, 1, 1}) tiny.Knots.Add(k);
  // A precision below 2 is raised to two samples, so the step never divides by zero.
  tiny.SetCurvePrecision(1);  // below 2: still two points, no division by zero
  tiny.UpdateAndNotify();
  const auto p = Profile(tiny);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(std::isfinite(p[1].X));
}

TEST(Primitives, AssignCopiesGeometryBetweenKinds) {
  TLine2D line(1, MakePoint2D(1, 2), MakePoint2D(3, 4));
  TPolyline2D poly(2, {MakePoint2D(0, 0)});
  poly.Assign(line);
  ASSERT_EQ(poly.ControlPoints().Count(), 2);
  ExpectNear(poly.ControlPoints()[1], 3, 4);
  // The polyline keeps growing enabled after taking the line's two points.
  EXPECT_TRUE(poly.ControlPoints().GrowingEnabled);

  TFrame2D frame(3, MakePoint2D(0, 0), MakePoint2D(4, 2));
  TArco2D arc;
  // A frame assigned to an arc yields four control points and a full turn from 0 to 2π.
  arc.Assign(frame);
  EXPECT_EQ(arc.ControlPoints().Count(), 4);
  EXPECT_EQ(arc.StartAngle(), 0);
  EXPECT_EQ(arc.EndAngle(), TwoPi);

  TArco2D source(4, MakePoint2D(0, 0), MakePoint2D(2, 0), 0.5, 2.0);
  source.SetDirection(0);
  TArco2D copy;
  copy.Assign(source);
  EXPECT_EQ(copy.StartAngle(), 0.5);
  EXPECT_EQ(copy.EndAngle(), 2.0);
  EXPECT_EQ(copy.Direction(), 0);
  EXPECT_NEAR(copy.Box().Left(), source.Box().Left(), 1e-12);

  TCerchio2D circle;
  circle.Assign(source);
  // From an arc, a circle takes centre (0,0) and radius point (2,0), so radius 2.
  EXPECT_NEAR(circle.GetCircle().Radius, 2, 1e-12);

  TLine2D other(5, MakePoint2D(9, 9), MakePoint2D(8, 8));
  other.Visible = false;
  TCerchio2D unrelated(6, MakePoint2D(0, 0), MakePoint2D(1, 0));
  // A line and a circle share only base attributes: visibility is copied, while the ID stays 6.
  unrelated.Assign(other);  // only the base attributes
  EXPECT_FALSE(unrelated.Visible);
  EXPECT_EQ(unrelated.ID, 6);
}

TEST(Primitives, ConversionToPolyline) {
  TLine2D line(7, MakePoint2D(0, 0), MakePoint2D(1, 0));
  line.Layer = 4;
  line.Transform(TranslationMatrix2D(0, 3));
  auto converted = ToPolyline(line);
  // A new polyline gets ID -1, keeps the layer and bakes in the transform: (1,0) moved up 3 is
  // (1,3).
  ASSERT_TRUE(converted.IsNew());
  EXPECT_EQ(converted.Polyline->ID, -1);
  EXPECT_EQ(converted.Polyline->Layer, 4);
  ExpectNear(converted.Polyline->ControlPoints()[1], 1, 3);

  TFrame2D frame(8, MakePoint2D(0, 0), MakePoint2D(2, 1));
  EXPECT_EQ(ToPolyline(frame).Polyline->ControlPoints().Count(), 5);
  TCerchio2D circle(9, MakePoint2D(0, 0), MakePoint2D(1, 0));
  circle.SetProfileCaching(0);
  // The uncached circle is still converted from a full 51-point profile.
  EXPECT_EQ(ToPolyline(circle).Polyline->ControlPoints().Count(), 51);

  TPolyline2D poly(10, {MakePoint2D(0, 0), MakePoint2D(1, 1)});
  auto same = ToPolyline(poly);
  EXPECT_FALSE(same.IsNew());
  // A polyline is returned as itself and not marked new; a point has no polyline form.
  EXPECT_EQ(same.Polyline, &poly);
  TPunto2D point(11, MakePoint2D(0, 0));
  EXPECT_EQ(ToPolyline(point).Polyline, nullptr);
  auto copy = TransformedOutlineToPolyline(line);
  // The transformed copy does not carry over layer 4.
  EXPECT_EQ(copy->Layer, 0);
}

TEST(Primitives, EveryClassRoundTripsThroughItsStreamForm) {
  std::vector<std::unique_ptr<TPrimitive2D>> objects;
  objects.push_back(std::make_unique<TPunto2D>(1, MakePoint2D(1, 2)));
  objects.push_back(std::make_unique<TLine2D>(2, MakePoint2D(1, 2), MakePoint2D(3, 4)));
  objects.push_back(std::make_unique<TPolyline2D>(3, std::vector{MakePoint2D(0, 0), MakePoint2D(5, 1)}));
  objects.push_back(
      std::make_unique<TPolygon2D>(4, std::vector{MakePoint2D(0, 0), MakePoint2D(5, 1), MakePoint2D(2, 6)}));
  objects.push_back(std::make_unique<TFrame2D>(5, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TRectangle2D>(6, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TCerchio2D>(7, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TFilledCerchio2D>(8, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TEllipse2D>(9, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TFilledEllipse2D>(10, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  objects.push_back(std::make_unique<TEllipseOpen2D>(11, MakePoint2D(0, 0), MakePoint2D(2, 1), 0.3, 2.5));
  auto arc = std::make_unique<TArco2D>(12, MakePoint2D(0, 0), MakePoint2D(2, 1), 0.3, 2.5);
  arc->SetDirection(0);
  objects.push_back(std::move(arc));
  auto spline = std::make_unique<TBSpline2D>(13, std::vector{MakePoint2D(0, 0), MakePoint2D(1, 1), MakePoint2D(2, 0)});
  spline->Order = 3;
  objects.push_back(std::move(spline));
  auto nurbs = std::make_unique<TQZBSpline2D>(14, std::vector{MakePoint2D(0, 0), MakePoint2D(4, 0)});
  nurbs->Degree = 1;
  nurbs->Rational = true;
  for (double k : {0, 0, 1, 1}) nurbs->Knots.Add(k);
  nurbs->Weights.Add(1);
  objects.push_back(std::move(nurbs));
  objects.back()->Transform(RotationMatrix2D(0.25));  // pending: written merged into the model matrix

  // Each object is saved, recreated from the class registry by its class name and loaded. It must
  // consume every byte and, after an update, save to the same bytes and box.
  for (auto& object : objects) {
    SCOPED_TRACE(std::string(object->ClassName()));
    TMemoryStream first;
    object->SaveToStream(first);
    const int index = TesrakFindClassIndex(ModelClasses(), object->ClassName());
    auto copy = ModelClasses().CreateObject(index);
    TMemoryStream in(first.Bytes());
    copy->LoadFromStream(in, "QZ-001");
    EXPECT_EQ(in.Remaining(), 0u);
    copy->UpdateAndNotify();
    TMemoryStream second;
    copy->SaveToStream(second);
    EXPECT_EQ(first.Bytes(), second.Bytes());
    auto* copy2d = dynamic_cast<TObject2D*>(copy.get());
    EXPECT_NEAR(copy2d->Box().Left(), object->Box().Left(), 1e-9);
    EXPECT_NEAR(copy2d->Box().Top(), object->Box().Top(), 1e-9);
  }
  // A line: ID, layer, flags, matrix, U16 count, two points, growing flag.
  EXPECT_EQ(
      [&] {
        // The expected total is 129 bytes: 72 is nine 8-byte values of a 3×3 matrix, and 24 is one
        // point of three 8-byte values.
        TMemoryStream s;
        objects[1]->SaveToStream(s);
        return s.Size();
      }(),
      4u + 1 + 1 + 72 + 2 + 2 * 24 + 1);
}

TEST(Primitives, ATruncatedStreamFailsCleanly) {
  TPolyline2D poly(1, {MakePoint2D(0, 0), MakePoint2D(5, 1), MakePoint2D(7, 1)});
  TMemoryStream s;
  poly.SaveToStream(s);
  // Every prefix cut at steps of 7 bytes, including the empty one, must fail with EStreamError and
  // nothing else.
  for (std::size_t cut = 0; cut < s.Size(); cut += 7) {
    TMemoryStream in(s.Bytes().substr(0, cut));
    TPolyline2D copy;
    EXPECT_THROW(copy.LoadFromStream(in, "QZ-001"), EStreamError) << cut;
  }
}

TEST(Primitives, ClippedLineOnARecordingCanvas) {
  test::TRecordingCanvas canvas({0, 0, 100, 100});
  const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
  TLine2D line(1, MakePoint2D(-50, 50), MakePoint2D(150, 50));
  // The line at y = 50 from x = -50 to 150 is clipped to the 0–100 box.
  line.Draw(IdentityMatrix2D, canvas, 0, clip);
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"0,50 100,50"}));

  canvas.Clear();
  TLine2D outside(2, MakePoint2D(-50, -5), MakePoint2D(150, -5));
  outside.Draw(IdentityMatrix2D, canvas, 0, clip);
  EXPECT_TRUE(canvas.Calls.empty());

  canvas.Clear();
  TPolyline2D zigzag(3, {MakePoint2D(10, 10), MakePoint2D(50, 150), MakePoint2D(90, 10)});
  zigzag.Draw(IdentityMatrix2D, canvas, 0, clip);
  // The polyline leaves the box and comes back: two runs.
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"10,10 36,100", "64,100 90,10"}));

  canvas.Clear();
  TPolyline2D inside(4, {MakePoint2D(10, 10), MakePoint2D(20, 10), MakePoint2D(20, 20)});
  inside.Draw(IdentityMatrix2D, canvas, 0, clip);
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"10,10 20,10 20,20"}));

  canvas.Clear();
  TPunto2D point(5, MakePoint2D(30, 40));
  point.Draw(IdentityMatrix2D, canvas, 0, clip);
  // A point draws as a cross reaching 10 either side of (30, 40).
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"20,40 40,40", "30,30 30,50"}));
  canvas.Clear();
  TPunto2D away(6, MakePoint2D(300, 40));
  away.Draw(IdentityMatrix2D, canvas, 0, clip);
  EXPECT_TRUE(canvas.Calls.empty());
}

TEST(Primitives, FilledPolygonsAreClippedOnBothAxes) {
  test::TRecordingCanvas canvas({0, 0, 100, 100});
  TRectangle2D big(1, MakePoint2D(-50, -50), MakePoint2D(50, 50));
  big.Draw(IdentityMatrix2D, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  const auto polygons = canvas.CallsOf("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  for (const TScreenPoint& p : polygons[0].Points) {
    EXPECT_GE(p.X, 0);
    EXPECT_LE(p.X, 50);
    EXPECT_GE(p.Y, 0);
    EXPECT_LE(p.Y, 50);
  }
}

TEST(Primitives, ControlPointsAreSilverSquares) {
  test::TRecordingCanvas canvas;
  TLine2D line(1, MakePoint2D(10, 10), MakePoint2D(20, 30));
  line.DrawControlPoints(IdentityMatrix2D, canvas, ScreenToRect2D(canvas.ClipRect()), 7);
  const auto squares = canvas.CallsOf("Rectangle");
  ASSERT_EQ(squares.size(), 2u);
  // A size of 7 gives a half-size of 3, so the point (10,10) becomes the square 7..13.
  EXPECT_EQ(squares[0].Rect, (TScreenRect{7, 7, 13, 13}));  // half of 7 rounds toward zero
  EXPECT_EQ(squares[1].Rect, (TScreenRect{17, 27, 23, 33}));
  EXPECT_EQ(squares[0].Brush.Color, ColorSilver);
}

TEST(Primitives, NonFiniteCoordinatesNeverBecomeUndefinedIntegers) {
  test::TRecordingCanvas canvas({0, 0, 100, 100});
  const double inf = std::numeric_limits<double>::infinity();
  TPolyline2D poly(1, {MakePoint2D(0, 0), MakePoint2D(inf, 5), MakePoint2D(std::nan(""), 1)});
  // Infinity, NaN and ±1e300 must reach integer screen coordinates without an undefined
  // conversion.
  poly.Draw(IdentityMatrix2D, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  TLine2D line(2, MakePoint2D(1e300, 0), MakePoint2D(-1e300, 1));
  line.Draw(IdentityMatrix2D, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  for (const auto& call : canvas.Calls)
    for (const TScreenPoint& p : call.Points) {
      EXPECT_GE(p.X, INT_MIN);
      EXPECT_LE(p.Y, INT_MAX);
    }
  SUCCEED();  // the sanitizer build reports any float-to-int overflow here
}

}  // namespace
}  // namespace vorlan

/*
 * Tests for the 2D geometry helpers: homogeneous points whose weight W divides X and Y, 3x3
 * matrices composed so that the first is applied first, inverses, mirrors, box arithmetic and
 * out-codes, segment clipping, view matrices and rounding to screen coordinates. ExpectPoint and
 * ExpectRect compare within a tolerance, and the ClipSegment suite runs one check over a table of
 * ClipCase values. The tests share no state.
 */
#include "model/Geometry2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vorlan {
namespace {

// All three homogeneous components are checked, W included, so a point that is right only after
// normalising fails here.
void ExpectPoint(const TPoint2D& p, double x, double y, double w, double tol = 1e-12) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_NEAR(p.W, w, tol);
}

void ExpectRect(const TRect2D& r, double l, double b, double rt, double t, double tol = 1e-12) {
  EXPECT_NEAR(r.Left(), l, tol);
  EXPECT_NEAR(r.Bottom(), b, tol);
  EXPECT_NEAR(r.Right(), rt, tol);
  EXPECT_NEAR(r.Top(), t, tol);
}

// A weight of 2 turns (4, 6) into (2, 3) with W 1; a weight of 0 is left alone rather than
// divided.
TEST(Geometry2D, NormalizeDividesOnlyProperWeights) {
  ExpectPoint(NormalizePoint2D({4, 6, 2}), 2, 3, 1);
  ExpectPoint(NormalizePoint2D({4, 6, 0}), 4, 6, 0);  // a direction is never divided
  ExpectPoint(NormalizePoint2D({4, 6, 1}), 4, 6, 1);
}

// The first case swaps only X (5 and 2), the second only Y (9 and 4); in the third the corner (4,
// 8, 2) becomes (2, 4) before sorting.
TEST(Geometry2D, SortRectSwapsEachAxisIndependently) {
  ExpectRect(SortRect2D(MakeRect2D(5, 1, 2, 4)), 2, 1, 5, 4);
  ExpectRect(SortRect2D(MakeRect2D(1, 9, 2, 4)), 1, 4, 2, 9);
  ExpectRect(SortRect2D({{4, 8, 2}, {0, 0, 1}}), 0, 0, 2, 4);  // corners are normalised first
}

// Traced for the origin: translating first gives (1, 0), which a quarter turn takes to (0, 1);
// rotating first leaves the origin in place, and the translation then gives (1, 0).
TEST(Geometry2D, ComposeAppliesFirstMatrixFirst) {
  const TMatrix2D m = ComposeMatrix2D(TranslationMatrix2D(1, 0), RotationMatrix2D(Pi / 2));
  ExpectPoint(ApplyMatrix2D({0, 0, 1}, m), 0, 1, 1);
  const TMatrix2D n = ComposeMatrix2D(RotationMatrix2D(Pi / 2), TranslationMatrix2D(1, 0));
  ExpectPoint(ApplyMatrix2D({0, 0, 1}, n), 1, 0, 1);
}

// The perspective term makes W vary with the point, so each composition is checked against
// applying its two matrices one after the other, in both orders.
TEST(Geometry2D, ComposeOfNonAffineMatchesFullProduct) {
  TMatrix2D p = IdentityMatrix2D;
  p.M[0][2] = 0.5;  // a perspective term
  const TMatrix2D a = ComposeMatrix2D(p, TranslationMatrix2D(2, 3));
  const TMatrix2D b = ComposeMatrix2D(TranslationMatrix2D(2, 3), p);
  const TPoint2D q{1, 2, 1};
  const TPoint2D viaA = ApplyMatrix2D(q, a);
  const TPoint2D stepA = ApplyMatrix2D(ApplyMatrix2D(q, p), TranslationMatrix2D(2, 3));
  ExpectPoint(viaA, stepA.X, stepA.Y, stepA.W);
  const TPoint2D viaB = ApplyMatrix2D(q, b);
  const TPoint2D stepB = ApplyMatrix2D(ApplyMatrix2D(q, TranslationMatrix2D(2, 3)), p);
  ExpectPoint(viaB, stepB.X, stepB.Y, stepB.W);
}

// The product of a matrix and its inverse must send (3, 4) back to (3, 4) after normalising; the
// projective matrix can leave W away from 1 until then.
TEST(Geometry2D, InverseUndoesAffineAndProjectiveMatrices) {
  const TMatrix2D affine =
      ComposeMatrix2D(ComposeMatrix2D(ScalingMatrix2D(2, -3), RotationMatrix2D(0.7)), TranslationMatrix2D(5, -1));
  TMatrix2D projective = affine;
  projective.M[0][2] = 0.01;
  projective.M[1][2] = -0.02;
  for (const TMatrix2D& m : {affine, projective}) {
    const TMatrix2D round = ComposeMatrix2D(m, InverseMatrix2D(m));
    const TPoint2D p = NormalizePoint2D(ApplyMatrix2D({3, 4, 1}, round));
    ExpectPoint(p, 3, 4, 1, 1e-9);
  }
}

// A zero scale and a matrix whose second row is twice its first both have a zero determinant.
TEST(Geometry2D, SingularMatrixInvertsToNull) {
  EXPECT_TRUE(SameMatrix2D(InverseMatrix2D(ScalingMatrix2D(0, 1)), NullMatrix2D));
  TMatrix2D singular{{{1, 2, 3}, {2, 4, 6}, {1, 1, 2}}};
  EXPECT_TRUE(SameMatrix2D(InverseMatrix2D(singular), NullMatrix2D));
}

// Traced on (2, 3): code 0 negates Y, 1 negates X, 2 negates both, and 7 leaves the point
// unchanged.
TEST(Geometry2D, MirrorCodes) {
  struct Case {
    int code;
    double x, y;
  };
  for (const Case c : {Case{0, 2, -3}, Case{1, -2, 3}, Case{2, -2, -3}, Case{7, 2, 3}}) {
    SCOPED_TRACE(c.code);
    ExpectPoint(ApplyMatrix2D({2, 3, 1}, MirrorMatrix2D(c.code)), c.x, c.y, 1);
  }
}

// A quarter turn sends (2, 0) to (0, 2) and (0, 1) to (-1, 0), so the box spans -1..0 by 0..2.
TEST(Geometry2D, BoundingBoxOfTransformedUsesAllFourCorners) {
  const TRect2D box = BoundingBoxOfTransformed2D(MakeRect2D(0, 0, 2, 1), RotationMatrix2D(Pi / 2));
  ExpectRect(box, -1, 0, 0, 2, 1e-12);
}

// A quarter turn adds Pi/2 to both angles, and the translation leaves them unchanged; mirror code
// 0 negates them without swapping them.
TEST(Geometry2D, TransformArcAnglesFollowsTheMatrix) {
  double a1 = 0, a2 = Pi / 2;
  TransformArcAngles2D({1, 1, 1}, ComposeMatrix2D(RotationMatrix2D(Pi / 2), TranslationMatrix2D(3, 0)), a1, a2, 2);
  EXPECT_NEAR(a1, Pi / 2, 1e-12);
  EXPECT_NEAR(a2, Pi, 1e-12);
  a1 = 0.3;
  a2 = 1.2;
  TransformArcAngles2D({0, 0, 1}, MirrorMatrix2D(0), a1, a2, 1);
  EXPECT_NEAR(a1, -0.3, 1e-12);
  EXPECT_NEAR(a2, -1.2, 1e-12);
}

// Reversed corners such as (5, 5, 0, 0) are sorted first. The out-code bits are 1 left, 2 below, 4
// right and 8 above, and they combine: left and above give 9.
TEST(Geometry2D, BoxArithmetic) {
  ExpectRect(RectUnion2D(MakeRect2D(5, 5, 0, 0), MakeRect2D(1, -2, 3, 1)), 0, -2, 5, 5);
  ExpectRect(InflateRect2D(MakeRect2D(2, 2, 0, 0), 1), -1, -1, 3, 3);
  const TRect2D r = MakeRect2D(0, 0, 10, 10);
  EXPECT_EQ(PointOutCode2D(r, {-1, 5, 1}), 1);
  EXPECT_EQ(PointOutCode2D(r, {11, 5, 1}), 4);
  EXPECT_EQ(PointOutCode2D(r, {5, -1, 1}), 2);
  EXPECT_EQ(PointOutCode2D(r, {5, 11, 1}), 8);
  EXPECT_EQ(PointOutCode2D(r, {-1, 11, 1}), 9);
  EXPECT_EQ(PointOutCode2D(r, {10, 0, 1}), 0);  // the border is inside
  EXPECT_TRUE(PointInRect2D({0, 10, 1}, r));
  EXPECT_TRUE(RectInsideRect2D(MakeRect2D(1, 1, 9, 9), r));
  EXPECT_FALSE(RectInsideRect2D(MakeRect2D(1, 1, 11, 9), r));
  EXPECT_TRUE(RectsTouch2D(MakeRect2D(9, 9, 20, 20), r));
  EXPECT_FALSE(RectsTouch2D(MakeRect2D(11, 0, 20, 20), r));
  EXPECT_FALSE(RectsTouch2D(MakeRect2D(0, -5, 5, -1), r));
}

// The expected flags, and the clipped endpoints q1 and q2, which are only compared when the flags
// are not ClipOutside.
struct ClipCase {
  const char* name;
  TPoint2D p1, p2;
  int flags;
  TPoint2D q1, q2;
};

// Lets gtest show a failing case by its name instead of its bytes.
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << c.name;
}

class ClipSegment : public ::testing::TestWithParam<ClipCase> {};

// The clip box is 0..10 on both axes, and the endpoints are rewritten in place.
TEST_P(ClipSegment, ToBox) {
  const ClipCase& c = GetParam();
  TPoint2D p1 = c.p1, p2 = c.p2;
  EXPECT_EQ(ClipSegmentToRect2D(MakeRect2D(0, 0, 10, 10), p1, p2), c.flags);
  if (c.flags != ClipOutside) {
    ExpectPoint(p1, c.q1.X, c.q1.Y, 1);
    ExpectPoint(p2, c.q2.X, c.q2.Y, 1);
  }
}

// Flag 1 means the first point moved, 2 the second, 3 both, 8 a segment wholly inside, and 4 one
// wholly outside. The weighted case normalises to the "across" one, and its results come back with
// W 1. The line x + y = -1 passes below the corner (0, 0), while x + y = 1 cuts it at (0, 1) and
// (1, 0).
INSTANTIATE_TEST_SUITE_P(Geometry2D, ClipSegment,
                         ::testing::Values(ClipCase{"across", {-5, 5, 1}, {15, 5, 1}, 3, {0, 5, 1}, {10, 5, 1}},
                                           ClipCase{"inside", {1, 1, 1}, {9, 9, 1}, 8, {1, 1, 1}, {9, 9, 1}},
                                           ClipCase{"above", {-5, 15, 1}, {15, 15, 1}, 4, {}, {}},
                                           ClipCase{"point_inside", {3, 3, 1}, {3, 3, 1}, 8, {3, 3, 1}, {3, 3, 1}},
                                           ClipCase{"point_outside", {30, 3, 1}, {30, 3, 1}, 4, {}, {}},
                                           ClipCase{"leaves_right", {5, 5, 1}, {20, 5, 1}, 2, {5, 5, 1}, {10, 5, 1}},
                                           ClipCase{
                                               "enters_from_below", {5, -10, 1}, {5, 5, 1}, 1, {5, 0, 1}, {5, 5, 1}},
                                           ClipCase{"weighted", {-10, 10, 2}, {30, 10, 2}, 3, {0, 5, 1}, {10, 5, 1}},
                                           ClipCase{"corner_miss", {-5, 4, 1}, {4, -5, 1}, 4, {}, {}},
                                           ClipCase{"corner_cut", {-5, 6, 1}, {6, -5, 1}, 3, {0, 1, 1}, {1, 0, 1}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The X clip trims only at the left and right edges, even though y = -5 lies outside. The Y clip
// rejects that same segment with 4, and trims the vertical one at x = -5 to y = 10, ignoring its
// X.
TEST(Geometry2D, ClipOnOneAxisOnly) {
  const TRect2D r = MakeRect2D(0, 0, 10, 10);
  TPoint2D p1{-5, -5, 1}, p2{15, -5, 1};
  EXPECT_EQ(ClipSegmentX2D(r, p1, p2), 3);  // only left/right clip; y outside is ignored
  ExpectPoint(p1, 0, -5, 1);
  ExpectPoint(p2, 10, -5, 1);
  p1 = {-5, -5, 1};
  p2 = {15, -5, 1};
  EXPECT_EQ(ClipSegmentY2D(r, p1, p2), 4);
  p1 = {-5, 2, 1};
  p2 = {-5, 20, 1};
  EXPECT_EQ(ClipSegmentY2D(r, p1, p2), 2);
  ExpectPoint(p2, -5, 10, 1);
}

// The client is 200 by 100. Y is flipped and shifted by half a pixel, so (0, 0) maps to (-0.5,
// 99.5). A visual box of another aspect is widened or heightened to 2:1, unless the last argument
// is 0, in which case the box is kept and stretched.
TEST(Geometry2D, ViewMatrixKeepsOrEnlargesTheVisualBox) {
  TRect2D visual = MakeRect2D(0, 0, 100, 50);
  const TScreenRect client{0, 0, 200, 100};
  TMatrix2D m = ViewMatrix2D(visual, client, 1);
  ExpectRect(visual, 0, 0, 100, 50);
  ExpectPoint(ApplyMatrix2D({0, 0, 1}, m), -0.5, 99.5, 1);
  ExpectPoint(ApplyMatrix2D({100, 50, 1}, m), 199.5, -0.5, 1);

  visual = MakeRect2D(0, 0, 100, 100);
  m = ViewMatrix2D(visual, client, 1);
  ExpectRect(visual, 0, 0, 200, 100);

  visual = MakeRect2D(0, 0, 100, 10);
  ViewMatrix2D(visual, client, 1);
  ExpectRect(visual, 0, 0, 100, 50);

  visual = MakeRect2D(0, 0, 100, 100);  // no aspect correction
  m = ViewMatrix2D(visual, client, 0);
  ExpectRect(visual, 0, 0, 100, 100);
  ExpectPoint(ApplyMatrix2D({100, 100, 1}, m), 199.5, -0.5, 1);
}

// Ties round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN becomes 0, and anything
// beyond the band is held at plus or minus the band. In the box, the X values 10.4 and 0.5 come
// out sorted, as 0 and 10.
TEST(Geometry2D, ScreenConversionsRoundTiesToEvenAndSaturate) {
  EXPECT_EQ(PointToScreen({2.5, 3.5, 1}), (TScreenPoint{2, 4}));
  EXPECT_EQ(PointToScreen({-2.5, 0.49, 1}), (TScreenPoint{-2, 0}));
  EXPECT_EQ(PointToScreen({5, 7, 2}), (TScreenPoint{2, 4}));  // 2.5 and 3.5 after division
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  constexpr int band = ScreenCoordinateLimit;
  EXPECT_EQ(PointToScreen({nan, 1e300, 1}), (TScreenPoint{0, band}));
  EXPECT_EQ(PointToScreen({-inf, -3e10, 1}), (TScreenPoint{-band, -band}));
  EXPECT_EQ(RectToScreen(MakeRect2D(10.4, 20.6, 0.5, 1e20)), (TScreenRect{0, 21, 10, band}));
  // Markers and apertures are drawn at a saturated point plus or minus their half size, and boxes add
  // two coordinates: neither may overflow.
  EXPECT_LE(2LL * band + 65535, static_cast<long long>(INT_MAX));
  ExpectRect(ScreenToRect2D({1, 2, 3, 4}), 1, 2, 3, 4);
  ExpectPoint(ScreenToPoint2D({7, -8}), 7, -8, 1);
}

// (8, 10, 2) normalises to (4, 5), so the delta from (1, 1) is (3, 4) and the distance is 5.
TEST(Geometry2D, DeltaAndDistanceNormaliseMixedWeights) {
  const TPointXY d = PointsDelta2D({1, 1, 1}, {8, 10, 2});
  EXPECT_DOUBLE_EQ(d.X, 3);
  EXPECT_DOUBLE_EQ(d.Y, 4);
  EXPECT_DOUBLE_EQ(PointsDistance2D({1, 1, 1}, {8, 10, 2}), 5);
}

// Each point keeps only its larger offset from the origin. In the tie (3, 3), X is zeroed; (-8, 4,
// 2) normalises to (-4, 2), so Y is zeroed.
TEST(Geometry2D, OrthoConstrain) {
  struct Case {
    TPoint2D p;
    double x, y;
  };
  for (const Case c :
       {Case{{3, 3, 1}, 0, 3}, Case{{5, 1, 1}, 5, 0}, Case{{1, -5, 1}, 0, -5}, Case{{-8, 4, 2}, -4, 0}}) {
    TPoint2D p = c.p;
    OrthoConstrain2D({0, 0, 1}, p);
    ExpectPoint(p, c.x, c.y, 1);
  }
}

// Ties give the first index. An empty list gives 0, as does a list with no value below 1e8.
TEST(Geometry2D, MinValueIndex) {
  EXPECT_EQ(MinValueIndex({5, 2, 2}), 1);
  EXPECT_EQ(MinValueIndex({1e8, 1e9}), 0);  // nothing below the sentinel
  EXPECT_EQ(MinValueIndex({1e8, 3, 1e9}), 1);
  EXPECT_EQ(MinValueIndex(std::vector<double>{}), 0);
}

// With a chord of 10, the half chord is 5, so the sagitta equals five times the bulge; each bulge
// yields 51 points from P1 to P2.
TEST(Geometry2D, BulgeArcRunsFromFirstToSecondPoint) {
  for (const double bulge : {1.0, -1.0, 0.3, -2.5}) {
    SCOPED_TRACE(bulge);
    std::vector<TPointXY> points;
    BulgeArcPoints({0, 0, 1}, {10, 0, 1}, bulge, points);
    ASSERT_EQ(points.size(), 51u);
    EXPECT_NEAR(points.front().X, 0, 1e-9);
    EXPECT_NEAR(points.front().Y, 0, 1e-9);
    EXPECT_NEAR(points.back().X, 10, 1e-9);
    EXPECT_NEAR(points.back().Y, 0, 1e-9);
    // The sagitta is bulge * half chord; a positive bulge (counter-clockwise from P1 to P2) bows below.
    double lowest = 0, highest = 0;
    for (const TPointXY& p : points) {
      lowest = std::min(lowest, p.Y);
      highest = std::max(highest, p.Y);
    }
    if (bulge > 0)
      EXPECT_NEAR(lowest, -bulge * 5, 0.05 * bulge * 5);
    else
      EXPECT_NEAR(highest, -bulge * 5, 0.05 * -bulge * 5);
  }
}

}  // namespace
}  // namespace vorlan

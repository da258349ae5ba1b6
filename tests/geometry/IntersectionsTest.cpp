// The intersection routines: the order of their results, the tolerant decisions at parallel segments
// and touching circles, full-turn arcs, and cross-checks of the routines against each other and against
// an independent computation.

#include "geometry/Intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "geometry/Angles.h"
#include "geometry/EntityGeometry.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TArcGeometry ArcGeometry(TPointXY centre, double radius, double startAngle, double endAngle) {
  return TArco2D(1, ToPoint2D(centre), MakePoint2D(centre.X + radius, centre.Y), startAngle, endAngle).GetArcGeometry();
}

void ExpectPoints(const std::vector<TPointXY>& actual, const std::vector<TPointXY>& expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].X, expected[i].X, tol) << "point " << i;
    EXPECT_NEAR(actual[i].Y, expected[i].Y, tol) << "point " << i;
  }
}

std::optional<TPointXY> Segments(TPointXY p1, TPointXY p2, TPointXY p3, TPointXY p4) {
  TPointXY x;
  if (!IntersectSegments(p1, p2, p3, p4, x)) return std::nullopt;
  return x;
}

TEST(IntersectSegments, ShortSegmentsCrossAtEveryScale) {
  // At the smaller scales the cross product of the two directions is below the system tolerance, so
  // an absolute test would take the crossing segments for parallel ones.
  for (double k : {0.0005, 0.002, 0.01, 1.0, 1000.0}) {
    SCOPED_TRACE(k);
    const auto x = Segments({0, 0}, {2 * k, 2 * k}, {0, 2 * k}, {2 * k, 0});
    ASSERT_TRUE(x);
    EXPECT_NEAR(x->X, k, 1e-12 * k);
    EXPECT_NEAR(x->Y, k, 1e-12 * k);
    // A shallow crossing of short segments too: 30 degrees, 3 thousandths long.
    const double a = Pi / 6;
    const auto y = Segments({-k, 0}, {k, 0}, {-k * std::cos(a), -k * std::sin(a)}, {k * std::cos(a), k * std::sin(a)});
    ASSERT_TRUE(y);
    EXPECT_NEAR(y->X, 0, 1e-12 * k);
    EXPECT_NEAR(y->Y, 0, 1e-12 * k);
  }
}

TEST(IntersectSegments, ParallelSegmentsMeetOnlyWhereTheyOverlap) {
  struct TRow {
    const char* Name;
    TPointXY P1, P2, P3, P4;
    std::optional<TPointXY> Expected;
  };
  const std::vector<TRow> rows = {
      {"second starts before the first", {0, 0}, {10, 0}, {-5, 0}, {5, 0}, TPointXY{5, 0}},
      {"second inside the first", {0, 0}, {10, 0}, {2, 0}, {3, 0}, TPointXY{2, 0}},
      {"first inside the second", {2, 0}, {3, 0}, {0, 0}, {10, 0}, TPointXY{2, 0}},
      {"diagonal, second reversed", {0, 0}, {4, 4}, {6, 6}, {2, 2}, TPointXY{2, 2}},
      {"within the tolerance of collinear", {0, 0}, {10, 0}, {5, -0.00004}, {15, 0.00004}, TPointXY{5, -0.00004}},
      {"a zero-length segment on the other", {5, 0}, {5, 0}, {0, 0}, {10, 0}, TPointXY{5, 0}},
      {"a zero-length segment beside the other", {5, 0.001}, {5, 0.001}, {0, 0}, {10, 0}, std::nullopt},
      {"parallel lines apart with overlapping ranges", {0, 0}, {10, 10}, {1, 0}, {11, 10}, std::nullopt},
      {"collinear, touching only at a shared end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, std::nullopt},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto x = Segments(row.P1, row.P2, row.P3, row.P4);
    ASSERT_EQ(x.has_value(), row.Expected.has_value());
    if (!x) continue;
    EXPECT_EQ(x->X, row.Expected->X);
    EXPECT_EQ(x->Y, row.Expected->Y);
    // Whatever point is chosen, it belongs to both segments.
    EXPECT_LE(DistanceXY(*x, NearestPointOnSegment(row.P1, row.P2, *x)), SystemTol());
    EXPECT_LE(DistanceXY(*x, NearestPointOnSegment(row.P3, row.P4, *x)), SystemTol());
  }
}

TEST(IntersectSegments, AgreesWithTheLineCoefficientsOnRandomCrossings) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  int crossings = 0;
  for (int i = 0; i < 2000; ++i) {
    const TPointXY p1{coordinate(random), coordinate(random)}, p2{coordinate(random), coordinate(random)};
    const TPointXY p3{coordinate(random), coordinate(random)}, p4{coordinate(random), coordinate(random)};
    // Decided independently: each segment's ends lie on opposite sides of the other's line.
    const TLineCoefficients l1 = LineCoefficients(p1, p2), l2 = LineCoefficients(p3, p4);
    const double s3 = SignedDistanceToLine(p3, l1), s4 = SignedDistanceToLine(p4, l1);
    const double s1 = SignedDistanceToLine(p1, l2), s2 = SignedDistanceToLine(p2, l2);
    if (std::min({std::abs(s1), std::abs(s2), std::abs(s3), std::abs(s4)}) < 1e-6) continue;
    const bool expected = (s3 > 0) != (s4 > 0) && (s1 > 0) != (s2 > 0);
    const auto x = Segments(p1, p2, p3, p4);
    ASSERT_EQ(x.has_value(), expected) << i;
    if (!x) continue;
    ++crossings;
    EXPECT_NEAR(SignedDistanceToLine(*x, l1), 0, 1e-9);
    EXPECT_NEAR(SignedDistanceToLine(*x, l2), 0, 1e-9);
  }
  EXPECT_GT(crossings, 200);
}

TEST(IntersectLineArc, CandidatesComeFarthestAlongTheLineFirst) {
  const TArcGeometry upper = ArcGeometry({0, 0}, 1, 0, Pi);
  const double s = std::sqrt(0.75);
  std::vector<TPointXY> list;
  IntersectSegmentArc({2, 0.5}, {-2, 0.5}, upper, list);
  ExpectPoints(list, {{-s, 0.5}, {s, 0.5}}, 1e-12);
  list.clear();
  // A vertical line downwards, then upwards, against the right half; the line reaches past its points.
  const TArcGeometry right = ArcGeometry({0, 0}, 1, -Pi / 2, Pi / 2);
  IntersectLineArc({0.5, 5}, {0.5, 4}, right, list);
  ExpectPoints(list, {{0.5, -s}, {0.5, s}}, 1e-12);
  list.clear();
  IntersectLineArc({0.5, 4}, {0.5, 5}, right, list);
  ExpectPoints(list, {{0.5, s}, {0.5, -s}}, 1e-12);
}

TEST(IntersectLineArc, SegmentEndsLimitOnlyTheSegmentForm) {
  const TArcGeometry circle = FullCircleArcGeometry({0, 0}, 1);
  std::vector<TPointXY> list;
  IntersectSegmentArc({0, 0.5}, {2, 0.5}, circle, list);  // from inside: one crossing
  ExpectPoints(list, {{std::sqrt(0.75), 0.5}}, 1e-12);
  list.clear();
  IntersectSegmentArc({0, 0.5}, {std::sqrt(0.75), 0.5}, circle, list);  // ends on the circle: included
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  IntersectLineArc({0, 0.5}, {0.1, 0.5}, circle, list);
  EXPECT_EQ(list.size(), 2u);
}

TEST(IntersectLineArc, ArcEndPointsBelongToTheArc) {
  // The end of the upper half arc, computed at pi, lies a rounding error below the diameter; the line
  // along the diameter still meets the arc at both ends, however the drawing is turned.
  for (double turn : {0.0, 0.3, Pi / 2, 2.0}) {
    SCOPED_TRACE(turn);
    TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, Pi);
    TLine2D line(2, MakePoint2D(-2, 0), MakePoint2D(2, 0));
    if (turn != 0) {
      arc.SetModelMatrix(RotationMatrix2D(turn));
      line.SetModelMatrix(RotationMatrix2D(turn));
    }
    std::vector<TPointXY> list;
    IntersectSegmentArc(line, arc, list);
    ExpectPoints(list, {RotateXY({1, 0}, turn), RotateXY({-1, 0}, turn)}, 1e-12);
  }
}

TEST(IntersectLineArc, AppendsWithoutClearingTheList) {
  std::vector<TPointXY> list{{42, 42}};
  IntersectLineArc({-2, 0.5}, {2, 0.5}, FullCircleArcGeometry({0, 0}, 1), list);
  IntersectCircles(FullCircleArcGeometry({0, 0}, 1), FullCircleArcGeometry({1, 0}, 1), list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].X, 42);
}

TEST(IntersectLineArc, ZeroLengthSegmentMeetsNothing) {
  // Without a direction the construction would take the horizontal line through the point.
  std::vector<TPointXY> list;
  IntersectSegmentArc({0, 0.5}, {0, 0.5}, ArcGeometry({0, 0}, 1, 0, Pi), list);
  IntersectLineArc({0, 0.5}, {0, 0.5}, ArcGeometry({0, 0}, 1, 0, Pi), list);
  EXPECT_TRUE(list.empty());
}

TEST(IntersectLineArc, EntityFormsReadWorldPoints) {
  // The upper unit half arc and a horizontal line, both moved by (5, 0) through their transforms.
  TArco2D arc(1, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, Pi);
  arc.SetModelMatrix(TranslationMatrix2D(5, 0));
  TLine2D line(2, MakePoint2D(-2, 0.5), MakePoint2D(2, 0.5));
  line.SetModelMatrix(TranslationMatrix2D(5, 0));
  const double s = std::sqrt(0.75);
  std::vector<TPointXY> list;
  IntersectSegmentArc(line, arc, list);
  ExpectPoints(list, {{5 + s, 0.5}, {5 - s, 0.5}}, 1e-12);
  list.clear();
  IntersectLineArc(line, arc, list);
  ExpectPoints(list, {{5 + s, 0.5}, {5 - s, 0.5}}, 1e-12);
}

// Segment p0-p1 against the full circle by the quadratic in the segment's parameter, farthest first.
// Returns false when a point is too close to a tangency or a segment end for the answer to be sharp.
bool QuadraticSegmentCircle(TPointXY p0, TPointXY p1, TPointXY centre, double r, std::vector<TPointXY>& points) {
  const TPointXY d = SubXY(p1, p0), f = SubXY(p0, centre);
  const double a = DotXY(d, d), b = 2 * DotXY(f, d), c = DotXY(f, f) - r * r;
  const double disc = b * b - 4 * a * c;
  if (std::abs(disc) < 1e-6 * a) return false;
  if (disc < 0) return true;
  for (double t : {(-b + std::sqrt(disc)) / (2 * a), (-b - std::sqrt(disc)) / (2 * a)}) {
    if (std::abs(t) < 1e-6 || std::abs(t - 1) < 1e-6) return false;
    if (t > 0 && t < 1) points.push_back(AddXY(p0, ScaleXY(d, t)));
  }
  return true;
}

TEST(IntersectSegmentArc, FullTurnArcsAgreeWithTheCircleAndWithTheQuadratic) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-20, 20), radius(0.5, 15), angle(-Pi, Pi);
  int points = 0;
  for (int i = 0; i < 1000; ++i) {
    const TPointXY centre{coordinate(random), coordinate(random)};
    const double r = radius(random), start = angle(random), turn = angle(random);
    const TPointXY p0{coordinate(random), coordinate(random)}, p1{coordinate(random), coordinate(random)};
    std::vector<TPointXY> expected;
    if (!QuadraticSegmentCircle(p0, p1, centre, r, expected)) continue;
    points += static_cast<int>(expected.size());
    SCOPED_TRACE(i);
    std::vector<TPointXY> circle;
    IntersectSegmentArc(p0, p1, FullCircleArcGeometry(centre, r), circle);
    ExpectPoints(circle, expected, 1e-9);
    // The same circle as an arc entity a full turn long, once as drawn and once turned about the origin
    // (which recomputes its angles) with the segment turned alike.
    TArco2D arc(1, ToPoint2D(centre), MakePoint2D(centre.X + r, centre.Y), start, start + TwoPi);
    TLine2D line(2, ToPoint2D(p0), ToPoint2D(p1));
    std::vector<TPointXY> list;
    IntersectSegmentArc(line, arc, list);
    ExpectPoints(list, expected, 1e-9);
    arc.SetModelMatrix(RotationMatrix2D(turn));
    line.SetModelMatrix(RotationMatrix2D(turn));
    list.clear();
    IntersectSegmentArc(line, arc, list);
    std::vector<TPointXY> turned;
    for (const TPointXY& p : expected) turned.push_back(RotateXY(p, turn));
    ExpectPoints(list, turned, 1e-9);
  }
  EXPECT_GT(points, 300);
}

TEST(IntersectCircles, PairsComeLeftOfTheCentreLineFirst) {
  const double h = std::sqrt(0.75);
  std::vector<TPointXY> list;
  IntersectCircles(FullCircleArcGeometry({0, 0}, 1), FullCircleArcGeometry({1, 0}, 1), list);
  ExpectPoints(list, {{0.5, h}, {0.5, -h}}, 1e-12);
  list.clear();
  IntersectCircles(FullCircleArcGeometry({0, 0}, 1), FullCircleArcGeometry({0, 1}, 1), list);
  ExpectPoints(list, {{-h, 0.5}, {h, 0.5}}, 1e-12);
  list.clear();
  IntersectCircles(FullCircleArcGeometry({0, 1}, 1), FullCircleArcGeometry({0, 0}, 1), list);
  ExpectPoints(list, {{h, 0.5}, {-h, 0.5}}, 1e-12);
}

TEST(IntersectCircles, CirclesTouchingWithinTheToleranceMeetOnce) {
  struct TRow {
    const char* Name;
    double R1, R2, D;
    TPointXY Touch;
  };
  // Each pair misses or overlaps by an amount far below the tolerance on the squared lengths.
  const std::vector<TRow> rows = {
      {"outside, apart by a hair", 1, 1, 2 + 1e-5, {1, 0}},
      {"outside, overlapping by a hair", 1, 1, 2 - 1e-5, {1, 0}},
      {"inside, short of touching by a hair", 2, 1, 1 - 1e-5, {2, 0}},
      {"inside, past touching by a hair", 2, 1, 1 + 1e-5, {2, 0}},
      {"small circle around the large one's inside", 1, 2, 1 - 1e-5, {-1, 0}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TArcGeometry c1 = FullCircleArcGeometry({0, 0}, row.R1), c2 = FullCircleArcGeometry({row.D, 0}, row.R2);
    std::vector<TPointXY> list;
    IntersectCircles(c1, c2, list);
    ExpectPoints(list, {row.Touch}, 1e-4);
    // Arcs through the touching point (away from their ends) meet there as well.
    const double at1 = DirectionAngle(c1.Centre, row.Touch);
    const double at2 = DirectionAngle(c2.Centre, row.Touch);
    list.clear();
    IntersectArcs(ArcGeometry(c1.Centre, row.R1, at1 - 1, at1 + 1), ArcGeometry(c2.Centre, row.R2, at2 - 1, at2 + 1),
                  list);
    ExpectPoints(list, {row.Touch}, 1e-4);
  }
}

TEST(IntersectCircles, SeparateNestedAndEqualConcentricCirclesDoNotMeet) {
  struct TRow {
    const char* Name;
    double R1, R2, D;
  };
  const std::vector<TRow> rows = {
      {"apart", 1, 1, 2.01},
      {"nested", 3, 1, 1.5},
      {"equal and concentric", 1, 1, 0},
      {"concentric, radii a hair apart", 1, 1 + 1e-9, 0},
      {"two points at one place", 0, 0, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<TPointXY> list;
    IntersectCircles(FullCircleArcGeometry({0, 0}, row.R1), FullCircleArcGeometry({row.D, 0}, row.R2), list);
    IntersectArcs(FullCircleArcGeometry({0, 0}, row.R1), FullCircleArcGeometry({row.D, 0}, row.R2), list);
    EXPECT_TRUE(list.empty());
  }
}

TEST(IntersectArcs, FullTurnArcsAgreeWithTheCircles) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-10, 10), radius(0.5, 10), angle(-Pi, Pi);
  int points = 0;
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    const TPointXY c1{coordinate(random), coordinate(random)}, c2{coordinate(random), coordinate(random)};
    const double r1 = radius(random), r2 = radius(random), a1 = angle(random), a2 = angle(random);
    std::vector<TPointXY> circles;
    IntersectCircles(FullCircleArcGeometry(c1, r1), FullCircleArcGeometry(c2, r2), circles);
    points += static_cast<int>(circles.size());
    const TArcGeometry arc1 = ArcGeometry(c1, r1, a1, a1 + TwoPi), arc2 = ArcGeometry(c2, r2, a2, a2 + TwoPi);
    std::vector<TPointXY> expected;
    for (const TPointXY& p : circles) {
      // Each point lies on both circles, the first of a pair to the left of the line of centres.
      EXPECT_NEAR(DistanceXY(p, c1), r1, 1e-9);
      EXPECT_NEAR(DistanceXY(p, c2), r2, 1e-9);
      // The arcs leave out their own end points.
      if (DistanceXY(p, arc1.StartPoint) > 1e-3 && DistanceXY(p, arc2.StartPoint) > 1e-3) expected.push_back(p);
    }
    if (circles.size() == 2) {
      EXPECT_TRUE(IsLeftOfXY(c2, c1, circles[0]));
    }
    std::vector<TPointXY> arcs;
    IntersectArcs(arc1, arc2, arcs);
    ExpectPoints(arcs, expected, 1e-9);
  }
  EXPECT_GT(points, 500);
}

TEST(IntersectArcs, KeepsOnlyPointsOnBothArcs) {
  // Unit circles about (0,0) and (1,0) meet at (0.5, +-h); the upper point is at 60 degrees on the first
  // circle and at 120 degrees on the second.
  const double h = std::sqrt(0.75);
  struct TRow {
    const char* Name;
    double Start1, End1, Start2, End2;
    std::vector<TPointXY> Expected;
  };
  const std::vector<TRow> rows = {
      {"both points on both arcs", -Pi / 2, Pi / 2, Pi / 2, 3 * Pi / 2, {{0.5, h}, {0.5, -h}}},
      {"first arc the upper half", 0, Pi, Pi / 2, 3 * Pi / 2, {{0.5, h}}},
      {"second arc the lower half", -Pi / 2, Pi / 2, Pi, TwoPi, {{0.5, -h}}},
      {"first arc turning clockwise is still read counter-clockwise", Pi / 2, -Pi / 2, Pi / 2, 3 * Pi / 2, {}},
      {"a point at an end of the first arc", Pi / 3, Pi, Pi / 2, 3 * Pi / 2, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<TPointXY> list;
    IntersectArcs(ArcGeometry({0, 0}, 1, row.Start1, row.End1), ArcGeometry({1, 0}, 1, row.Start2, row.End2), list);
    ExpectPoints(list, row.Expected, 1e-12);
  }
}

TEST(IntersectArcs, EntityFormReadsWorldGeometry) {
  TArco2D arc1(1, MakePoint2D(0, 0), MakePoint2D(1, 0), -Pi / 2, Pi / 2);
  TArco2D arc2(2, MakePoint2D(0, 0), MakePoint2D(1, 0), Pi / 2, 3 * Pi / 2);
  arc2.SetModelMatrix(TranslationMatrix2D(1, 0));
  const double h = std::sqrt(0.75);
  std::vector<TPointXY> list;
  IntersectArcs(arc1, arc2, list);
  ExpectPoints(list, {{0.5, h}, {0.5, -h}}, 1e-12);
  list.clear();
  IntersectCircles(arc1, arc2, list);
  ExpectPoints(list, {{0.5, h}, {0.5, -h}}, 1e-12);
}

}  // namespace
}  // namespace vorlan

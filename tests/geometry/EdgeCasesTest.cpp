// The documented edge cases of the geometry toolkit, one row each: the function, its input, the
// expected result and the tolerance the row is checked with. Results are flattened to numbers, so a
// row that expects two points fails on a missing, extra or reordered one.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/Angles.h"
#include "geometry/Intersections.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

// One row of the table: Compute returns the result flattened to numbers, and a Tolerance of 0 asks
// for exact equality.
struct TEdgeCase {
  const char* Function;
  const char* Input;
  std::function<std::vector<double>()> Compute;
  std::vector<double> Expected;
  double Tolerance;
};

// Points become x, y pairs in their order, so the order of a result is checked as well.
std::vector<double> Flatten(const std::vector<TPointXY>& points) {
  std::vector<double> values;
  for (const TPointXY& p : points) {
    values.push_back(p.X);
    values.push_back(p.Y);
  }
  return values;
}

// No crossing gives an empty vector, so a row expecting none fails if any point is reported.
std::vector<double> SegmentCrossings(TPointXY p1, TPointXY p2, TPointXY p3, TPointXY p4) {
  TPointXY x;
  if (!IntersectSegments(p1, p2, p3, p4, x)) return {};
  return {x.X, x.Y};
}

// An arc of radius one about (cx, cy) between the given angles in radians.
TArco2D UnitArc(double cx, double cy, double startAngle, double endAngle) {
  return TArco2D(1, MakePoint2D(cx, cy), MakePoint2D(cx + 1, cy), startAngle, endAngle);
}

// The segment form is limited by the segment's ends; LineArc below extends p0-p1 to a full line.
std::vector<double> SegmentArc(TPointXY p0, TPointXY p1, const TArco2D& arc) {
  std::vector<TPointXY> list;
  IntersectSegmentArc(TLine2D(2, ToPoint2D(p0), ToPoint2D(p1)), arc, list);
  return Flatten(list);
}

std::vector<double> LineArc(TPointXY p0, TPointXY p1, const TArco2D& arc) {
  std::vector<TPointXY> list;
  IntersectLineArc(TLine2D(2, ToPoint2D(p0), ToPoint2D(p1)), arc, list);
  return Flatten(list);
}

std::vector<double> Circles(const TArco2D& a, const TArco2D& b) {
  std::vector<TPointXY> list;
  IntersectCircles(a, b, list);
  return Flatten(list);
}

std::vector<double> Arcs(const TArco2D& a, const TArco2D& b) {
  std::vector<TPointXY> list;
  IntersectArcs(a, b, list);
  return Flatten(list);
}

std::vector<double> NearestOnArc(TPointXY centre, TPointXY start, TPointXY end, TPointXY q) {
  const TPointXY p = NearestPointOnArc(centre, start, end, q);
  return {p.X, p.Y};
}

TEST(GeometryEdgeCases, Table) {
  // s is the x at which y = 0.5 meets the unit circle; r is the coordinate of the 45-degree point.
  const double s = std::sqrt(0.75);
  const double r = std::sqrt(0.5);
  // SweepByDirection rows: equal start and end give a full turn in either direction, and clockwise
  // from 0 to pi/2 goes the long way, 3 pi / 2. The circles row touches once at (1, 0). Arc rows
  // drop a touching point at an arc's start or end.
  const std::vector<TEdgeCase> cases = {
      {"QuadrantXY",
       "(1, 0)",
       [] {
         // A point on a positive or negative axis takes the quadrant counter-clockwise after it:
         // +X is 1, +Y 2, -X 3, -Y 4; the origin gets 0.
         return std::vector<double>{double(QuadrantXY({1, 0}))};
       },
       {1},
       0},
      {"QuadrantXY",
       "(0, 1)",
       [] {
         return std::vector<double>{double(QuadrantXY({0, 1}))};
       },
       {2},
       0},
      {"QuadrantXY",
       "(-1, 0)",
       [] {
         return std::vector<double>{double(QuadrantXY({-1, 0}))};
       },
       {3},
       0},
      {"QuadrantXY",
       "(0, -1)",
       [] {
         return std::vector<double>{double(QuadrantXY({0, -1}))};
       },
       {4},
       0},
      {"QuadrantXY",
       "(0, 0)",
       [] {
         return std::vector<double>{double(QuadrantXY({0, 0}))};
       },
       {0},
       0},
      {"SweepByDirection",
       "+1, 1.0, 1.0",
       [] { return std::vector<double>{SweepByDirection(1, 1.0, 1.0)}; },
       {TwoPi},
       1e-12},
      {"SweepByDirection",
       "-1, 1.0, 1.0",
       [] { return std::vector<double>{SweepByDirection(-1, 1.0, 1.0)}; },
       {TwoPi},
       1e-12},
      {"SweepByDirection",
       "+1, 0, pi/2",
       [] { return std::vector<double>{SweepByDirection(1, 0, Pi / 2)}; },
       {Pi / 2},
       1e-12},
      {"SweepByDirection",
       "-1, 0, pi/2",
       [] { return std::vector<double>{SweepByDirection(-1, 0, Pi / 2)}; },
       {3 * Pi / 2},
       1e-12},
      {"IntersectSegments",
       "(0,0)-(2,2) x (0,2)-(2,0)",
       [] {
         return SegmentCrossings({0, 0}, {2, 2}, {0, 2}, {2, 0});
       },
       {1, 1},
       1e-12},
      {"IntersectSegments",
       "(0,0)-(1,0) x (1,0)-(2,1): shared end point",
       [] {
         // Meeting only at a shared end point does not count as a crossing.
         return SegmentCrossings({0, 0}, {1, 0}, {1, 0}, {2, 1});
       },
       {},
       0},
      {"IntersectSegments",
       "(0,0)-(1,0) x (2,0)-(3,0): no range overlap",
       [] {
         return SegmentCrossings({0, 0}, {1, 0}, {2, 0}, {3, 0});
       },
       {},
       0},
      {"IntersectSegmentArc",
       "(-2,1)-(2,1) x upper unit arc: tangency",
       [] {
         // The line y = 1 touches the arc at its top, one point.
         return SegmentArc({-2, 1}, {2, 1}, UnitArc(0, 0, 0, Pi));
       },
       {0, 1},
       1e-12},
      {"IntersectSegmentArc",
       "(-2,0.5)-(2,0.5) x upper unit arc",
       [] {
         // The point farther along the segment, which runs from x = -2 to 2, comes first.
         return SegmentArc({-2, 0.5}, {2, 0.5}, UnitArc(0, 0, 0, Pi));
       },
       {s, 0.5, -s, 0.5},
       1e-12},
      {"IntersectSegmentArc",
       "(-2,-0.5)-(2,-0.5) x upper unit arc: wrong side of the chord",
       [] {
         // The line crosses the circle, but below the upper half arc.
         return SegmentArc({-2, -0.5}, {2, -0.5}, UnitArc(0, 0, 0, Pi));
       },
       {},
       0},
      {"IntersectLineArc",
       "(-2,-0.5)-(2,-0.5) x lower unit arc from pi to 2*pi",
       [] {
         return LineArc({-2, -0.5}, {2, -0.5}, UnitArc(0, 0, Pi, TwoPi));
       },
       {s, -0.5, -s, -0.5},
       1e-12},
      {"IntersectCircles",
       "unit circles about (0,0) and (2,0)",
       [] { return Circles(UnitArc(0, 0, 0, Pi), UnitArc(2, 0, 0, Pi)); },
       {1, 0},
       1e-12},
      {"IntersectArcs",
       "touching point inside both arcs",
       [] { return Arcs(UnitArc(0, 0, -Pi / 2, Pi / 2), UnitArc(2, 0, Pi / 2, 3 * Pi / 2)); },
       {1, 0},
       1e-12},
      {"IntersectArcs",
       "touching point at the first arc's start",
       [] { return Arcs(UnitArc(0, 0, 0, Pi), UnitArc(2, 0, Pi / 2, 3 * Pi / 2)); },
       {},
       0},
      {"IntersectArcs",
       "touching point at the second arc's end",
       [] { return Arcs(UnitArc(0, 0, -Pi / 2, Pi / 2), UnitArc(2, 0, Pi / 2, Pi)); },
       {},
       0},
      {"NearestPointOnArc",
       "quarter arc about (10,10), Q (20,20)",
       [] {
         // The direction to (20, 20) is 45 degrees, inside the quarter arc, so Q is projected onto
         // the circle.
         return NearestOnArc({10, 10}, {11, 10}, {10, 11}, {20, 20});
       },
       {10 + r, 10 + r},
       1e-12},
      {"NearestPointOnArc",
       "quarter arc about (10,10), Q (20,9)",
       [] {
         // (20, 9) lies below the centre, outside the arc, so the nearest end, (11, 10), answers
         // exactly.
         return NearestOnArc({10, 10}, {11, 10}, {10, 11}, {20, 9});
       },
       {11, 10},
       0},
      {"NearestPointOnArc",
       "quarter arc about (0,0), Q (-1,-1) equally far from both ends",
       [] {
         // Both ends are sqrt(5) from (-1, -1); the tie goes to the end point (0, 1).
         return NearestOnArc({0, 0}, {1, 0}, {0, 1}, {-1, -1});
       },
       {0, 1},
       0},
      {"PointCircleRelation",
       "(1,0) x unit circle",
       [] {
         // On the circle gives 0, inside -1 and outside 1.
         return std::vector<double>{double(PointCircleRelation({1, 0}, {0, 0}, 1))};
       },
       {0},
       0},
      {"PointCircleRelation",
       "(0.5,0) x unit circle",
       [] {
         return std::vector<double>{double(PointCircleRelation({0.5, 0}, {0, 0}, 1))};
       },
       {-1},
       0},
      {"PointCircleRelation",
       "(2,0) x unit circle",
       [] {
         return std::vector<double>{double(PointCircleRelation({2, 0}, {0, 0}, 1))};
       },
       {1},
       0},
  };
  for (const TEdgeCase& c : cases) {
    SCOPED_TRACE(std::string(c.Function) + " " + c.Input);
    const std::vector<double> actual = c.Compute();
    // The size check comes first so that a missing or extra point fails before values are
    // compared.
    ASSERT_EQ(actual.size(), c.Expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], c.Expected[i], c.Tolerance) << "value " << i;
  }
}

}  // namespace
}  // namespace vorlan

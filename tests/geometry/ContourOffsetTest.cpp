// Offsetting contours on the integer grid: the closed miter offset grows and shrinks whichever way the
// contour runs, the open one-sided offset puts its miter point on the outer corner and cuts off the
// loop of an inner one, arcs are flattened within the chord tolerance (a tolerance never set included),
// and random outlines offset out and back in come back where they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/ContourOffset.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TACurva Contour(const std::vector<TPointXY>& points, bool closed) {
  TACurva c;
  for (const TPointXY& p : points) AddVertex(c, StraightVertex(p));
  c.Closed = closed;
  return c;
}

void ExpectPath(const std::vector<TPointXY>& got, const std::vector<TPointXY>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-9) << "point " << i;
  }
}

TRect2D Box(const std::vector<TPointXY>& points) {
  TRect2D box = MakeRect2D(1e300, 1e300, -1e300, -1e300);
  for (const TPointXY& p : points) {
    box.Corner1.X = std::min(box.Corner1.X, p.X);
    box.Corner1.Y = std::min(box.Corner1.Y, p.Y);
    box.Corner2.X = std::max(box.Corner2.X, p.X);
    box.Corner2.Y = std::max(box.Corner2.Y, p.Y);
  }
  return box;
}

TEST(ContourOffset, ClosedSquareGrowsWithSharpCornersAndShrinksInEitherDirection) {
  const std::vector<TPointXY> ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  std::vector<TPointXY> cw(ccw.rbegin(), ccw.rend());
  for (const auto& points : {ccw, cw}) {
    const TACurva square = Contour(points, true);
    struct Case {
      double Distance, Low, High;
    };
    for (const Case c : {Case{1, -1, 11}, Case{-1, 1, 9}}) {
      SCOPED_TRACE(c.Distance);
      const auto result = OffsetClosedContour(square, c.Distance, 0);
      ASSERT_EQ(result.size(), 1u);
      const std::vector<TPointXY>& path = result[0];
      // Four sharp corners, and the path closed by its last point put in front.
      ASSERT_EQ(path.size(), 5u);
      EXPECT_EQ(path.front().X, path.back().X);
      EXPECT_EQ(path.front().Y, path.back().Y);
      for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_TRUE(path[i].X == c.Low || path[i].X == c.High) << path[i].X;
        EXPECT_TRUE(path[i].Y == c.Low || path[i].Y == c.High) << path[i].Y;
      }
      const TRect2D box = Box(path);
      EXPECT_EQ(box.Corner1.X, c.Low);
      EXPECT_EQ(box.Corner2.Y, c.High);
    }
  }
  EXPECT_TRUE(OffsetClosedContour(Contour(ccw, true), -5.5, 0).empty());
  // Beyond the grid's range there is no polygon to offset, rather than one that overflowed.
  EXPECT_TRUE(OffsetClosedContour(Contour(ccw, true), 1e300, 0).empty());
  EXPECT_TRUE(OffsetOpenContour(Contour(ccw, false), -1e300, 0).empty());
  EXPECT_TRUE(OffsetClosedContour(Contour({{0, 0}, {1e13, 0}, {0, 1}}, true), 1, 0).empty());
}

TEST(ContourOffset, OpenPolylineMovesRightWithAMiterPointOrLeftWithItsLoopCut) {
  const TACurva path = Contour({{0, 0}, {10, 0}, {10, 10}}, false);
  auto right = OffsetOpenContour(path, 1, 0);
  ASSERT_EQ(right.size(), 1u);
  ExpectPath(right[0], {{0, -1}, {11, -1}, {11, 10}});
  // The inner corner's three points make a loop, and the loop goes.
  auto left = OffsetOpenContour(path, -1, 0);
  ASSERT_EQ(left.size(), 1u);
  ExpectPath(left[0], {{0, 1}, {9, 1}, {9, 10}});
}

TEST(ContourOffset, OpenPathThatDoublesBackGetsASquareEnd) {
  // A hairpin: the miter would run far out, the square end stops at twenty times the distance.
  const TGridPath hairpin{{0, 0}, {100000, 0}, {0, 10}};
  const TGridPath out = OffsetOpenGridPath(hairpin, 1000, 20);
  double farthest = 0;
  for (const TGridPoint& p : out) farthest = std::max(farthest, static_cast<double>(p.X));
  EXPECT_GT(farthest, 100000);
  EXPECT_LE(farthest, 100000 + 20 * 1000 + 1);
}

TEST(ContourOffset, SinglePointGivesACircle) {
  const auto result = OffsetOpenContour(Contour({{5, 5}, {5, 5}}, false), 2, 0);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_GE(result[0].size(), 6u);
  for (const TPointXY& p : result[0]) EXPECT_NEAR(DistanceXY(p, MakeXY(5, 5)), 2, 1e-4);
}

TEST(ContourOffset, ArcsAreFlattenedWithinTheChordToleranceEvenWhenNoneWasSet) {
  // A half circle of radius 10 from (10, 0) counter-clockwise to (-10, 0), then back along the diameter.
  TACurva c;
  AddVertex(c, StraightVertex(MakeXY(10, 0)));
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, MakeXY(-10, 0), MakeXY(0, 0)));
  for (const double tol : {0.0, -1.0, 0.5, 1e-9}) {
    SCOPED_TRACE(tol);
    const TGridPath path = ContourToPolygon(c, tol);
    const double used = tol > 0 ? tol : DefaultArcChordTol;
    ASSERT_GE(path.size(), 3u);
    EXPECT_LE(path.size(), 201u);
    for (std::size_t i = 0; i < path.size(); ++i) {
      const TPointXY p = FromGrid(path[i]);
      EXPECT_NEAR(std::hypot(p.X, p.Y), 10, 1e-4);
      EXPECT_GE(p.Y, -1e-4);  // the upper half: the arc runs counter-clockwise
      if (i == 0) continue;
      // The chord's middle lies within the tolerance of the arc (or the 200 chords are used up).
      const TPointXY m = MidPointXY(FromGrid(path[i - 1]), p);
      if (path.size() < 201) {
        EXPECT_LE(10 - std::hypot(m.X, m.Y), used + 1e-4);
      }
    }
  }
  // Clockwise from (10, 0) to (-10, 0) runs through the lower half.
  TACurva below;
  AddVertex(below, StraightVertex(MakeXY(10, 0)));
  AddVertex(below, ArcVertex(VertexKind::ArcCW, MakeXY(-10, 0), MakeXY(0, 0)));
  for (const TGridPoint& p : ContourToPolygon(below, 0.1)) EXPECT_LE(FromGrid(p).Y, 1e-4);
}

// The distance from p to the closed polygon's outline.
double DistanceToOutline(const TPointXY& p, const std::vector<TPointXY>& polygon) {
  double best = 1e300;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const TPointXY a = polygon[j], b = polygon[i];
    const TPointXY ab = SubXY(b, a);
    const double len2 = DotXY(ab, ab);
    const double t = len2 > 0 ? std::clamp(DotXY(SubXY(p, a), ab) / len2, 0.0, 1.0) : 0;
    best = std::min(best, DistanceXY(p, AddXY(a, ScaleXY(ab, t))));
  }
  return best;
}

TEST(ContourOffset, RandomOutlinesOffsetOutAndBackInReturnWhereTheyWere) {
  std::mt19937 random(29);
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr double ChordTol = 0.01;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Star-shaped about the origin: a radius per direction that changes slowly, so no spike is thinner
    // than twice the distance. Either direction of travel.
    const int corners = 5 + static_cast<int>(unit(random) * 20);
    const double base = 20 + unit(random) * 30;
    std::vector<TPointXY> points;
    for (int k = 0; k < corners; ++k) {
      const double a = 2 * Pi * (k + 0.3 * unit(random)) / corners;
      const double r = base * (0.75 + 0.25 * unit(random));
      points.push_back(MakeXY(r * std::cos(a), r * std::sin(a)));
    }
    if (round % 2) std::reverse(points.begin(), points.end());
    const double d = 0.5 + unit(random) * 1.5;
    const auto grown = OffsetClosedContour(Contour(points, true), d, ChordTol);
    ASSERT_EQ(grown.size(), 1u);
    const auto back = OffsetClosedContour(Contour(grown[0], true), -d, ChordTol);
    ASSERT_EQ(back.size(), 1u);
    std::vector<TPointXY> result(back[0].begin() + 1, back[0].end());
    for (const TPointXY& p : result) EXPECT_LE(DistanceToOutline(p, points), ChordTol);
    for (const TPointXY& p : points) EXPECT_LE(DistanceToOutline(p, result), ChordTol);
  }
}

}  // namespace
}  // namespace vorlan

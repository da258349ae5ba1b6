#include "PolylineFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QztrTestSupport.h"

namespace vorlan::qztr {
namespace {

// The outline of a 20 x 20 square with a vertex at every pixel step, counter-clockwise from (0, 0).
std::vector<TPointXY> SteppedSquare() {
  std::vector<TPointXY> points;
  for (int i = 0; i < 20; ++i) points.push_back({static_cast<double>(i), 0});
  for (int i = 0; i < 20; ++i) points.push_back({20, static_cast<double>(i)});
  for (int i = 0; i < 20; ++i) points.push_back({20.0 - i, 20});
  for (int i = 0; i < 20; ++i) points.push_back({0, 20.0 - i});
  return points;
}

TEST(PolylineFilter, CornerThresholdCountsTheTurnAtAVertex) {
  const auto square = SteppedSquare();
  auto count = [&](double threshold) {
    const auto corners = FindCorners(square, true, threshold, 3);
    return std::count(corners.begin(), corners.end(), true);
  };
  EXPECT_EQ(count(0), 80);   // every vertex a corner
  EXPECT_EQ(count(80), 4);   // the square's four right angles, one vertex each
  EXPECT_EQ(count(90), 0);   // a right angle does not turn by more than 90 degrees
  EXPECT_EQ(count(180), 0);  // nothing is a corner
  const auto open = FindCorners({{0, 0}, {1, 0}, {2, 0}}, false, 180, 3);
  EXPECT_TRUE(open.front() && open.back() && !open[1]) << "the ends of an open polyline stay put";
}

TEST(PolylineFilter, SmoothingKeepsCornersAndDoesNotShrinkRoundShapes) {
  std::vector<TPointXY> circle;
  for (int i = 0; i < 120; ++i)
    circle.push_back({50 + 30 * std::cos(i * TwoPi / 120), 50 + 30 * std::sin(i * TwoPi / 120)});
  std::vector<bool> fixed(circle.size(), false);
  fixed[7] = true;
  const TPointXY kept = circle[7];
  Smooth(circle, true, fixed, 5);
  EXPECT_EQ(circle[7].X, kept.X);
  EXPECT_EQ(circle[7].Y, kept.Y);
  // Plain averaging would pull the circle in by 0.1 in these five passes.
  for (const TPointXY& p : circle) EXPECT_NEAR(std::hypot(p.X - 50, p.Y - 50), 30, 0.02);

  // A zigzag (the staircase of pixel steps) is flattened.
  std::vector<TPointXY> zigzag;
  for (int i = 0; i <= 40; ++i) zigzag.push_back({static_cast<double>(i), (i % 2) * 0.5});
  Smooth(zigzag, false, std::vector<bool>(zigzag.size(), false), 1);
  for (std::size_t i = 2; i + 2 < zigzag.size(); ++i) EXPECT_NEAR(zigzag[i].Y, 0.25, 0.05) << i;
}

TEST(PolylineFilter, SimplificationStaysWithinTheToleranceAndKeepsMarks) {
  std::uint32_t seed = 11;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 24);
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const bool closed = round % 2 == 0;
    TPolyline line{{}, closed};
    double x = 0, y = 0;
    const int n = 3 + round * 5;
    for (int i = 0; i < n; ++i) {
      x += next() * 2;
      y += next() * 2 - 1;
      line.Points.push_back({x, y});
    }
    std::vector<bool> keep(line.Points.size(), false);
    keep[static_cast<std::size_t>(n / 2)] = round % 3 == 0;
    const double tolerance = 0.05 + next();
    TPolyline simple{Simplify(line.Points, closed, keep, tolerance), closed};
    EXPECT_GE(simple.Points.size(), 2u);
    for (const TPointXY& p : line.Points) EXPECT_LE(test::DistanceToPolyline(p, simple), tolerance + 1e-9);
    if (keep[static_cast<std::size_t>(n / 2)]) {
      const TPointXY mark = line.Points[static_cast<std::size_t>(n / 2)];
      EXPECT_NE(std::find_if(simple.Points.begin(), simple.Points.end(),
                             [&](const TPointXY& q) { return q.X == mark.X && q.Y == mark.Y; }),
                simple.Points.end());
    }
  }
  // A loop smaller than the tolerance with one mark keeps the mark and one more vertex.
  const std::vector<TPointXY> knot{{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}};
  EXPECT_EQ(Simplify(knot, true, {false, false, true, false}, 1).size(), 2u);
}

}  // namespace
}  // namespace vorlan::qztr

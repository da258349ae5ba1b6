// The medial axis, checked by what carving relies on: every point's radius is its distance to the
// boundary, the axis runs into every convex corner, goes round a hole, and pruning removes the branches
// of a jagged edge but not those of real corners.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/MedialAxis.h"
#include "geometry/PolygonClipper.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "geometry/VoronoiDiagram.h"

namespace vorlan {
namespace {

TPolygonXY Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The ends of the runs that no other run shares: the leaves of the axis.
std::vector<TPointXY> Leaves(const std::vector<TAxisPath>& axis) {
  std::vector<TPointXY> ends;
  for (const TAxisPath& run : axis) {
    ends.push_back(run.Points.front());
    ends.push_back(run.Points.back());
  }
  std::vector<TPointXY> leaves;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    int same = 0;
    for (const TPointXY& other : ends) same += DistanceXY(ends[i], other) < 1e-9;
    if (same == 1) leaves.push_back(ends[i]);
  }
  return leaves;
}

bool PointInsideRegionNonZero(const TPointXY& p, const TPolygonSetXY& region) {
  int winding = 0;
  for (const TPolygonXY& poly : region)
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const TPointXY& a = poly[i];
      const TPointXY& b = poly[(i + 1) % poly.size()];
      if (a.Y <= p.Y) {
        if (b.Y > p.Y && CrossXY(SubXY(b, a), SubXY(p, a)) > 0) ++winding;
      } else if (b.Y <= p.Y && CrossXY(SubXY(b, a), SubXY(p, a)) < 0) {
        --winding;
      }
    }
  return winding != 0;
}

// Every point of the axis lies inside the region with its radius the distance to the boundary.
void ExpectRadiiAreDistances(const std::vector<TAxisPath>& axis, const TPolygonSetXY& region, double tolerance) {
  for (const TAxisPath& run : axis) {
    ASSERT_EQ(run.Points.size(), run.Radius.size());
    for (std::size_t i = 0; i < run.Points.size(); ++i) {
      const TPointXY& p = run.Points[i];
      EXPECT_NEAR(run.Radius[i], DistanceToBoundary(p, region), tolerance) << p.X << " " << p.Y;
      if (run.Radius[i] > tolerance) {
        EXPECT_TRUE(PointInsideRegionNonZero(p, region)) << p.X << " " << p.Y;
      }
    }
  }
}

TEST(MedialAxis, RectangleHasItsMiddleLineAndABranchIntoEachCorner) {
  const TPolygonSetXY region{Rect(0, 0, 20, 10)};
  const std::vector<TAxisPath> axis = MedialAxis(region);
  ExpectRadiiAreDistances(axis, region, 1e-3);
  std::vector<TPointXY> leaves = Leaves(axis);
  ASSERT_EQ(leaves.size(), 4u);
  for (const TPointXY& corner : region[0]) {
    bool found = false;
    for (const TPointXY& leaf : leaves) found = found || DistanceXY(leaf, corner) < 1e-3;
    EXPECT_TRUE(found) << "no branch into the corner " << corner.X << " " << corner.Y;
  }
  // The middle line from (5,5) to (15,5) at radius 5.
  bool middle = false;
  for (const TAxisPath& run : axis)
    for (std::size_t i = 0; i < run.Points.size(); ++i)
      middle = middle || (std::fabs(run.Points[i].Y - 5) < 1e-6 && std::fabs(run.Points[i].X - 15) < 1e-6 &&
                          std::fabs(run.Radius[i] - 5) < 1e-6);
  EXPECT_TRUE(middle);
}

TEST(MedialAxis, RandomPolygonsAndAHoleKeepEveryRadiusTheDistanceToTheBoundary) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> radius(5, 25);
  for (int shape = 0; shape < 12; ++shape) {
    // A star-shaped outline with reflex and convex corners, unioned so that it runs counter-clockwise.
    TPolygonXY outline;
    const int n = 5 + shape % 9;
    for (int i = 0; i < n; ++i) {
      const double a = TwoPi * i / n;
      const double r = radius(rng);
      outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    TPolygonSetXY subject{outline};
    if (shape % 3 == 0) subject.push_back({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});  // a hole, clockwise
    const TPolygonSetXY region = BooleanPolygons(subject, {}, TBooleanOp::Union, TFillRule::EvenOdd);
    ASSERT_FALSE(region.empty());
    const std::vector<TAxisPath> axis = MedialAxis(region, {0.001, 0});
    ASSERT_FALSE(axis.empty());
    ExpectRadiiAreDistances(axis, region, 2e-3);
    // Around a hole the axis closes on itself: it crosses the X axis on both sides of the hole.
    if (shape % 3 == 0) {
      bool left = false, right = false;
      for (const TAxisPath& run : axis)
        for (std::size_t i = 1; i < run.Points.size(); ++i) {
          const TPointXY& a = run.Points[i - 1];
          const TPointXY& b = run.Points[i];
          if ((a.Y < 0) == (b.Y < 0)) continue;
          const double x = a.X + (b.X - a.X) * (0 - a.Y) / (b.Y - a.Y);
          left = left || x < -1;
          right = right || x > 1;
        }
      EXPECT_TRUE(left && right) << "shape " << shape;
    }
  }
}

TEST(MedialAxis, PruningDropsTheStepsOfAJaggedEdgeButKeepsRealCorners) {
  // A 30 x 10 rectangle whose lower edge is a staircase of 0.05 steps, as a traced outline has.
  TPolygonXY jagged;
  for (int i = 0; i < 600; ++i) {
    const double y = (i % 2) * 0.05;
    jagged.push_back({i * 0.05, y});
    jagged.push_back({(i + 1) * 0.05, y});
  }
  jagged.push_back({30, 10});
  jagged.push_back({0, 10});
  const TPolygonSetXY region = BooleanPolygons({jagged}, {}, TBooleanOp::Union);
  ASSERT_EQ(region.size(), 1u);
  const std::size_t raw = Leaves(MedialAxis(region, {0.002, 0})).size();
  EXPECT_GT(raw, 100u) << "every step grows a branch";
  const std::vector<TAxisPath> pruned = MedialAxis(region, {0.002, 0.1});
  ExpectRadiiAreDistances(pruned, region, 2e-3);
  const std::vector<TPointXY> leaves = Leaves(pruned);
  EXPECT_LE(leaves.size(), 6u);
  // The two top corners are real: their branches stay and reach into them.
  for (const TPointXY& corner : {MakeXY(30, 10), MakeXY(0, 10)}) {
    bool found = false;
    for (const TPointXY& leaf : leaves) found = found || DistanceXY(leaf, corner) < 1e-3;
    EXPECT_TRUE(found) << corner.X;
  }

  // A flat triangle: the branch into its blunt top corner (136 degrees) reaches 0.30 beyond the inscribed
  // circle (radius 3.85 about (20, 3.85)); a tolerance below that keeps it, one above prunes it.
  const TPolygonSetXY triangle{{{0, 0}, {40, 0}, {20, 8}}};
  EXPECT_EQ(Leaves(MedialAxis(triangle, {0.002, 0.25})).size(), 3u);
  EXPECT_EQ(Leaves(MedialAxis(triangle, {0.002, 0.35})).size(), 2u);
}

// A hole whose corners touch the outline's sides (corners lying on another ring's side, which the
// Voronoi library cannot take) still gives an axis whose radii are the distances.
TEST(MedialAxis, RingsTouchingAtACornerOnASide) {
  const TPolygonSetXY region{Rect(0, 0, 20, 20), {{10, 0}, {0, 10}, {10, 20}, {20, 10}}};
  const std::vector<TAxisPath> axis = MedialAxis(region, {0.001, 0});
  ASSERT_FALSE(axis.empty());
  ExpectRadiiAreDistances(axis, region, 2e-3);
}

// Corners on a coarse grid (a traced picture's 0.1 pixels) are put on that grid for the Voronoi library;
// the axis comes back in drawing units, the same as for the shape moved off the grid by a hair.
TEST(MedialAxis, ShapesOnAPixelGridGiveTheSameAxisAsOffIt) {
  TPolygonXY blob;
  for (int i = 0; i < 90; ++i) {
    const double a = TwoPi * i / 90;
    const double r = 6 + 1.5 * std::sin(3 * a);
    blob.push_back({std::round((40 + r * std::cos(a)) * 10) / 10, std::round((25 + r * std::sin(a)) * 10) / 10});
  }
  const TPolygonSetXY region = BooleanPolygons({blob}, {}, TBooleanOp::Union);
  ASSERT_EQ(region.size(), 1u);
  const std::vector<TAxisPath> axis = MedialAxis(region, {0.002, 0});
  ASSERT_FALSE(axis.empty());
  ExpectRadiiAreDistances(axis, region, 2e-3);

  TPolygonSetXY shifted = region;
  for (TPointXY& p : shifted[0]) p = MakeXY(p.X + 1e-4, p.Y);
  const std::vector<TAxisPath> off = MedialAxis(shifted, {0.002, 0});
  ASSERT_EQ(off.size(), axis.size());
  double widest = 0, widestOff = 0;
  for (const TAxisPath& run : axis)
    for (double r : run.Radius) widest = std::max(widest, r);
  for (const TAxisPath& run : off)
    for (double r : run.Radius) widestOff = std::max(widestOff, r);
  EXPECT_NEAR(widest, widestOff, 1e-6);
  EXPECT_GT(widest, 3);
}

TEST(MedialAxis, CoordinatesBeyondTheGridAreRefused) {
  const TPolygonSetXY far{Rect(0, 0, 1e6, 10)};
  EXPECT_THROW(MedialAxis(far), EVoronoiInput);
  EXPECT_TRUE(MedialAxis({}).empty());
  // A polygon that shrinks to nothing on the grid has no axis.
  EXPECT_TRUE(MedialAxis({{{0, 0}, {1e-6, 0}, {0, 1e-6}}}).empty());
}

}  // namespace
}  // namespace vorlan

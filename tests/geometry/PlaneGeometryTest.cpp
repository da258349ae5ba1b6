// Vectors, angles, lines and nearest points: the sign conventions that every caller depends on, the
// neutral answers for degenerate input, and the two ways of projecting on a line against each other.

#include "geometry/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TEST(PlaneGeometry, LeftMeansCounterClockwiseEverywhere) {
  // One orientation throughout: left of the direction p1 -> p2 is where the signed distance is
  // positive, where IsLeftOfXY holds, where the left perpendicular points and where a positive offset
  // goes.
  const TPointXY p1{1, 1}, p2{4, 5}, left{-3, 4};
  const TLineCoefficients line = LineCoefficients(p1, p2);
  EXPECT_NEAR(SignedDistanceToLine(left, line), 5, 1e-12);  // 5 units along the left normal
  EXPECT_NEAR(SignedDistanceToLine({5, 1}, line), -3.2, 1e-12);
  EXPECT_TRUE(IsLeftOfXY(p2, p1, left));
  EXPECT_FALSE(IsLeftOfXY(p2, p1, {5, 1}));
  EXPECT_FALSE(IsLeftOfXY(p2, p1, {7, 9}));  // on the line is not strictly left
  // X and Y only: divided by its weight, (-2, 0, -1) would point the other way.
  EXPECT_FALSE(IsLeftOf2D({-2, 0, -1}, {0, 0, 1}, {0, 1, 1}));
  EXPECT_GT(CrossXY(SubXY(p2, p1), PerpLeftXY(SubXY(p2, p1))), 0);
  EXPECT_LT(CrossXY(SubXY(p2, p1), PerpRightXY(SubXY(p2, p1))), 0);
  const TSegmentXY offset = OffsetSegment(p1, p2, 2);
  EXPECT_NEAR(SignedDistanceToLine(offset.P1, line), 2, 1e-12);
  EXPECT_NEAR(SignedDistanceToLine(offset.P2, line), 2, 1e-12);
  EXPECT_NEAR(DistanceXY(offset.P1, offset.P2), 5, 1e-12);
  const TSegmentXY right = OffsetSegment(p1, p2, -2);
  EXPECT_NEAR(SignedDistanceToLine(right.P1, line), -2, 1e-12);
}

TEST(PlaneGeometry, FootOnLineAndProjectOnLineAgree) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (int i = 0; i < 500; ++i) {
    const TPointXY p0{coordinate(random), coordinate(random)}, p1{coordinate(random), coordinate(random)};
    const TPointXY q{coordinate(random), coordinate(random)};
    const TPointXY foot = FootOnLine(q, LineCoefficients(p0, p1));
    const TPointXY projection = ProjectOnLine(p0, p1, q);
    EXPECT_NEAR(foot.X, projection.X, 1e-9);
    EXPECT_NEAR(foot.Y, projection.Y, 1e-9);
    EXPECT_NEAR(DistanceXY(q, foot), std::abs(SignedDistanceToLine(q, LineCoefficients(p0, p1))), 1e-9);
    // The nearest point of the segment is the foot when the foot is inside it, else the nearer end.
    const TPointXY nearest = NearestPointOnSegment(p0, p1, q);
    if (ProjectsIntoSegment(p0, p1, q)) {
      EXPECT_NEAR(DistanceXY(nearest, foot), 0, 1e-9);
    } else {
      EXPECT_EQ(DistanceXY(nearest, q), std::min(DistanceXY(p0, q), DistanceXY(p1, q)));
    }
  }
}

TEST(PlaneGeometry, SegmentEndsBelongToTheSegment) {
  EXPECT_TRUE(ProjectsIntoSegment({0, 0}, {10, 0}, {0, 5}));
  EXPECT_TRUE(ProjectsIntoSegment({0, 0}, {10, 0}, {10, -5}));
  EXPECT_FALSE(ProjectsIntoSegment({0, 0}, {10, 0}, {10.001, 0}));
  EXPECT_EQ(NearestPointOnSegment({0, 0}, {10, 0}, {-3, 4}).X, 0);
  EXPECT_EQ(NearestPointOnSegment({0, 0}, {10, 0}, {13, 4}).X, 10);
  EXPECT_EQ(NearestPointOnSegment({0, 0}, {10, 0}, {3, 4}).X, 3);
}

TEST(PlaneGeometry, DegenerateInputGetsNeutralAnswers) {
  EXPECT_EQ(UnitXY({0, 0}).X, 0);
  EXPECT_EQ(UnitXY({0, 0}).Y, 0);
  EXPECT_EQ(AngleBetweenXY({0, 0}, {1, 0}), 0);
  EXPECT_EQ(SignedDistanceToLine({3, 4}, LineCoefficients({1, 1}, {1, 1})), 0);
  EXPECT_EQ(FootOnLine({3, 4}, LineCoefficients({1, 1}, {1, 1})).X, 0);
  // Parallel vectors whose cosine rounds to just above 1 still make an angle of 0, not NaN.
  const TPointXY v{0.8, 5.9};
  EXPECT_EQ(AngleBetweenXY(v, ScaleXY(v, 3)), 0);
  EXPECT_NEAR(AngleBetweenXY(v, ScaleXY(v, -3)), Pi, 1e-12);
  EXPECT_NEAR(AngleBetweenXY({1, 0}, {1, 1}), Pi / 4, 1e-15);
}

TEST(PlaneGeometry, DirectionAnglesAndSweeps) {
  EXPECT_DOUBLE_EQ(DirectionAngle({1, 1}, {0, 1}), Pi);  // -X is pi, not -pi
  EXPECT_DOUBLE_EQ(DirectionAngle({1, 1}, {1, 0}), -Pi / 2);
  EXPECT_DOUBLE_EQ(DirectionAngle2Pi({1, 1}, {1, 0}), 3 * Pi / 2);
  EXPECT_EQ(DirectionAngle2Pi({1, 1}, {2, 1}), 0);
  EXPECT_DOUBLE_EQ(SweepByDirection(1, 3 * Pi / 2, Pi / 2), Pi);
  EXPECT_DOUBLE_EQ(SweepByDirection(-1, Pi / 2, 3 * Pi / 2), Pi);
  EXPECT_DOUBLE_EQ(SweepByDirection(0, 1.0, 0.5), TwoPi - 0.5);  // neither direction: the raw difference
  EXPECT_DOUBLE_EQ(SweepByFlag(true, 0, Pi / 2), 3 * Pi / 2);
  EXPECT_DOUBLE_EQ(SweepByFlag(false, 0, Pi / 2), Pi / 2);
  const TPointXY turned = RotateXY({2, 0}, Pi / 2);
  EXPECT_NEAR(turned.X, 0, 1e-15);
  EXPECT_NEAR(turned.Y, 2, 1e-15);
}

TEST(PlaneGeometry, ClockwiseSideOfARadius) {
  EXPECT_TRUE(OnClockwiseSide({0, 0}, {1, 0}, {1, -1}, 1));
  EXPECT_FALSE(OnClockwiseSide({0, 0}, {1, 0}, {1, 1}, 1));
  EXPECT_TRUE(OnClockwiseSide({0, 0}, {1, 0}, {2, 0}, 1));   // on the radius counts
  EXPECT_TRUE(OnClockwiseSide({0, 0}, {1, 0}, {1, 1}, -1));  // the opposite radius turns it round
}

TEST(PlaneGeometry, FarthestPointIndexTakesTheFirstOfEqualMaxima) {
  const std::vector<TPointXY> candidates{{1, 0}, {0, 3}, {-3, 0}, {0, -2}};
  TPointXY ref{0, 0};
  EXPECT_EQ(FarthestPointIndex(ref, candidates), 1);
  EXPECT_EQ(ref.Y, 3);  // the reference becomes the chosen candidate
  ref = {0, 0};
  EXPECT_EQ(FarthestPointIndex(ref, candidates.data(), 0), 0);  // only the first is looked at
  const std::vector<TPointXY> same{{5, 5}, {5, 5}};
  ref = {5, 5};
  EXPECT_EQ(FarthestPointIndex(ref, same), 0);
  ref = {7, 7};
  EXPECT_EQ(FarthestPointIndex(ref, std::vector<TPointXY>{}), -1);
  EXPECT_EQ(ref.X, 7);
}

TEST(PlaneGeometry, PointsTowardsAndAroundCircles) {
  const TPointXY p = PointTowards({10, 0}, {4, 0}, 2);
  EXPECT_EQ(p.X, 6);
  EXPECT_EQ(p.Y, 0);
  // "On the circle" compares squared lengths: 1.00004^2 - 1 is within 1e-4, 1.0001^2 - 1 is not.
  EXPECT_EQ(PointCircleRelation({1.00004, 0}, {0, 0}, 1), 0);
  EXPECT_EQ(PointCircleRelation({1.0001, 0}, {0, 0}, 1), 1);
  EXPECT_EQ(PointCircleRelation({0.99999, 0}, {0, 0}, 1), -1);  // strictly inside wins over "on"
  // A point inside the arc's angle projects radially; the full turn takes every direction.
  const TPointXY inside = NearestPointOnArc({0, 0}, {1, 0}, {0, 1}, {0.5, 0.5});
  EXPECT_NEAR(inside.X, std::sqrt(0.5), 1e-15);
  const TPointXY below = NearestPointOnArc({0, 0}, {1, 0}, {1, 0}, {0, -3});
  EXPECT_NEAR(below.Y, -1, 1e-15);
}

}  // namespace
}  // namespace vorlan

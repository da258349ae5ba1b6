// The tolerant comparisons follow the configured tolerances at once, and their windows are what they
// say: inclusive, per axis for points, an area for collinearity.

#include "geometry/Tolerance.h"

#include <gtest/gtest.h>

#include "geometry/PlaneGeometry.h"

namespace vorlan {
namespace {

TEST(Tolerance, ChangingTheSystemToleranceChangesEqualSysAtOnce) {
  EXPECT_FALSE(EqualSys(1.0, 1.001));
  double systemTol = 0.01;
  {
    TToleranceScope scope({&systemTol, nullptr, nullptr});
    EXPECT_TRUE(EqualSys(1.0, 1.001));
    EXPECT_FALSE(NotEqualSys(1.0, 1.001));
    EXPECT_TRUE(SamePointXY({0, 0}, {0.001, -0.001}));
    systemTol = 0.0005;  // the configuration's field changes: the next comparison sees it
    EXPECT_FALSE(EqualSys(1.0, 1.001));
    EXPECT_TRUE(NotEqualSys(1.0, 1.001));
    EXPECT_FALSE(SamePointXY({0, 0}, {0.001, -0.001}));
    EXPECT_TRUE(EqualSys(1.0, 1.0004));
  }
  EXPECT_FALSE(EqualSys(1.0, 1.0004));  // the default again once the scope is gone
}

TEST(Tolerance, ChangingTheChainToleranceChangesCollinearityAtOnce) {
  // The cross product of (10, 0) and (10, 0.001) is 0.01: an area, not the 0.001 of the offset.
  EXPECT_FALSE(CollinearChainTol({0, 0}, {10, 0}, {10, 0.001}));
  double chainTol = 0.01;
  TToleranceScope scope({nullptr, &chainTol, nullptr});
  EXPECT_TRUE(CollinearChainTol({0, 0}, {10, 0}, {10, 0.001}));
  chainTol = 0.009;
  EXPECT_FALSE(CollinearChainTol({0, 0}, {10, 0}, {10, 0.001}));
  EXPECT_TRUE(EqualSys(1.0, 1.0 + 0.5 * DefaultSystemTol));  // the system tolerance is not touched
}

TEST(Tolerance, WindowsAreInclusiveAndSquare) {
  // Tolerances and values exactly representable, so the boundary is really the boundary.
  EXPECT_TRUE(EqualTol(0.25, 1.0, 1.25));
  EXPECT_FALSE(EqualTol(0.25, 1.0, 1.25 + 1e-12));
  EXPECT_TRUE(AtLeastSys(1.0, 2.0));
  EXPECT_TRUE(AtLeastSys(1.0, 1.0 - 0.5 * DefaultSystemTol));
  EXPECT_FALSE(AtLeastSys(1.0, 1.0 - 2 * DefaultSystemTol));
  // Each axis within the tolerance is the same point, even though the distance is larger.
  EXPECT_TRUE(SamePointXYTol({0, 0}, {0.25, 0.25}, 0.25));
  EXPECT_FALSE(SamePointXYTol({0, 0}, {0.25, 0.5}, 0.25));
}

TEST(Tolerance, SamePoint2DComparesCartesianPointsWhenWeightsDiffer) {
  EXPECT_TRUE(SamePoint2D({2, 3, 1}, {4, 6, 2}));
  EXPECT_FALSE(SamePoint2D({2, 3, 1}, {4, 6, 1}));
  // With equal weights nothing is divided: a direction compares by its components.
  EXPECT_TRUE(SamePoint2D({4, 6, 0}, {4, 6, 0}));
}

}  // namespace
}  // namespace vorlan

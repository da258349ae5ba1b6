// Entities seen by the geometry toolkit: their points in world space, and the offset copies the fillet
// command builds from them.

#include "geometry/EntityGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TMatrix2D TurnAndMove() {
  return ComposeMatrix2D(RotationMatrix2D(Pi / 2), TranslationMatrix2D(10, 0));
}

TEST(EntityGeometry, EntityPointsAreWorldPoints) {
  TLine2D line(1, MakePoint2D(1, 0), MakePoint2D(3, 0));
  EXPECT_EQ(EntityPointXY(line, 1).X, 3);
  line.SetModelMatrix(TurnAndMove());
  const TPointXY p = EntityPointXY(line, 1);
  EXPECT_NEAR(p.X, 10, 1e-12);
  EXPECT_NEAR(p.Y, 3, 1e-12);
}

TEST(EntityGeometry, OffsetLineIsANewWorldLineOnTheLeft) {
  TLine2D line(7, MakePoint2D(0, 0), MakePoint2D(4, 0));
  line.Layer = 3;
  line.SetModelMatrix(TurnAndMove());  // now from (10, 0) to (10, 4), running up
  const auto offset = OffsetLineEntity(line, 2);
  EXPECT_EQ(offset->ID, -1);
  EXPECT_EQ(offset->Layer, 3);
  EXPECT_FALSE(offset->HasTransform());
  // Left of "up" is towards -X.
  const TPointXY a = EntityPointXY(*offset, 0), b = EntityPointXY(*offset, 1);
  EXPECT_NEAR(a.X, 8, 1e-12);
  EXPECT_NEAR(a.Y, 0, 1e-12);
  EXPECT_NEAR(b.X, 8, 1e-12);
  EXPECT_NEAR(b.Y, 4, 1e-12);
}

TEST(EntityGeometry, OffsetArcIsCounterClockwiseWithTheSameCentreAndAngles) {
  // A clockwise arc moved by (5, 5): the copy keeps the world centre and angles, grows the radius and
  // runs counter-clockwise.
  TArco2D arc(4, MakePoint2D(0, 0), MakePoint2D(2, 0), 0, Pi / 2);
  arc.SetDirection(0);
  arc.Layer = 9;
  arc.SetModelMatrix(TranslationMatrix2D(5, 5));
  const auto offset = OffsetArcEntity(arc, 0.5);
  EXPECT_EQ(offset->Layer, 9);
  EXPECT_EQ(offset->Direction(), 1);
  const TArcGeometry g = offset->GetArcGeometry();
  EXPECT_NEAR(g.Centre.X, 5, 1e-12);
  EXPECT_NEAR(g.Centre.Y, 5, 1e-12);
  EXPECT_NEAR(g.Radius, 2.5, 1e-12);
  EXPECT_NEAR(g.StartAngle, 0, 1e-12);
  EXPECT_NEAR(g.EndAngle, Pi / 2, 1e-12);
  EXPECT_NEAR(g.Sweep, Pi / 2, 1e-12);
  EXPECT_NEAR(g.EndPoint.X, 5, 1e-12);
  EXPECT_NEAR(g.EndPoint.Y, 7.5, 1e-12);
  EXPECT_NEAR(OffsetArcEntity(arc, -0.5)->GetArcGeometry().Radius, 1.5, 1e-12);
}

TEST(EntityGeometry, CircleEntityAsAFullTurn) {
  TCerchio2D circle(1, MakePoint2D(1, 1), MakePoint2D(2, 1));
  circle.SetModelMatrix(ComposeMatrix2D(ScalingMatrix2D(3, 3), TranslationMatrix2D(0, 1)));
  const TArcGeometry g = FullCircleArcGeometry(circle);
  EXPECT_NEAR(g.Centre.X, 3, 1e-12);
  EXPECT_NEAR(g.Centre.Y, 4, 1e-12);
  EXPECT_NEAR(g.Radius, 3, 1e-12);
  EXPECT_EQ(g.Sweep, TwoPi);
  EXPECT_EQ(g.StartPoint.X, g.EndPoint.X);
  EXPECT_EQ(g.StartPoint.Y, g.EndPoint.Y);
  EXPECT_NEAR(DistanceXY(g.StartPoint, g.Centre), 3, 1e-12);
}

}  // namespace
}  // namespace vorlan

/*
 * Turns entities into value geometry in world coordinates and builds offset copies of lines and
 * arcs. Every control point comes through EntityPointXY.
 */
#include "geometry/EntityGeometry.h"

#include <cmath>

#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"

namespace vorlan {

TPointXY EntityPointXY(const TPrimitive2D& entity, std::uint32_t index) {
  return ToPointXY(entity.WorldPoint(index));
}

TArcGeometry FullCircleArcGeometry(const TPointXY& centre, double radius) {
  TArcGeometry g;
  g.Centre = centre;
  g.Radius = radius;
  g.StartAngle = 0;
  g.EndAngle = 0;
  // Start and end coincide at angle 0 on the positive X side, so Sweep carries the full turn.
  g.StartPoint = {centre.X + radius, centre.Y};
  g.EndPoint = g.StartPoint;
  g.Sweep = TwoPi;
  return g;
}

TArcGeometry FullCircleArcGeometry(const TCerchio2D& circle) {
  const TPointXY centre = EntityPointXY(circle, 0);
  // Point 0 is the centre, and the radius is its world distance to point 1.
  return FullCircleArcGeometry(centre, DistanceXY(centre, EntityPointXY(circle, 1)));
}

std::unique_ptr<TLine2D> OffsetLineEntity(const TLine2D& line, double d) {
  const TSegmentXY s = OffsetSegment(EntityPointXY(line, 0), EntityPointXY(line, 1), d);
  auto result = std::make_unique<TLine2D>(-1, ToPoint2D(s.P1), ToPoint2D(s.P2));
  result->Layer = line.Layer;
  return result;
}

std::unique_ptr<TArco2D> OffsetArcEntity(const TArco2D& arc, double d) {
  const TArcGeometry g = arc.GetArcGeometry();
  const TPoint2D centre = ToPoint2D(g.Centre);
  // The second point lies Radius + d along the positive X axis from the centre; the angles are
  // copied unchanged.
  auto result =
      std::make_unique<TArco2D>(-1, centre, MakePoint2D(centre.X + g.Radius + d, centre.Y), g.StartAngle, g.EndAngle);
  result->Layer = arc.Layer;
  return result;
}

}  // namespace vorlan

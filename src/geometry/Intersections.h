#pragma once
// Intersections of segments, infinite lines, arcs and full circles in world space.
//
// The routines that take a list append their points to it (they never clear it) in a fixed candidate
// order that callers rely on to tell the two points apart; each comes in an entity form, which reads
// the entity's world-space points, and a value form for callers that hold the geometry already.
// Whether a point lies on an arc is decided by OnArcSide: the arc runs counter-clockwise from StartPoint
// to EndPoint whatever the entity's direction flag says.

#include <vector>

#include "model/Entities.h"

namespace vorlan {

// Segment p1-p2 against segment p3-p4. Segments that share an end point do not intersect. Segments
// that are parallel within the system tolerance (relative to their lengths) intersect when they
// overlap; x is then a point of the overlap: p3 or p4 when it lies on the first segment, else p1 or p2.
bool IntersectSegments(const TPointXY& p1, const TPointXY& p2, const TPointXY& p3, const TPointXY& p4, TPointXY& x);

// Segment p0-p1 (ends included) against the arc. With two points, the first is the one farther along
// the direction p0 -> p1. A segment of zero length meets nothing.
void IntersectSegmentArc(const TPointXY& p0, const TPointXY& p1, const TArcGeometry& arc, std::vector<TPointXY>& list);
void IntersectSegmentArc(const TLine2D& line, const TArco2D& arc, std::vector<TPointXY>& list);

// The infinite line through p0 and p1 against the arc, in the same order. The entity form takes the
// line through the first two world-space control points of any primitive.
void IntersectLineArc(const TPointXY& p0, const TPointXY& p1, const TArcGeometry& arc, std::vector<TPointXY>& list);
void IntersectLineArc(const TPrimitive2D& primitive, const TArco2D& arc, std::vector<TPointXY>& list);

// The points common to both arcs, leaving out any that falls on one of their four end points. With two
// points, the first lies to the left of the direction from the first centre to the second.
void IntersectArcs(const TArcGeometry& arc1, const TArcGeometry& arc2, std::vector<TPointXY>& list);
void IntersectArcs(const TArco2D& arc1, const TArco2D& arc2, std::vector<TPointXY>& list);

// The points common to the full circles of the two arcs, in the same order. Circles that touch within
// the system tolerance (compared on squared lengths) meet in one point; equal concentric circles in none.
void IntersectCircles(const TArcGeometry& arc1, const TArcGeometry& arc2, std::vector<TPointXY>& list);
void IntersectCircles(const TArco2D& arc1, const TArco2D& arc2, std::vector<TPointXY>& list);

}  // namespace vorlan

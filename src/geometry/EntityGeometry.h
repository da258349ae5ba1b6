#pragma once
// The bridge between entities and the value geometry: control points and circles in world space, and
// the offset copies of a line and an arc that the fillet command builds on.

#include <cstdint>
#include <memory>

#include "model/Entities.h"

namespace vorlan {

// Control point index of the entity in world space (through its transform, if it has one).
TPointXY EntityPointXY(const TPrimitive2D& entity, std::uint32_t index);

// A full turn about the centre, in the form the arc routines take: start and end at angle 0.
TArcGeometry FullCircleArcGeometry(const TPointXY& centre, double radius);
// The circle of a circle entity in world space, as a full-turn arc.
TArcGeometry FullCircleArcGeometry(const TCerchio2D& circle);

// A new line (ID -1, on the source's layer) parallel to the line's world end points at distance d; a
// positive d lies to the left of start -> end. The caller owns it.
std::unique_ptr<TLine2D> OffsetLineEntity(const TLine2D& line, double d);
// A new counter-clockwise arc (ID -1, on the source's layer) with the world centre and angles of the
// arc and radius Radius + d. The caller owns it.
std::unique_ptr<TArco2D> OffsetArcEntity(const TArco2D& arc, double d);

}  // namespace vorlan

#pragma once
// Trim and extend: commands that change the length of existing entities in place.
//
// Trim takes two picked lines, arcs or circles and cuts both back, or lengthens them, to their common
// intersection, each keeping the part on which it was picked; a circle becomes an arc in its place.
// Extend lengthens a line, an arc or an open polyline at the end nearer to the pick by a typed length
// (a negative one shortens it). The geometry is a pure function of the entities and the picks; the
// states apply it with one undo step.

#include "editing/EditEntity.h"
#include "interaction/QZPrg2D.h"

namespace vorlan {

class TInfoEdit;

// The trim of first (picked at pick1) and second (picked at pick2). Lines and arcs are written back in
// world coordinates without a transform. Refuses other classes; parallel lines, and entities that do
// not meet, change nothing. Two arcs meet only where both of them are (never at an end point), so they
// are only cut back; a line is lengthened to meet an arc on its extension.
TEditOutcome TrimEntities(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                          const TPointXY& pick2);

// The extension of the entity by length at the end nearer to pick. The length is held as the panel
// holds it, in single precision. A line or an arc is written back without a transform; a polyline
// keeps its transform and moves its end point by the length in world units. A length of 0, a full
// circle, a closed polyline and other classes change nothing; a shortening that would use up the line,
// the arc or the polyline's end segment is refused.
TEditOutcome ExtendEntity(TObject2D& entity, double length, const TPointXY& pick);

// The states, created by the selections with a TModifyParam: they do their work at once and end the
// operation.
class TQZ2D_Trim : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Trim)
 public:
  TQZ2D_Trim(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TQZ2D_Extend : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Extend)
 public:
  TQZ2D_Extend(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The length of extend: parameter 26 of the panel.
inline constexpr int ExtendLengthParameter = 26;

void StartTrimCommand(TQZPrg2D& program);
void StartExtendCommand(TQZPrg2D& program, TInfoEdit& panel);

}  // namespace vorlan

#pragma once
// The fillet: two picked lines, arcs or circles are joined by a tangent arc of a given radius and cut
// back (or lengthened) to the tangent points. The fillet lies in the corner the picks point to: each
// entity is moved by the radius towards the other's pick, and the centre is where the moved entities
// meet (the one nearest the first pick). In construction mode only the full circle of the radius is
// added (the circle tangent to two entities) and the two entities keep their geometry.

#include "editing/EditEntity.h"
#include "interaction/QZPrg2D.h"

namespace vorlan {

class TInfoEdit;

struct TFilletAngles {
  double Start = 0;
  double End = 0;
};

// The angles of the counter-clockwise arc about a centre that runs between the two tangent points u and
// w (vectors from the centre) over the smaller angle between them. Non-negative angles.
TFilletAngles FilletAngles(const TPointXY& u, const TPointXY& w);

// The fillet of first (picked at pick1) and second (picked at pick2) with the radius; the new arc goes
// on the given layer. Refuses other classes, a negative radius (and in construction mode a radius of 0),
// lines that are parallel within the tolerance and results beyond the range of numbers; picks exactly on
// the other line, and entities that no fillet of the radius can touch, change nothing. A radius of 0
// cuts the entities to their corner and adds no arc.
TEditOutcome FilletEntities(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                            const TPointXY& pick2, double radius, bool construction, std::uint8_t layer);

// The state, created by the two-object selection with a TModifyParam: does its work at once and ends
// the operation. The radius is the panel's fillet radius, or in construction mode parameter 25.
class TQZ2D_Fillet : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Fillet)
 public:
  TQZ2D_Fillet(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

inline constexpr int FilletRadiusParameter = 25;

// The fillet command (the panel in mode 25), or in construction mode the circle tangent to two entities
// (mode 17). The radius is taken from the panel when the command starts; an edit of it while the
// command runs is used by the fillet.
void StartFilletCommand(TQZPrg2D& program, TInfoEdit& panel, bool construction = false);

}  // namespace vorlan

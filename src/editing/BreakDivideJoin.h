#pragma once
// Break, divide and join: commands that change how many entities make up a piece of geometry.
//
// Break cuts two picked entities at all their intersections and puts the pieces in their place (lines
// and arcs exactly; any other pair as the polylines that approximate them). Divide cuts a line, an arc
// or a circle into two halves. Join makes one line of two collinear lines, or one arc of two arcs on the
// same circle. The geometry is a pure function of the entities; the states apply it with one undo step.

#include <vector>

#include "editing/EditEntity.h"
#include "interaction/QZPrg2D.h"

namespace vorlan {

struct TBreakOutcome {
  TEditOutcome Outcome;
  std::vector<TPointXY> Crossings;  // where the markers go
};

// The pieces of first and second cut by each other. Two entities that do not cross (or only share an
// end point) change nothing. A circle is cut as the full turn from angle 0; its pieces, like every
// piece, go on the layer of the entity they come from, and undo gives the circle back.
TBreakOutcome BreakEntities(TObject2D& first, TObject2D& second);

// The two halves of a line (the new one from the start to the middle), an arc (the new one from the
// middle to the end) or a circle (the halves 0 to pi in its place, pi to 2*pi new). Other classes are
// refused.
TEditOutcome DivideEntity(const TObject2D& entity);

// The join of second into first: two lines on one straight line become the line between the two of
// their end points farthest apart (the one farthest from the origin first), bridging any gap; two arcs
// with the same centre and radius become the counter-clockwise arc from the first's start to the
// second's end (a full turn when those meet). A line with an arc changes nothing; other classes are
// refused.
TEditOutcome JoinEntities(const TObject2D& first, const TObject2D& second);

// The states, created by the selections with a TModifyParam.
class TQZ2D_Break : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Break)
 public:
  TQZ2D_Break(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TQZ2D_Divide : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Divide)
 public:
  TQZ2D_Divide(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TQZ2D_Join : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Join)
 public:
  TQZ2D_Join(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

void StartBreakCommand(TQZPrg2D& program);
void StartDivideCommand(TQZPrg2D& program);
void StartJoinCommand(TQZPrg2D& program);

}  // namespace vorlan

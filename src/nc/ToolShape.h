#pragma once
// How wide a tool cuts: a cylinder cuts its own radius at any depth, a V-bit (a conical tool) cuts the
// wider the deeper it goes, from its flat tip at the top of the part to its full diameter. The simulation
// draws the swept area with it and the toolpath display the width of V paths.

#include "machining/DatiUtensile.h"
#include "machining/Engrave.h"

namespace vorlan {

struct TToolShape {
  double Radius = 0;      // the widest radius the tool cuts with: half its diameter
  double HalfAngle = 0;   // half the included angle of a cone, radians; 0 for a cylinder
  double FlatRadius = 0;  // a cone's flat tip
  double TopZ = 0;        // the top of the part, where a cone's depth is counted from

  bool Conical() const { return HalfAngle > 0; }
  // The radius cut at height z: a cylinder's own; a cone's flat tip and the depth below the top times
  // tan(HalfAngle), nothing at or above the top, never more than Radius when that is wider than the tip.
  double RadiusAt(double z) const;
};

// The shape of a tool: a conical tool with a valid angle is a cone, anything else a cylinder of half its
// diameter.
TToolShape ToolShapeOf(const TDatiUtensile& tool, double topZ = 0);

}  // namespace vorlan

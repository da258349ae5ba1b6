/*
 * Computes a tool's cutting radius at a height, as a cylinder or a cone with a flat tip.
 */
#include "nc/ToolShape.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angles.h"

namespace vorlan {

double TToolShape::RadiusAt(double z) const {
  if (!Conical()) return Radius;
  if (!(z < TopZ)) return 0;
  // Half angle 45° and tip radius 0.1: 1 below the top cuts 1.1.
  const double r = FlatRadius + (TopZ - z) * std::tan(HalfAngle);
  return Radius > FlatRadius ? std::min(r, Radius) : r;
}

TToolShape ToolShapeOf(const TDatiUtensile& tool, double topZ) {
  TToolShape shape;
  shape.Radius = tool.Diameter / 2;
  shape.TopZ = topZ;
  if (tool.ToolType == ToolType::Conical && ValidConeAngle(tool.Angle)) {
    shape.HalfAngle = tool.Angle / 2 * Pi / 180;
    shape.FlatRadius = std::max(0.0, tool.FlatDiameter / 2);
  }
  return shape;
}

}  // namespace vorlan

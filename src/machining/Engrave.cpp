/*
 * Checks a cone angle and turns a V-bit's included angle and flat tip into the depth that cuts a
 * line of a given width.
 */
#include "machining/Engrave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlan {

bool ValidConeAngle(double degrees) {
  return degrees > 0 && degrees < 180;
}

double EngraveDepth(const TDatiUtensile& vbit, double lineWidth) {
  const double halfAngle = vbit.Angle / 2 * std::numbers::pi / 180;
  return std::max(0.0, (lineWidth - std::max(0.0, vbit.FlatDiameter)) / 2 / std::tan(halfAngle));
}

}  // namespace vorlan

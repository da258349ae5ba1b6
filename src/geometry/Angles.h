#pragma once
// Direction angles and the sweeps between two angles. Angles are radians, counter-clockwise from +X.

#include "model/Geometry2D.h"

namespace vorlan {

// The direction of b seen from a, in (-pi, pi].
double DirectionAngle(const TPointXY& a, const TPointXY& b);
// The same in [0, 2*pi).
double DirectionAngle2Pi(const TPointXY& a, const TPointXY& b);

// The angle travelled from a1 to a2: counter-clockwise for dir = +1, clockwise for dir = -1, in
// (0, 2*pi] (equal angles give a full turn). Any other dir gives a2 - a1, plus 2*pi when negative.
double SweepByDirection(int dir, double a1, double a2);
inline double SweepByFlag(bool clockwise, double a1, double a2) {
  return SweepByDirection(clockwise ? -1 : 1, a1, a2);
}

}  // namespace vorlan

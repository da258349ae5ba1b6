/*
 * Gives direction angles between points from atan2, and the angle turned from one direction to
 * another in a chosen sense, wrapped by 2*pi so it is never negative.
 */
#include "geometry/Angles.h"

#include <cmath>

namespace vorlan {

double DirectionAngle(const TPointXY& a, const TPointXY& b) {
  return std::atan2(b.Y - a.Y, b.X - a.X);
}

double DirectionAngle2Pi(const TPointXY& a, const TPointXY& b) {
  const double angle = DirectionAngle(a, b);
  return angle < 0 ? angle + TwoPi : angle;
}

double SweepByDirection(int dir, double a1, double a2) {
  double sweep;
  if (dir == 1) {
    // Equal angles count as a full turn: a1 = a2 = 1 gives a2 = 1 + 2*pi, so the sweep is 2*pi.
    if (a2 <= a1) a2 += TwoPi;
    sweep = a2 - a1;
  } else if (dir == -1) {
    if (a2 >= a1) a1 += TwoPi;
    sweep = a1 - a2;
  } else {
    sweep = a2 - a1;
  }
  if (sweep < 0) sweep += TwoPi;
  return sweep;
}

}  // namespace vorlan

#pragma once
// Tolerant comparisons of coordinates, lengths, angles and points. The tolerances are read from the
// program-wide references at every call, so a changed setting takes effect with the next comparison.

#include <cmath>

#include "model/Geometry2D.h"
#include "platform/Tolerances.h"

namespace vorlan {

// |b - a| <= tol, ends included.
inline bool EqualTol(double tol, double a, double b) {
  return std::abs(b - a) <= tol;
}

inline bool EqualSys(double a, double b) {
  return EqualTol(SystemTol(), a, b);
}

inline bool NotEqualSys(double a, double b) {
  return std::abs(b - a) > SystemTol();
}

// b > a, or a and b equal within the system tolerance.
inline bool AtLeastSys(double a, double b) {
  return b > a || EqualSys(a, b);
}

// A square window: X and Y are compared separately, not the distance.
inline bool SamePointXYTol(const TPointXY& p, const TPointXY& q, double tol) {
  return EqualTol(tol, p.X, q.X) && EqualTol(tol, p.Y, q.Y);
}

inline bool SamePointXY(const TPointXY& p, const TPointXY& q) {
  return SamePointXYTol(p, q, SystemTol());
}

// Points of different weights are compared as Cartesian points.
bool SamePoint2D(const TPoint2D& p, const TPoint2D& q);

}  // namespace vorlan

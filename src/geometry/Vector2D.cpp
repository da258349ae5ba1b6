#include "geometry/Vector2D.h"

#include <algorithm>

namespace vorlan {

TPointXY UnitXY(const TPointXY& v) {
  const double lengthSqr = v.X * v.X + v.Y * v.Y;
  if (lengthSqr == 0) return {0, 0};
  const double length = std::sqrt(lengthSqr);
  return {v.X / length, v.Y / length};
}

double AngleBetweenXY(const TPointXY& a, const TPointXY& b) {
  const double lengths = std::hypot(a.X, a.Y) * std::hypot(b.X, b.Y);
  if (lengths == 0) return 0;
  // Rounding can push the cosine of (anti)parallel vectors just past 1, where acos has no value.
  return std::acos(std::clamp(DotXY(a, b) / lengths, -1.0, 1.0));
}

int QuadrantXY(const TPointXY& v) {
  if (v.X > 0 && v.Y >= 0) return 1;
  if (v.X <= 0 && v.Y > 0) return 2;
  if (v.X < 0 && v.Y <= 0) return 3;
  if (v.X >= 0 && v.Y < 0) return 4;
  return 0;
}

}  // namespace vorlan

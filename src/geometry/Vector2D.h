#pragma once
// Vector arithmetic on TPointXY: the small value functions that every pick, snap and editing step
// runs through. They allocate nothing and are inline so the intersection loops stay tight.

#include <cmath>

#include "model/Geometry2D.h"

namespace vorlan {

inline TPointXY MakeXY(double x, double y) {
  return {x, y};
}
inline TPointXY AddXY(const TPointXY& a, const TPointXY& b) {
  return {a.X + b.X, a.Y + b.Y};
}
inline TPointXY SubXY(const TPointXY& a, const TPointXY& b) {
  return {a.X - b.X, a.Y - b.Y};
}
inline TPointXY ScaleXY(const TPointXY& v, double s) {
  return {s * v.X, s * v.Y};
}
inline double DotXY(const TPointXY& a, const TPointXY& b) {
  return a.X * b.X + a.Y * b.Y;
}
// Positive when b lies counter-clockwise of a.
inline double CrossXY(const TPointXY& a, const TPointXY& b) {
  return a.X * b.Y - a.Y * b.X;
}
inline TPointXY MidPointXY(const TPointXY& a, const TPointXY& b) {
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// Counter-clockwise about the origin.
inline TPointXY RotateXY(const TPointXY& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.X * c - v.Y * s, v.X * s + v.Y * c};
}

// The zero vector stays the zero vector instead of becoming NaN.
TPointXY UnitXY(const TPointXY& v);

inline TPointXY PerpLeftXY(const TPointXY& v) {
  return {-v.Y, v.X};
}
inline TPointXY PerpRightXY(const TPointXY& v) {
  return {v.Y, -v.X};
}

inline double DistanceSqrXY(const TPointXY& a, const TPointXY& b) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  return dx * dx + dy * dy;
}
inline double DistanceXY(const TPointXY& a, const TPointXY& b) {
  return std::hypot(b.X - a.X, b.Y - a.Y);
}
// X and Y only: the weights are not divided out (unlike PointsDistance2D).
inline double DistanceXY(const TPoint2D& a, const TPoint2D& b) {
  return std::hypot(b.X - a.X, b.Y - a.Y);
}
inline double DistanceCoords(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

// The unsigned angle between two vectors, in [0, pi]; 0 when either is the zero vector.
double AngleBetweenXY(const TPointXY& a, const TPointXY& b);

// 1 to 4 counter-clockwise from +X, 0 for the zero vector. Each axis direction belongs to exactly one
// quadrant: +X to 1, +Y to 2, -X to 3, -Y to 4.
int QuadrantXY(const TPointXY& v);

}  // namespace vorlan

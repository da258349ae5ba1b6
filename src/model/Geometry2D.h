#pragma once
// The value types of the plane: homogeneous points, boxes and 3 x 3 transforms, and the small pure
// functions on them that drawing, picking, snapping and import use for every point they touch.
// Comparisons here are exact; the tolerant ones live in the geometry toolkit.

#include <cstdint>
#include <vector>

#include "platform/ScreenGeometry.h"

namespace vorlan {

constexpr double Pi = 3.1415926535897932385;
constexpr double TwoPi = 6.283185307179586477;

// A homogeneous point; W = 1 for a Cartesian point, W = 0 for a direction (never divided).
struct TPoint2D {
  double X = 0;
  double Y = 0;
  double W = 1;
};
static_assert(sizeof(TPoint2D) == 24);

// A Cartesian point or vector without weight.
struct TPointXY {
  double X = 0;
  double Y = 0;
};
static_assert(sizeof(TPointXY) == 16);

inline TPointXY ToPointXY(const TPoint2D& p) {
  return {p.X, p.Y};
}
inline TPoint2D ToPoint2D(const TPointXY& p) {
  return {p.X, p.Y, 1};
}

// Corner1 holds the minima (left, bottom) and Corner2 the maxima (right, top) once sorted.
struct TRect2D {
  TPoint2D Corner1;
  TPoint2D Corner2;

  double Left() const { return Corner1.X; }
  double Bottom() const { return Corner1.Y; }
  double Right() const { return Corner2.X; }
  double Top() const { return Corner2.Y; }
};
static_assert(sizeof(TRect2D) == 48);

// Row-major 3 x 3 matrix applied to row vectors (P' = P * M); translation lives in row 2.
struct TMatrix2D {
  double M[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
static_assert(sizeof(TMatrix2D) == 72);

extern const TMatrix2D IdentityMatrix2D;
extern const TMatrix2D NullMatrix2D;

using TArrayOfRealType = std::vector<double>;
using TArrOfArrOfRealType = std::vector<TArrayOfRealType>;
using TArrayOfPoint2d = std::vector<TPoint2D>;

inline double DegToRad(double x) {
  return x * Pi / 180;
}
inline double RadToDeg(double x) {
  return x * 180 / Pi;
}

// The band of device coordinates a point is kept in: far beyond any screen, yet small enough that a
// coordinate plus an offset (a marker's half size, an aperture) or the sum of two coordinates can never
// overflow an int.
inline constexpr int ScreenCoordinateLimit = 1 << 29;

// Round to nearest with ties to even, saturating at the screen band; NaN gives 0. Coordinates far
// outside the screen therefore stay far outside instead of wrapping around to it.
inline int RoundToScreen(double v) {
  constexpr double Limit = ScreenCoordinateLimit;
  if (!(v > -Limit)) return v != v ? 0 : -ScreenCoordinateLimit;  // NaN, or below the band
  if (v >= Limit) return ScreenCoordinateLimit;
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer, ties to even, in the default
  // rounding mode: no call into the maths library for every point drawn.
  constexpr double Shift = 6755399441055744.0;
  const volatile double shifted = v + Shift;
  return static_cast<int>(shifted - Shift);
}

// Construction and conversion.
TPoint2D MakePoint2D(double x, double y);
TRect2D MakeRect2D(double left, double bottom, double right, double top);
inline TPoint2D NormalizePoint2D(const TPoint2D& p) {
  if (p.W != 1 && p.W != 0) return {p.X / p.W, p.Y / p.W, 1};
  return p;
}
TRect2D SortRect2D(const TRect2D& r);
inline TScreenPoint PointToScreen(const TPoint2D& p) {
  if (p.W != 1 && p.W != 0) return {RoundToScreen(p.X / p.W), RoundToScreen(p.Y / p.W)};
  return {RoundToScreen(p.X), RoundToScreen(p.Y)};
}
TPoint2D ScreenToPoint2D(const TScreenPoint& pt);
TScreenRect RectToScreen(const TRect2D& r);
TRect2D ScreenToRect2D(const TScreenRect& rc);
TPointXY PointsDelta2D(const TPoint2D& p1, const TPoint2D& p2);
double PointsDistance2D(const TPoint2D& p1, const TPoint2D& p2);

// Matrices.
bool IsAffineMatrix2D(const TMatrix2D& m);
TMatrix2D TranslationMatrix2D(double tx, double ty);
TMatrix2D RotationMatrix2D(double a);
TMatrix2D ScalingMatrix2D(double sx, double sy);
TMatrix2D MirrorMatrix2D(int code);
TMatrix2D ComposeMatrix2D(const TMatrix2D& a, const TMatrix2D& b);
TMatrix2D InverseMatrix2D(const TMatrix2D& m);
bool SameMatrix2D(const TMatrix2D& a, const TMatrix2D& b);

inline TPoint2D ApplyMatrix2D(const TPoint2D& p, const TMatrix2D& m) {
  return {p.X * m.M[0][0] + p.Y * m.M[1][0] + p.W * m.M[2][0], p.X * m.M[0][1] + p.Y * m.M[1][1] + p.W * m.M[2][1],
          p.X * m.M[0][2] + p.Y * m.M[1][2] + p.W * m.M[2][2]};
}

TRect2D ApplyMatrixRect2D(const TRect2D& r, const TMatrix2D& m);
TRect2D BoundingBoxOfTransformed2D(const TRect2D& r, const TMatrix2D& m);
void TransformArcAngles2D(const TPoint2D& c, const TMatrix2D& m, double& a1, double& a2, double r);

// Boxes.
TRect2D RectUnion2D(const TRect2D& r1, const TRect2D& r2);
TRect2D InflateRect2D(const TRect2D& r, double d);
inline int PointOutCode2D(const TRect2D& r, const TPoint2D& p) {
  return (p.X < r.Corner1.X ? 1 : 0) | (p.X > r.Corner2.X ? 4 : 0) | (p.Y < r.Corner1.Y ? 2 : 0) |
         (p.Y > r.Corner2.Y ? 8 : 0);
}
bool PointInRect2D(const TPoint2D& p, const TRect2D& r);
bool RectInsideRect2D(const TRect2D& inner, const TRect2D& outer);
bool RectsTouch2D(const TRect2D& r1, const TRect2D& r2);

// Clipping. The result is a set of these flags.
enum TClipFlags : int {
  ClipFirstMoved = 1,
  ClipSecondMoved = 2,
  ClipOutside = 4,
  ClipInside = 8,
};
int ClipSegmentToRect2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2);
int ClipSegmentX2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2);
int ClipSegmentY2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2);

// The world-to-screen matrix; enlarges visualRect in one direction when aspectRatio > 0.
TMatrix2D ViewMatrix2D(TRect2D& visualRect, const TScreenRect& clientRect, double aspectRatio);

// Helpers for snapping, drawing and import.
void OrthoConstrain2D(const TPoint2D& ref, TPoint2D& p);
int MinValueIndex(const double* values, int count);
inline int MinValueIndex(const std::vector<double>& values) {
  return MinValueIndex(values.data(), static_cast<int>(values.size()));
}
void BulgeArcPoints(const TPoint2D& p1, const TPoint2D& p2, double bulge, std::vector<TPointXY>& list);

}  // namespace vorlan

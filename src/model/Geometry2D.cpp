/*
 * Plane geometry on homogeneous points (X, Y, W) and 3x3 matrices that multiply row vectors, so
 * translation sits in row 2. Most functions divide by W before they compare coordinates.
 * Rectangles are two corners that are not kept sorted; SortRect2D orders them for union, inflation
 * and overlap tests. The file also holds segment clipping against a box, the world-to-client view
 * matrix, arc-angle transformation, orthogonal snapping and bulge-arc expansion.
 */
#include "model/Geometry2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorlan {

const TMatrix2D IdentityMatrix2D{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// InverseMatrix2D returns this for a singular input.
const TMatrix2D NullMatrix2D{{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}};

TPoint2D MakePoint2D(double x, double y) {
  return {x, y, 1};
}

TRect2D MakeRect2D(double left, double bottom, double right, double top) {
  // Corner1 is left-bottom and Corner2 right-top as given; nothing is sorted here.
  return {{left, bottom, 1}, {right, top, 1}};
}

TRect2D SortRect2D(const TRect2D& r) {
  TRect2D s{NormalizePoint2D(r.Corner1), NormalizePoint2D(r.Corner2)};
  // Corners (5,1) and (2,3) become (2,1) and (5,3).
  if (s.Corner1.X > s.Corner2.X) std::swap(s.Corner1.X, s.Corner2.X);
  if (s.Corner1.Y > s.Corner2.Y) std::swap(s.Corner1.Y, s.Corner2.Y);
  return s;
}

TPoint2D ScreenToPoint2D(const TScreenPoint& pt) {
  return {double(pt.X), double(pt.Y), 1};
}

TScreenRect RectToScreen(const TRect2D& r) {
  const TRect2D s = SortRect2D(r);
  return {RoundToScreen(s.Left()), RoundToScreen(s.Bottom()), RoundToScreen(s.Right()), RoundToScreen(s.Top())};
}

TRect2D ScreenToRect2D(const TScreenRect& rc) {
  // The screen Top goes into the bottom coordinate and Bottom into the top, with no sorting.
  return MakeRect2D(rc.Left, rc.Top, rc.Right, rc.Bottom);
}

TPointXY PointsDelta2D(const TPoint2D& p1, const TPoint2D& p2) {
  // Points of equal weight are subtracted directly, skipping the divisions.
  if (p1.W != p2.W) {
    const TPoint2D a = NormalizePoint2D(p1);
    const TPoint2D b = NormalizePoint2D(p2);
    return {b.X - a.X, b.Y - a.Y};
  }
  return {p2.X - p1.X, p2.Y - p1.Y};
}

double PointsDistance2D(const TPoint2D& p1, const TPoint2D& p2) {
  const TPointXY d = PointsDelta2D(p1, p2);
  return std::sqrt(d.X * d.X + d.Y * d.Y);
}

bool IsAffineMatrix2D(const TMatrix2D& m) {
  // A last column of (0,0,1) lets composition and inversion below use shorter formulas.
  return m.M[0][2] == 0 && m.M[1][2] == 0 && m.M[2][2] == 1;
}

TMatrix2D TranslationMatrix2D(double tx, double ty) {
  TMatrix2D m = IdentityMatrix2D;
  m.M[2][0] = tx;
  m.M[2][1] = ty;
  return m;
}

TMatrix2D RotationMatrix2D(double a) {
  TMatrix2D m = IdentityMatrix2D;
  const double c = std::cos(a);
  const double s = std::sin(a);
  m.M[0][0] = c;
  // With row vectors, (1,0) maps to (cos a, sin a), a counterclockwise turn by a radians.
  m.M[0][1] = s;
  m.M[1][0] = -s;
  m.M[1][1] = c;
  return m;
}

TMatrix2D ScalingMatrix2D(double sx, double sy) {
  TMatrix2D m = IdentityMatrix2D;
  m.M[0][0] = sx;
  m.M[1][1] = sy;
  return m;
}

TMatrix2D MirrorMatrix2D(int code) {
  TMatrix2D m = IdentityMatrix2D;
  // Code 0 negates Y, 1 negates X and 2 negates both; any other code gives the identity.
  if (code == 0 || code == 2) m.M[1][1] = -1;
  if (code == 1 || code == 2) m.M[0][0] = -1;
  return m;
}

TMatrix2D ComposeMatrix2D(const TMatrix2D& a, const TMatrix2D& b) {
  const auto& A = a.M;
  const auto& B = b.M;
  TMatrix2D r;
  auto& R = r.M;
  // r = a·b, so transforming a point by r equals transforming it by a and then by b.
  if (IsAffineMatrix2D(a) && IsAffineMatrix2D(b)) {
    R[0][0] = A[0][0] * B[0][0] + A[0][1] * B[1][0];
    R[0][1] = A[0][0] * B[0][1] + A[0][1] * B[1][1];
    R[1][0] = A[1][0] * B[0][0] + A[1][1] * B[1][0];
    R[1][1] = A[1][0] * B[0][1] + A[1][1] * B[1][1];
    R[2][0] = A[2][0] * B[0][0] + A[2][1] * B[1][0] + B[2][0];
    R[2][1] = A[2][0] * B[0][1] + A[2][1] * B[1][1] + B[2][1];
    R[0][2] = 0;
    R[1][2] = 0;
    R[2][2] = 1;
    return r;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
  return r;
}

TMatrix2D InverseMatrix2D(const TMatrix2D& m) {
  const auto& M = m.M;
  TMatrix2D r;
  auto& R = r.M;
  if (IsAffineMatrix2D(m)) {
    const double d = M[0][0] * M[1][1] - M[1][0] * M[0][1];
    // A pure translation by (tx, ty) has d = 1, and the rows below give translation (-tx, -ty).
    if (d == 0) return NullMatrix2D;
    R[0][0] = M[1][1] / d;
    R[0][1] = -M[0][1] / d;
    R[1][0] = -M[1][0] / d;
    R[1][1] = M[0][0] / d;
    R[2][0] = (M[1][0] * M[2][1] - M[1][1] * M[2][0]) / d;
    R[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) / d;
    R[0][2] = 0;
    R[1][2] = 0;
    R[2][2] = 1;
    return r;
  }
  // The general case divides the adjugate by the determinant, expanded along row 0.
  const double c00 = M[1][1] * M[2][2] - M[1][2] * M[2][1];
  const double c01 = M[1][2] * M[2][0] - M[1][0] * M[2][2];
  const double c02 = M[1][0] * M[2][1] - M[1][1] * M[2][0];
  const double det = M[0][0] * c00 + M[0][1] * c01 + M[0][2] * c02;
  if (det == 0) return NullMatrix2D;
  R[0][0] = c00 / det;
  R[1][0] = c01 / det;
  R[2][0] = c02 / det;
  R[0][1] = (M[0][2] * M[2][1] - M[0][1] * M[2][2]) / det;
  R[1][1] = (M[0][0] * M[2][2] - M[0][2] * M[2][0]) / det;
  R[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) / det;
  R[0][2] = (M[0][1] * M[1][2] - M[0][2] * M[1][1]) / det;
  R[1][2] = (M[0][2] * M[1][0] - M[0][0] * M[1][2]) / det;
  R[2][2] = (M[0][0] * M[1][1] - M[0][1] * M[1][0]) / det;
  return r;
}

bool SameMatrix2D(const TMatrix2D& a, const TMatrix2D& b) {
  // The comparison is exact, with no tolerance.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.M[i][j] != b.M[i][j]) return false;
  return true;
}

TRect2D ApplyMatrixRect2D(const TRect2D& r, const TMatrix2D& m) {
  return {ApplyMatrix2D(r.Corner1, m), ApplyMatrix2D(r.Corner2, m)};
}

TRect2D BoundingBoxOfTransformed2D(const TRect2D& r, const TMatrix2D& m) {
  const TRect2D first = ApplyMatrixRect2D(r, m);
  // The other diagonal brings in the remaining two corners, because a rotation can carry any
  // corner to the extreme.
  const TRect2D other{{r.Corner1.X, r.Corner2.Y, 1}, {r.Corner2.X, r.Corner1.Y, 1}};
  return RectUnion2D(first, ApplyMatrixRect2D(other, m));
}

void TransformArcAngles2D(const TPoint2D& c, const TMatrix2D& m, double& a1, double& a2, double r) {
  // The angles are rebuilt from mapped points at radius r, so they land in (-pi, pi]; a mirror
  // reverses the sweep direction but leaves a1 and a2 in their places.
  const TPoint2D p1 = NormalizePoint2D(ApplyMatrix2D({c.X + r * std::cos(a1), c.Y + r * std::sin(a1), 1}, m));
  const TPoint2D p2 = NormalizePoint2D(ApplyMatrix2D({c.X + r * std::cos(a2), c.Y + r * std::sin(a2), 1}, m));
  const TPoint2D tc = NormalizePoint2D(ApplyMatrix2D(c, m));
  a1 = std::atan2(p1.Y - tc.Y, p1.X - tc.X);
  a2 = std::atan2(p2.Y - tc.Y, p2.X - tc.X);
}

TRect2D RectUnion2D(const TRect2D& r1, const TRect2D& r2) {
  const TRect2D a = SortRect2D(r1);
  const TRect2D b = SortRect2D(r2);
  // Both inputs are sorted, so the union holds for any corner order.
  return MakeRect2D(std::min(a.Left(), b.Left()), std::min(a.Bottom(), b.Bottom()), std::max(a.Right(), b.Right()),
                    std::max(a.Top(), b.Top()));
}

TRect2D InflateRect2D(const TRect2D& r, double d) {
  const TRect2D s = SortRect2D(r);
  // A negative d shrinks the box; past half a side the corners cross.
  return MakeRect2D(s.Left() - d, s.Bottom() - d, s.Right() + d, s.Top() + d);
}

bool PointInRect2D(const TPoint2D& p, const TRect2D& r) {
  return PointOutCode2D(r, p) == 0;
}

bool RectInsideRect2D(const TRect2D& inner, const TRect2D& outer) {
  const TRect2D i{NormalizePoint2D(inner.Corner1), NormalizePoint2D(inner.Corner2)};
  const TRect2D o{NormalizePoint2D(outer.Corner1), NormalizePoint2D(outer.Corner2)};
  return PointOutCode2D(o, i.Corner1) == 0 && PointOutCode2D(o, i.Corner2) == 0;
}

bool RectsTouch2D(const TRect2D& r1, const TRect2D& r2) {
  const TRect2D a = SortRect2D(r1);
  const TRect2D b = SortRect2D(r2);
  // The rectangles count as apart only when both corners of a share an outside bit against b.
  return (PointOutCode2D(b, a.Corner1) & PointOutCode2D(b, a.Corner2)) == 0;
}

namespace {

// One boundary of the parametric clipper; false rejects the segment.
inline bool ClipTest(double a, double b, double& t0, double& t1) {
  // Each call keeps t with t·b >= a: b > 0 raises t0 (entering), b < 0 lowers t1 (leaving), and b
  // = 0 means parallel, rejected when a > 0.
  if (b > 0) {
    const double c = a / b;
    if (c > t1) return false;
    t0 = std::max(t0, c);
  } else if (b == 0) {
    if (a > 0) return false;
  } else {
    const double c = a / b;
    if (c < t0) return false;
    t1 = std::min(t1, c);
  }
  return true;
}

int ClipSegment(const TRect2D& r, TPoint2D& p1, TPoint2D& p2, bool clipX, bool clipY) {
  // Both endpoints are normalized in place, even when the segment is then rejected.
  p1 = NormalizePoint2D(p1);
  p2 = NormalizePoint2D(p2);
  const double dx = p2.X - p1.X;
  const double dy = p2.Y - p1.Y;
  if (dx == 0 && dy == 0 && PointInRect2D(p1, r)) return ClipInside;
  double t0 = 0;
  double t1 = 1;
  // Left and Right are read unsorted, so r must have Corner1 at left-bottom.
  if (clipX && !(ClipTest(r.Left() - p1.X, dx, t0, t1) && ClipTest(p1.X - r.Right(), -dx, t0, t1))) return ClipOutside;
  if (clipY && !(ClipTest(r.Bottom() - p1.Y, dy, t0, t1) && ClipTest(p1.Y - r.Top(), -dy, t0, t1))) return ClipOutside;
  int result = 0;
  // p2 is moved before p1 because both are computed from the original p1. In box (0,0)-(10,10),
  // segment (-5,5)-(5,5) gives t0 0.5 and t1 1, so p1 becomes (0,5) with ClipFirstMoved.
  if (t1 < 1) {
    p2 = {p1.X + t1 * dx, p1.Y + t1 * dy, 1};
    result = ClipSecondMoved;
  }
  if (t0 > 0) {
    p1 = {p1.X + t0 * dx, p1.Y + t0 * dy, 1};
    result |= ClipFirstMoved;
  }
  return result == 0 ? ClipInside : result;
}

}  // namespace

int ClipSegmentToRect2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2) {
  return ClipSegment(r, p1, p2, true, true);
}
int ClipSegmentX2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2) {
  // Only the left and right sides clip; Top and Bottom are ignored.
  return ClipSegment(r, p1, p2, true, false);
}
int ClipSegmentY2D(const TRect2D& r, TPoint2D& p1, TPoint2D& p2) {
  return ClipSegment(r, p1, p2, false, true);
}

TMatrix2D ViewMatrix2D(TRect2D& visualRect, const TScreenRect& clientRect, double aspectRatio) {
  const double clientW = double(clientRect.Right) - clientRect.Left;
  const double clientH = double(clientRect.Bottom) - clientRect.Top;
  if (aspectRatio > 0) {
    // b is the width-to-height ratio the visual rectangle must reach, and one side of visualRect
    // is extended in place to match. Client 200x100, ratio 1 and a 10x10 view give b 2 and a view
    // 20 wide.
    const double b = aspectRatio * clientW / clientH;
    const double w = visualRect.Right() - visualRect.Left();
    const double h = visualRect.Top() - visualRect.Bottom();
    if (w / b >= h)
      visualRect.Corner2.Y = visualRect.Bottom() + w / b;
    else
      visualRect.Corner2.X = visualRect.Left() + h * b;
  }
  const double sx = clientW / (visualRect.Right() - visualRect.Left());
  // When the client Top is less than its Bottom, sy is negative and world Y is flipped.
  const double sy = (double(clientRect.Top) - clientRect.Bottom) / (visualRect.Top() - visualRect.Bottom());
  TMatrix2D m;
  m.M[0][0] = sx;
  m.M[1][1] = sy;
  // The offsets send the visual left and bottom onto the client left and bottom, each less 0.5.
  m.M[2][0] = clientRect.Left - sx * visualRect.Left() - 0.5;
  m.M[2][1] = clientRect.Bottom - sy * visualRect.Bottom() - 0.5;
  m.M[2][2] = 1;
  return m;
}

void OrthoConstrain2D(const TPoint2D& ref, TPoint2D& p) {
  const TPoint2D r = NormalizePoint2D(ref);
  p = NormalizePoint2D(p);
  // With ref (0,0), p (5,3) becomes (5,0); on a tie X snaps to ref.
  if (std::fabs(p.X - r.X) > std::fabs(p.Y - r.Y))
    p.Y = r.Y;
  else
    p.X = r.X;
}

int MinValueIndex(const double* values, int count) {
  // An empty list, or values all at or above this start, give index 0; ties keep the first.
  double best = 9999999.1234;
  int index = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i] < best) {
      best = values[i];
      index = i;
    }
  }
  return index;
}

void BulgeArcPoints(const TPoint2D& p1, const TPoint2D& p2, double bulge, std::vector<TPointXY>& list) {
  // The centre lies off the chord midpoint along its perpendicular by x times half the chord. p1
  // (0,0), p2 (2,0) and bulge 1 give x 0, centre (1,0), radius 1 and sweep pi; the points run from
  // angle pi through 3pi/2, below the chord, to 0.
  const double x = (1 / bulge - bulge) / 2;
  const double cx = (p1.X + p2.X - (p2.Y - p1.Y) * x) / 2;
  const double cy = (p1.Y + p2.Y + x * (p2.X - p1.X)) / 2;
  const double r = std::hypot(p1.X - cx, p1.Y - cy);
  const double a1 = std::atan2(p1.Y - cy, p1.X - cx);
  const double a2 = std::atan2(p2.Y - cy, p2.X - cx);
  const double s = bulge > 0 ? a1 : a2;
  const double e = bulge > 0 ? a2 : a1;
  // Adding 2pi keeps the sweep positive when the start angle is not below the end.
  const double sweep = s >= e ? e + TwoPi - s : e - s;
  const double step = sweep / 50;
  list.reserve(list.size() + 51);
  for (int k = 0; k < 50; ++k) {
    // Both directions start at p1: counterclockwise for positive bulge, clockwise otherwise.
    const double a = bulge > 0 ? s + k * step : e - k * step;
    list.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  // The 51st point is p2, computed from a2 rather than stepped to.
  list.push_back({cx + r * std::cos(a2), cy + r * std::sin(a2)});
}

}  // namespace vorlan

/*
 * Computes the point, line, segment, circle and arc relations the header declares, each from a few
 * dot and cross products of the vector helpers, with no shared state between calls. Line functions
 * take implicit coefficients (A, B, C) whose normal (A, B) points to the left of the direction
 * from the first point to the second. The tolerant tests read the system or chain tolerance at
 * each call.
 */
#include "geometry/PlaneGeometry.h"

#include <cmath>

#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {

TLineCoefficients LineCoefficients(const TPointXY& p1, const TPointXY& p2) {
  // (A, B) is p2 - p1 turned a quarter left, and C makes p1 satisfy the equation; e.g. p1 = (0,
  // 0), p2 = (1, 0) gives (0, 1, 0), the line y = 0 with its normal pointing up.
  return {p1.Y - p2.Y, p2.X - p1.X, p1.X * p2.Y - p2.X * p1.Y};
}

double SignedDistanceToLine(const TPointXY& p, double a, double b, double c) {
  const double norm = std::sqrt(a * a + b * b);
  if (norm == 0) return 0;
  return (a * p.X + b * p.Y + c) / norm;
}

TPointXY FootOnLine(const TPointXY& p, double a, double b, double c) {
  const double f = a * a + b * b;
  if (f == 0) return {0, 0};
  const double g = a * p.Y - b * p.X;
  // With g = a y - b x, this solves the line equation together with the perpendicular through p;
  // e.g. y = 0 (a = 0, b = 1, c = 0) and p = (3, 5) give g = -3 and the foot (3, 0).
  return {(-a * c - b * g) / f, (a * g - b * c) / f};
}

bool ProjectsIntoSegment(const TPointXY& p0, const TPointXY& p1, const TPointXY& q) {
  const TPointXY d = SubXY(p1, p0);
  const double t = DotXY(d, SubXY(q, p0));
  return t >= 0 && t <= DotXY(d, d);
}

TPointXY NearestPointOnSegment(const TPointXY& p0, const TPointXY& p1, const TPointXY& q) {
  const TPointXY d = SubXY(p1, p0);
  const double t = DotXY(d, SubXY(q, p0));
  // A segment whose ends coincide gives t = 0 and returns p0 here, before any division by its zero
  // length.
  if (t <= 0) return p0;
  const double lengthSqr = DotXY(d, d);
  if (t >= lengthSqr) return p1;
  return AddXY(p0, ScaleXY(d, t / lengthSqr));
}

TPointXY ProjectOnLine(const TPointXY& p0, const TPointXY& p1, const TPointXY& q) {
  const TPointXY d = SubXY(p1, p0);
  return AddXY(p0, ScaleXY(d, DotXY(d, SubXY(q, p0)) / DotXY(d, d)));
}

TSegmentXY OffsetSegment(const TPointXY& p1, const TPointXY& p2, double d) {
  // A zero-length segment gets the zero normal from UnitXY and so comes back unmoved.
  const TPointXY n = ScaleXY(UnitXY(PerpLeftXY(SubXY(p2, p1))), d);
  return {AddXY(p1, n), AddXY(p2, n)};
}

TPointXY PointTowards(const TPointXY& a, const TPointXY& q, double d) {
  return AddXY(q, ScaleXY(SubXY(a, q), d / DistanceXY(a, q)));
}

int PointCircleRelation(const TPointXY& p, const TPointXY& centre, double r) {
  const double d2 = DistanceSqrXY(p, centre);
  const double r2 = r * r;
  // Only points at or beyond the radius reach the tolerant test, so a point a hair inside still
  // counts as inside (-1).
  if (d2 < r2) return -1;
  return EqualSys(r2, d2) ? 0 : 1;
}

bool IsLeftOfXY(const TPointXY& a, const TPointXY& o, const TPointXY& b) {
  return (a.X - o.X) * (b.Y - o.Y) > (b.X - o.X) * (a.Y - o.Y);
}

bool IsLeftOf2D(const TPoint2D& a, const TPoint2D& o, const TPoint2D& b) {
  return IsLeftOfXY(ToPointXY(a), ToPointXY(o), ToPointXY(b));
}

bool OnClockwiseSide(const TPointXY& centre, const TPointXY& a, const TPointXY& q, int dir) {
  const TPointXY v = dir >= 0 ? SubXY(a, centre) : SubXY(centre, a);
  // A non-negative cross product puts v counter-clockwise of q - centre, that is, q on v's
  // clockwise side; a negative dir flips v to the opposite radius.
  return CrossXY(SubXY(q, centre), v) >= 0;
}

bool CollinearChainTol(const TPointXY& p0, const TPointXY& p1, const TPointXY& p2) {
  return EqualTol(ChainTol(), (p2.X - p0.X) * (p1.Y - p0.Y), (p1.X - p0.X) * (p2.Y - p0.Y));
}

int FarthestPointIndex(TPointXY& ref, const TPointXY* candidates, int highIndex) {
  if (highIndex < 0) return -1;
  int best = 0;
  double bestDistance = 0;
  for (int i = 0; i <= highIndex; ++i) {
    const double distance = DistanceXY(ref, candidates[i]);
    if (distance > bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  ref = candidates[best];
  return best;
}

bool OnArcSide(const TPointXY& h, const TPointXY& start, const TPointXY& end) {
  // The end points belong to the arc within the tolerance: the end of a half arc computed at pi lies a
  // rounding error off the diameter, on either side.
  if (SamePointXY(start, end) || SamePointXY(h, start) || SamePointXY(h, end)) return true;
  // A counter-clockwise arc lies right of its chord from start to end; e.g. start (1, 0), end (-1,
  // 0) and h = (0, 1) give a cross product of 2, on the arc's side.
  return CrossXY(SubXY(h, start), SubXY(end, start)) >= 0;
}

TPointXY NearestPointOnArc(const TPointXY& centre, const TPointXY& start, const TPointXY& end, const TPointXY& q) {
  const double r = DistanceXY(start, centre);
  const TPointXY p = AddXY(centre, ScaleXY(SubXY(q, centre), r / DistanceXY(q, centre)));
  if (OnArcSide(p, start, end)) return p;
  // Outside the sweep the nearer end point is chosen; at equal distances the end point wins.
  return DistanceXY(q, end) > DistanceXY(q, start) ? start : end;
}

}  // namespace vorlan

#include "geometry/Intersections.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angles.h"
#include "geometry/EntityGeometry.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

// Within the system tolerance of the segment a-b (a point when a = b).
bool NearSegment(const TPointXY& q, const TPointXY& a, const TPointXY& b) {
  return DistanceXY(q, NearestPointOnSegment(a, b, q)) <= SystemTol();
}

// A rigid frame with the given origin whose X axis points along the given angle.
class TLocalFrame {
 public:
  TLocalFrame(const TPointXY& origin, double angle) : Origin(origin), Cos(std::cos(angle)), Sin(std::sin(angle)) {}
  TPointXY ToLocal(const TPointXY& p) const {
    const double x = p.X - Origin.X;
    const double y = p.Y - Origin.Y;
    return {x * Cos + y * Sin, y * Cos - x * Sin};
  }
  TPointXY ToWorld(const TPointXY& p) const {
    return {p.X * Cos - p.Y * Sin + Origin.X, p.X * Sin + p.Y * Cos + Origin.Y};
  }

 private:
  TPointXY Origin;
  double Cos;
  double Sin;
};

// The line p0-p1 (or only its segment) against the arc, candidates in the fixed order.
void LineArc(const TPointXY& p0, const TPointXY& p1, const TArcGeometry& arc, bool segmentOnly,
             std::vector<TPointXY>& list) {
  // Without a direction there is no line to turn horizontal.
  if (p0.X == p1.X && p0.Y == p1.Y) return;
  // In a frame centred on the arc with the line horizontal, the candidates are where the line's height
  // meets the circle.
  const TLocalFrame frame(arc.Centre, DirectionAngle(p0, p1));
  const TPointXY start = frame.ToLocal(arc.StartPoint);
  const TPointXY end = frame.ToLocal(arc.EndPoint);
  const TPointXY q0 = frame.ToLocal(p0);
  const TPointXY q1 = frame.ToLocal(p1);
  const double y0 = q0.Y;
  TPointXY candidates[2];
  int count = 0;
  if (EqualSys(arc.Radius, std::abs(y0))) {
    candidates[count++] = {0, y0};
  } else if (std::abs(y0) < arc.Radius) {
    const double s = std::sqrt(arc.Radius * arc.Radius - y0 * y0);
    candidates[count++] = {s, y0};
    candidates[count++] = {-s, y0};
  }
  for (int i = 0; i < count; ++i) {
    const TPointXY& h = candidates[i];
    if (!OnArcSide(h, start, end)) continue;
    if (segmentOnly && !ProjectsIntoSegment(q0, q1, h)) continue;
    list.push_back(frame.ToWorld(h));
  }
}

// The points common to the two full circles, relative to the first centre; returns their number.
// The tangencies are decided before the strict rejection, so circles that touch within the tolerance
// but miss (or overlap) by a rounding error still meet.
int CircleCandidates(const TArcGeometry& arc1, const TArcGeometry& arc2, TPointXY (&candidates)[2]) {
  const TPointXY c2 = SubXY(arc2.Centre, arc1.Centre);
  const double d2 = DotXY(c2, c2);
  const double r1 = arc1.Radius;
  const double r2 = arc2.Radius;
  const double sum2 = (r1 + r2) * (r1 + r2);
  const double diff2 = (r1 - r2) * (r1 - r2);
  if (EqualSys(sum2, d2)) {
    if (r1 + r2 == 0) return 0;  // two points, not circles
    candidates[0] = ScaleXY(c2, r1 / (r1 + r2));
    return 1;
  }
  if (EqualSys(diff2, d2)) {
    if (EqualSys(0, diff2)) return 0;  // the same circle: no single point to report
    candidates[0] = ScaleXY(c2, r1 / (r1 - r2));
    return 1;
  }
  if (d2 > sum2 || d2 < diff2) return 0;
  const double d = std::sqrt(d2);
  const double a = (d + (r1 * r1 - r2 * r2) / d) / 2;
  // Rounding may take a^2 a hair past r1^2 where the circles nearly touch.
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const double phi = DirectionAngle({0, 0}, c2);
  candidates[0] = RotateXY({a, h}, phi);
  candidates[1] = RotateXY({a, -h}, phi);
  return 2;
}

}  // namespace

bool IntersectSegments(const TPointXY& p1, const TPointXY& p2, const TPointXY& p3, const TPointXY& p4, TPointXY& x) {
  if (SamePointXY(p1, p3) || SamePointXY(p1, p4) || SamePointXY(p2, p3) || SamePointXY(p2, p4)) return false;
  if (std::max(p1.X, p2.X) < std::min(p3.X, p4.X) || std::max(p3.X, p4.X) < std::min(p1.X, p2.X) ||
      std::max(p1.Y, p2.Y) < std::min(p3.Y, p4.Y) || std::max(p3.Y, p4.Y) < std::min(p1.Y, p2.Y))
    return false;
  const double dx1 = p2.X - p1.X;
  const double dy1 = p2.Y - p1.Y;
  const double g = (p3.X - p4.X) * dy1 - (p3.Y - p4.Y) * dx1;
  // G is |d1| |d2| sin(angle): divided by the longer length it is how far the shorter segment turns away
  // from the longer one's direction. Within the tolerance the two are parallel, whatever their size.
  const double longer = std::max(std::hypot(dx1, dy1), DistanceXY(p3, p4));
  if (std::abs(g) <= SystemTol() * longer) {
    for (const TPointXY* q : {&p3, &p4}) {
      if (NearSegment(*q, p1, p2)) {
        x = *q;
        return true;
      }
    }
    for (const TPointXY* q : {&p1, &p2}) {
      if (NearSegment(*q, p3, p4)) {
        x = *q;
        return true;
      }
    }
    return false;
  }
  const double dn = (p3.Y - p4.Y) * (p1.X - p3.X) - (p3.X - p4.X) * (p1.Y - p3.Y);
  const double jn = (p1.Y - p3.Y) * dx1 - (p1.X - p3.X) * dy1;
  // 0 <= Dn/G <= 1 and 0 <= Jn/G <= 1 without dividing.
  if (g > 0) {
    if (dn < 0 || dn > g || jn < 0 || jn > g) return false;
  } else {
    if (dn > 0 || dn < g || jn > 0 || jn < g) return false;
  }
  const double t = dn / g;
  x = {p1.X + t * dx1, p1.Y + t * dy1};
  return true;
}

void IntersectSegmentArc(const TPointXY& p0, const TPointXY& p1, const TArcGeometry& arc, std::vector<TPointXY>& list) {
  LineArc(p0, p1, arc, true, list);
}

void IntersectSegmentArc(const TLine2D& line, const TArco2D& arc, std::vector<TPointXY>& list) {
  LineArc(EntityPointXY(line, 0), EntityPointXY(line, 1), arc.GetArcGeometry(), true, list);
}

void IntersectLineArc(const TPointXY& p0, const TPointXY& p1, const TArcGeometry& arc, std::vector<TPointXY>& list) {
  LineArc(p0, p1, arc, false, list);
}

void IntersectLineArc(const TPrimitive2D& primitive, const TArco2D& arc, std::vector<TPointXY>& list) {
  LineArc(EntityPointXY(primitive, 0), EntityPointXY(primitive, 1), arc.GetArcGeometry(), false, list);
}

void IntersectArcs(const TArcGeometry& arc1, const TArcGeometry& arc2, std::vector<TPointXY>& list) {
  TPointXY candidates[2];
  const int count = CircleCandidates(arc1, arc2, candidates);
  const TPointXY s1 = SubXY(arc1.StartPoint, arc1.Centre);
  const TPointXY e1 = SubXY(arc1.EndPoint, arc1.Centre);
  const TPointXY s2 = SubXY(arc2.StartPoint, arc1.Centre);
  const TPointXY e2 = SubXY(arc2.EndPoint, arc1.Centre);
  for (int i = 0; i < count; ++i) {
    const TPointXY& h = candidates[i];
    if (!OnArcSide(h, s1, e1) || !OnArcSide(h, s2, e2)) continue;
    if (SamePointXY(h, s1) || SamePointXY(h, e1) || SamePointXY(h, s2) || SamePointXY(h, e2)) continue;
    list.push_back(AddXY(h, arc1.Centre));
  }
}

void IntersectArcs(const TArco2D& arc1, const TArco2D& arc2, std::vector<TPointXY>& list) {
  IntersectArcs(arc1.GetArcGeometry(), arc2.GetArcGeometry(), list);
}

void IntersectCircles(const TArcGeometry& arc1, const TArcGeometry& arc2, std::vector<TPointXY>& list) {
  TPointXY candidates[2];
  const int count = CircleCandidates(arc1, arc2, candidates);
  for (int i = 0; i < count; ++i) list.push_back(AddXY(candidates[i], arc1.Centre));
}

void IntersectCircles(const TArco2D& arc1, const TArco2D& arc2, std::vector<TPointXY>& list) {
  IntersectCircles(arc1.GetArcGeometry(), arc2.GetArcGeometry(), list);
}

}  // namespace vorlan

#pragma once
// Points, lines and circles: line coefficients, distances, projections, side tests, collinearity and
// the nearest and farthest points that picking, snapping, trimming and the chain builder ask for.
// Pure value functions; degenerate input gets a neutral answer only where a comment says so.

#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

// A x + B y + C = 0 on the line.
struct TLineCoefficients {
  double A = 0;
  double B = 0;
  double C = 0;
};

struct TSegmentXY {
  TPointXY P1;
  TPointXY P2;
};

// The line through p1 and p2: (p1.Y - p2.Y, p2.X - p1.X, p1.X*p2.Y - p2.X*p1.Y).
TLineCoefficients LineCoefficients(const TPointXY& p1, const TPointXY& p2);

// Positive on the side the normal (A, B) points to; 0 for a degenerate line (A = B = 0).
double SignedDistanceToLine(const TPointXY& p, double a, double b, double c);
inline double SignedDistanceToLine(const TPointXY& p, const TLineCoefficients& line) {
  return SignedDistanceToLine(p, line.A, line.B, line.C);
}

// The foot of the perpendicular from p; (0, 0) for a degenerate line.
TPointXY FootOnLine(const TPointXY& p, double a, double b, double c);
inline TPointXY FootOnLine(const TPointXY& p, const TLineCoefficients& line) {
  return FootOnLine(p, line.A, line.B, line.C);
}

// Whether the perpendicular from q falls on the segment p0-p1, ends included.
bool ProjectsIntoSegment(const TPointXY& p0, const TPointXY& p1, const TPointXY& q);
// The point of the segment p0-p1 nearest to q (an end point when the foot falls outside).
TPointXY NearestPointOnSegment(const TPointXY& p0, const TPointXY& p1, const TPointXY& q);
// The foot of the perpendicular from q on the infinite line through p0 and p1, which must differ.
TPointXY ProjectOnLine(const TPointXY& p0, const TPointXY& p1, const TPointXY& q);

// The segment moved by d along its normal: a positive d moves it to the left of p1 -> p2.
TSegmentXY OffsetSegment(const TPointXY& p1, const TPointXY& p2, double d);
// The point at distance d from q towards a (a must differ from q).
TPointXY PointTowards(const TPointXY& a, const TPointXY& q, double d);

// -1 inside the circle, 0 on it, 1 outside. "On" compares the squared distance with the squared
// radius within the system tolerance.
int PointCircleRelation(const TPointXY& p, const TPointXY& centre, double r);

// Whether b lies strictly to the left of the direction o -> a.
bool IsLeftOfXY(const TPointXY& a, const TPointXY& o, const TPointXY& b);
// The same on X and Y of homogeneous points (the weights are not divided out).
bool IsLeftOf2D(const TPoint2D& a, const TPoint2D& o, const TPoint2D& b);

// Whether q lies on the clockwise side of the radius centre -> a (dir >= 0), or of its opposite
// (dir < 0); on the radius counts.
bool OnClockwiseSide(const TPointXY& centre, const TPointXY& a, const TPointXY& q, int dir);

// Collinearity within the chain tolerance. The tolerance is compared with a cross product (an area),
// not with a distance.
bool CollinearChainTol(const TPointXY& p0, const TPointXY& p1, const TPointXY& p2);

// The index of the candidate among 0..highIndex farthest from ref, which then becomes that candidate.
// Only a strictly farther candidate replaces the best, so the first of equal maxima wins and 0 comes
// back when every candidate is at ref. With no candidates (highIndex < 0) the answer is -1 and ref is
// left alone.
int FarthestPointIndex(TPointXY& ref, const TPointXY* candidates, int highIndex);
inline int FarthestPointIndex(TPointXY& ref, const std::vector<TPointXY>& candidates) {
  return FarthestPointIndex(ref, candidates.data(), static_cast<int>(candidates.size()) - 1);
}

// Whether h lies on the arc running counter-clockwise from start to end: on the arc's side of the
// chord, which holds for any sweep, or at an end point (within the system tolerance). An arc whose end points are the
// same point (within the system tolerance) is a full turn: end points computed from angles a full turn apart miss each
// other by a rounding error to either side, and the chord test would then keep only a sliver. (The sweep cannot settle
// it: a transform recomputes both angles, which may then come out a rounding error apart.) An arc shorter than the
// tolerance is not a drawing anyone means.
bool OnArcSide(const TPointXY& h, const TPointXY& start, const TPointXY& end);

// The point of the counter-clockwise arc from start to end (radius |start - centre|) nearest to q,
// which must differ from the centre.
TPointXY NearestPointOnArc(const TPointXY& centre, const TPointXY& start, const TPointXY& end, const TPointXY& q);

}  // namespace vorlan

#pragma once
// Fitting lines and arcs to the points of a traced polyline: runs of consecutive points that lie on a
// common circle become one arc, nearly straight runs one line, and what fits nothing stays as the
// polyline's own segments. Pure functions on points; the arc filter feeds them from the drawing.
//
// Every piece of the result keeps the points it replaces within the tolerance T: each point lies within
// T of the line or arc, and the midpoints of the polyline's segments within 1.4 T of an arc.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

// The circle through three points.
struct TACerchio {
  TPointXY Centre;
  double Radius = 0;
};

// Whether a circle passes through a, b and c (it does not when they lie on one line).
bool CircleThrough(const TPointXY& a, const TPointXY& b, const TPointXY& c, TACerchio& circle);

// A candidate arc from StartPoint to EndPoint about Centre. The angles are direction angles from the
// centre in radians; a counter-clockwise arc has EndAngle >= StartAngle, a clockwise one the reverse.
struct TAArco {
  double MaxRadius = 1000;  // above it a bulging arc is drawn as lines (IsFlat)
  TPointXY StartPoint;
  TPointXY EndPoint;
  TPointXY Centre;
  bool CounterClockwise = true;
  double StartAngle = 0;
  double EndAngle = 0;

  double Radius() const;
  double Sweep() const;  // |EndAngle - StartAngle|
};

// Tries one arc through the run: run[0] is the point the run starts from, run[1..count-1] the points
// it would replace up to the arc's end point. The circle goes through the first, the middle and the last
// point; it fits when every point lies within T of it, every segment's midpoint within 1.4 T, every point
// within the arc's span and the sweep stays below 3.15 radians. With lastOnly, only the last
// two segments and points are tested (the quick check while a run grows; the run is tested in full
// before it is used; what it leaves in arc is not to be used). On success of a full test the arc is
// written to arc (its MaxRadius is left alone).
bool TryFitArc(const TPointXY* run, std::size_t count, double tolerance, TAArco& arc, bool lastOnly = false);

// Whether the arc is better drawn as its chord: when it bulges by no more than T (sagitta), or when it
// bulges more but its radius exceeds MaxRadius. A flat arc whose points lie farther than T from the chord
// is not replaced by the chord: the fitter splits it (see TArcFitter).
bool IsFlat(const TAArco& arc, double tolerance);

// One piece of a fitted path: it runs from the end of the previous piece (or the path's start) to
// Point, straight (Kind 0) or as an arc about Centre, counter-clockwise (Kind 1) or clockwise (Kind -1),
// the vertex kinds of contours. It replaces the input points First..Last (indices into the fitted
// points; First is where the piece starts).
struct TFitPiece {
  std::int32_t Kind = 0;
  TPointXY Point;
  TPointXY Centre;
  std::size_t First = 0;
  std::size_t Last = 0;
};

struct TFittedPath {
  TPointXY Start;
  bool Closed = false;
  std::vector<TFitPiece> Pieces;
};

// A closed outline (first and last point the same within the system tolerance) is turned
// counter-clockwise by reversing its points. Gives whether it is closed.
bool OrientClosedOutline(std::vector<TPointXY>& points);

// The signed area of the polygon through the points, positive when they run clockwise.
double ClockwiseArea(const std::vector<TPointXY>& points);

// Fits one polyline's points greedily, one run at a time: from the end of the previous piece a run
// grows while its points fit one arc, then closes as an arc, a line or, when a flat run strays from its
// chord, as pieces fitted again. A run grows point by point with the quick test and is tested in full
// only when its length doubles and when it closes, so the work stays near linear in the number of points.
// Consecutive points that are the same within the system tolerance count once.
class TArcFitter {
 public:
  TArcFitter(double tolerance, double maxRadius) : Tolerance(tolerance), MaxRadius(maxRadius) {}

  TFittedPath Fit(const std::vector<TPointXY>& points) const;

 private:
  double Tolerance;
  double MaxRadius;
};

}  // namespace vorlan

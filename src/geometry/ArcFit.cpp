#include "geometry/ArcFit.h"

#include <algorithm>
#include <cmath>

#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

// A run never sweeps half a turn or more, so that its direction is never in doubt.
constexpr double SweepLimit = 3.15;
constexpr double AngleSlack = 1e-13;
// The polyline's segments are chords of the arc they follow: their midpoints get a wider band.
constexpr double MidpointBand = 1.4;

// The signed distance of p from the circle through v0 whose centre is v0 + w (positive outside). Written
// relative to v0 so that nearly straight runs, whose centres lie far away, keep their precision.
double Deviation(const TPointXY& v0, const TPointXY& w, double r, const TPointXY& p) {
  const TPointXY d = SubXY(p, v0);
  return (DotXY(d, d) - 2 * DotXY(d, w)) / (DistanceXY(d, w) + r);
}

bool WithinBand(double deviation, double band) {
  return std::abs(deviation) < band;  // false for NaN
}

// WithinBand(Deviation(v0, w, r, p), band), with the distance from the centre (a square root) worked out
// only when the answer needs it: that distance lies between 0 and |x| + |y|, so a deviation well inside
// or well outside the band is known without it (the margins dwarf every rounding of the full formula).
bool DeviationWithin(const TPointXY& v0, const TPointXY& w, double r, const TPointXY& p, double band) {
  const TPointXY d = SubXY(p, v0);
  const double n = std::abs(DotXY(d, d) - 2 * DotXY(d, w));
  if (n < band * r * (1 - 1e-9)) return true;
  if (n >= band * (std::abs(w.X - d.X) + std::abs(w.Y - d.Y) + r) * (1 + 1e-9)) return false;
  return WithinBand(Deviation(v0, w, r, p), band);
}

double AngleAbout(const TPointXY& centre, const TPointXY& p) {
  return std::atan2(p.Y - centre.Y, p.X - centre.X);
}

// Distance of p from the segment a-b.
double DistanceToSegment(const TPointXY& a, const TPointXY& b, const TPointXY& p) {
  const TPointXY ab = SubXY(b, a);
  const double len2 = DotXY(ab, ab);
  double t = len2 > 0 ? DotXY(SubXY(p, a), ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return DistanceXY(AddXY(a, ScaleXY(ab, t)), p);
}

}  // namespace

bool CircleThrough(const TPointXY& a, const TPointXY& b, const TPointXY& c, TACerchio& circle) {
  const TPointXY u = SubXY(b, a);
  const TPointXY v = SubXY(c, a);
  const double det = 2 * CrossXY(u, v);
  if (det == 0) return false;
  const double uu = DotXY(u, u);
  const double vv = DotXY(v, v);
  const TPointXY w{(v.Y * uu - u.Y * vv) / det, (u.X * vv - v.X * uu) / det};
  if (!std::isfinite(w.X) || !std::isfinite(w.Y)) return false;
  circle.Centre = AddXY(a, w);
  circle.Radius = std::hypot(w.X, w.Y);
  return true;
}

double TAArco::Radius() const {
  return DistanceXY(Centre, StartPoint);
}

double TAArco::Sweep() const {
  return std::abs(EndAngle - StartAngle);
}

bool TryFitArc(const TPointXY* run, std::size_t count, double tolerance, TAArco& arc, bool lastOnly) {
  if (count < 3) return false;
  const std::size_t m = count - 1;  // points after the start
  const TPointXY& v0 = run[0];
  const TPointXY& last = run[m];

  TACerchio circle;
  if (!CircleThrough(v0, run[1 + (m - 1) / 2], last, circle)) return false;
  const TPointXY w = SubXY(circle.Centre, v0);
  const double r = circle.Radius;

  // The segments v0 -> run[1] -> ... -> run[m]: every point within T, every midpoint within 1.4 T (the
  // quick test: the last two segments).
  const double midBand = MidpointBand * tolerance;
  for (std::size_t i = lastOnly ? m - 2 : 0; i < m; ++i) {
    if (!DeviationWithin(v0, w, r, run[i + 1], tolerance)) return false;
    if (!DeviationWithin(v0, w, r, MidPointXY(run[i], run[i + 1]), midBand)) return false;
  }

  // The direction: the one in which the first point follows the start. The angles of the start and
  // the end about the centre give it, and the span; but when the first point lies well inside a span
  // under half a turn (by 1e-8 radians, far beyond the angles' rounding), two cross products tell the
  // same, and the angles are worked out only if a point below needs them or the arc is kept.
  const TPointXY& centre = circle.Centre;
  const TPointXY fromStart = SubXY(v0, centre);
  const TPointXY toEnd = SubXY(last, centre);
  const double startSqr = DotXY(fromStart, fromStart);
  const double endSqr = DotXY(toEnd, toEnd);
  constexpr double SinMarginSqr = 1e-16;
  // Whether p lies well inside the span turning `turn` (1 counter-clockwise, -1 clockwise) from the
  // start to the end, that span being under half a turn.
  auto wellInside = [&](const TPointXY& p, double turn) {
    const TPointXY q = SubXY(p, centre);
    const double afterStart = turn * CrossXY(fromStart, q);
    const double beforeEnd = turn * CrossXY(q, toEnd);
    const double qq = DotXY(q, q);
    return afterStart > 0 && beforeEnd > 0 && afterStart * afterStart > SinMarginSqr * startSqr * qq &&
           beforeEnd * beforeEnd > SinMarginSqr * qq * endSqr;
  };
  const double spanCross = CrossXY(fromStart, toEnd);
  const bool spanWellUnderHalfTurn = spanCross * spanCross > SinMarginSqr * startSqr * endSqr;
  double s = 0;
  double e = 0;
  bool haveAngles = false;
  auto angles = [&] {
    if (haveAngles) return;
    haveAngles = true;
    s = AngleAbout(centre, v0);
    e = AngleAbout(centre, last);
    if (arc.CounterClockwise) {
      if (s > e) e += TwoPi;
    } else if (s < e) {
      s += TwoPi;
    }
  };
  bool underHalfTurn = false;
  if (spanWellUnderHalfTurn && spanCross > 0 && wellInside(run[1], 1)) {
    arc.CounterClockwise = true;
    underHalfTurn = true;
  } else if (spanWellUnderHalfTurn && spanCross < 0 && wellInside(run[1], -1)) {
    arc.CounterClockwise = false;
    underHalfTurn = true;
  } else {
    const double start = AngleAbout(centre, v0);
    double spanEnd = AngleAbout(centre, last);
    if (spanEnd < start) spanEnd += TwoPi;
    double first = AngleAbout(centre, run[1]);
    if (first < start - AngleSlack) first += TwoPi;
    arc.CounterClockwise = first <= spanEnd + AngleSlack;
    angles();
    if (!(std::abs(e - s) < SweepLimit)) return false;
    underHalfTurn = std::abs(e - s) < Pi - 1e-6;
  }

  // Every point in order along the arc's span (the quick test: the point before the end); the end
  // itself always is. In a span under half a turn, a point well inside it is told by cross products,
  // the others by their angles.
  const double turn = arc.CounterClockwise ? 1 : -1;
  for (std::size_t i = lastOnly ? m - 1 : 1; i < m; ++i) {
    if (underHalfTurn && wellInside(run[i], turn)) continue;
    angles();
    double a = AngleAbout(centre, run[i]);
    if (arc.CounterClockwise) {
      if (a < s) a += TwoPi;
      if (a > e) return false;
    } else {
      if (a < e) a += TwoPi;
      if (a > s) return false;
    }
  }
  // The quick test's arc is not kept.
  if (lastOnly) return true;
  angles();

  arc.StartPoint = v0;
  arc.EndPoint = last;
  arc.Centre = centre;
  arc.StartAngle = s;
  arc.EndAngle = e;
  return true;
}

bool IsFlat(const TAArco& arc, double tolerance) {
  const double r = arc.Radius();
  // The distance of the arc's middle from its chord; sin^2 keeps it exact for tiny sweeps.
  const double q = std::sin(arc.Sweep() / 4);
  const double sagitta = 2 * r * q * q;
  if (sagitta > tolerance) return r > arc.MaxRadius;
  return true;
}

double ClockwiseArea(const std::vector<TPointXY>& points) {
  double area = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    area += (points[i].X - points[i - 1].X) * (points[i - 1].Y + points[i].Y) / 2;
  return area;
}

bool OrientClosedOutline(std::vector<TPointXY>& points) {
  if (points.size() < 2 || !SamePointXY(points.front(), points.back())) return false;
  if (ClockwiseArea(points) > 0) std::reverse(points.begin(), points.end());
  return true;
}

namespace {

// The working state of one fit: the points with repeats dropped, where each came from, and the pieces.
class TRunFitter {
 public:
  TRunFitter(const std::vector<TPointXY>& input, double tolerance, double maxRadius)
      : Tolerance(tolerance), MaxRadius(maxRadius) {
    Points.reserve(input.size());
    Source.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (!Points.empty() && SamePointXY(Points.back(), input[i])) continue;
      Points.push_back(input[i]);
      Source.push_back(i);
    }
  }

  TFittedPath Fit() {
    TFittedPath path;
    if (Points.empty()) return path;
    path.Start = Points.front();
    const std::size_t n = Points.size();
    std::size_t a = 0;
    while (a + 1 < n) {
      const std::size_t e = GrowRun(a);
      a = e;
    }
    path.Pieces = std::move(Pieces);
    return path;
  }

 private:
  bool Fits(std::size_t a, std::size_t e, TAArco& arc, bool lastOnly) const {
    arc.MaxRadius = MaxRadius;
    return TryFitArc(Points.data() + a, e - a + 1, Tolerance, arc, lastOnly);
  }

  // Grows the run that starts at a as far as its points fit one arc, closes it and gives where it ends.
  std::size_t GrowRun(std::size_t a) {
    const std::size_t n = Points.size();
    TAArco arc;
    if (a + 2 >= n || !Fits(a, a + 2, arc, false)) {
      AddStraight(a, a + 1);
      return a + 1;
    }
    std::size_t good = a + 2;  // the longest run tested in full
    TAArco goodArc = arc;
    std::size_t e = good;
    std::size_t checkAt = a + 4;
    bool failedInFull = false;
    while (e + 1 < n) {
      TAArco trial;
      if (!Fits(a, e + 1, trial, true)) break;
      ++e;
      if (e >= checkAt) {
        if (!Fits(a, e, trial, false)) {
          failedInFull = true;
          break;
        }
        good = e;
        goodArc = trial;
        checkAt = a + 2 * (e - a);
      }
    }
    if (e != good) {
      TAArco trial;
      if (!failedInFull && Fits(a, e, trial, false)) {
        good = e;
        goodArc = trial;
      } else {
        // good fits and e does not: close in on a length that fits and whose next one does not.
        std::size_t lo = good, hi = e;
        while (hi - lo > 1) {
          const std::size_t mid = lo + (hi - lo) / 2;
          if (Fits(a, mid, trial, false)) {
            lo = mid;
            goodArc = trial;
          } else {
            hi = mid;
          }
        }
        good = lo;
      }
    }
    CloseRun(a, good, goodArc);
    return good;
  }

  // Emits the run a..e that fits the arc: as the arc, as its chord, or split where it strays farthest
  // from the chord, each part fitted again.
  void CloseRun(std::size_t a, std::size_t e, const TAArco& arc) {
    std::vector<std::pair<std::size_t, std::size_t>> todo;
    EmitOrSplit(a, e, &arc, todo);
    while (!todo.empty()) {
      const auto [pa, pe] = todo.back();
      todo.pop_back();
      TAArco part;
      const bool fits = pe - pa >= 2 && Fits(pa, pe, part, false);
      EmitOrSplit(pa, pe, fits ? &part : nullptr, todo);
    }
  }

  // A run with a fitted arc or none. Parts still to do are pushed so that the first comes off first.
  void EmitOrSplit(std::size_t a, std::size_t e, const TAArco* arc,
                   std::vector<std::pair<std::size_t, std::size_t>>& todo) {
    if (arc && !IsFlat(*arc, Tolerance)) {
      TFitPiece piece;
      piece.Kind = arc->CounterClockwise ? 1 : -1;
      piece.Point = Points[e];
      piece.Centre = arc->Centre;
      piece.First = Source[a];
      piece.Last = Source[e];
      Pieces.push_back(piece);
      return;
    }
    std::size_t farthest = a;
    double worst = 0;
    for (std::size_t i = a + 1; i < e; ++i) {
      const double d = DistanceToSegment(Points[a], Points[e], Points[i]);
      if (d > worst) {
        worst = d;
        farthest = i;
      }
    }
    if (worst <= Tolerance) {
      AddStraight(a, e);
      return;
    }
    todo.emplace_back(farthest, e);
    todo.emplace_back(a, farthest);
  }

  void AddStraight(std::size_t a, std::size_t e) {
    TFitPiece piece;
    piece.Point = Points[e];
    piece.First = Source[a];
    piece.Last = Source[e];
    Pieces.push_back(piece);
  }

  double Tolerance;
  double MaxRadius;
  std::vector<TPointXY> Points;
  std::vector<std::size_t> Source;
  std::vector<TFitPiece> Pieces;
};

}  // namespace

TFittedPath TArcFitter::Fit(const std::vector<TPointXY>& points) const {
  return TRunFitter(points, Tolerance, MaxRadius).Fit();
}

}  // namespace vorlan

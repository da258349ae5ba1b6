#include "nc/SimPainter.h"

#include <cmath>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

void AppendArc(std::vector<TPointXY>& points, const TPointXY& centre, const TPointXY& start, double sweep, double tol) {
  const double radius = DistanceXY(centre, start);
  const int n = SimArcSegments(radius, std::fabs(sweep), tol);
  const double a0 = DirectionAngle(centre, start);
  for (int k = 1; k <= n; ++k) {
    const double a = a0 + sweep * k / n;
    points.push_back({centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)});
  }
}

TPointXY Polar(const TPointXY& centre, double radius, double angle) {
  return {centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)};
}

std::vector<TScreenPoint> ToScreen(const std::vector<TPointXY>& points, const TMatrix2D& view) {
  std::vector<TScreenPoint> screen;
  screen.reserve(points.size());
  for (const TPointXY& p : points) {
    const TPoint2D s = ApplyMatrix2D(ToPoint2D(p), view);
    screen.push_back({RoundToScreen(s.X), RoundToScreen(s.Y)});
  }
  return screen;
}

}  // namespace

std::vector<TPointXY> SimArcPoints(const TPointXY& centre, const TPointXY& start, double sweep, double tol) {
  std::vector<TPointXY> points;
  AppendArc(points, centre, start, sweep, tol);
  return points;
}

std::vector<TPointXY> SimCircle(const TPointXY& centre, double r, double tol) {
  std::vector<TPointXY> points{{centre.X + r, centre.Y}};
  AppendArc(points, centre, points.front(), 2 * Pi, tol);
  return points;
}

std::vector<TPointXY> SweptLine(const TPointXY& from, const TPointXY& to, double r, double tol, double systemTol) {
  if (std::fabs(from.X - to.X) <= systemTol && std::fabs(from.Y - to.Y) <= systemTol) return SimCircle(from, r, tol);
  const TPointXY u = UnitXY(SubXY(to, from));
  const TPointXY a = ScaleXY(PerpRightXY(u), r);
  const TPointXY b = ScaleXY(PerpLeftXY(u), r);
  std::vector<TPointXY> points{AddXY(from, a), AddXY(to, a)};
  AppendArc(points, to, AddXY(to, a), Pi, tol);  // ends at to + b
  points.push_back(AddXY(from, b));
  AppendArc(points, from, AddXY(from, b), Pi, tol);  // back to from + a
  return points;
}

std::vector<TPointXY> SweptArc(const TSimMove& arc, double r, double tol) {
  const double dir = arc.ArcKind > 0 ? 1 : -1;
  const double sweep = dir * SimArcSweep(arc.From, arc.To, arc.Centre, arc.ArcKind);
  const double ra = DistanceXY(arc.Centre, arc.From);
  const double a0 = DirectionAngle(arc.Centre, arc.From);
  const double a1 = a0 + sweep;
  const double outer = ra + r;
  const double inner = ra - r;
  const TPointXY end = Polar(arc.Centre, ra, a1);
  std::vector<TPointXY> points{Polar(arc.Centre, outer, a0)};
  AppendArc(points, arc.Centre, points.front(), sweep, tol);
  // The cap at the end bulges forward, the one at the start backward: both turn with the arc.
  AppendArc(points, end, points.back(), dir * Pi, tol);
  if (inner > 0) {
    points.push_back(Polar(arc.Centre, inner, a1));
    AppendArc(points, arc.Centre, points.back(), -sweep, tol);
  } else {
    points.push_back(arc.Centre);
  }
  const TPointXY innerStart = Polar(arc.From, r, a0 + Pi);
  points.push_back(innerStart);
  AppendArc(points, arc.From, innerStart, dir * Pi, tol);
  return points;
}

void PaintSimMove(TCanvas& canvas, const TMatrix2D& view, const TSimMove& move, const TSimPaintOptions& options) {
  canvas.Save();
  TPen pen = options.LayerPen;
  pen.Mode = TPenMode::Copy;
  canvas.SetPattern(options.Pattern);
  canvas.SetBrush({ColorSilver, TBrushStyle::Solid});
  const double r = options.ToolRadius;
  const bool solid = options.Solid && r > 0;
  auto usePen = [&](TColor color, int width) {
    pen.Color = color;
    pen.Width = width;
    canvas.SetPen(pen);
  };
  auto line = [&](const std::vector<TPointXY>& world) { canvas.Polyline(ToScreen(world, view)); };
  auto fill = [&](const std::vector<TPointXY>& world) { canvas.Polygon(ToScreen(world, view)); };

  switch (move.Kind) {
    case TSimMoveKind::Rapid:
      usePen(ColorYellow, 2);
      line({move.From, move.To});
      break;
    case TSimMoveKind::Feed:
      usePen(ColorAqua, 1);
      if (solid)
        fill(SweptLine(move.From, move.To, r, options.SimulTol, options.SystemTol));
      else
        line({move.From, move.To});
      break;
    case TSimMoveKind::Arc: {
      usePen(ColorAqua, 1);
      if (solid) {
        fill(SweptArc(move, r, options.SimulTol));
      } else {
        const double dir = move.ArcKind > 0 ? 1 : -1;
        std::vector<TPointXY> points{move.From};
        const std::vector<TPointXY> arc = SimArcPoints(
            move.Centre, move.From, dir * SimArcSweep(move.From, move.To, move.Centre, move.ArcKind), options.SimulTol);
        points.insert(points.end(), arc.begin(), arc.end());
        line(points);
      }
      break;
    }
    case TSimMoveKind::Hole: {
      usePen(ColorYellow, 2);
      line({move.From, move.To});
      usePen(ColorAqua, 1);
      if (r > 0) {
        const std::vector<TPointXY> circle = SimCircle(move.To, r, options.SimulTol);
        if (options.Solid)
          fill(circle);
        else
          line(circle);
      } else {
        line({move.To, move.To});
      }
      break;
    }
  }
  canvas.Restore();
}

}  // namespace vorlan

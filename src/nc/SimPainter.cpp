/*
 * Turns each played move into closed outlines or polylines in world coordinates, then draws them
 * through the view matrix in rounded pixels. AppendArc builds every curved edge: arcs, circles and
 * the caps of the swept shapes. The swept shapes are built edge by edge around the outline, so
 * each appended arc starts at the last point pushed. PaintSimMove saves the canvas and sets the
 * layer pen, the pattern and a silver brush. It then hands laser programs to PaintLaserMove, or
 * picks a shape by move kind and by the solid and cone options, and restores the canvas on both
 * paths.
 */
#include "nc/SimPainter.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

// The radius comes from the start point, and the count from the unsigned sweep, so the sign only
// sets the direction. k runs from 1, so the start is not repeated and the last point lies exactly
// at a0 + sweep. For example, a sweep of Pi in 4 segments adds points at a0 + Pi/4, Pi/2, 3Pi/4
// and Pi.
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

// Keeps the count and order of the points, so a closed outline stays closed on screen.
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

// The first point is at angle 0 and the full turn brings the last point back onto it, so the
// outline closes on itself.
std::vector<TPointXY> SimCircle(const TPointXY& centre, double r, double tol) {
  std::vector<TPointXY> points{{centre.X + r, centre.Y}};
  AppendArc(points, centre, points.front(), 2 * Pi, tol);
  return points;
}

std::vector<TPointXY> SweptLine(const TPointXY& from, const TPointXY& to, double r, double tol, double systemTol) {
  // Both ends within systemTol on each axis count as no travel: the tool leaves only its circle at
  // the start.
  if (std::fabs(from.X - to.X) <= systemTol && std::fabs(from.Y - to.Y) <= systemTol) return SimCircle(from, r, tol);
  const TPointXY u = UnitXY(SubXY(to, from));
  const TPointXY a = ScaleXY(PerpRightXY(u), r);
  const TPointXY b = ScaleXY(PerpLeftXY(u), r);
  // The outline is a stadium: the right-hand edge, a half turn counter-clockwise about the end,
  // which bulges forward, then the left-hand edge back, and a half turn about the start.
  std::vector<TPointXY> points{AddXY(from, a), AddXY(to, a)};
  AppendArc(points, to, AddXY(to, a), Pi, tol);  // ends at to + b
  points.push_back(AddXY(from, b));
  AppendArc(points, from, AddXY(from, b), Pi, tol);  // back to from + a
  return points;
}

std::vector<TPointXY> SweptTaper(const TPointXY& from, const TPointXY& to, double r0, double r1, double tol,
                                 double systemTol) {
  const double d = DistanceXY(from, to);
  // Radii equal within tolerance need no tangents; the plain stadium at the larger radius is used.
  if (std::fabs(r0 - r1) <= systemTol) return SweptLine(from, to, std::max(r0, r1), tol, systemTol);
  // When the distance is not above the difference of the radii, one circle holds the other. This
  // also keeps (r0 - r1) / d inside acos's range and d above zero below.
  if (d <= std::fabs(r0 - r1)) return r0 > r1 ? SimCircle(from, r0, tol) : SimCircle(to, r1, tol);
  // The outer tangents touch both circles at the angles alpha -+ beta, alpha the direction of the move.
  const double alpha = DirectionAngle(from, to);
  // For example, r0 = 2, r1 = 1 and d = 2 give beta = acos(0.5) = Pi/3. A growing radius (r0 < r1)
  // makes beta larger than Pi/2 and the front arc the longer one.
  const double beta = std::acos((r0 - r1) / d);
  std::vector<TPointXY> points{Polar(from, r0, alpha - beta), Polar(to, r1, alpha - beta)};
  AppendArc(points, to, points.back(), 2 * beta, tol);  // the front of the end circle
  points.push_back(Polar(from, r0, alpha + beta));
  AppendArc(points, from, points.back(), 2 * Pi - 2 * beta, tol);  // the back of the start circle
  return points;
}

std::vector<TPointXY> SweptArc(const TSimMove& arc, double r, double tol) {
  const double dir = arc.ArcKind > 0 ? 1 : -1;
  // SimArcSweep is always positive; multiplying by dir makes the sweep negative for clockwise
  // arcs, as AppendArc expects.
  const double sweep = dir * SimArcSweep(arc.From, arc.To, arc.Centre, arc.ArcKind);
  const double ra = DistanceXY(arc.Centre, arc.From);
  const double a0 = DirectionAngle(arc.Centre, arc.From);
  const double a1 = a0 + sweep;
  // The outline runs outer arc, end cap, inner arc back, then start cap. An arc radius not above r
  // leaves no inner arc, and the centre stands in for it.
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
  // a0 + Pi points from From toward the centre, so this is the inner side at the start, the point
  // the start cap turns from.
  const TPointXY innerStart = Polar(arc.From, r, a0 + Pi);
  points.push_back(innerStart);
  AppendArc(points, arc.From, innerStart, dir * Pi, tol);
  return points;
}

TColor BurnColor(double power) {
  const double p = std::clamp(power, 0.0, 1.0);
  // The channels fall linearly with power: p = 0.5 gives lround(127.5) = 128, a mid grey.
  const auto level = static_cast<std::uint8_t>(std::lround(255 * (1 - p)));
  return RGBColor(level, level, level);
}

std::vector<TPointXY> BurnBand(const TPointXY& from, const TPointXY& to, double r, double systemTol) {
  TPointXY u{1, 0};
  // Ends that coincide within tolerance have no direction, so the band is laid along +X.
  if (std::fabs(from.X - to.X) > systemTol || std::fabs(from.Y - to.Y) > systemTol) u = UnitXY(SubXY(to, from));
  const TPointXY n = ScaleXY(PerpLeftXY(u), r);
  TPointXY a = from, b = to;
  // A move with no length is widened by r on each side along u, so a single dot still leaves a
  // square of side 2r.
  if (DistanceXY(from, to) <= systemTol) {
    a = SubXY(from, ScaleXY(u, r));
    b = AddXY(from, ScaleXY(u, r));
  }
  // The corners go right side at from, right side at to, left side at to, left side at from, an
  // outline in order.
  return {SubXY(a, n), SubXY(b, n), AddXY(b, n), AddXY(a, n)};
}

namespace {

// A move of a laser program, drawn as its beam leaves it.
void PaintLaserMove(TCanvas& canvas, const TMatrix2D& view, const TSimMove& move, const TSimPaintOptions& options,
                    TPen& pen) {
  auto usePen = [&](TColor color, int width) {
    pen.Color = color;
    pen.Width = width;
    canvas.SetPen(pen);
  };
  // The centre line of the move: From, then the arc's points or To. Holes are drawn as their
  // straight travel from From to To.
  std::vector<TPointXY> path{move.From};
  if (move.Kind == TSimMoveKind::Arc) {
    const double dir = move.ArcKind > 0 ? 1 : -1;
    const std::vector<TPointXY> arc = SimArcPoints(
        move.Centre, move.From, dir * SimArcSweep(move.From, move.To, move.Centre, move.ArcKind), options.SimulTol);
    path.insert(path.end(), arc.begin(), arc.end());
  } else {
    path.push_back(move.To);
  }
  // Burns() is false for every hole, so a hole is always travel here. A rapid with power above 0
  // burns and is drawn as a burn.
  const bool burns = move.Burns();
  const bool travel = move.Kind == TSimMoveKind::Rapid || move.Kind == TSimMoveKind::Hole;
  if (!options.Solid) {
    if (burns)
      usePen(ColorAqua, 1);
    else
      usePen(ColorYellow, travel ? 2 : 1);
    // Without Solid, the line is aqua for a burn. Otherwise it is yellow, two pixels wide for
    // travel and one pixel for a beam-off feed.
    canvas.Polyline(ToScreen(path, view));
    return;
  }
  if (travel && !burns) return;
  const TColor color = burns ? BurnColor(move.Power) : ColorWhite;
  const double r = options.ToolRadius;
  // A spot of no size cannot make a band, so the move is drawn as a one-pixel line in its colour.
  if (r <= 0) {
    usePen(color, 1);
    canvas.Polyline(ToScreen(path, view));
    return;
  }
  // A burn in its own colour, outline and all, so that neighbouring burns do not show seams; the material
  // the beam passes over without its outline, so that it never covers the edge of a burn beside it.
  usePen(color, 1);
  if (!burns) {
    pen.Style = TPenStyle::Clear;
    canvas.SetPen(pen);
  }
  canvas.SetBrush({color, TBrushStyle::Solid});
  if (move.Kind == TSimMoveKind::Arc) {
    canvas.Polygon(ToScreen(SweptArc(move, r, options.SimulTol), view));
  } else {
    canvas.Polygon(ToScreen(BurnBand(move.From, move.To, r, options.SystemTol), view));
  }
}

}  // namespace

void PaintSimMove(TCanvas& canvas, const TMatrix2D& view, const TSimMove& move, const TSimPaintOptions& options) {
  canvas.Save();
  TPen pen = options.LayerPen;
  pen.Mode = TPenMode::Copy;
  canvas.SetPattern(options.Pattern);
  canvas.SetBrush({ColorSilver, TBrushStyle::Solid});
  if (options.Laser) {
    PaintLaserMove(canvas, view, move, options, pen);
    canvas.Restore();
    return;
  }
  const double r = options.ToolRadius;
  // Solid filling needs a radius above 0, but the cone needs only Solid and a conical shape,
  // because its width comes from the heights.
  const bool solid = options.Solid && r > 0;
  const bool cone = options.Solid && options.Cone.Conical();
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
      if (cone) {
        // The V's radius is taken at each end's height, so a move going down widens toward its
        // end.
        const double r0 = options.Cone.RadiusAt(move.FromZ);
        const double r1 = options.Cone.RadiusAt(move.ToZ);
        if (r0 > 0 || r1 > 0)
          fill(SweptTaper(move.From, move.To, r0, r1, options.SimulTol, options.SystemTol));
        else
          line({move.From, move.To});  // above the top a V cuts nothing
      } else if (solid) {
        fill(SweptLine(move.From, move.To, r, options.SimulTol, options.SystemTol));
      } else {
        line({move.From, move.To});
      }
      break;
    case TSimMoveKind::Arc: {
      usePen(ColorAqua, 1);
      const double dir = move.ArcKind > 0 ? 1 : -1;
      if (cone) {
        // A V-bit's width follows the height along the arc: the arc in chords, each swept as it descends.
        const std::vector<TPointXY> arc = SimArcPoints(
            move.Centre, move.From, dir * SimArcSweep(move.From, move.To, move.Centre, move.ArcKind), options.SimulTol);
        TPointXY a = move.From;
        bool cut = false;
        for (std::size_t k = 0; k < arc.size(); ++k) {
          // The last chord ends at move.To itself rather than at the computed point, so the
          // drawing meets the next move. Z moves evenly per chord: with 4 chords from Z 0 to -2,
          // chord 0 runs from 0 to -0.5.
          const TPointXY b = k + 1 == arc.size() ? move.To : arc[k];
          const double z0 = move.FromZ + (move.ToZ - move.FromZ) * double(k) / arc.size();
          const double z1 = move.FromZ + (move.ToZ - move.FromZ) * double(k + 1) / arc.size();
          const double r0 = options.Cone.RadiusAt(z0);
          const double r1 = options.Cone.RadiusAt(z1);
          if (r0 > 0 || r1 > 0) {
            fill(SweptTaper(a, b, r0, r1, options.SimulTol, options.SystemTol));
            cut = true;
          }
          a = b;
        }
        // No chord was below the top of the V, so the arc is drawn as a plain line like an uncut
        // feed.
        if (!cut) {
          std::vector<TPointXY> points{move.From};
          points.insert(points.end(), arc.begin(), arc.end());
          line(points);
        }
      } else if (solid) {
        fill(SweptArc(move, r, options.SimulTol));
      } else {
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
      // A conical tool takes its radius at the hole's depth. Otherwise the tool radius is used,
      // and that applies even without Solid, where the circle is outlined.
      const double hole = options.Cone.Conical() ? options.Cone.RadiusAt(move.ToZ) : r;
      if (hole > 0) {
        const std::vector<TPointXY> circle = SimCircle(move.To, hole, options.SimulTol);
        if (options.Solid)
          fill(circle);
        else
          line(circle);
      } else {
        // A zero-size hole still leaves a mark: a polyline of one repeated point at the hole.
        line({move.To, move.To});
      }
      break;
    }
  }
  canvas.Restore();
}

}  // namespace vorlan

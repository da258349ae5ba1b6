#include "geometry/ContourOffset.h"

#include <algorithm>
#include <cmath>

#include "geometry/Intersections.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

constexpr double OffsetMiterLimit = 20;
constexpr int MaxArcChords = 200;
// Grid coordinates and distances stay within the integers a double holds exactly, far inside what the
// library and our own offset can work with (a miter reaches out 20 times the distance at most).
constexpr double GridLimit = 4503599627370496.0;  // 2^52

bool OnGrid(double v) {
  return std::abs(v) * ClipperScale < GridLimit;
}

double UsableChordTol(double chordTol) {
  // A tolerance that was never set is 0: the step angle below cannot be formed from it.
  return chordTol > 0 && std::isfinite(chordTol) ? chordTol : DefaultArcChordTol;
}

double DirectionAngle(const TPointXY& v) {
  const double a = std::atan2(v.Y, v.X);
  return a < 0 ? a + 2 * Pi : a;
}

// The points after P along the arc vertex, the last one the vertex itself.
void AddArcPoints(std::vector<TPointXY>& points, const TPointXY& p, const TAVertice& vertex, double chordTol) {
  const TPointXY& c = vertex.Centre;
  const double aV = DirectionAngle(SubXY(vertex.Point, c));
  const double aP = DirectionAngle(SubXY(p, c));
  double sweep;  // clockwise positive, as the points advance by -sweep/n
  if (vertex.Kind < 0)
    sweep = aV > aP ? aP - aV + 2 * Pi : aP - aV;
  else
    sweep = aV < aP ? -(aV + 2 * Pi - aP) : -(aV - aP);
  const double r = DistanceXY(vertex.Point, c);
  // A radius within the tolerance is all chord: one step covers half a turn.
  const double step = r > chordTol ? 2 * std::acos((r - chordTol) / r) : Pi;
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, MaxArcChords);
  double angle = aP;
  for (int i = 1; i < n; ++i) {
    angle -= sweep / n;
    points.push_back(MakeXY(c.X + r * std::cos(angle), c.Y + r * std::sin(angle)));
  }
  points.push_back(vertex.Point);
}

std::int64_t RoundToGrid(double v) {
  return static_cast<std::int64_t>(std::nearbyint(v));
}

TGridPoint Moved(const TGridPoint& p, double dx, double dy) {
  return {RoundToGrid(static_cast<double>(p.X) + dx), RoundToGrid(static_cast<double>(p.Y) + dy)};
}

struct TNormal {
  float X = 0;
  float Y = 0;
};

TPointXY AsXY(const TGridPoint& p) {
  return MakeXY(static_cast<double>(p.X), static_cast<double>(p.Y));
}

std::vector<TPointXY> ToDrawing(const TGridPath& path) {
  std::vector<TPointXY> points;
  points.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i)
    if (i == 0 || !(path[i] == path[i - 1])) points.push_back(FromGrid(path[i]));
  return points;
}

}  // namespace

TGridPath ContourToPolygon(const TACurva& contour, double chordTol, bool reverse) {
  chordTol = UsableChordTol(chordTol);
  std::vector<TPointXY> points;
  const std::vector<TAVertice>& v = contour.Vertices;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0 && SamePointXY(v[i].Point, v[i - 1].Point)) continue;
    if (i == 0 || v[i].Kind == VertexKind::Straight)
      points.push_back(v[i].Point);
    else
      AddArcPoints(points, v[i - 1].Point, v[i], chordTol);
  }
  if (points.size() > 1 && EqualSys(points.back().X, points.front().X) && EqualSys(points.back().Y, points.front().Y))
    points.pop_back();
  TGridPath path;
  path.reserve(points.size());
  for (const TPointXY& p : points) {
    // A drawing that reaches beyond the grid has no polygon: nothing is offset rather than a wrong one.
    if (!OnGrid(p.X) || !OnGrid(p.Y)) return {};
    path.push_back(ToGrid(p));
  }
  if (reverse) std::reverse(path.begin(), path.end());
  return path;
}

std::vector<std::vector<TPointXY>> OffsetClosedContour(const TACurva& contour, double distance, double chordTol) {
  // Our closed contours run clockwise when their area is positive; the library wants outlines the other
  // way round. It fixes the orientation itself as well, so either way a positive distance grows.
  if (!OnGrid(distance)) return {};
  const bool clockwise = contour.Closed && ContourSignedArea(contour) > 0;
  const TGridPath polygon = ContourToPolygon(contour, chordTol, clockwise);
  std::vector<std::vector<TPointXY>> result;
  for (const TGridPath& outline : OffsetGridPolygons({polygon}, distance * ClipperScale, OffsetMiterLimit)) {
    std::vector<TPointXY> points;
    points.reserve(outline.size() + 1);
    points.push_back(FromGrid(outline.back()));
    for (const TGridPoint& p : outline) points.push_back(FromGrid(p));
    result.push_back(std::move(points));
  }
  return result;
}

std::vector<std::vector<TPointXY>> OffsetOpenContour(const TACurva& contour, double distance, double chordTol) {
  std::vector<std::vector<TPointXY>> result;
  if (!OnGrid(distance)) return result;
  const TGridPath path = ContourToPolygon(contour, chordTol);
  if (path.empty()) return result;
  const TGridPath offset = RemovePathLoops(OffsetOpenGridPath(path, distance * ClipperScale, OffsetMiterLimit));
  if (offset.size() >= 2) result.push_back(ToDrawing(offset));
  return result;
}

TGridPath OffsetOpenGridPath(const TGridPath& input, double delta, double miterLimit) {
  TGridPath path;
  path.reserve(input.size());
  for (const TGridPoint& p : input)
    if (path.empty() || !(path.back() == p)) path.push_back(p);
  if (path.size() > 1 && path.back() == path.front()) path.pop_back();
  TGridPath out;
  if (path.empty()) return out;
  if (path.size() == 1) {
    const double r = std::abs(delta);
    const float a2 = static_cast<float>(2 * Pi);
    const int steps = std::max(6, static_cast<int>(std::lround(std::sqrt(r) * a2)));
    for (int i = 0; i < steps; ++i) {
      const double a = static_cast<double>(a2) * i / (steps - 1);
      out.push_back({path[0].X + RoundToGrid(r * std::cos(a)), path[0].Y + RoundToGrid(r * std::sin(a))});
    }
    return out;
  }
  const double limit = miterLimit > 1 ? miterLimit : 1;
  const double rMin = 2 / (limit * limit);
  const std::size_t n = path.size();
  std::vector<TNormal> normals(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float dx = static_cast<float>(path[i + 1].X - path[i].X);
    const float dy = static_cast<float>(path[i + 1].Y - path[i].Y);
    const float length = std::sqrt(dx * dx + dy * dy);
    normals[i] = {dy / length, -dx / length};
  }
  auto along = [delta](const TGridPoint& p, const TNormal& nrm) { return Moved(p, delta * nrm.X, delta * nrm.Y); };
  out.push_back(along(path[0], normals[0]));
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const TNormal& nk = normals[j - 1];
    const TNormal& nj = normals[j];
    const double r = 1 + static_cast<double>(nk.X) * nj.X + static_cast<double>(nk.Y) * nj.Y;
    const bool outer = (static_cast<double>(nk.X) * nj.Y - static_cast<double>(nk.Y) * nj.X) * delta >= 0;
    if (!outer) {
      out.push_back(along(path[j], nk));
      out.push_back(path[j]);
      out.push_back(along(path[j], nj));
    } else if (r >= rMin) {
      const double q = delta / r;
      out.push_back(Moved(path[j], q * (nk.X + nj.X), q * (nk.Y + nj.Y)));
    } else {
      // Nearly doubling back: a square end instead of a miter that would run far out.
      double a = std::abs(std::atan2(-nj.Y, -nj.X) - std::atan2(nk.Y, nk.X));
      if (a > Pi) a = 2 * Pi - a;
      const double t = std::tan((Pi - a) / 4) * std::abs(delta * limit);
      const TGridPoint pk = along(path[j], nk);
      const TGridPoint pj = along(path[j], nj);
      out.push_back(Moved(pk, t * -nk.Y, t * nk.X));
      out.push_back(Moved(pj, t * nj.Y, t * -nj.X));
    }
  }
  out.push_back(along(path[n - 1], normals[n - 2]));
  return out;
}

TGridPath RemovePathLoops(TGridPath q) {
  TGridPath out;
  if (q.size() < 2) return q;
  const std::size_t last = q.size() - 1;
  std::size_t j = 1;
  while (j <= last) {
    std::size_t found = 0;
    TPointXY crossing;
    for (std::size_t i = j + 1; i <= last; ++i) {
      TPointXY x;
      if (IntersectSegments(AsXY(q[j - 1]), AsXY(q[j]), AsXY(q[i - 1]), AsXY(q[i]), x)) {
        found = i;
        crossing = x;
      }
    }
    if (out.empty()) out.push_back(q[j - 1]);
    if (found > 0) {
      const TGridPoint x{RoundToGrid(crossing.X), RoundToGrid(crossing.Y)};
      out.push_back(x);
      q[found - 1] = x;
      j = found;
    } else {
      out.push_back(q[j]);
      ++j;
    }
  }
  return out;
}

}  // namespace vorlan

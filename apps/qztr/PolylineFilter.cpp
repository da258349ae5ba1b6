/*
 * Cleans up traced polylines in three steps. FindCorners picks out the vertices to hold, Smooth
 * relaxes the others, and Simplify drops vertices while keeping the marked ones. The marks from
 * FindCorners are the `fixed` input of Smooth and the `keep` input of Simplify. Smooth needs a
 * mark for every vertex, while Simplify pads a short mark vector with false. ClampToBox runs last
 * and pulls any vertex that smoothing pushed outside the image back inside. Closed polylines wrap
 * their neighbours around the ends; open ones treat their ends as fixed.
 */
#include "PolylineFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlan::qztr {

namespace {

// Projects p onto the line through a and b, then clamps the parameter to 0..1 so the nearest point
// stays on the segment. A zero-length segment measures to a. Example: a=(0,0), b=(10,0), p=(15,3)
// gives t=1.5, clamped to 1, so the distance is hypot(5,3), about 5.83.
double DistanceToSegment(const TPointXY& p, const TPointXY& a, const TPointXY& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

}  // namespace

std::vector<bool> FindCorners(const std::vector<TPointXY>& points, bool closed, double cornerThreshold, int window) {
  const auto n = static_cast<long>(points.size());
  // Every mark starts as the threshold's answer for a vertex: all true at 0 degrees or below, all
  // false otherwise.
  std::vector<bool> corner(points.size(), cornerThreshold <= 0);
  if (n == 0) return corner;
  // The ends of an open polyline are marked before the early return below, so they stay corners
  // even when the threshold is 180.
  if (!closed) corner.front() = corner.back() = true;
  if (cornerThreshold <= 0 || cornerThreshold >= 180 || n < 3) return corner;

  // The arm length is cut to (n-1)/2 so that the two neighbours of a vertex on a loop never meet
  // or cross, with at least one step. Example: n=5 with window 4 gives k=2.
  const long k = std::max(1L, std::min<long>(window, (n - 1) / 2));
  // On a closed polyline the index wraps, and the double modulo keeps a negative i in range. On an
  // open one the index clamps to the ends, so near an end an arm can shrink to nothing.
  auto at = [&](long i) -> const TPointXY& {
    if (closed) return points[static_cast<std::size_t>(((i % n) + n) % n)];
    return points[static_cast<std::size_t>(std::clamp(i, 0L, n - 1))];
  };
  std::vector<double> turn(points.size(), 0);
  for (long i = 0; i < n; ++i) {
    const TPointXY& p = points[static_cast<std::size_t>(i)];
    const TPointXY& a = at(i - k);
    const TPointXY& b = at(i + k);
    const double ax = p.X - a.X, ay = p.Y - a.Y, bx = b.X - p.X, by = b.Y - p.Y;
    // A zero-length arm has no direction, which happens at the clamped ends of an open polyline.
    // Such a vertex keeps a turn of 0 and never becomes a corner.
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0)) continue;
    // atan2 of the cross and dot products gives the unsigned turn from 0 (straight on) to 180
    // (reversal). Example: a=(0,0), p=(1,0), b=(1,1) gives cross 1 and dot 0, so the turn is 90
    // degrees.
    turn[static_cast<std::size_t>(i)] = std::atan2(std::abs(ax * by - ay * bx), ax * bx + ay * by) * 180 / Pi;
  }
  for (long i = 0; i < n; ++i) {
    const double t = turn[static_cast<std::size_t>(i)];
    if (t <= cornerThreshold) continue;
    bool sharpest = true;
    // Only a vertex that no neighbour within k steps beats is marked. Neighbours past the ends of
    // an open polyline are skipped rather than wrapped.
    for (long j = i - k; j <= i + k && sharpest; ++j) {
      if (j == i || (!closed && (j < 0 || j >= n))) continue;
      const long m = ((j % n) + n) % n;
      const double u = turn[static_cast<std::size_t>(m)];
      // Ties go to the earlier vertex, so a flat-topped run still gives one corner.
      if (u > t || (u == t && m < i)) sharpest = false;
    }
    if (sharpest) corner[static_cast<std::size_t>(i)] = true;
  }
  return corner;
}

// `fixed` is read at every index, so it must hold at least n entries. Polylines under three
// vertices, and zero passes, are left as they are.
void Smooth(std::vector<TPointXY>& points, bool closed, const std::vector<bool>& fixed, int passes) {
  const std::size_t n = points.size();
  if (n < 3 || passes <= 0) return;
  // Each step writes into a second buffer, so every vertex moves by its neighbours' old positions,
  // not by positions already moved in the same step.
  std::vector<TPointXY> next(n);
  auto step = [&](double factor) {
    for (std::size_t i = 0; i < n; ++i) {
      const bool end = !closed && (i == 0 || i + 1 == n);
      if (end || fixed[i]) {
        next[i] = points[i];
        continue;
      }
      const TPointXY& a = points[i == 0 ? n - 1 : i - 1];
      const TPointXY& b = points[i + 1 == n ? 0 : i + 1];
      const TPointXY& p = points[i];
      // Moves p `factor` of the way toward its neighbours' midpoint. A negative factor moves it
      // away.
      next[i] = {p.X + factor * ((a.X + b.X) / 2 - p.X), p.Y + factor * ((a.Y + b.Y) / 2 - p.Y)};
    }
    // After the swap `points` holds the new positions. The stale buffer is fully overwritten by
    // the next step.
    points.swap(next);
  };
  for (int pass = 0; pass < passes; ++pass) {
    // The 0.5 step shrinks a curve and the -0.53 step pushes it back out a little more, so round
    // shapes keep roughly their size after each pass.
    step(0.5);
    step(-0.53);
  }
}

std::vector<TPointXY> Simplify(const std::vector<TPointXY>& points, bool closed, const std::vector<bool>& keep,
                               double tolerance) {
  const std::size_t n = points.size();
  // With fewer than three vertices nothing lies between two anchors, so the input comes back
  // unchanged.
  if (n < 3) return points;
  std::vector<bool> kept = keep;
  // Marks missing from a short `keep` count as not kept.
  kept.resize(n, false);
  if (!closed) kept.front() = kept.back() = true;
  if (closed && std::count(kept.begin(), kept.end(), true) < 2) {
    // A loop needs two anchors: the one it has (or its first vertex) and the vertex farthest from it.
    const std::size_t from = static_cast<std::size_t>(std::find(kept.begin(), kept.end(), true) - kept.begin()) % n;
    std::size_t far = from;
    double best = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = std::hypot(points[i].X - points[from].X, points[i].Y - points[from].Y);
      // The comparison is strict, so the first of several equally far vertices is taken. Since n
      // is at least 3, `far` always differs from `from`.
      if (i != from && d > best) best = d, far = i;
    }
    kept[from] = kept[far] = true;
  }

  // Runs between consecutive kept vertices; a closed polyline's last run wraps to the first kept one.
  std::vector<std::size_t> anchors;
  for (std::size_t i = 0; i < n; ++i)
    if (kept[i]) anchors.push_back(i);
  std::vector<bool> out(n, false);
  for (std::size_t a : anchors) out[a] = true;
  // The last run of a loop ends at anchors[0]+n. Every index is read modulo n, so a run can cross
  // the end of the vector.
  std::vector<std::pair<std::size_t, std::size_t>> stack;  // (from, to) as offsets that may pass n
  for (std::size_t r = 0; r < anchors.size(); ++r) {
    if (r + 1 < anchors.size())
      stack.emplace_back(anchors[r], anchors[r + 1]);
    else if (closed)
      stack.emplace_back(anchors[r], anchors[0] + n);
  }
  while (!stack.empty()) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    // Neighbouring anchors have no vertex between them to test.
    if (to <= from + 1) continue;
    const TPointXY& a = points[from % n];
    const TPointXY& b = points[to % n];
    double worst = -1;
    std::size_t worstAt = from;
    // Finds the vertex farthest from the chord. The strict comparison keeps the first of equal
    // distances.
    for (std::size_t i = from + 1; i < to; ++i) {
      const double d = DistanceToSegment(points[i % n], a, b);
      if (d > worst) worst = d, worstAt = i;
    }
    // Splits the run at its worst vertex and keeps working through the explicit stack instead of
    // recursing. Example: run (0,4) with the worst at 2 lying 0.3 away and tolerance 0.1 marks 2
    // and pushes (0,2) and (2,4).
    if (worst > tolerance) {
      out[worstAt % n] = true;
      stack.emplace_back(from, worstAt);
      stack.emplace_back(worstAt, to);
    }
  }
  // Kept vertices come out in index order, so a closed result starts at its lowest kept index.
  std::vector<TPointXY> result;
  for (std::size_t i = 0; i < n; ++i)
    if (out[i]) result.push_back(points[i]);
  return result;
}

// Each coordinate is clamped on its own, so a vertex past a corner of the box lands on that
// corner.
void ClampToBox(std::vector<TPointXY>& points, double width, double height) {
  for (TPointXY& v : points) {
    v.X = std::clamp(v.X, 0.0, width);
    v.Y = std::clamp(v.Y, 0.0, height);
  }
}

}  // namespace vorlan::qztr

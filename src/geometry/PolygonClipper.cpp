/*
 * Connects the program's floating-point polygons to the Clipper library: every call rounds
 * coordinates onto a grid of ClipperScale steps per unit, drops consecutive duplicates and
 * degenerate rings, runs one Clipper operation and converts back. Booleans, strictly simple
 * unions, offsets and open-path clipping are thin wrappers of this kind. GroupOutlines first
 * splits paths into groups whose bounding boxes touch, unites the groups in parallel and merges
 * the outlines back in a single union's top-down order. Douglas-Peucker thinning and arc
 * flattening work on plain point lists without the library.
 */
#include "geometry/PolygonClipper.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

#include "geometry/Vector2D.h"
#include "platform/ParallelFor.h"

namespace vorlan {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

IntPoint ToInt(const TPointXY& p) {
  // llround rounds halves away from zero, unlike ToGrid's nearbyint; e.g. 1.23456 becomes 12346
  // steps.
  return IntPoint(static_cast<cInt>(std::llround(p.X * ClipperScale)),
                  static_cast<cInt>(std::llround(p.Y * ClipperScale)));
}

TPointXY FromInt(const IntPoint& p) {
  return MakeXY(static_cast<double>(p.X) / ClipperScale, static_cast<double>(p.Y) / ClipperScale);
}

Path ToPath(const std::vector<TPointXY>& points) {
  Path path;
  path.reserve(points.size());
  for (const TPointXY& p : points) {
    const IntPoint q = ToInt(p);
    // Points that round to the same grid point as their predecessor collapse into one.
    if (!path.empty() && path.back() == q) continue;
    path.push_back(q);
  }
  return path;
}

Paths ToPaths(const TPolygonSetXY& polygons) {
  Paths paths;
  paths.reserve(polygons.size());
  for (const TPolygonXY& polygon : polygons) {
    Path path = ToPath(polygon);
    while (path.size() > 1 && path.front() == path.back()) path.pop_back();
    // After collapsing, a ring of fewer than three corners bounds no area and is left out.
    if (path.size() >= 3) paths.push_back(std::move(path));
  }
  return paths;
}

TPolygonXY FromPath(const Path& path) {
  TPolygonXY polygon;
  polygon.reserve(path.size());
  for (const IntPoint& p : path) polygon.push_back(FromInt(p));
  return polygon;
}

TPolygonSetXY FromPaths(const Paths& paths) {
  TPolygonSetXY polygons;
  polygons.reserve(paths.size());
  for (const Path& path : paths) {
    if (path.size() >= 3) polygons.push_back(FromPath(path));
  }
  return polygons;
}

ClipperLib::PolyFillType Fill(TFillRule fill) {
  // Every value other than EvenOdd maps to non-zero.
  return fill == TFillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::ClipType Clip(TBooleanOp op) {
  switch (op) {
    case TBooleanOp::Intersection:
      return ClipperLib::ctIntersection;
    case TBooleanOp::Difference:
      return ClipperLib::ctDifference;
    case TBooleanOp::Xor:
      return ClipperLib::ctXor;
    case TBooleanOp::Union:
      break;
  }
  // Union falls through to here, as does any value outside the enum.
  return ClipperLib::ctUnion;
}

ClipperLib::JoinType Join(TJoinKind join) {
  switch (join) {
    case TJoinKind::Miter:
      return ClipperLib::jtMiter;
    case TJoinKind::Square:
      return ClipperLib::jtSquare;
    case TJoinKind::Round:
      break;
  }
  return ClipperLib::jtRound;
}

void CollectOutlines(const ClipperLib::PolyNode& node, std::vector<TPolygonWithHoles>& out) {
  for (const ClipperLib::PolyNode* child : node.Childs) {
    // Children of the root and of holes are outlines; the children of an outline are its holes.
    TPolygonWithHoles outline;
    outline.Outer = FromPath(child->Contour);
    for (const ClipperLib::PolyNode* hole : child->Childs) {
      outline.Holes.push_back(FromPath(hole->Contour));
      // Islands inside this hole are collected before the outline itself is pushed, so an outline
      // always comes after its nested islands.
      CollectOutlines(*hole, out);
    }
    out.push_back(std::move(outline));
  }
}

}  // namespace

double PolygonArea(const TPolygonXY& polygon) {
  double area = 0;
  const std::size_t n = polygon.size();
  // j trails i by one and starts at the last corner, closing the ring; an empty polygon skips the
  // loop and gives 0.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // For the unit square (0,0), (1,0), (1,1), (0,1) only the last pair adds 2, giving area +1.
    area += (polygon[j].X - polygon[i].X) * (polygon[j].Y + polygon[i].Y);
  }
  return area / 2;
}

TPolygonSetXY BooleanPolygons(const TPolygonSetXY& subject, const TPolygonSetXY& clip, TBooleanOp op, TFillRule fill) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ToPaths(subject), ClipperLib::ptSubject, true);
  clipper.AddPaths(ToPaths(clip), ClipperLib::ptClip, true);
  Paths result;
  // Subject and clip are read with the same fill rule.
  clipper.Execute(Clip(op), result, Fill(fill), Fill(fill));
  return FromPaths(result);
}

TPolygonSetXY SimplePolygons(const TPolygonSetXY& polygons, TFillRule fill) {
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(true);
  clipper.AddPaths(ToPaths(polygons), ClipperLib::ptSubject, true);
  Paths result;
  clipper.Execute(ClipperLib::ctUnion, result, Fill(fill), Fill(fill));
  return FromPaths(result);
}

TPolygonSetXY OffsetPolygons(const TPolygonSetXY& polygons, double delta, TJoinKind join, double arcTolerance,
                             double miterLimit) {
  // The arc tolerance is floored at one grid step and converted to steps; e.g. 0.001 becomes 10.
  ClipperLib::ClipperOffset offset(miterLimit, std::max(arcTolerance, 1.0 / ClipperScale) * ClipperScale);
  offset.AddPaths(ToPaths(polygons), Join(join), ClipperLib::etClosedPolygon);
  Paths result;
  // The offset distance is scaled as well; e.g. 0.5 units is 5000 steps.
  offset.Execute(result, delta * ClipperScale);
  return FromPaths(result);
}

TGridPoint ToGrid(const TPointXY& p) {
  // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
  return {static_cast<std::int64_t>(std::nearbyint(p.X * ClipperScale)),
          static_cast<std::int64_t>(std::nearbyint(p.Y * ClipperScale))};
}

TPointXY FromGrid(const TGridPoint& p) {
  return MakeXY(static_cast<double>(p.X) / ClipperScale, static_cast<double>(p.Y) / ClipperScale);
}

std::vector<TGridPath> OffsetGridPolygons(const std::vector<TGridPath>& polygons, double delta, double miterLimit) {
  ClipperLib::ClipperOffset offset(miterLimit);
  for (const TGridPath& polygon : polygons) {
    Path path;
    path.reserve(polygon.size());
    for (const TGridPoint& p : polygon) path.emplace_back(p.X, p.Y);
    // AddPath turns a polygon of fewer than three distinct corners into nothing on its own.
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  }
  Paths result;
  // Delta is already in grid steps and is not scaled.
  offset.Execute(result, delta);
  std::vector<TGridPath> out;
  out.reserve(result.size());
  for (const Path& path : result) {
    if (path.size() < 3) continue;
    TGridPath polygon;
    polygon.reserve(path.size());
    for (const IntPoint& p : path) polygon.push_back({p.X, p.Y});
    out.push_back(std::move(polygon));
  }
  return out;
}

std::vector<std::vector<TPointXY>> ClipOpenPaths(const std::vector<std::vector<TPointXY>>& paths,
                                                 const TPolygonSetXY& region) {
  ClipperLib::Clipper clipper;
  for (const std::vector<TPointXY>& points : paths) {
    Path path = ToPath(points);
    // An open path needs two distinct grid points; the false flag marks it open.
    if (path.size() >= 2) clipper.AddPath(path, ClipperLib::ptSubject, false);
  }
  clipper.AddPaths(ToPaths(region), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  // Clipper returns open subjects only through a PolyTree, from which OpenPathsFromPolyTree
  // extracts them.
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  std::vector<std::vector<TPointXY>> result;
  result.reserve(open.size());
  for (const Path& path : open) {
    if (path.size() >= 2) result.push_back(FromPath(path));
  }
  return result;
}

namespace {

// The paths in groups whose boxes overlap or touch, one group for paths that may meet; each group keeps
// the paths' order. Boxes are swept left to right; a sheet where that would compare nearly every box
// with every other (all of them spanning one another's width) stays one group.
std::vector<std::vector<std::size_t>> TouchingGroups(const Paths& paths) {
  struct TIntBox {
    cInt MinX, MinY, MaxX, MaxY;
  };
  const std::size_t n = paths.size();
  std::vector<TIntBox> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    TIntBox& b = boxes[i];
    // The box starts at the first point, so each path must be non-empty; ToPaths keeps only rings
    // of three or more.
    b = {paths[i][0].X, paths[i][0].Y, paths[i][0].X, paths[i][0].Y};
    for (const IntPoint& p : paths[i]) {
      b.MinX = std::min(b.MinX, p.X);
      b.MinY = std::min(b.MinY, p.Y);
      b.MaxX = std::max(b.MaxX, p.X);
      b.MaxY = std::max(b.MaxY, p.Y);
    }
  }
  std::vector<std::size_t> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = i;
  auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::vector<std::size_t> byLeft(n);
  for (std::size_t i = 0; i < n; ++i) byLeft[i] = i;
  std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) { return boxes[a].MinX < boxes[b].MinX; });
  std::vector<std::size_t> active;
  std::size_t compared = 0;
  // For 1000 paths the budget is 64 000 + 1 048 576 comparisons.
  const std::size_t budget = 64 * n + (std::size_t{1} << 20);
  for (const std::size_t i : byLeft) {
    const TIntBox& b = boxes[i];
    // Boxes ending left of this box's left edge can meet no later box; a box ending exactly there
    // is kept, so touching counts.
    std::erase_if(active, [&](std::size_t a) { return boxes[a].MaxX < b.MinX; });
    for (const std::size_t a : active) {
      if (boxes[a].MaxY < b.MinY || b.MaxY < boxes[a].MinY) continue;
      parent[root(a)] = root(i);
    }
    compared += active.size();
    // The empty result makes GroupOutlines fall back to one union of everything.
    if (compared > budget) return {};
    active.push_back(i);
  }
  std::vector<std::vector<std::size_t>> groups;
  // n marks a root with no group yet; groups are numbered by their lowest path index.
  std::vector<std::size_t> groupOf(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t& g = groupOf[root(i)];
    if (g == n) {
      g = groups.size();
      groups.emplace_back();
    }
    groups[g].push_back(i);
  }
  return groups;
}

// The outlines of one union, each top-level outline as the block CollectOutlines makes of it.
std::vector<std::vector<TPolygonWithHoles>> UnionBlocks(const Paths& paths, TFillRule fill) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, Fill(fill), Fill(fill));
  std::vector<std::vector<TPolygonWithHoles>> blocks;
  for (const ClipperLib::PolyNode* child : tree.Childs) {
    ClipperLib::PolyNode root;
    root.Childs.push_back(const_cast<ClipperLib::PolyNode*>(child));
    // CollectOutlines pushes the top-level outline last, which is why GroupOutlines reads
    // block.back().
    CollectOutlines(root, blocks.emplace_back());
    // The temporary root holds the tree's node only while CollectOutlines walks it.
    root.Childs.clear();
  }
  return blocks;
}

}  // namespace

std::vector<TPolygonWithHoles> GroupOutlines(const TPolygonSetXY& polygons, TFillRule fill) {
  const Paths paths = ToPaths(polygons);
  const std::vector<std::vector<std::size_t>> groups = TouchingGroups(paths);
  std::vector<TPolygonWithHoles> out;
  // No paths, one group, or a budget that ran out all take the single union.
  if (groups.size() <= 1) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, Fill(fill), Fill(fill));
    CollectOutlines(tree, out);
    return out;
  }
  // Paths of different groups cannot meet: each group is united on its own, on every core (one union
  // of a whole traced scan sweeps every outline of a row at once, thousands of times over). The
  // outlines then come in the order one union gives them: from the one reaching highest down, those
  // reaching equally high from the left.
  std::vector<std::vector<std::vector<TPolygonWithHoles>>> united(groups.size());
  // Each task writes only its own united[g], so no locking is needed.
  ParallelFor(groups.size(), [&](std::size_t g) {
    Paths part;
    part.reserve(groups[g].size());
    for (const std::size_t i : groups[g]) part.push_back(paths[i]);
    united[g] = UnionBlocks(part, fill);
  });
  struct TBlock {
    double Top;
    double Left;
    std::vector<TPolygonWithHoles>* Outlines;
  };
  std::vector<TBlock> blocks;
  for (auto& group : united) {
    for (auto& block : group) {
      const TPolygonXY& outer = block.back().Outer;
      // The highest corner, the leftmost among equally high ones, is the block's sort key.
      TBlock b{-HUGE_VAL, HUGE_VAL, &block};
      for (const TPointXY& p : outer) {
        if (p.Y > b.Top || (p.Y == b.Top && p.X < b.Left)) {
          b.Top = p.Y;
          b.Left = p.X;
        }
      }
      blocks.push_back(b);
    }
  }
  // Higher blocks come first, then those further left; equal keys keep the group order.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const TBlock& a, const TBlock& b) { return a.Top != b.Top ? a.Top > b.Top : a.Left < b.Left; });
  for (const TBlock& b : blocks)
    for (TPolygonWithHoles& outline : *b.Outlines) out.push_back(std::move(outline));
  return out;
}

std::vector<TPointXY> ThinPolyline(const std::vector<TPointXY>& run, double tolerance) {
  const std::size_t n = run.size();
  // Two or fewer points have nothing to drop.
  if (n <= 2) return run;
  std::vector<bool> keep(n, false);
  keep.front() = keep.back() = true;
  // An explicit stack of index ranges replaces recursion.
  std::vector<std::pair<std::size_t, std::size_t>> todo{{0, n - 1}};
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    if (b <= a + 1) continue;
    const TPointXY ab = SubXY(run[b], run[a]);
    const double len = std::hypot(ab.X, ab.Y);
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const TPointXY ai = SubXY(run[i], run[a]);
      // The perpendicular distance is |cross| / len; when the range's ends coincide, the distance
      // to a is used instead.
      const double d = len > 0 ? std::abs(CrossXY(ab, ai)) / len : std::hypot(ai.X, ai.Y);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    // Only a point strictly beyond tolerance is kept; e.g. (0,0), (1,0.5), (2,0) with tolerance
    // 0.4 keeps the middle point (distance 0.5).
    if (worst > tolerance) {
      keep[at] = true;
      todo.emplace_back(a, at);
      todo.emplace_back(at, b);
    }
  }
  std::vector<TPointXY> out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(run[i]);
  return out;
}

TPolygonSetXY ThinPolygons(const TPolygonSetXY& polygons, double tolerance) {
  TPolygonSetXY out;
  out.reserve(polygons.size());
  for (const TPolygonXY& ring : polygons) {
    // Rings of fewer than four corners are kept whole.
    if (ring.size() < 4) {
      out.push_back(ring);
      continue;
    }
    // Split at the corner farthest from the first, so both halves are open runs.
    std::size_t far = 0;
    double farthest = -1;
    for (std::size_t i = 1; i < ring.size(); ++i) {
      const double d = DistanceSqrXY(ring[0], ring[i]);
      if (d > farthest) {
        farthest = d;
        far = i;
      }
    }
    std::vector<TPointXY> first(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(far) + 1);
    std::vector<TPointXY> second(ring.begin() + static_cast<std::ptrdiff_t>(far), ring.end());
    // The second run ends back at the first corner, so the two runs share both end points; with
    // six corners and far = 3 they are 0..3 and 3, 4, 5, 0.
    second.push_back(ring[0]);
    TPolygonXY thinned = ThinPolyline(first, tolerance);
    const std::vector<TPointXY> rest = ThinPolyline(second, tolerance);
    // The second run's first point (the far corner) and last point (corner 0) are already in
    // thinned, so they are skipped.
    thinned.insert(thinned.end(), rest.begin() + 1, rest.end() - 1);
    if (thinned.size() >= 3) out.push_back(std::move(thinned));
  }
  return out;
}

std::vector<TPointXY> FlattenContour(const TACurva& contour, double chordTolerance) {
  std::vector<TPointXY> points;
  const std::vector<TAVertice>& v = contour.Vertices;
  if (v.empty()) return points;
  points.push_back(v[0].Point);
  for (std::size_t i = 1; i < v.size(); ++i) {
    const TAVertice& vertex = v[i];
    if (vertex.Kind == VertexKind::Straight) {
      points.push_back(vertex.Point);
      continue;
    }
    const TPointXY start = v[i - 1].Point;
    const TPointXY& c = vertex.Centre;
    const double r = DistanceXY(start, c);
    double a0 = std::atan2(start.Y - c.Y, start.X - c.X);
    double a1 = std::atan2(vertex.Point.Y - c.Y, vertex.Point.X - c.X);
    double sweep = a1 - a0;
    // A positive Kind sweeps counter-clockwise into (0, 2pi], otherwise clockwise into [-2pi, 0);
    // e.g. from 0 to -pi/2 counter-clockwise gives 3pi/2.
    if (vertex.Kind > 0) {
      while (sweep <= 0) sweep += TwoPi;
    } else {
      while (sweep >= 0) sweep -= TwoPi;
    }
    // A start and end that meet make a full turn.
    if (DistanceXY(start, vertex.Point) < 1e-9 && std::abs(std::abs(sweep) - TwoPi) > 1e-6) {
      sweep = vertex.Kind > 0 ? TwoPi : -TwoPi;
    }
    const double tol = std::max(chordTolerance, 1e-7);
    // The chord angle for which the sagitta r(1 - cos(step/2)) equals tol; e.g. r = 10, tol = 0.01
    // gives step of about 0.0894, so a quarter turn takes 18 chords.
    const double step = r > tol ? 2 * std::acos(std::max(-1.0, 1 - tol / r)) : Pi;
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 1e-6))));
    for (int k = 1; k < n; ++k) {
      const double a = a0 + sweep * k / n;
      points.push_back(MakeXY(c.X + r * std::cos(a), c.Y + r * std::sin(a)));
    }
    // The stored end point is appended exactly, so the computed points do not drift from it.
    points.push_back(vertex.Point);
  }
  // A closed contour's repeated end point is dropped, as TPolygonXY expects.
  if (contour.Closed && points.size() > 1 && DistanceXY(points.front(), points.back()) < 1e-6) points.pop_back();
  return points;
}

}  // namespace vorlan

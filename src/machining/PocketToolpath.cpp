// The pocket generator: each region bounded by closed chains, less the islands inside it, cleared by
// zig-zag lines or offset rings and then finished along its walls and islands, at every depth level.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "platform/ParallelFor.h"

namespace vorlan {

namespace {

// Everything one pocket cuts at one level, first cut first, as open paths (rings repeat their start).
using TPathList = std::vector<TACurva>;

bool ClimbCut(const TParametriOperazione& params) {
  const bool climb = params.Method != 2;
  return params.Tool.SpindleDir == SpindleDirection::CounterClockwise ? !climb : climb;
}

TPolygonSetXY RegionPolygons(const TPolygonWithHoles& group) {
  TPolygonSetXY region;
  region.push_back(group.Outer);
  for (const TPolygonXY& hole : group.Holes) region.push_back(hole);
  return region;
}

// Rings as closed paths in the cut's direction; each starts near where the previous path ended and, when
// the move there stays inside allowed, begins with that move so the tool does not lift.
void AddRings(TPolygonSetXY rings, bool reverse, const TArcSnapper* snapper, const TPolygonSetXY& allowed,
              const TToolpathTolerances& tol, TPathList& paths) {
  while (!rings.empty()) {
    // The next ring is the one nearest to the tool.
    std::size_t pick = 0;
    if (!paths.empty()) {
      const TPointXY at = paths.back().Vertices.back().Point;
      double best = 1e300;
      for (std::size_t i = 0; i < rings.size(); ++i) {
        for (const TPointXY& p : rings[i]) {
          const double d = DistanceSqrXY(p, at);
          if (d < best) {
            best = d;
            pick = i;
          }
        }
      }
    }
    TPolygonXY ring = std::move(rings[pick]);
    rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(pick));
    if (reverse) std::reverse(ring.begin(), ring.end());
    TACurva path;
    if (!paths.empty()) StartRingNear(ring, paths.back().Vertices.back().Point);
    RingToContour(ring, tol.Fit, tol.MaxArcRadius, path);
    if (path.Count() < 2) continue;
    if (snapper) snapper->Snap(path);
    path.Closed = false;
    if (!paths.empty()) {
      const TPointXY from = paths.back().Vertices.back().Point;
      if (!SamePointXYTol(from, path.Vertices.front().Point, 1e-9) &&
          SegmentInsideRegion(from, path.Vertices.front().Point, allowed)) {
        path.Vertices.insert(path.Vertices.begin(), StraightVertex(from));
      }
    }
    paths.push_back(std::move(path));
  }
}

// Parallel lines at the angle across the region, joined row to row where the joining move stays inside.
void AddZigZag(const TPolygonSetXY& region, double angleDeg, double step, TPathList& paths) {
  if (region.empty() || !(step > 0)) return;
  const double a = angleDeg * Pi / 180;
  // Work in a frame where the lines run along X.
  auto toLocal = [&](const TPointXY& p) { return RotateXY(p, -a); };
  auto toWorld = [&](const TPointXY& p) { return RotateXY(p, a); };
  TPolygonSetXY local;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const TPolygonXY& polygon : region) {
    TPolygonXY q;
    q.reserve(polygon.size());
    for (const TPointXY& p : polygon) {
      const TPointXY l = toLocal(p);
      minX = std::min(minX, l.X);
      maxX = std::max(maxX, l.X);
      minY = std::min(minY, l.Y);
      maxY = std::max(maxY, l.Y);
      q.push_back(l);
    }
    local.push_back(std::move(q));
  }
  const double height = maxY - minY;
  const int rowsCount = static_cast<int>(std::ceil(height / step));
  if (rowsCount < 2) return;
  const double spacing = height / rowsCount;
  std::vector<std::vector<TPointXY>> lines;
  for (int k = 1; k < rowsCount; ++k) {
    const double y = minY + k * spacing;
    lines.push_back({MakeXY(minX - 1, y), MakeXY(maxX + 1, y)});
  }
  const std::vector<std::vector<TPointXY>> pieces = ClipOpenPaths(lines, local);

  struct TSeg {
    double Y, X0, X1;
    bool Used = false;
  };
  std::vector<std::vector<TSeg>> rows(static_cast<std::size_t>(rowsCount));
  for (const auto& piece : pieces) {
    const double y = (piece.front().Y + piece.back().Y) / 2;
    const int row = static_cast<int>(std::lround((y - minY) / spacing)) - 1;
    if (row < 0 || row >= rowsCount - 1) continue;
    TSeg seg{y, std::min(piece.front().X, piece.back().X), std::max(piece.front().X, piece.back().X)};
    if (seg.X1 - seg.X0 < 1e-6) continue;
    rows[static_cast<std::size_t>(row)].push_back(seg);
  }
  for (auto& row : rows) std::sort(row.begin(), row.end(), [](const TSeg& l, const TSeg& r) { return l.X0 < r.X0; });

  // The joining moves run along the boundary where it is straight: a hair of slack lets them lie on it.
  const TPolygonSetXY joinable = OffsetPolygons(local, 1.0 / ClipperScale * 5, TJoinKind::Miter);
  std::size_t left = 0;
  for (const auto& row : rows) left += row.size();
  bool haveTool = false;
  TPointXY tool{};
  while (left > 0) {
    // Start with the free segment end nearest to the tool (the lowest row's first at the very start).
    std::size_t r0 = 0;
    TSeg* first = nullptr;
    bool firstRightwards = true;
    double best = 1e300;
    for (std::size_t r = 0; r < rows.size() && !(first && !haveTool); ++r) {
      for (TSeg& seg : rows[r]) {
        if (seg.Used) continue;
        if (!haveTool) {
          first = &seg;
          r0 = r;
          break;
        }
        const double d0 = DistanceSqrXY(tool, MakeXY(seg.X0, seg.Y));
        const double d1 = DistanceSqrXY(tool, MakeXY(seg.X1, seg.Y));
        if (std::min(d0, d1) < best) {
          best = std::min(d0, d1);
          first = &seg;
          r0 = r;
          firstRightwards = d0 <= d1;
        }
      }
    }
    if (!first) break;
    first->Used = true;
    --left;
    std::vector<TPointXY> chain;
    if (firstRightwards) {
      chain = {MakeXY(first->X0, first->Y), MakeXY(first->X1, first->Y)};
    } else {
      chain = {MakeXY(first->X1, first->Y), MakeXY(first->X0, first->Y)};
    }
    bool rightwards = firstRightwards;
    double lo = first->X0, hi = first->X1;
    for (std::size_t r = r0 + 1; r < rows.size(); ++r) {
      // The free segment of the next row that overlaps this one and starts nearest the tool.
      TSeg* next = nullptr;
      double nearest = 1e300;
      const TPointXY at = chain.back();
      for (TSeg& seg : rows[r]) {
        if (seg.Used || seg.X1 < lo || seg.X0 > hi) continue;
        const double startX = rightwards ? seg.X1 : seg.X0;
        const double d = std::abs(startX - at.X);
        if (d < nearest) {
          nearest = d;
          next = &seg;
        }
      }
      if (!next) break;
      const TPointXY start = MakeXY(rightwards ? next->X1 : next->X0, next->Y);
      if (!SegmentInsideRegion(at, start, joinable)) break;
      next->Used = true;
      --left;
      chain.push_back(start);
      chain.push_back(MakeXY(rightwards ? next->X0 : next->X1, next->Y));
      rightwards = !rightwards;
      lo = next->X0;
      hi = next->X1;
    }
    TACurva path;
    for (const TPointXY& p : chain) AddVertex(path, StraightVertex(toWorld(p)));
    tool = chain.back();
    haveTool = true;
    paths.push_back(std::move(path));
  }
}

// The circles of every wall at one distance, made once for all regions: each region's rings snap to
// them, and a drawing of thousands of pockets would otherwise index every wall again per region.
class TWallSnappers {
 public:
  TWallSnappers(std::vector<const TACurva*> walls, double tolerance) : Walls(std::move(walls)), Tolerance(tolerance) {}
  // Regions are computed on every core: the first to need a distance makes its snapper, the others
  // wait for it.
  const TArcSnapper& At(double offset) {
    const std::lock_guard<std::mutex> hold(Lock);
    for (const auto& [distance, snapper] : Made)
      if (distance == offset) return *snapper;
    Made.emplace_back(offset, std::make_unique<TArcSnapper>(Walls, offset, Tolerance));
    return *Made.back().second;
  }

 private:
  std::vector<const TACurva*> Walls;
  double Tolerance;
  std::mutex Lock;
  std::vector<std::pair<double, std::unique_ptr<TArcSnapper>>> Made;
};

// One pocket's cut at one level; allowed gets the region the tool's centre may reach.
TPathList PocketPaths(const TPolygonWithHoles& group, TWallSnappers& snappers, const TParametriOperazione& params,
                      const TToolpathTolerances& tol, TPolygonSetXY& allowed) {
  TPathList paths;
  const TPolygonSetXY region = RegionPolygons(group);
  const double d = params.CompOffset + params.StockXY;
  // Shrinking by a and then by b is shrinking by a + b: every ring further in is made from the last one,
  // a short step at a time, which keeps the polygon work small on traced outlines.
  allowed = OffsetPolygons(region, -d, TJoinKind::Round, tol.Chord);
  if (allowed.empty()) return paths;
  auto inset = [&](const TPolygonSetXY& from, double by) {
    return by > 1e-9 ? OffsetPolygons(from, -by, TJoinKind::Round, tol.Chord) : from;
  };
  const int finish = std::max(0, params.FinishCuts);
  const double finishSize = std::max(0.0, params.FinishSize);
  // The finish rings from the wall inwards: ring j lies at d + j * finishSize.
  std::vector<TPolygonSetXY> finishRings;
  if (finish > 0) {
    finishRings.push_back(allowed);
    for (int j = 1; j < finish; ++j) finishRings.push_back(inset(finishRings.back(), finishSize));
  }
  const double roughOffset = d + finish * finishSize;
  const TPolygonSetXY rough = finish > 0 ? inset(finishRings.back(), finishSize) : allowed;
  const double step = params.Tool.Diameter * params.StepOverPercent / 100;
  const bool reverse = !ClimbCut(params);  // a pocket's walls are cut as the inside of a contour

  if (params.PocketType == 1) {
    // Offset rings, one step apart, until nothing is left; a last ring half a step in catches the middle.
    // Clearing rings need not follow the walls as closely as the finish: each is thinned before the next
    // is made from it, and their arcs are coarser, all well within the step.
    const double roughTolerance = std::max(tol.Chord, step / 500);
    auto roughInset = [&](const TPolygonSetXY& from, double by) {
      return OffsetPolygons(ThinPolygons(from, roughTolerance), -by, TJoinKind::Round, roughTolerance);
    };
    std::vector<TPolygonSetXY> levels;
    if (step > 0 && !rough.empty()) {
      levels.push_back(rough);
      for (int k = 1; k < 100000; ++k) {
        CheckProgress(tol.Progress);
        TPolygonSetXY rings = roughInset(levels.back(), step);
        if (rings.empty()) {
          TPolygonSetXY half = roughInset(levels.back(), step / 2);
          if (!half.empty()) levels.push_back(std::move(half));
          break;
        }
        levels.push_back(std::move(rings));
      }
    }
    if (params.SpiralInOut) std::reverse(levels.begin(), levels.end());
    for (TPolygonSetXY& rings : levels) AddRings(std::move(rings), reverse, nullptr, allowed, tol, paths);
  } else {
    AddZigZag(rough, params.ZigZagAngle, step, paths);
    // The rough region's own boundary, unless a finish pass runs along it anyway.
    if (finish == 0 || finishSize > 0) {
      AddRings(rough, reverse, &snappers.At(roughOffset), allowed, tol, paths);
    }
  }
  for (int j = finish - 1; j >= 0; --j) {
    AddRings(finishRings[static_cast<std::size_t>(j)], reverse, &snappers.At(d + j * finishSize), allowed, tol, paths);
  }
  return paths;
}

}  // namespace

void PocketToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                    const TToolpathTolerances& tolerances, TEntryNotes* notes) {
  if (const std::string problem = EntryParamsProblem(params, OpKind::Pocket); !problem.empty())
    throw EEntryParams(problem);
  // Each closed chain's outline on its own, on every core; then those of three corners or more in the
  // chains' order.
  std::vector<std::vector<TPointXY>> each(chains.Count());
  ParallelFor(chains.Count(), [&](std::size_t i) {
    const TCatena& chain = chains[i];
    if (chain.Closed && chain.Count() >= 3) each[i] = ChainOutline(chain, tolerances.Chord, tolerances.Simplify);
  });
  TPolygonSetXY outlines;
  std::vector<const TACurva*> walls;
  for (std::size_t i = 0; i < chains.Count(); ++i) {
    if (each[i].size() < 3) continue;
    outlines.push_back(std::move(each[i]));
    walls.push_back(&chains[i]);
  }
  const std::vector<TPolygonWithHoles> groups = GroupOutlines(outlines, TFillRule::EvenOdd);
  // The regions are independent of each other: they are computed on every core, each into its own
  // place.
  std::vector<TPathList> perPocket(groups.size());
  std::vector<TPolygonSetXY> allowed(groups.size());
  TWallSnappers snappers(std::move(walls), tolerances.ArcSnap);
  std::atomic<std::size_t> done{0};
  ParallelFor(groups.size(), [&](std::size_t g) {
    CheckProgress(tolerances.Progress);
    perPocket[g] = PocketPaths(groups[g], snappers, params, tolerances, allowed[g]);
    ReportProgress(tolerances.Progress, ++done, groups.size());
  });

  const std::vector<double> levels = DepthLevels(params);
  const TEntryPlan plan = EntryPlanOf(params);
  const bool ccw = ClimbCut(params);
  auto emit = [&](std::size_t pocket, double z) {
    const std::size_t first = curves.Count();
    const TCurvaNci* previous = curves.Last();
    for (const TACurva& path : perPocket[pocket]) {
      auto curve = std::make_unique<TCurvaNci>();
      CopyContour(*curve, path);
      curve->Z = z;
      curves.Add(std::move(curve));
    }
    // Each region is entered by a helix placed where it fits without touching a wall or an island.
    const TPolygonSetXY& room = allowed[pocket];
    const double chord = tolerances.Chord;
    const THelixFinder finder = [&room, chord, ccw](const TCurvaNci& curve,
                                                    double radius) -> std::optional<THelixPlace> {
      const std::optional<TPointXY> centre = HelixCentreInside(room, curve.Vertices.front().Point, radius, chord);
      if (!centre) return std::nullopt;
      return THelixPlace{*centre, ccw};
    };
    AddEntries(curves, first, previous, plan, finder, notes, fmt::format("region {}", pocket + 1));
  };
  if (params.DepthCutOrder == 1) {
    for (double z : levels) {
      for (std::size_t pocket = 0; pocket < perPocket.size(); ++pocket) emit(pocket, z);
    }
  } else {
    for (std::size_t pocket = 0; pocket < perPocket.size(); ++pocket) {
      for (double z : levels) emit(pocket, z);
    }
  }
}

}  // namespace vorlan

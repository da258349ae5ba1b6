// What the generators share: the depth and side pass lists, rings fitted back into lines and arcs, the
// snapping of fitted arcs onto the chains' own circles, and the dispatch by operation kind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <fmt/format.h>

#include "geometry/ArcFit.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "platform/Tolerances.h"

namespace vorlan {

// Levels go from the top down, and the bottom is always last. For example, top 0, bottom -5,
// PassDepth 2 and PassCount 5 give -2 and -4; -6 stops the run, so the result is {-2, -4, -5}.
// PassCount 1 gives {-2, -5}.
std::vector<double> DepthLevels(const TParametriOperazione& params) {
  const double top = params.TopStock;
  const double bottom = params.DepthTotal;
  // An inverted range or an unusable count or depth gives a single pass at the bottom.
  if (!(bottom < top) || params.PassCount < 1 || !(params.PassDepth > 0)) return {bottom};
  // A count far beyond any real job is the sign of a damaged record; one pass is the safe reading.
  constexpr std::int32_t MaxPasses = 100000;
  if (params.PassCount > MaxPasses) return {bottom};
  std::vector<double> levels;
  for (std::int32_t k = 1; k <= params.PassCount; ++k) {
    const double z = top - k * params.PassDepth;
    // A level within 1e-9 of the bottom stops the run, so the bottom is not repeated.
    if (z <= bottom + 1e-9) break;
    levels.push_back(z);
  }
  levels.push_back(bottom);
  return levels;
}

// Offsets run from the outermost rough pass to the final offset d. For example, d 3, two rough
// passes of 1 and one finish pass of 0.5 give {4.5, 3.5, 3}.
std::vector<double> SidePassOffsets(const TParametriOperazione& params) {
  const double d = params.CompOffset + params.StockXY;
  const int finish = std::max(0, params.FinishCuts);
  const double finishSize = std::max(0.0, params.FinishSize);
  const int rough = std::max(1, params.RoughCuts);
  const double roughSize = std::max(0.0, params.RoughSize);
  std::vector<double> offsets;
  // An offset equal to the previous one, such as from a zero pass size, is dropped.
  auto add = [&](double off) {
    if (offsets.empty() || std::abs(offsets.back() - off) > 1e-9) offsets.push_back(off);
  };
  for (int i = rough - 1; i >= 0; --i) add(d + finish * finishSize + i * roughSize);
  for (int j = finish - 1; j >= 0; --j) add(d + j * finishSize);
  return offsets;
}

// ------------------------------------------------------------------------------------------ snapping

TPointXY ArcMiddle(const TPointXY& start, const TPointXY& end, const TPointXY& centre, std::int32_t kind) {
  const double r = DistanceXY(start, centre);
  const double a0 = std::atan2(start.Y - centre.Y, start.X - centre.X);
  const double a1 = std::atan2(end.Y - centre.Y, end.X - centre.X);
  double sweep = a1 - a0;
  // A positive kind means counter-clockwise. Equal ends give a full turn, and the middle is the
  // point opposite the start.
  if (kind > 0) {
    while (sweep <= 0) sweep += TwoPi;
  } else {
    while (sweep >= 0) sweep -= TwoPi;
  }
  const double a = a0 + sweep / 2;
  return MakeXY(centre.X + r * std::cos(a), centre.Y + r * std::sin(a));
}

TArcSnapper::TArcSnapper(const TListaCatene& chains, double offset, double tolerance) : Tolerance(tolerance) {
  // Each cell is at least 0.05 wide, and the Index is sorted so Find can use lower_bound per cell.
  Cell = std::max(0.05, 10 * tolerance);
  for (const auto& chain : chains) Add(*chain, offset);
  std::sort(Index.begin(), Index.end());
}

TArcSnapper::TArcSnapper(const std::vector<const TACurva*>& contours, double offset, double tolerance)
    : Tolerance(tolerance) {
  Cell = std::max(0.05, 10 * tolerance);
  for (const TACurva* contour : contours) Add(*contour, offset);
  std::sort(Index.begin(), Index.end());
}

void TArcSnapper::Add(const TACurva& contour, double offset) {
  auto push = [&](const TPointXY& centre, double radius) {
    // Circles with a radius at or below Tolerance are never registered, such as corner circles
    // when the offset is zero.
    if (!(radius > Tolerance)) return;
    const int id = static_cast<int>(Circles.size());
    Circles.push_back({centre, radius});
    // floor keeps negative coordinates in their own cells; truncation would merge the cells on
    // either side of zero.
    const auto ix = static_cast<long long>(std::floor(centre.X / Cell));
    const auto iy = static_cast<long long>(std::floor(centre.Y / Cell));
    Index.emplace_back(Key(ix, iy), id);
  };
  const std::vector<TAVertice>& v = contour.Vertices;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Corners round off about the corner point.
    push(v[i].Point, offset);
    if (i > 0 && v[i].Kind != VertexKind::Straight) {
      const double r = DistanceXY(v[i].Point, v[i].Centre);
      // Both the outward and the inward circle are registered, since the offset path can lie on
      // either side of the arc.
      push(v[i].Centre, r + offset);
      push(v[i].Centre, std::abs(r - offset));
    }
  }
}

// Looks in the 3x3 cells around the fitted centre. A circle is a candidate only when its centre is
// within one cell of the fitted centre, and both arc ends lie within Tolerance of it. The smallest
// end error wins, and on a tie the later circle wins.
const TArcSnapper::TCircle* TArcSnapper::Find(const TPointXY& start, const TPointXY& end,
                                              const TPointXY& fittedCentre) const {
  const auto ix = static_cast<long long>(std::floor(fittedCentre.X / Cell));
  const auto iy = static_cast<long long>(std::floor(fittedCentre.Y / Cell));
  const TCircle* best = nullptr;
  double bestError = Tolerance;
  for (long long dx = -1; dx <= 1; ++dx) {
    for (long long dy = -1; dy <= 1; ++dy) {
      const long long key = Key(ix + dx, iy + dy);
      // Since ids are at least 0, pairing the key with -1 finds the first entry of that cell.
      auto it = std::lower_bound(Index.begin(), Index.end(), std::make_pair(key, -1));
      for (; it != Index.end() && it->first == key; ++it) {
        const TCircle& c = Circles[static_cast<std::size_t>(it->second)];
        if (DistanceXY(c.Centre, fittedCentre) > Cell) continue;
        const double error =
            std::max(std::abs(DistanceXY(start, c.Centre) - c.Radius), std::abs(DistanceXY(end, c.Centre) - c.Radius));
        if (error <= bestError) {
          bestError = error;
          best = &c;
        }
      }
    }
  }
  return best;
}

// In the first pass, each arc gets a circle and takes its centre. In the second pass, the end
// points move radially onto that circle, so both steps need the full snapped table.
void TArcSnapper::Snap(TACurva& path) const {
  std::vector<TAVertice>& v = path.Vertices;
  const std::size_t n = v.size();
  if (n < 2 || Circles.empty()) return;
  // Indexed by vertex; entry 0 stays null because vertex 0 ends no piece.
  std::vector<const TCircle*> snapped(n, nullptr);
  for (std::size_t i = 1; i < n; ++i) {
    if (v[i].Kind == VertexKind::Straight) continue;
    snapped[i] = Find(v[i - 1].Point, v[i].Point, v[i].Centre);
    if (!snapped[i]) continue;
    // Two circles through the same ends can still part in between: the middles must agree too.
    const TPointXY fittedMiddle = ArcMiddle(v[i - 1].Point, v[i].Point, v[i].Centre, v[i].Kind);
    const TPointXY snappedMiddle = ArcMiddle(v[i - 1].Point, v[i].Point, snapped[i]->Centre, v[i].Kind);
    if (DistanceXY(fittedMiddle, snappedMiddle) > Tolerance) {
      snapped[i] = nullptr;
      continue;
    }
    v[i].Centre = snapped[i]->Centre;
  }
  // Wrapping only applies when the flag is set and the ends coincide.
  const bool closed = path.Closed && SamePointXYTol(v[0].Point, v[n - 1].Point, 1e-9);
  // The piece that ends at vertex i and the one that starts there, by vertex index (0: none).
  auto nextPiece = [&](std::size_t i) -> std::size_t { return i + 1 < n ? i + 1 : (closed ? 1 : 0); };
  for (std::size_t i = 1; i < n; ++i) {
    const TCircle* c = snapped[i];
    if (!c) continue;
    // Each end moves onto the circle unless the neighbouring piece is an arc snapped to another circle.
    auto project = [&](std::size_t at, std::size_t neighbour) {
      // A shared end is left alone when it already belongs to a different snapped circle, so
      // snapping one arc does not pull it off its neighbour.
      if (neighbour != 0 && snapped[neighbour] && snapped[neighbour] != c) return;
      const TPointXY r = SubXY(v[at].Point, c->Centre);
      const double len = std::hypot(r.X, r.Y);
      if (len <= 0) return;
      v[at].Point = AddXY(c->Centre, ScaleXY(r, c->Radius / len));
      // Moving one end of a closed path moves the other as well, keeping it closed.
      if (closed && at == n - 1) v[0].Point = v[at].Point;
      if (closed && at == 0) v[n - 1].Point = v[at].Point;
    };
    project(i, nextPiece(i));
    const std::size_t before = i - 1;
    const std::size_t previousPiece = before > 0 ? before : (closed ? n - 1 : 0);
    project(before, previousPiece);
  }
}

// ------------------------------------------------------------------------------------------ fitting

std::vector<TPointXY> ChainOutline(const TACurva& chain, double chordTolerance, double simplify) {
  const std::vector<TAVertice>& v = chain.Vertices;
  // With no simplification, the chain is flattened as it is.
  if (v.empty() || !(simplify > 0)) return FlattenContour(chain, chordTolerance);
  // Runs of straight segments are thinned; arcs keep their exact vertices.
  TACurva thinned;
  thinned.Closed = chain.Closed;
  std::vector<TPointXY> run{v[0].Point};
  auto flush = [&] {
    const std::vector<TPointXY> kept = ThinPolyline(run, simplify);
    // After the first run, the first kept point repeats the vertex already added, so it is
    // skipped.
    for (std::size_t i = thinned.Vertices.empty() ? 0 : 1; i < kept.size(); ++i)
      AddVertex(thinned, StraightVertex(kept[i]));
  };
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i].Kind == VertexKind::Straight) {
      run.push_back(v[i].Point);
      continue;
    }
    flush();
    AddVertex(thinned, v[i]);
    // A new straight run starts at the arc's end point.
    run.assign(1, v[i].Point);
  }
  flush();
  return FlattenContour(thinned, chordTolerance);
}

TPolygonSetXY ClosedChainsRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances,
                                 std::vector<std::string>* warnings, std::string_view openChainNote) {
  TPolygonSetXY outlines;
  // The chord never exceeds the chain tolerance.
  const double chord = std::min(tolerances.Chord, ChainTol());
  for (const auto& chain : chains) {
    CheckProgress(tolerances.Progress);
    if (!chain->Closed) {
      if (warnings) warnings->push_back(fmt::format("chain {} is open: {}; it was skipped", chain->ID, openChainNote));
      continue;
    }
    std::vector<TPointXY> points = ChainOutline(*chain, chord, tolerances.Simplify);
    // Outlines that flatten to fewer than three points are dropped.
    if (points.size() >= 3) outlines.push_back(std::move(points));
  }
  // The union also gives outlines counter-clockwise and holes clockwise.
  return BooleanPolygons(outlines, {}, TBooleanOp::Union, TFillRule::EvenOdd);
}

void RingToContour(const TPolygonXY& ring, double fitTolerance, double maxRadius, TACurva& contour) {
  ClearContour(contour);
  if (ring.size() < 3) return;
  std::vector<TPointXY> points(ring);
  // Repeating the first point makes the fitter see a closed ring.
  points.push_back(ring.front());
  const TFittedPath fitted = TArcFitter(fitTolerance, maxRadius).Fit(points);
  contour.Vertices.reserve(fitted.Pieces.size() + 1);
  AddVertex(contour, StraightVertex(fitted.Start));
  for (const TFitPiece& piece : fitted.Pieces) {
    if (piece.Kind == 0) {
      AddVertex(contour, StraightVertex(piece.Point));
    } else {
      AddVertex(contour, ArcVertex(piece.Kind, piece.Point, piece.Centre));
    }
  }
  contour.Closed = true;
  // Forces an exact closure, whatever small drift the fit left.
  if (contour.Count() >= 2) contour.Vertices.back().Point = contour.Vertices.front().Point;
}

void NewOperationParams(TParametriOperazione& params, std::uint8_t kind, const TDatiUtensile& tool) {
  CopyTool(tool, params.Tool);
  // A tool without PassZ steps 1 unit; for example, depth -1 in one pass.
  const double step = tool.PassZ > 0 ? tool.PassZ : 1;
  params.ZRapid = 5;
  params.TopStock = 0;
  params.DepthTotal = -step;
  params.DepthIncrement = step;
  params.CompOffset = tool.Diameter / 2;
  params.RoughCuts = 1;
  params.MaskTolerance = 0.02;
  params.PassCount = 1;
  params.PassDepth = step;
  if (kind == OpKind::Contour) {
    params.CompSide = CompensationSide::Outside;
    params.Method = 0;
  } else if (kind == OpKind::Pocket) {
    params.CompSide = CompensationSide::Inside;
    params.Method = MethodZigZag;
    params.StepOverPercent = 40;
    params.FinishCuts = 1;
    params.PocketType = 0;
  } else if (kind == OpKind::Drill) {
    params.CompSide = CompensationSide::None;
    params.CompOffset = 0;
  } else if (kind == OpKind::VCarve) {
    // The V follows the middle of the shape; the floor pocket, when there is one, steps over 40 %.
    params.CompSide = CompensationSide::None;
    params.CompOffset = 0;
    params.StepOverPercent = 40;
  }
  // Applied after the kind branch, so laser kinds always end with no compensation, no depth and
  // spindle speed 0.
  if (IsLaserKind(kind)) {
    params.CompSide = CompensationSide::None;
    params.CompOffset = 0;
    params.ZRapid = 0;
    params.DepthTotal = 0;
    params.DepthIncrement = 0;
    params.PassDepth = 0;
    params.Tool.SpindleSpeed = 0;
  }
}

// Returns the number of curves computed; 0 for a laser image or an unknown kind.
int ComputeToolpath(TOpManagerField& op, const TToolpathTolerances& tolerances, TEntryNotes* notes,
                    std::vector<std::string>* warnings) {
  // Computed aside: a generator that refuses the chains or the parameters leaves the operation's curves
  // as they were.
  TListaCurveNci computed;
  switch (op.OpKind) {
    case OpKind::Contour:
      ContourToolpath(op.Chains, op.Params, computed, tolerances, notes);
      break;
    case OpKind::Pocket:
      PocketToolpath(op.Chains, op.Params, computed, tolerances, notes);
      break;
    case OpKind::Drill:
      DrillToolpath(op.Chains, op.Params, computed, notes);
      break;
    case OpKind::VCarve:
      VCarveToolpath(op.Chains, op.Params, op.VCarve, computed, tolerances, notes, warnings);
      break;
    case OpKind::LaserCut:
      LaserCutToolpath(op.Chains, op.Params, op.Laser, computed, tolerances);
      break;
    case OpKind::LaserFill:
      LaserFillToolpath(op.Chains, op.Params, op.Laser, computed, tolerances, warnings);
      break;
    case OpKind::LaserImage:
      // Checked here so that the page and the command line refuse bad values before posting.
      if (const std::string problem = LaserSettingsProblem(op.OpKind, op.Laser, op.Params.Tool.FeedRate);
          !problem.empty())
        throw ELaserParams(problem);
      op.NcCurves.Clear();
      return 0;
    // An unknown kind leaves the operation's curves as they were.
    default:
      return 0;
  }
  op.NcCurves.Clear();
  for (auto& curve : computed) op.NcCurves.Add(std::move(curve));
  return static_cast<int>(op.NcCurves.Count());
}

TToolpathLengths ToolpathLengths(const TListaCurveNci& curves) {
  TToolpathLengths lengths;
  const TCurvaNci* before = nullptr;
  for (const auto& curve : curves) {
    // Empty curves are skipped and never become the previous curve.
    if (curve->Count() == 0) continue;
    // The gap from one curve's end to the next curve's start counts as rapid.
    if (before) lengths.Rapid += DistanceXY(before->Vertices.back().Point, curve->Vertices.front().Point);
    if (curve->CycleCode == NcCycle::None) {
      lengths.Cut += ContourLength(*curve);
    } else {
      // A cycle curve's moves between holes count as rapid, not cut.
      for (std::size_t i = 1; i < curve->Count(); ++i)
        lengths.Rapid += DistanceXY(curve->Vertices[i - 1].Point, curve->Vertices[i].Point);
    }
    before = curve.get();
  }
  return lengths;
}

}  // namespace vorlan

namespace vorlan {

void StartRingNear(TPolygonXY& ring, const TPointXY& p) {
  if (ring.empty()) return;
  std::size_t best = 0;
  // The first nearest vertex wins a tie, since only a strictly smaller distance replaces it.
  double bestDistance = DistanceSqrXY(ring[0], p);
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const double d = DistanceSqrXY(ring[i], p);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // The ring is rotated, not reordered, so its direction is kept.
  std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(best), ring.end());
}

// Uses the nonzero winding number summed over all rings. With holes clockwise, as
// ClosedChainsRegion gives them, a point in a hole sums to 0.
bool PointInsideRegion(const TPointXY& p, const TPolygonSetXY& region) {
  int winding = 0;
  for (const TPolygonXY& polygon : region) {
    const std::size_t n = polygon.size();
    // j starts at the last vertex, so the closing edge is tested; an empty ring does not run the
    // loop.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const TPointXY& a = polygon[j];
      const TPointXY& b = polygon[i];
      const double side = CrossXY(SubXY(b, a), SubXY(p, a));
      if (a.Y <= p.Y) {
        // An upward edge with p to its left counts +1, and a downward edge with p to its right
        // counts -1.
        if (b.Y > p.Y && side > 0) ++winding;
      } else if (b.Y <= p.Y && side < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

bool SegmentCrossesBoundary(const TPointXY& a, const TPointXY& b, const TPolygonSetXY& region) {
  const TPointXY ab = SubXY(b, a);
  constexpr double eps = 1e-9;
  for (const TPolygonXY& polygon : region) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const TPointXY& c = polygon[j];
      const TPointXY cd = SubXY(polygon[i], c);
      const double denom = CrossXY(ab, cd);
      // Parallel and collinear edges never count as a crossing.
      if (std::abs(denom) < 1e-18) continue;
      const TPointXY ac = SubXY(c, a);
      const double t = CrossXY(ac, cd) / denom;
      const double u = CrossXY(ac, ab) / denom;
      // t is strict, so the segment may end on the boundary; u is inclusive, so passing through a
      // ring vertex still counts.
      if (t > eps && t < 1 - eps && u >= -eps && u <= 1 + eps) return true;
    }
  }
  return false;
}

bool SegmentInsideRegion(const TPointXY& a, const TPointXY& b, const TPolygonSetXY& region) {
  // Without a crossing, the segment lies wholly on one side, so testing the midpoint decides it.
  return !SegmentCrossesBoundary(a, b, region) && PointInsideRegion(MidPointXY(a, b), region);
}

}  // namespace vorlan

// The contour generator: the chain on the line, or offset outside or inside by the compensation with its
// side passes, each pass given its lead-in and lead-out and cut at every depth level; with sides by
// nesting, outlines of material outside and holes inside. What a closed chain holds is cut before it,
// and otherwise the nearest cut goes next.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <span>

#include <fmt/format.h>

#include "geometry/ArcFit.h"
#include "geometry/ContourOffset.h"
#include "geometry/CutOrder.h"
#include "geometry/Vector2D.h"
#include "machining/EntryMoves.h"
#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"
#include "platform/ParallelFor.h"

namespace vorlan {

namespace {

namespace LeadKind {
constexpr int None = 0;
constexpr int Line = 1;
constexpr int Arc = 2;
}  // namespace LeadKind

// One pass of one chain, ready to be cut at any height once its leads are on.
struct TPassPath {
  TACurva Path;
  bool Reversible = false;  // an open path that may run backwards on the next level
  bool NeedsLeads = false;  // an offset path whose leads come once its start is settled
  bool ClosedRing = false;  // a closed ring, its leads checked against Region
  bool LeftIsWaste = false;
  bool Outside = false;
  TPolygonSetXY Region;
};

// The passes of one chain.
struct TFeature {
  std::vector<TPassPath> Passes;
  bool MovableStart = false;  // a closed path that may start where the tool is nearest
};

// Whether the cut runs with the cutter's edge meeting the material head-on (climb): the method's choice,
// turned round when the spindle runs counter-clockwise.
bool ClimbCut(const TParametriOperazione& params) {
  const bool climb = params.Method != 2;
  return params.Tool.SpindleDir == SpindleDirection::CounterClockwise ? !climb : climb;
}

TPointXY StartTangent(const TACurva& path) {
  const std::vector<TAVertice>& v = path.Vertices;
  return UnitXY(VertexTangent(v[0].Point, v[0], v[1]));
}

TPointXY EndTangent(const TACurva& path) {
  const std::vector<TAVertice>& v = path.Vertices;
  const std::size_t n = v.size();
  return UnitXY(VertexTangent(v[n - 1].Point, v[n - 2], v[n - 1]));
}

// The middle of the segment that ends at vertex.
TPointXY SegmentMiddle(const TPointXY& from, const TAVertice& vertex) {
  if (vertex.Kind == VertexKind::Straight) return MidPointXY(from, vertex.Point);
  return ArcMiddle(from, vertex.Point, vertex.Centre, vertex.Kind);
}

// Starts a closed path in the middle of its longest segment.
void StartAtMiddle(TACurva& path) {
  std::vector<TAVertice>& v = path.Vertices;
  if (v.size() < 2) return;
  std::size_t longest = 1;
  double longestLength = -1;
  for (std::size_t i = 1; i < v.size(); ++i) {
    TACurva piece;
    AddVertex(piece, v[i - 1]);
    AddVertex(piece, v[i]);
    const double length = ContourLength(piece);
    if (length > longestLength) {
      longestLength = length;
      longest = i;
    }
  }
  if (longest > 1) RotateContourStart(path, static_cast<int>(longest - 1));
  const TPointXY middle = SegmentMiddle(v[0].Point, v[1]);
  std::vector<TAVertice> result;
  result.reserve(v.size() + 1);
  result.push_back(StraightVertex(middle));
  for (std::size_t i = 1; i < v.size(); ++i) result.push_back(v[i]);
  TAVertice closing = v[1];
  closing.Point = middle;
  result.push_back(closing);
  v = std::move(result);
}

// Whether a lead stays in the waste: inside the offset region for an inside cut, outside it for an
// outside cut (touching the path where it joins allowed).
bool LeadInWaste(const TACurva& lead, const TPolygonSetXY& region, bool outside) {
  const std::vector<TPointXY> points = FlattenContour(lead, 0.001);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (SegmentCrossesBoundary(points[i], points[i + 1], region)) return false;
    if (PointInsideRegion(MidPointXY(points[i], points[i + 1]), region) == outside) return false;
  }
  return true;
}

// The lead from the waste to s (entering) or from s into the waste (leaving), of the kind asked, or a
// line when an arc would cut into the part, or none when a line would too. t is the direction of travel
// at s, n points into the waste.
std::vector<TAVertice> Lead(bool entering, int kind, double size, const TPointXY& s, const TPointXY& t,
                            const TPointXY& n, const TPolygonSetXY& region, bool outside) {
  // A kind this version does not know is no lead.
  if (kind < LeadKind::None || kind > LeadKind::Arc) return {};
  for (int k = kind; k >= LeadKind::Line && size > 0; --k) {
    TACurva lead;
    const TPointXY c = AddXY(s, ScaleXY(n, size));
    const int arcKind = CrossXY(SubXY(s, c), t) > 0 ? VertexKind::ArcCCW : VertexKind::ArcCW;
    if (k == LeadKind::Arc) {
      // A quarter circle that meets the path tangentially.
      if (entering) {
        AddVertex(lead, StraightVertex(SubXY(c, ScaleXY(t, size))));
        AddVertex(lead, ArcVertex(arcKind, s, c));
      } else {
        AddVertex(lead, StraightVertex(s));
        AddVertex(lead, ArcVertex(arcKind, AddXY(c, ScaleXY(t, size)), c));
      }
    } else {
      AddVertex(lead, StraightVertex(entering ? c : s));
      AddVertex(lead, StraightVertex(entering ? s : c));
    }
    if (LeadInWaste(lead, region, outside)) return lead.Vertices;
  }
  return {};
}

// Adds the lead-in before and the lead-out after a closed path.
void AddLeads(TACurva& path, const TParametriOperazione& params, bool leftIsWaste, const TPolygonSetXY& region,
              bool outside) {
  const std::vector<TAVertice> body = path.Vertices;
  if (body.size() < 2) return;
  auto wasteNormal = [&](const TPointXY& t) { return leftIsWaste ? PerpLeftXY(t) : PerpRightXY(t); };
  const TPointXY s = body.front().Point;
  const TPointXY ts = StartTangent(path);
  std::vector<TAVertice> result =
      Lead(true, params.LeadInType, params.LeadInSize, s, ts, wasteNormal(ts), region, outside);
  if (result.empty()) result.push_back(StraightVertex(s));
  for (std::size_t i = 1; i < body.size(); ++i) result.push_back(body[i]);
  const TPointXY te = EndTangent(path);
  const std::vector<TAVertice> out =
      Lead(false, params.LeadOutType, params.LeadOutSize, body.back().Point, te, wasteNormal(te), region, outside);
  for (std::size_t i = 1; i < out.size(); ++i) result.push_back(out[i]);
  path.Vertices = std::move(result);
  path.Closed = false;
}

// Offsetting by a and then by b is offsetting by a + b. A short first step turns a ragged traced
// outline into a smooth one that thins well, so the long second step has few corners to work on. Only
// big outlines go that way: a drawn one keeps its corners as exact arcs of the offset.
TPolygonSetXY StagedOffset(const TPolygonSetXY& region, double delta, const TToolpathTolerances& tol) {
  constexpr double FirstStep = 0.05;
  constexpr std::size_t BigOutline = 5000;
  std::size_t corners = 0;
  for (const TPolygonXY& polygon : region) corners += polygon.size();
  if (corners < BigOutline || std::abs(delta) <= 4 * FirstStep)
    return OffsetPolygons(region, delta, TJoinKind::Round, tol.Chord);
  const double first = delta > 0 ? FirstStep : -FirstStep;
  const TPolygonSetXY smooth = ThinPolygons(OffsetPolygons(region, first, TJoinKind::Round, tol.Chord), tol.Simplify);
  return OffsetPolygons(smooth, delta - first, TJoinKind::Round, tol.Chord);
}

// The climb direction of an offset path: the part must be on the right of a climb cut. For a closed
// chain run counter-clockwise, and for an open chain in its own direction, the material lies on the left.
bool ReverseForClimb(bool outside, const TParametriOperazione& params) {
  return outside == ClimbCut(params);
}

// Makes the closed path start at its point nearest to p, splitting the segment there.
void StartPathNear(TACurva& path, const TPointXY& p) {
  std::vector<TAVertice>& v = path.Vertices;
  const std::size_t n = v.size();
  if (n < 3) return;
  TContourNearest nearest;
  if (!NearestPointOnContour(path, p, nearest) || nearest.VertexIndex < 1) return;
  const auto k = static_cast<std::size_t>(nearest.VertexIndex);
  const TPointXY q = nearest.Point;
  constexpr double Close = 1e-6;
  if (DistanceXY(q, v[k].Point) <= Close) {
    if (k < n - 1) RotateContourStart(path, static_cast<int>(k));
    return;
  }
  if (DistanceXY(q, v[k - 1].Point) <= Close) {
    if (k - 1 > 0) RotateContourStart(path, static_cast<int>(k - 1));
    return;
  }
  std::vector<TAVertice> result;
  result.reserve(n + 1);
  result.push_back(StraightVertex(q));
  for (std::size_t i = k; i < n; ++i) result.push_back(v[i]);
  for (std::size_t i = 1; i < k; ++i) result.push_back(v[i]);
  TAVertice closing = v[k];
  closing.Point = q;
  result.push_back(closing);
  v = std::move(result);
}

// The passes of one chain, first cut first, without their leads: closed offset rings get them once
// their start is known.
TFeature ChainPasses(const TCatena& source, const std::vector<TPointXY>& outline, bool reverseList, std::int32_t side,
                     const TParametriOperazione& params, const TToolpathTolerances& tol) {
  TFeature feature;
  std::vector<TPassPath>& passes = feature.Passes;
  TCatena chain;
  CopyContour(chain, source);
  if (reverseList) ReverseContour(chain);
  if (chain.Count() < 2) return feature;

  const bool closed = chain.Closed;
  const bool fixedStart = (source.Aux & ChainAux::FixedStart) != 0;
  if (side == CompensationSide::None) {
    TPassPath pass;
    CopyContour(pass.Path, chain);
    pass.Reversible = !closed;
    passes.push_back(std::move(pass));
    feature.MovableStart = closed && !fixedStart;
    return feature;
  }

  const bool outside = side == CompensationSide::Outside;
  const bool reverse = ReverseForClimb(outside, params);
  if (!closed) {
    // To the right of the chain's direction outside, to the left inside.
    const bool wasteOnRight = outside != reverse;
    for (double off : SidePassOffsets(params)) {
      if (!(off > 0)) continue;
      const TArcSnapper snapper(std::vector<const TACurva*>{&chain}, off, tol.ArcSnap);
      for (const std::vector<TPointXY>& points : OffsetOpenContour(chain, outside ? off : -off, tol.Chord)) {
        if (points.size() < 2) continue;
        TPassPath pass;
        const TFittedPath fitted = TArcFitter(tol.Fit, tol.MaxArcRadius).Fit(points);
        AddVertex(pass.Path, StraightVertex(fitted.Start));
        for (const TFitPiece& piece : fitted.Pieces)
          AddVertex(pass.Path,
                    piece.Kind == 0 ? StraightVertex(piece.Point) : ArcVertex(piece.Kind, piece.Point, piece.Centre));
        if (pass.Path.Count() < 2) continue;
        snapper.Snap(pass.Path);
        if (reverse) ReverseContour(pass.Path);
        pass.Path.Reversed = false;
        pass.NeedsLeads = true;
        pass.LeftIsWaste = !wasteOnRight;
        pass.Outside = true;  // no region: any lead into the waste side is taken
        passes.push_back(std::move(pass));
      }
    }
    return feature;
  }

  // The outline the nesting used (either direction: the union orients it).
  const TPolygonSetXY region = BooleanPolygons({outline}, {}, TBooleanOp::Union);
  // Natural ring orientation keeps the offset region on the left.
  const bool regionOnLeft = !reverse;
  const bool leftIsWaste = outside ? !regionOnLeft : regionOnLeft;
  const TPointXY chainStart = chain.Vertices.front().Point;

  for (double off : SidePassOffsets(params)) {
    if (!(off >= 0)) continue;
    TPolygonSetXY rings = StagedOffset(region, outside ? off : -off, tol);
    const TArcSnapper snapper(std::vector<const TACurva*>{&chain}, off, tol.ArcSnap);
    for (TPolygonXY ring : rings) {
      if (reverse) std::reverse(ring.begin(), ring.end());
      StartRingNear(ring, chainStart);
      TPassPath pass;
      RingToContour(ring, tol.Fit, tol.MaxArcRadius, pass.Path);
      if (pass.Path.Count() < 2) continue;
      snapper.Snap(pass.Path);
      if (params.LeadInOutMid) StartAtMiddle(pass.Path);
      pass.NeedsLeads = true;
      pass.ClosedRing = true;
      pass.LeftIsWaste = leftIsWaste;
      pass.Outside = outside;
      pass.Region = rings;
      passes.push_back(std::move(pass));
    }
  }
  feature.MovableStart = !fixedStart && !params.LeadInOutMid;
  return feature;
}

// Adds the lead-in before and the lead-out after an open offset path.
void AddOpenLeads(TACurva& path, const TParametriOperazione& params, bool leftIsWaste) {
  const std::vector<TAVertice> body = path.Vertices;
  if (body.size() < 2) return;
  auto wasteNormal = [&](const TPointXY& t) { return leftIsWaste ? PerpLeftXY(t) : PerpRightXY(t); };
  const TPolygonSetXY none;
  const TPointXY ts = StartTangent(path);
  std::vector<TAVertice> result =
      Lead(true, params.LeadInType, params.LeadInSize, body.front().Point, ts, wasteNormal(ts), none, true);
  if (result.empty()) result.push_back(StraightVertex(body.front().Point));
  for (std::size_t i = 1; i < body.size(); ++i) result.push_back(body[i]);
  const TPointXY te = EndTangent(path);
  const std::vector<TAVertice> out =
      Lead(false, params.LeadOutType, params.LeadOutSize, body.back().Point, te, wasteNormal(te), none, true);
  for (std::size_t i = 1; i < out.size(); ++i) result.push_back(out[i]);
  path.Vertices = std::move(result);
}

void Emit(TListaCurveNci& curves, const TACurva& path, double z, bool backwards) {
  auto curve = std::make_unique<TCurvaNci>();
  CopyContour(*curve, path);
  if (backwards) ReverseContour(*curve);
  curve->Reversed = false;
  curve->Aux = static_cast<std::uint16_t>(curve->Aux & ~NcCurveAux::KeepDown);
  curve->Z = z;
  curve->CycleCode = NcCycle::None;
  curves.Add(std::move(curve));
}

struct TBoxedPath {
  std::vector<TPointXY> Points;
  double MinX, MinY, MaxX, MaxY;
};

// Whether the move from a to b crosses one of the paths farther than margin from both its ends. Within
// margin (the tool radius) of an end the tool is still over the groove it rises from or goes down into.
bool MoveCrossesPaths(const TPointXY& a, const TPointXY& b, std::span<const TBoxedPath> paths, double margin) {
  const TPointXY ab = SubXY(b, a);
  const double length = std::hypot(ab.X, ab.Y);
  if (!(length > 2 * margin)) return false;
  const double t0 = margin / length, t1 = 1 - margin / length;
  for (const TBoxedPath& path : paths) {
    if (std::max(a.X, b.X) < path.MinX || std::min(a.X, b.X) > path.MaxX || std::max(a.Y, b.Y) < path.MinY ||
        std::min(a.Y, b.Y) > path.MaxY)
      continue;
    for (std::size_t i = 0; i + 1 < path.Points.size(); ++i) {
      const TPointXY& c = path.Points[i];
      const TPointXY cd = SubXY(path.Points[i + 1], c);
      const TPointXY ac = SubXY(c, a);
      const double denom = CrossXY(ab, cd);
      if (std::abs(denom) < 1e-18) {
        // In line: a move along a cut runs in its groove.
        if (std::abs(CrossXY(ac, ab)) < 1e-12 * (DotXY(ab, ab) + 1)) {
          const double s0 = DotXY(ac, ab) / DotXY(ab, ab);
          const double s1 = DotXY(SubXY(path.Points[i + 1], a), ab) / DotXY(ab, ab);
          if (std::max(s0, s1) > t0 && std::min(s0, s1) < t1) return true;
        }
        continue;
      }
      const double t = CrossXY(ac, cd) / denom;
      const double u = CrossXY(ac, ab) / denom;
      if (t > t0 && t < t1 && u >= 0 && u <= 1) return true;
    }
  }
  return false;
}

// Marks the curves the tool may reach at the keep-down height: the move from the end of the curve
// before crosses no path cut before it (beyond the grooves at its ends), so it passes over no groove
// and no piece the cuts may have freed. Paths still to be cut are only flat material under the tool.
void MarkKeepDown(TListaCurveNci& curves, double margin) {
  std::vector<TBoxedPath> paths;
  for (const auto& curve : curves) {
    TBoxedPath path;
    path.Points = FlattenContour(*curve, 0.01);
    if (path.Points.empty()) {
      path.MinX = path.MinY = 1;
      path.MaxX = path.MaxY = -1;  // an empty box: nothing to cross
      paths.push_back(std::move(path));
      continue;
    }
    path.MinX = path.MaxX = path.Points[0].X;
    path.MinY = path.MaxY = path.Points[0].Y;
    for (const TPointXY& p : path.Points) {
      path.MinX = std::min(path.MinX, p.X);
      path.MaxX = std::max(path.MaxX, p.X);
      path.MinY = std::min(path.MinY, p.Y);
      path.MaxY = std::max(path.MaxY, p.Y);
    }
    paths.push_back(std::move(path));
  }
  for (std::size_t k = 1; k < curves.Count(); ++k) {
    const TCurvaNci& before = curves[k - 1];
    TCurvaNci& curve = curves[k];
    if (before.Count() == 0 || curve.Count() == 0) continue;
    const TPointXY a = before.Vertices.back().Point;
    const TPointXY b = curve.Vertices.front().Point;
    if (DistanceXY(a, b) <= 1e-9) continue;
    if (!MoveCrossesPaths(a, b, std::span<const TBoxedPath>(paths.data(), k), margin))
      curve.Aux |= NcCurveAux::KeepDown;
  }
}

// Where an entry helix fits for a closed ring's pass: tangent to the curve's first move, on the side
// whose circle keeps clear of the offset ring (inside it for an inside cut, outside for an outside cut).
THelixFinder RingHelixFinder(const TPassPath& pass, const TToolpathTolerances& tol) {
  return [&pass, tol](const TCurvaNci& curve, double radius) -> std::optional<THelixPlace> {
    if (!pass.ClosedRing || pass.Region.empty() || curve.Count() < 2) return std::nullopt;
    const TPointXY s = curve.Vertices[0].Point;
    const TPointXY t = UnitXY(VertexTangent(s, curve.Vertices[0], curve.Vertices[1]));
    // The circle touches the ring only where the cut runs anyway.
    const double margin = std::min(1e-3, radius * 1e-2);
    const TPolygonSetXY room =
        OffsetPolygons(pass.Region, pass.Outside ? radius - margin : -(radius - margin), TJoinKind::Round, tol.Chord);
    for (const bool left : {true, false}) {
      const TPointXY c = AddXY(s, ScaleXY(left ? PerpLeftXY(t) : PerpRightXY(t), radius));
      const bool inside = PointInsideRegion(c, room);
      if (pass.Outside ? !inside : inside) return THelixPlace{c, left};
    }
    return std::nullopt;
  };
}

}  // namespace

std::vector<TNestOutline> ChainNestOutlines(const TListaCatene& chains, const TToolpathTolerances& tolerances) {
  // Each chain's outline on its own: on every core.
  std::vector<TNestOutline> outlines(chains.Count());
  ParallelFor(chains.Count(), [&](std::size_t i) {
    CheckProgress(tolerances.Progress);
    outlines[i].Closed = chains[i].Closed;
    outlines[i].Points = ChainOutline(chains[i], tolerances.Chord, tolerances.Simplify);
  });
  return outlines;
}

std::string CrossingMessage(const TListaCatene& chains, const TNesting& nesting) {
  std::string text;
  std::size_t named = 0;
  for (const auto& [a, b] : nesting.Crossings) {
    if (named == 5) {
      text += fmt::format("; and {} more", nesting.Crossings.size() - named);
      break;
    }
    if (!text.empty()) text += "; ";
    const std::int32_t idA = chains[static_cast<std::size_t>(a)].ID;
    const std::int32_t idB = chains[static_cast<std::size_t>(b)].ID;
    text += a == b ? fmt::format("chain {} crosses itself", idA) : fmt::format("chains {} and {} cross", idA, idB);
    ++named;
  }
  return "Parts and holes cannot be told apart: " + text +
         ". Mend the drawing or choose another compensation side; nothing was computed.";
}

void ContourToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                     const TToolpathTolerances& tolerances, TEntryNotes* notes) {
  if (const std::string problem = EntryParamsProblem(params, OpKind::Contour); !problem.empty())
    throw EEntryParams(problem);
  const std::vector<double> levels = DepthLevels(params);
  // The outlines serve the nesting and then the offsets.
  const std::vector<TNestOutline> outlines = ChainNestOutlines(chains, tolerances);
  const TNesting nesting = NestOutlines(outlines);
  const bool partSides = PartSides(params);
  if (partSides && !nesting.Clean()) throw EChainsCross(CrossingMessage(chains, nesting));

  // The chains' passes are independent of each other: they are computed on every core, each into its
  // own place.
  std::vector<TFeature> features(chains.Count());
  std::atomic<std::size_t> done{0};
  ParallelFor(chains.Count(), [&](std::size_t i) {
    CheckProgress(tolerances.Progress);
    const TCatena& chain = chains[i];
    // A side this version does not know cuts on the line.
    std::int32_t side = params.CompSide == CompensationSide::Outside || params.CompSide == CompensationSide::Inside
                            ? params.CompSide
                            : CompensationSide::None;
    if (partSides)
      side = !chain.Closed               ? CompensationSide::None
             : nesting.Depth[i] % 2 == 0 ? CompensationSide::Outside
                                         : CompensationSide::Inside;
    features[i] = ChainPasses(chain, outlines[i].Points, chains.ReverseDirection, side, params, tolerances);
    ReportProgress(tolerances.Progress, ++done, chains.Count());
  });

  // The order: holders after what they hold, otherwise nearest next.
  std::vector<TCutItem> items(features.size());
  const bool depthFirst = params.DepthCutOrder != 1;
  for (std::size_t i = 0; i < features.size(); ++i) {
    TCutItem& item = items[i];
    item.Parent = nesting.Parent[i];
    const std::vector<TPassPath>& passes = features[i].Passes;
    if (passes.empty()) continue;
    item.Start = passes.front().Path.Vertices.front().Point;
    item.End = passes.back().Path.Vertices.back().Point;
    if (features[i].MovableStart) {
      item.Ring = FlattenContour(passes.front().Path, 0.01);
      if (item.Ring.size() > 1) item.Ring.pop_back();
    }
    const bool reversible = passes.size() == 1 && passes.front().Reversible;
    item.Reversible = reversible;
    // An open path cut back and forth an even number of times comes back to its start.
    if (reversible && depthFirst && levels.size() % 2 == 0) item.End = item.Start;
  }
  std::vector<TCutStep> order = OrderCuts(items, MakeXY(0, 0));
  if (KeepDown(params)) {
    // A closed cut entered where it is nearest the tool comes up facing back the way the tool came, so
    // the move on would cross the loop just cut and go up. Started where it faces the next cut instead,
    // the move on crosses nothing and may stay down.
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
      const TCutItem& item = items[static_cast<std::size_t>(order[k].Item)];
      if (item.Ring.size() < 3) continue;
      const TPolygonSetXY loop{item.Ring};
      const TPointXY next = order[k + 1].Entry;
      if (!SegmentCrossesBoundary(order[k].Exit, next, loop)) continue;
      const TPointXY facing = NearestOnRing(item.Ring, next);
      if (SegmentCrossesBoundary(facing, next, loop)) continue;
      order[k].Entry = order[k].Exit = facing;
    }
  }

  for (const TCutStep& step : order) {
    TFeature& feature = features[static_cast<std::size_t>(step.Item)];
    TPointXY at = step.Entry;
    for (TPassPath& pass : feature.Passes) {
      if (feature.MovableStart && pass.Path.Closed) StartPathNear(pass.Path, at);
      if (step.Reversed) {
        ReverseContour(pass.Path);
        pass.Path.Reversed = false;
      }
      if (pass.NeedsLeads) {
        if (pass.ClosedRing)
          AddLeads(pass.Path, params, pass.LeftIsWaste, pass.Region, pass.Outside);
        else
          AddOpenLeads(pass.Path, params, pass.LeftIsWaste);
        pass.NeedsLeads = false;
      }
      if (!pass.Path.Vertices.empty()) at = pass.Path.Vertices.back().Point;
    }
  }

  const bool tabs = params.MakeTabs && !params.Tabs.Empty() && params.Tabs.TabWidth > 0;
  const double diameter = params.Tool.Diameter > 0 ? params.Tool.Diameter : 2 * std::abs(params.CompOffset);
  double reach = 0;
  for (double offset : SidePassOffsets(params)) reach = std::max(reach, std::abs(offset));
  const TEntryPlan plan = EntryPlanOf(params);
  // An open path runs back and forth, so each level starts where the last one ended. Each pass is lifted
  // over the tabs first, and its pieces then get their entries, so that no entry runs over a tab.
  auto cutFeature = [&](std::size_t item, std::size_t level) {
    for (const TPassPath& pass : features[item].Passes) {
      TListaCurveNci pieces;
      Emit(pieces, pass.Path, levels[level], pass.Reversible && level % 2 == 1);
      if (tabs)
        LiftOverTabs(pieces, params.Tabs, params.DepthTotal + tolerances.TabHeight, params.Tabs.TabWidth + diameter,
                     reach + diameter / 2 + 1e-3);
      AddEntries(pieces, 0, curves.Last(), plan, RingHelixFinder(pass, tolerances), notes,
                 fmt::format("chain {}", chains[item].ID));
      for (auto& piece : pieces) curves.Add(std::move(piece));
    }
  };
  if (!depthFirst) {
    for (std::size_t level = 0; level < levels.size(); ++level)
      for (const TCutStep& step : order) cutFeature(static_cast<std::size_t>(step.Item), level);
  } else {
    for (const TCutStep& step : order)
      for (std::size_t level = 0; level < levels.size(); ++level)
        cutFeature(static_cast<std::size_t>(step.Item), level);
  }
  if (KeepDown(params)) {
    const double radius = params.Tool.Diameter > 0 ? params.Tool.Diameter / 2 : std::abs(params.CompOffset);
    MarkKeepDown(curves, radius);
  }
}

}  // namespace vorlan

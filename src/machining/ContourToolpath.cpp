// The contour generator: the chain on the line, or offset outside or inside by the compensation with its
// side passes, each pass given its lead-in and lead-out and cut at every depth level.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/Vector2D.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"

namespace vorlan {

namespace {

namespace LeadKind {
constexpr int None = 0;
constexpr int Line = 1;
constexpr int Arc = 2;
}  // namespace LeadKind

// One pass of one chain, ready to be cut at any height.
struct TPassPath {
  TACurva Path;
  bool Reversible = false;  // an open path that may run backwards on the next level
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

// The passes of one chain, first cut first.
std::vector<TPassPath> ChainPasses(const TCatena& source, bool reverseList, const TParametriOperazione& params,
                                   const TToolpathTolerances& tol) {
  std::vector<TPassPath> passes;
  TCatena chain;
  CopyContour(chain, source);
  if (reverseList) ReverseContour(chain);
  if (chain.Count() < 2) return passes;

  const bool closed = chain.Closed;
  // A side this version does not know cuts on the line.
  if ((params.CompSide != CompensationSide::Outside && params.CompSide != CompensationSide::Inside) || !closed) {
    TPassPath pass;
    CopyContour(pass.Path, chain);
    pass.Reversible = !closed;
    passes.push_back(std::move(pass));
    return passes;
  }

  const bool outside = params.CompSide == CompensationSide::Outside;
  const TPolygonSetXY region = BooleanPolygons({ChainOutline(chain, tol.Chord, tol.Simplify)}, {}, TBooleanOp::Union);
  // Natural ring orientation keeps the offset region on the left; the part must be on the right of a climb
  // cut, which is the region's side outside and the far side inside.
  const bool reverse = outside == ClimbCut(params);
  const bool regionOnLeft = !reverse;
  const bool leftIsWaste = outside ? !regionOnLeft : regionOnLeft;
  const TPointXY chainStart = chain.Vertices.front().Point;

  for (double off : SidePassOffsets(params)) {
    if (!(off >= 0)) continue;
    const TPolygonSetXY rings = StagedOffset(region, outside ? off : -off, tol);
    const TArcSnapper snapper(std::vector<const TACurva*>{&chain}, off, tol.ArcSnap);
    for (TPolygonXY ring : rings) {
      if (reverse) std::reverse(ring.begin(), ring.end());
      StartRingNear(ring, chainStart);
      TPassPath pass;
      RingToContour(ring, tol.Fit, tol.MaxArcRadius, pass.Path);
      if (pass.Path.Count() < 2) continue;
      snapper.Snap(pass.Path);
      if (params.LeadInOutMid) StartAtMiddle(pass.Path);
      AddLeads(pass.Path, params, leftIsWaste, rings, outside);
      passes.push_back(std::move(pass));
    }
  }
  return passes;
}

void Emit(TListaCurveNci& curves, const TACurva& path, double z, bool backwards) {
  auto curve = std::make_unique<TCurvaNci>();
  CopyContour(*curve, path);
  if (backwards) ReverseContour(*curve);
  curve->Reversed = false;
  curve->Z = z;
  curve->CycleCode = NcCycle::None;
  curves.Add(std::move(curve));
}

}  // namespace

void ContourToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                     const TToolpathTolerances& tolerances) {
  const std::vector<double> levels = DepthLevels(params);
  std::vector<std::vector<TPassPath>> perChain;
  for (const auto& chain : chains) perChain.push_back(ChainPasses(*chain, chains.ReverseDirection, params, tolerances));

  // An open path runs back and forth, so each level starts where the last one ended.
  auto cutChain = [&](std::vector<TPassPath>& passes, std::size_t level) {
    for (const TPassPath& pass : passes) Emit(curves, pass.Path, levels[level], pass.Reversible && level % 2 == 1);
  };
  if (params.DepthCutOrder == 1) {
    for (std::size_t level = 0; level < levels.size(); ++level) {
      for (auto& passes : perChain) cutChain(passes, level);
    }
  } else {
    for (auto& passes : perChain) {
      for (std::size_t level = 0; level < levels.size(); ++level) cutChain(passes, level);
    }
  }
  if (params.MakeTabs && !params.Tabs.Empty() && params.Tabs.TabWidth > 0) {
    const double diameter = params.Tool.Diameter > 0 ? params.Tool.Diameter : 2 * std::abs(params.CompOffset);
    double reach = 0;
    for (double offset : SidePassOffsets(params)) reach = std::max(reach, std::abs(offset));
    LiftOverTabs(curves, params.Tabs, params.DepthTotal + tolerances.TabHeight, params.Tabs.TabWidth + diameter,
                 reach + diameter / 2 + 1e-3);
  }
}

}  // namespace vorlan

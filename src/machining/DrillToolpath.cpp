// The drilling generator: the holes of the point chains in the drilling order when the user applied one,
// otherwise nearest next from the origin, all in one curve with the chosen cycle and the final depth;
// with helical boring, the holes larger than the tool each bored by a curve of their own after it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"

#include <fmt/format.h>

namespace vorlan {

namespace {

// Whether a closed chain is one full circle; gives its centre and diameter.
bool FullCircle(const TACurva& chain, TPointXY& centre, double& diameter) {
  const std::vector<TAVertice>& v = chain.Vertices;
  if (v.size() < 2) return false;
  const TPointXY c = v[1].Centre;
  const double r = DistanceXY(v[0].Point, c);
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i].Kind == VertexKind::Straight || DistanceXY(v[i].Centre, c) > 1e-6) return false;
    if (std::abs(DistanceXY(v[i].Point, c) - r) > 1e-6) return false;
  }
  centre = c;
  diameter = 2 * r;
  return r > 0;
}

}  // namespace

void DrillToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                   TEntryNotes* notes) {
  if (const std::string problem = EntryParamsProblem(params, OpKind::Drill); !problem.empty())
    throw EEntryParams(problem);
  auto curve = std::make_unique<TCurvaNci>();
  // A hole that two chains both hold (the same circles chained twice) is drilled once, where it first
  // comes. Each hole keeps its diameter (0: a point) in its Tag while it is sorted.
  std::set<std::pair<long long, long long>> drilled;
  auto addHole = [&](const TPointXY& p, double diameter) {
    const auto key = std::make_pair(std::llround(p.X * 1e6), std::llround(p.Y * 1e6));
    if (!drilled.insert(key).second) return;
    TAVertice hole = StraightVertex(p);
    SetPointChainDiameter(hole, diameter);
    AddVertex(*curve, hole);
  };
  for (const auto& chain : chains) {
    if (chain->Closed) {
      // A circle chained as a contour stands for its centre, filtered by the diameter mask.
      TPointXY centre;
      double diameter = 0;
      if (!FullCircle(*chain, centre, diameter)) continue;
      if (params.MaskArcs && !EqualTol(params.MaskTolerance, params.MaskDiameter, diameter)) continue;
      addHole(centre, diameter);
      continue;
    }
    for (const TAVertice& v : chain->Vertices) addHole(v.Point, PointChainDiameter(v));
  }
  if (curve->Count() == 0) return;
  // Without a drilling order of the user's, the nearest hole goes next, starting from the origin.
  const bool ordered = std::any_of(chains.begin(), chains.end(),
                                   [](const auto& chain) { return (chain->Aux & ChainAux::FixedStart) != 0; });
  if (!ordered) {
    std::vector<TAVertice>& holes = curve->Vertices;
    TPointXY at{0, 0};
    for (std::size_t i = 0; i < holes.size(); ++i) {
      std::size_t best = i;
      double bestDistance = DistanceSqrXY(at, holes[i].Point);
      for (std::size_t j = i + 1; j < holes.size(); ++j) {
        const double d = DistanceSqrXY(at, holes[j].Point);
        if (d < bestDistance) {
          bestDistance = d;
          best = j;
        }
      }
      std::swap(holes[i], holes[best]);
      at = holes[i].Point;
    }
  }
  const bool boring = params.DrillCycle == DrillCycleHelicalBoring;
  const std::int32_t cycle = boring ? 0 : ShownChoice(params.DrillCycle, ParamChoices::DrillCycles);
  std::vector<std::unique_ptr<TCurvaNci>> bores;
  if (boring) {
    const double toolRadius = std::max(0.0, params.Tool.Diameter) / 2;
    const double angle = RampAngleOf(params);
    std::vector<TAVertice> drilledHoles;
    for (std::size_t i = 0; i < curve->Vertices.size(); ++i) {
      const TAVertice& hole = curve->Vertices[i];
      const std::string feature = fmt::format("hole {}", i + 1);
      const double radius = PointChainDiameter(hole) / 2 - toolRadius;
      // Holes not larger than the tool (within a hair) are drilled.
      if (!(radius > 1e-4)) {
        drilledHoles.push_back(StraightVertex(hole.Point));
        if (notes) NoteEntry(*notes, feature, EntryKind::Plunge, {});
        continue;
      }
      auto bore = std::make_unique<TCurvaNci>();
      bore->Z = params.DepthTotal;
      // The curve is the hole's centre at the bottom; the helix before it ends with the bottom turn and
      // the move in to the centre, where the tool goes up.
      AddVertex(*bore, StraightVertex(hole.Point));
      AddHelixEntry(*bore, hole.Point, radius, std::max(params.TopStock, params.DepthTotal), angle, true);
      bores.push_back(std::move(bore));
      if (notes) NoteEntry(*notes, feature, EntryKind::Helix, {});
    }
    curve->Vertices = std::move(drilledHoles);
  } else {
    for (TAVertice& hole : curve->Vertices) hole.Tag = 0;
  }
  if (!curve->Vertices.empty()) {
    curve->CycleCode = NcCycle::SimpleDrilling + cycle;
    curve->Z = params.DepthTotal;
    curves.Add(std::move(curve));
  }
  for (auto& bore : bores) curves.Add(std::move(bore));
}

}  // namespace vorlan

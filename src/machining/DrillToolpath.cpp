// The drilling generator: the holes of the point chains in the drilling order when the user applied one,
// otherwise nearest next from the origin, all in one curve with the chosen cycle and the final depth.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/Toolpaths.h"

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

void DrillToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves) {
  auto curve = std::make_unique<TCurvaNci>();
  // A hole that two chains both hold (the same circles chained twice) is drilled once, where it first
  // comes.
  std::set<std::pair<long long, long long>> drilled;
  auto addHole = [&](const TPointXY& p) {
    const auto key = std::make_pair(std::llround(p.X * 1e6), std::llround(p.Y * 1e6));
    if (drilled.insert(key).second) AddVertex(*curve, StraightVertex(p));
  };
  for (const auto& chain : chains) {
    if (chain->Closed) {
      // A circle chained as a contour stands for its centre, filtered by the diameter mask.
      TPointXY centre;
      double diameter = 0;
      if (!FullCircle(*chain, centre, diameter)) continue;
      if (params.MaskArcs && !EqualTol(params.MaskTolerance, params.MaskDiameter, diameter)) continue;
      addHole(centre);
      continue;
    }
    for (const TAVertice& v : chain->Vertices) addHole(v.Point);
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
  const std::int32_t cycle = ShownChoice(params.DrillCycle, ParamChoices::DrillCycles);
  curve->CycleCode = NcCycle::SimpleDrilling + cycle;
  curve->Z = params.DepthTotal;
  curves.Add(std::move(curve));
}

}  // namespace vorlan

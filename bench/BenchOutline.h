#pragma once
// Closed outlines as a tracer leaves them, for the benchmarks that cut them: n straight segments around a
// centre, counter-clockwise, at the radius the caller gives for each angle.

#include <cmath>
#include <memory>

#include "geometry/ACurva.h"
#include "geometry/Chains.h"
#include "model/Geometry2D.h"

namespace vorlan::bench {

template <class RadiusAt>
std::unique_ptr<TCatena> ClosedOutline(int n, const TPointXY& centre, RadiusAt radiusAt) {
  auto chain = std::make_unique<TCatena>();
  TPointXY first{};
  for (int i = 0; i < n; ++i) {
    const double a = TwoPi * i / n;
    const double r = radiusAt(a);
    const TPointXY p{centre.X + r * std::cos(a), centre.Y + r * std::sin(a)};
    if (i == 0) first = p;
    AddVertex(*chain, StraightVertex(p));
  }
  AddVertex(*chain, StraightVertex(first));
  chain->Closed = true;
  return chain;
}

}  // namespace vorlan::bench

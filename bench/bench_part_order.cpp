// Sorting a traced sheet into parts and holes and ordering its cuts, against computing its toolpath. The
// input stands for a 6000 x 4000 pixel scan traced at 0.1 mm a pixel: 40 x 20 blobs of traced outline
// (wavy, 240 segments each, scattered by a tracer's rounding), each with a counter, 1,600 chains in all.
// "PartOrdering" is the nesting (crossing check and containment) and the nearest-next order of the
// cuts, from the chains' outlines that the offsets use too; "PartNesting" the nesting alone;
// "PartContour" the whole contour toolpath with sides by nesting, offsets included. The ordering should
// stay under a tenth of the rest (PartContour less PartOrdering).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchInputFile.h"
#include "BenchOutline.h"
#include "geometry/CutOrder.h"
#include "geometry/PartNesting.h"
#include "machining/Toolpaths.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> Blob(bench::TSequence& random, const TPointXY& centre, double radius, int n) {
  const double phase = random.Next(0, TwoPi);
  return bench::ClosedOutline(n, centre, [&](double a) {
    return radius * (1 + 0.12 * std::sin(3 * a + phase) + 0.05 * std::sin(11 * a)) + random.Next(-0.02, 0.02);
  });
}

void TracedSheet(TListaCatene& chains) {
  bench::TSequence random(44);
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 40; ++column) {
      const TPointXY centre{7.5 + column * 15 + random.Next(-1, 1), 10 + row * 20 + random.Next(-1, 1)};
      chains.Add(Blob(random, centre, 5.5, 240));
      chains.Add(Blob(random, centre, 2.2, 120));
    }
  }
  for (std::size_t i = 0; i < chains.Count(); ++i) chains[i].ID = static_cast<std::int32_t>(i + 1);
}

TParametriOperazione PartParams() {
  TParametriOperazione p;
  p.Tool.Diameter = 1;
  p.CompOffset = 0.5;
  p.CompSide = CompensationSide::Outside;
  p.Reserved1 = PartSideBit;
  p.RoughCuts = 1;
  p.TopStock = 0;
  p.DepthTotal = -1;
  return p;
}

void PartOrdering(benchmark::State& state) {
  TListaCatene chains;
  TracedSheet(chains);
  // The outlines are made once for the nesting and the offsets alike.
  const std::vector<TNestOutline> outlines = ChainNestOutlines(chains);
  for (auto _ : state) {
    const TNesting nesting = NestOutlines(outlines);
    std::vector<TCutItem> items(chains.Count());
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].Parent = nesting.Parent[i];
      items[i].Ring = FlattenContour(chains[i], 0.01);
      items[i].Start = items[i].End = items[i].Ring.front();
    }
    const std::vector<TCutStep> steps = OrderCuts(items, {0, 0});
    benchmark::DoNotOptimize(steps.size());
  }
  state.counters["chains/s"] =
      benchmark::Counter(double(chains.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PartOrdering)->Unit(benchmark::kMillisecond);

// The nesting alone: crossings and containment of the outlines.
void PartNesting(benchmark::State& state) {
  TListaCatene chains;
  TracedSheet(chains);
  const std::vector<TNestOutline> outlines = ChainNestOutlines(chains);
  for (auto _ : state) {
    const TNesting nesting = NestOutlines(outlines);
    benchmark::DoNotOptimize(nesting.Parent.data());
  }
  state.counters["chains/s"] =
      benchmark::Counter(double(chains.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PartNesting)->Unit(benchmark::kMillisecond);

void PartContour(benchmark::State& state) {
  TListaCatene chains;
  TracedSheet(chains);
  const TParametriOperazione params = PartParams();
  for (auto _ : state) {
    TListaCurveNci curves;
    ContourToolpath(chains, params, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  state.counters["chains/s"] =
      benchmark::Counter(double(chains.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PartContour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

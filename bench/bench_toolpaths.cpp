// The toolpath generators on big and everyday inputs: a contour and a pocket of a traced-looking outline
// of 50,000 short segments (a lobed ring about 250 across, 2 m round, its points scattered by a few
// microns as a tracer's rounding leaves them, with a lobed island), and a pocket of a plain 300 x 200
// rectangle cleared with a 6 mm tool at 40 % step-over, zig-zag and spiral. Reported in milliseconds
// per toolpath, with the input segments per second. "NoisyContour" is the hard case: an outline whose
// points stray by 10 microns at 15 micron spacing, where the offset's polygon work dominates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchInputFile.h"
#include "BenchOutline.h"
#include "machining/Toolpaths.h"

namespace vorlan {
namespace {

// A closed outline of n straight segments, counter-clockwise, with a little noise as a tracer leaves.
std::unique_ptr<TCatena> WavyOutline(int n, double radius, double wave, const TPointXY& centre, int lobes = 64,
                                     double noise = 0.002) {
  bench::TSequence random;
  return bench::ClosedOutline(n, centre, [&](double a) {
    return radius + wave * std::sin(lobes * a) + 0.3 * wave * std::sin(7 * a) + random.Next(-noise, noise);
  });
}

TParametriOperazione Params(bool pocket, int pocketType = 0) {
  TParametriOperazione p;
  p.Tool.Diameter = 6;
  p.CompOffset = 3;
  p.CompSide = pocket ? CompensationSide::Inside : CompensationSide::Outside;
  p.RoughCuts = 1;
  p.FinishCuts = pocket ? 1 : 0;
  p.StepOverPercent = 40;
  p.PocketType = pocketType;
  p.Method = pocket ? MethodZigZag : 0;
  p.TopStock = 0;
  p.DepthTotal = -3;
  return p;
}

void Report(benchmark::State& state, long long segments) {
  state.counters["segments/s"] = benchmark::Counter(double(segments), benchmark::Counter::kIsIterationInvariantRate);
}

void TracedContour(benchmark::State& state) {
  TListaCatene chains;
  chains.Add(WavyOutline(50000, 120, 8, {0, 0}));
  const TParametriOperazione params = Params(false);
  for (auto _ : state) {
    TListaCurveNci curves;
    ContourToolpath(chains, params, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  Report(state, 50000);
}
BENCHMARK(TracedContour)->Unit(benchmark::kMillisecond);

void NoisyContour(benchmark::State& state) {
  TListaCatene chains;
  chains.Add(WavyOutline(50000, 120, 10, {0, 0}, 7, 0.01));
  const TParametriOperazione params = Params(false);
  for (auto _ : state) {
    TListaCurveNci curves;
    ContourToolpath(chains, params, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  Report(state, 50000);
}
BENCHMARK(NoisyContour)->Unit(benchmark::kMillisecond);

void TracedPocket(benchmark::State& state) {
  TListaCatene chains;
  chains.Add(WavyOutline(40000, 120, 8, {0, 0}));
  chains.Add(WavyOutline(10000, 30, 3, {10, -5}, 16));
  const TParametriOperazione params = Params(true, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TListaCurveNci curves;
    PocketToolpath(chains, params, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  Report(state, 50000);
}
BENCHMARK(TracedPocket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RectanglePocket(benchmark::State& state) {
  TListaCatene chains;
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : {TPointXY{0, 0}, TPointXY{300, 0}, TPointXY{300, 200}, TPointXY{0, 200}, TPointXY{0, 0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chains.Add(std::move(chain));
  const TParametriOperazione params = Params(true, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TListaCurveNci curves;
    PocketToolpath(chains, params, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
}
BENCHMARK(RectanglePocket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

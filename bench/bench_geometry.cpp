// Throughput of the per-point work done for every object drawn and picked: transforming points,
// clipping segments, composing matrices and walking the object lists.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "model/Geometry2D.h"
#include "model/GraphicObjList.h"

namespace vorlan {
namespace {

// Benchmarks the per-point and per-object work, with inputs built before each timed loop so that
// only the loop body is measured. RandomPoints uses a fixed seed, so every run sees the same
// points. Those points spread a little past the 0..1000 box used for the view and the clip, so
// some segments lie partly or wholly outside it. Each loop adds its results into a value passed to
// DoNotOptimize, so the work cannot be dropped. Throughput is reported per point, segment, matrix
// step or object.
std::vector<TPoint2D> RandomPoints(std::size_t n) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> coordinate(-100, 1100);
  std::vector<TPoint2D> points(n);
  for (auto& p : points) p = {coordinate(random), coordinate(random), 1};
  return points;
}

void BM_TransformAndRound(benchmark::State& state) {
  const auto points = RandomPoints(100000);
  TRect2D visual = MakeRect2D(0, 0, 1000, 1000);
  const TMatrix2D view = ViewMatrix2D(visual, {0, 0, 1920, 1080}, 1);
  long long sum = 0;
  for (auto _ : state) {
    for (const TPoint2D& p : points) {
      const TScreenPoint s = PointToScreen(ApplyMatrix2D(p, view));
      sum += s.X + s.Y;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(BM_TransformAndRound);

void BM_ClipSegments(benchmark::State& state) {
  // 100001 points make 100000 consecutive segments, the count that SetItemsProcessed reports
  // below.
  const auto points = RandomPoints(100001);
  const TRect2D box = MakeRect2D(0, 0, 1000, 1000);
  int visible = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      TPoint2D a = points[i], b = points[i + 1];
      visible += ClipSegmentToRect2D(box, a, b) != ClipOutside;
    }
  }
  benchmark::DoNotOptimize(visible);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClipSegments);

void BM_ComposeAndInvert(benchmark::State& state) {
  TMatrix2D m = ComposeMatrix2D(RotationMatrix2D(0.3), TranslationMatrix2D(4, 5));
  for (auto _ : state) {
    // Each result feeds the next iteration, so every compose and invert depends on the one before
    // and cannot be hoisted out of the loop.
    m = InverseMatrix2D(ComposeMatrix2D(m, ScalingMatrix2D(1.0000001, 0.9999999)));
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeAndInvert);

// The empty UpdateExtent keeps the walk measuring list handling alone.
class TBenchObject : public TGraphicObject {
 public:
  void UpdateExtent() override {}
};

void BM_ListAddAndWalk(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The list is rebuilt each iteration, so the time includes allocating the n objects and
    // destroying them when the list leaves scope.
    TGraphicObjList list;
    for (int i = 0; i < n; ++i) {
      auto object = std::make_unique<TBenchObject>();
      object->ID = i;
      list.Add(std::move(object));
    }
    long long ids = 0;
    auto it = list.GetIterator();
    // The walk stops when Next returns null.
    for (TGraphicObject* o = it.First(); o; o = it.Next()) ids += o->ID;
    benchmark::DoNotOptimize(ids);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListAddAndWalk)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

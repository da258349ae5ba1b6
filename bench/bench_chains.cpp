// The all-chains command on a big drawing: 100,000 lines that form 1,000 closed loops of 100 segments,
// added in shuffled order and with shuffled directions, so that every join needs a lookup. Reported in
// milliseconds per run, with the lines per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/Chains.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

constexpr int Loops = 1000;
constexpr int Segments = 100;

void FillLoops(TQZCmp2D& doc) {
  struct TSegment {
    TPoint2D A, B;
  };
  std::vector<TSegment> segments;
  segments.reserve(Loops * Segments);
  for (int loop = 0; loop < Loops; ++loop) {
    // Loops of radius 4 on a 10-unit grid, 40 to a row.
    const double cx = 10.0 * (loop % 40);
    const double cy = 10.0 * (loop / 40);
    auto at = [&](int k) {
      const double a = TwoPi * k / Segments;
      return MakePoint2D(cx + 4 * std::cos(a), cy + 4 * std::sin(a));
    };
    for (int k = 0; k < Segments; ++k) segments.push_back({at(k), at(k + 1)});
  }
  std::mt19937 random(4242);
  std::shuffle(segments.begin(), segments.end(), random);
  std::bernoulli_distribution flip(0.5);
  for (const TSegment& s : segments) {
    const bool reversed = flip(random);
    doc.AddObject(-1, std::make_unique<TLine2D>(-1, reversed ? s.B : s.A, reversed ? s.A : s.B));
  }
}

void BM_AllChains(benchmark::State& state) {
  TQZCmp2D doc;
  FillLoops(doc);
  for (auto _ : state) {
    TChainSet context;
    const int built = AllChains(context, doc);
    if (built != Loops) {
      state.SkipWithError("the loops did not come out as closed chains");
      break;
    }
    for (const auto& chain : context.WorkingChains) {
      if (!chain->Closed || chain->Count() != Segments + 1) {
        state.SkipWithError("a loop did not come out whole");
        break;
      }
    }
    benchmark::DoNotOptimize(context.WorkingChains.Last());
  }
  state.SetItemsProcessed(state.iterations() * Loops * Segments);
}
BENCHMARK(BM_AllChains)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

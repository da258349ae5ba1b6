// Intersections per second of the two pairs the editing commands test most: segment against segment
// and segment against arc, on inputs generated from a fixed seed so that runs compare. About half of the
// pairs meet, so both the early rejections and the full computation are paid for.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "geometry/Intersections.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

constexpr int PairCount = 100000;

struct TSegmentPair {
  TPointXY P1, P2, P3, P4;
};

struct TSegmentArcPair {
  TPointXY P0, P1;
  TArcGeometry Arc;
};

// Two segments of length 1 to 20 through points at most 10 apart.
std::vector<TSegmentPair> SegmentPairs() {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> coordinate(0, 1000), offset(-5, 5), length(1, 20), angle(-Pi, Pi);
  auto segmentThrough = [&](const TPointXY& c) {
    const TPointXY half = ScaleXY(RotateXY({1, 0}, angle(random)), length(random) / 2);
    return std::pair{SubXY(c, half), AddXY(c, half)};
  };
  std::vector<TSegmentPair> pairs(PairCount);
  for (TSegmentPair& pair : pairs) {
    const TPointXY c{coordinate(random), coordinate(random)};
    const auto [p1, p2] = segmentThrough(c);
    const auto [p3, p4] = segmentThrough(AddXY(c, {offset(random), offset(random)}));
    pair = {p1, p2, p3, p4};
  }
  return pairs;
}

// Arcs of radius 1 to 50 and any sweep, with a segment of length 1 to 100 near each.
std::vector<TSegmentArcPair> SegmentArcPairs() {
  std::mt19937 random(4321);
  std::uniform_real_distribution<double> coordinate(0, 1000), unit(0, 1), angle(-Pi, Pi);
  std::vector<TSegmentArcPair> pairs(PairCount);
  for (TSegmentArcPair& pair : pairs) {
    const TPointXY centre{coordinate(random), coordinate(random)};
    const double radius = 1 + 49 * unit(random);
    const double start = angle(random);
    const TArco2D arc(1, ToPoint2D(centre), MakePoint2D(centre.X + radius, centre.Y), start,
                      start + TwoPi * unit(random));
    const TPointXY through = AddXY(centre, ScaleXY(RotateXY({1, 0}, angle(random)), 1.5 * radius * unit(random)));
    const TPointXY half = ScaleXY(RotateXY({1, 0}, angle(random)), 0.5 + 49.5 * unit(random));
    pair = {SubXY(through, half), AddXY(through, half), arc.GetArcGeometry()};
  }
  return pairs;
}

void BM_IntersectSegments(benchmark::State& state) {
  const auto pairs = SegmentPairs();
  long long found = 0;
  for (auto _ : state) {
    for (const TSegmentPair& pair : pairs) {
      TPointXY x;
      found += IntersectSegments(pair.P1, pair.P2, pair.P3, pair.P4, x);
      benchmark::DoNotOptimize(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * PairCount);
  state.counters["meeting"] = double(found) / double(state.iterations() * PairCount);
}
BENCHMARK(BM_IntersectSegments);

void BM_IntersectSegmentArc(benchmark::State& state) {
  const auto pairs = SegmentArcPairs();
  std::vector<TPointXY> list;
  list.reserve(2);
  long long found = 0;
  for (auto _ : state) {
    for (const TSegmentArcPair& pair : pairs) {
      list.clear();
      IntersectSegmentArc(pair.P0, pair.P1, pair.Arc, list);
      found += static_cast<long long>(list.size());
      benchmark::DoNotOptimize(list.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * PairCount);
  state.counters["points"] = double(found) / double(state.iterations() * PairCount);
}
BENCHMARK(BM_IntersectSegmentArc);

// The same through the entities, as a trim or fillet command calls it: each call reads the line's
// world points and the arc's world geometry.
void BM_IntersectSegmentArcEntities(benchmark::State& state) {
  const auto pairs = SegmentArcPairs();
  std::vector<std::unique_ptr<TLine2D>> lines;
  std::vector<std::unique_ptr<TArco2D>> arcs;
  for (const TSegmentArcPair& pair : pairs) {
    lines.push_back(std::make_unique<TLine2D>(1, ToPoint2D(pair.P0), ToPoint2D(pair.P1)));
    arcs.push_back(std::make_unique<TArco2D>(2, ToPoint2D(pair.Arc.Centre),
                                             MakePoint2D(pair.Arc.Centre.X + pair.Arc.Radius, pair.Arc.Centre.Y),
                                             pair.Arc.StartAngle, pair.Arc.EndAngle));
  }
  std::vector<TPointXY> list;
  list.reserve(2);
  for (auto _ : state) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      list.clear();
      IntersectSegmentArc(*lines[i], *arcs[i], list);
      benchmark::DoNotOptimize(list.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * PairCount);
}
BENCHMARK(BM_IntersectSegmentArcEntities);

}  // namespace
}  // namespace vorlan

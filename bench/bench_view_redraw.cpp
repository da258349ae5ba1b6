// A full redraw of the drawing view with 1,000,000 lines into a 1920 x 1080 image: zoomed to the
// extents, and zoomed into a tenth of the drawing (objects outside the view are skipped by their extent);
// for lines laid out as tracing gives them and for lines scattered at random (the worst case for caches).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "render/ImageSurface.h"

namespace vorlan {
namespace {

// Lines scattered at random over the drawing: the worst case for caches.
TQZCmp2D& Scattered() {
  static TQZCmp2D* doc = [] {
    auto* d = new TQZCmp2D;
    std::mt19937 random(99);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_real_distribution<double> step(-2, 2);
    for (int i = 0; i < 1000000; ++i) {
      const double x = coordinate(random), y = coordinate(random);
      d->AddObject(-1,
                   std::make_unique<TLine2D>(0, MakePoint2D(x, y), MakePoint2D(x + step(random), y + step(random))));
    }
    return d;
  }();
  return *doc;
}

// Lines as a traced image gives them: contours of short segments, one after the other.
TQZCmp2D& Traced() {
  static TQZCmp2D* doc = [] {
    auto* d = new TQZCmp2D;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> turn(-0.4, 0.4);
    double x = 0, y = 0, a = 0;
    for (int i = 0; i < 1000000; ++i) {
      if (i % 2000 == 0) {  // a new contour
        x = (i / 2000) % 25 * 40.0 + 5;
        y = (i / 2000) / 25 * 50.0 + 5;
        a = 0;
      }
      a += turn(random);
      const double nx = std::clamp(x + 1.2 * std::cos(a), 0.0, 1000.0);
      const double ny = std::clamp(y + 1.2 * std::sin(a), 0.0, 1000.0);
      d->AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(x, y), MakePoint2D(nx, ny)));
      x = nx;
      y = ny;
    }
    return d;
  }();
  return *doc;
}

void Redraw(benchmark::State& state, TQZCmp2D& doc, bool zoomedIn) {
  TImageSurface surface(1920, 1080);
  TQZViewport2D view;
  view.AspectRatio = 1;
  view.SetSurface(&surface);
  view.SetCADCmp2D(&doc);
  view.ZoomToExtension();
  if (zoomedIn) view.ZoomWindow(MakeRect2D(450, 450, 550, 550));
  for (auto _ : state) view.Repaint();
  view.SetCADCmp2D(nullptr);
  state.counters["objects/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RedrawExtents(benchmark::State& state) {
  Redraw(state, Traced(), false);
}
void BM_RedrawZoomedIn(benchmark::State& state) {
  Redraw(state, Traced(), true);
}
void BM_RedrawScatteredExtents(benchmark::State& state) {
  Redraw(state, Scattered(), false);
}
void BM_RedrawScatteredZoomedIn(benchmark::State& state) {
  Redraw(state, Scattered(), true);
}
BENCHMARK(BM_RedrawExtents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawZoomedIn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawScatteredExtents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawScatteredZoomedIn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan

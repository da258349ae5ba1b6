// Building and drawing entities through the Qt canvas into a full-HD image: the per-object cost of a
// redraw of a large traced drawing.

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <random>
#include <vector>

#include "model/Frame2D.h"
#include "model/Punto2D.h"
#include "render/QtCanvas.h"

namespace vorlan {
namespace {

// Side of the square world the objects are scattered over.
constexpr double WorldSize = 1000;

// Maps the world square from (0, 0) to (1000, 1000) onto a 1920 x 1080 screen rectangle.
TMatrix2D FullHdView() {
  TRect2D visual = MakeRect2D(0, 0, WorldSize, WorldSize);
  return ViewMatrix2D(visual, {0, 0, 1920, 1080}, 1);
}

// Objects are made before timing, from a fixed seed, so each run draws the same set. make gets the
// index as id, x and y in [0, 1000) and a size in [0.5, 8). Each iteration clears the image to
// white and builds a fresh canvas, so the canvas setup is timed with the drawing.
template <typename Make>
void DrawObjects(benchmark::State& state, Make make) {
  const auto count = static_cast<int>(state.range(0));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0, WorldSize);
  std::uniform_real_distribution<double> small(0.5, 8);
  std::vector<std::unique_ptr<TPrimitive2D>> objects;
  objects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) objects.push_back(make(i, coordinate(random), coordinate(random), small(random)));
  QImage image(1920, 1080, QImage::Format_RGB32);
  const TMatrix2D view = FullHdView();
  for (auto _ : state) {
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    // The canvas's clip rectangle, turned into a rectangle type, is handed to every Draw with the
    // view.
    const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
    for (auto& object : objects) object->Draw(view, canvas, 0, clip);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["objects/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawLines(benchmark::State& state) {
  DrawObjects(state, [](int id, double x, double y, double d) {
    // Each line runs d across and d/2 up, so d = 8 gives a line about 8.9 units long.
    return std::make_unique<TLine2D>(id, MakePoint2D(x, y), MakePoint2D(x + d, y + d / 2));
  });
}
BENCHMARK(BM_DrawLines)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawCircles(benchmark::State& state) {
  DrawObjects(state, [](int id, double x, double y, double d) {
    // The second point lies d units to the right of the first.
    return std::make_unique<TCerchio2D>(id, MakePoint2D(x, y), MakePoint2D(x + d, y));
  });
}
BENCHMARK(BM_DrawCircles)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Creating circles computes their 51-point profiles.
void BM_BuildCircleProfiles(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::unique_ptr<TCerchio2D>> circles;
    circles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      circles.push_back(std::make_unique<TCerchio2D>(i, MakePoint2D(i, 0), MakePoint2D(i + 3, 0)));
    benchmark::DoNotOptimize(circles.back()->Box());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildCircleProfiles)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildLines(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::unique_ptr<TLine2D>> lines;
    lines.reserve(static_cast<std::size_t>(count));
    // Vertical lines of length 1, one unit apart.
    for (int i = 0; i < count; ++i) lines.push_back(std::make_unique<TLine2D>(i, MakePoint2D(i, 0), MakePoint2D(i, 1)));
    benchmark::DoNotOptimize(lines.back()->Box());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildLines)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

// The arc filter on a traced scan: a 6000 x 4000 line drawing with the grain of a scanner along its
// edges, generated here deterministically and traced in outline mode by the tracer's own code (as the
// vectorize command runs it, with its default settings); the first 1,000,000 traced points, as
// polylines of a preview container scaled like a 300 dpi scan in millimetres, are filtered in final mode
// into a drawing with the panel's defaults (tolerance 0.1 mm). Reports the time, the
// points per second and the segments out per point in.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "OutlineTracer.h"
#include "files/FiltraInArchi.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace {

using namespace vorlan;

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr std::size_t PointsIn = 1000000;

class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : State(seed) {}
  std::uint32_t Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(State >> 33);
  }
  double Uniform() { return Next() / 2147483648.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  std::uint64_t State;
};

void Disc(qztr::TBitImage& image, double cx, double cy, double r) {
  const int x0 = std::max(0, static_cast<int>(cx - r - 1)),
            x1 = std::min(image.Width - 1, static_cast<int>(cx + r + 1));
  const int y0 = std::max(0, static_cast<int>(cy - r - 1)),
            y1 = std::min(image.Height - 1, static_cast<int>(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) image.Set(x, y, true);
}

template <typename TPath>
void Stroke(qztr::TBitImage& image, TPath path, double width, double length) {
  const int steps = std::max(2, static_cast<int>(length / 0.7));
  for (int i = 0; i <= steps; ++i) {
    double x = 0, y = 0;
    path(static_cast<double>(i) / steps, x, y);
    Disc(image, x, y, width / 2);
  }
}

// Cells of 200 pixels, each holding one figure of a line drawing: rings, arcs, loops, spirals and
// straight strokes of 2 to 7 pixels; then the scanner's grain, a pixel on an edge flipped now and then.
qztr::TBitImage LineDrawingScan() {
  qztr::TBitImage image(Width, Height);
  TRandom rnd(424242);
  const double twoPi = 2 * std::numbers::pi;
  const int cell = 200;
  for (int cy = 0; cy + cell <= Height; cy += cell) {
    for (int cx = 0; cx + cell <= Width; cx += cell) {
      const double mx = cx + cell / 2.0, my = cy + cell / 2.0, size = cell - 30;
      const double width = rnd.Range(2, 7);
      switch (rnd.Next() % 5) {
        case 0: {  // concentric rings
          for (double r = size / 2; r > 15; r -= rnd.Range(14, 30))
            Stroke(
                image,
                [&](double t, double& x, double& y) {
                  x = mx + r * std::cos(twoPi * t), y = my + r * std::sin(twoPi * t);
                },
                width, twoPi * r);
          break;
        }
        case 1: {  // a spiral
          const double turns = rnd.Range(2, 4);
          Stroke(
              image,
              [&](double t, double& x, double& y) {
                const double r = 8 + (size / 2 - 8) * t;
                x = mx + r * std::cos(twoPi * turns * t), y = my + r * std::sin(twoPi * turns * t);
              },
              width, twoPi * turns * size / 4);
          break;
        }
        case 2: {  // handwriting-like loops
          const double f = rnd.Range(2, 5);
          Stroke(
              image,
              [&](double t, double& x, double& y) {
                x = cx + 15 + size * t + 12 * std::sin(twoPi * f * t);
                y = my + size / 4 * std::sin(twoPi * f * t * 0.5) + 18 * std::cos(twoPi * f * t);
              },
              width, size * 4);
          break;
        }
        case 3: {  // straight strokes and a few arcs between them
          for (int k = 0; k < 4; ++k) {
            const double ax = rnd.Range(cx + 15, cx + cell - 15), ay = rnd.Range(cy + 15, cy + cell - 15);
            const double bx = rnd.Range(cx + 15, cx + cell - 15), by = rnd.Range(cy + 15, cy + cell - 15);
            Stroke(
                image, [&](double t, double& x, double& y) { x = ax + (bx - ax) * t, y = ay + (by - ay) * t; }, width,
                std::hypot(bx - ax, by - ay));
          }
          const double r = rnd.Range(30, size / 2), a0 = rnd.Range(0, twoPi), sweep = rnd.Range(1, 4);
          Stroke(
              image,
              [&](double t, double& x, double& y) {
                x = mx + r * std::cos(a0 + sweep * t), y = my + r * std::sin(a0 + sweep * t);
              },
              width, r * sweep);
          break;
        }
        default: {  // a filled disc with holes
          Disc(image, mx, my, size / 2);
          for (int k = 0; k < 3; ++k) {
            const double r = rnd.Range(8, 22);
            const double a = twoPi * k / 3;
            const double hx = mx + size / 4 * std::cos(a), hy = my + size / 4 * std::sin(a);
            for (int y = static_cast<int>(hy - r); y <= hy + r; ++y)
              for (int x = static_cast<int>(hx - r); x <= hx + r; ++x)
                if ((x + 0.5 - hx) * (x + 0.5 - hx) + (y + 0.5 - hy) * (y + 0.5 - hy) <= r * r) image.Set(x, y, false);
          }
          break;
        }
      }
    }
  }
  // Grain: edge pixels (a 4-neighbour differs) flip with probability 1/4, decided on the clean image.
  const qztr::TBitImage clean = image;
  for (int y = 1; y + 1 < Height; ++y)
    for (int x = 1; x + 1 < Width; ++x) {
      const bool on = clean.At(x, y);
      const bool edge =
          clean.At(x - 1, y) != on || clean.At(x + 1, y) != on || clean.At(x, y - 1) != on || clean.At(x, y + 1) != on;
      if (edge && rnd.Next() % 4 == 0) image.Set(x, y, !on);
    }
  return image;
}

// The traced polylines up to 1,000,000 points, closed ones with their closing point as the DXF import
// gives them, in a container like the vectorize command's preview.
struct TTracedScan {
  TContainer2D Preview;
  std::size_t Points = 0;
  std::size_t TracedPoints = 0;
  std::size_t Polylines = 0;
};

const TTracedScan& TracedScan() {
  static const std::unique_ptr<TTracedScan> scan = [] {
    auto s = std::make_unique<TTracedScan>();
    const std::vector<qztr::TPolyline> traced = qztr::TraceOutlines(LineDrawingScan(), qztr::TTraceOptions{});
    for (const qztr::TPolyline& p : traced) s->TracedPoints += p.Points.size() + (p.Closed ? 1 : 0);
    for (const qztr::TPolyline& p : traced) {
      std::vector<TPoint2D> points;
      for (const TPointXY& q : p.Points) points.push_back(MakePoint2D(q.X, q.Y));
      if (p.Closed && !points.empty()) points.push_back(points.front());
      // A long outline is cut where a drawing polyline ends (65535 points), as the importer would.
      for (std::size_t from = 0; from + 1 < points.size() && s->Points < PointsIn;) {
        std::size_t count =
            std::min<std::size_t>({points.size() - from, TPointsSet2D::MaxPoints, PointsIn - s->Points});
        if (count < 2) break;
        s->Preview.Objects.Add(std::make_unique<TPolyline2D>(
            -1, std::vector<TPoint2D>(points.begin() + static_cast<std::ptrdiff_t>(from),
                                      points.begin() + static_cast<std::ptrdiff_t>(from + count))));
        s->Points += count;
        ++s->Polylines;
        from += count - 1;
      }
      if (s->Points >= PointsIn) break;
    }
    return s;
  }();
  return *scan;
}

void BM_ArcFilterTracedScan(benchmark::State& state) {
  const TTracedScan& scan = TracedScan();
  auto& preview = const_cast<TContainer2D&>(scan.Preview);
  std::uint32_t segments = 0;
  for (auto _ : state) {
    auto doc = std::make_unique<TQZCmp2D>();
    TFiltraInArchi filter(false);
    if (!filter.SetParameters("0.1", "1", "500")) state.SkipWithError("parameters refused");
    filter.SourceMatrix = ScalingMatrix2D(25.4 / 300, 25.4 / 300);
    filter.Run(preview.Objects, *doc);
    segments = filter.ArcCount + filter.LineCount;
    state.counters["arcs"] = filter.ArcCount;
    state.counters["lines"] = filter.LineCount;
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["traced_points"] = static_cast<double>(scan.TracedPoints);
  state.counters["points_in"] = static_cast<double>(scan.Points);
  state.counters["polylines"] = static_cast<double>(scan.Polylines);
  state.counters["segments_out"] = segments;
  state.counters["segments_per_point"] = static_cast<double>(segments) / static_cast<double>(scan.Points);
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(scan.Points), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArcFilterTracedScan)->Unit(benchmark::kSecond)->UseRealTime();

// One long run: a line at a shallow slope with a jitter of 0.4 below the tolerance, which fits one line
// however long it is. The time per point stays flat as the run grows (a fit that tested every point again at every
// step would grow with the run's length).
void BM_ArcFitLongRun(benchmark::State& state) {
  std::vector<TPointXY> points;
  const auto n = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    points.push_back({x, 0.01 * x + 0.4 * std::sin(1.7 * x)});
  }
  std::size_t pieces = 0;
  for (auto _ : state) {
    const TFittedPath path = TArcFitter(1.5, 500).Fit(points);
    pieces = path.Pieces.size();
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArcFitLongRun)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Unit(benchmark::kMillisecond);

}  // namespace

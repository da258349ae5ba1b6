// The 3D view of the simulation with a long path: 200,000 nodes of a generated program (a pocket of
// concentric rings of arcs at ten depths, with rapids between them) projected and drawn into an
// offscreen image of the window's size, as a camera move makes it (everything drawn anew), and as a
// playing simulation makes it (a thousand nodes appended between two paints). Reports nodes/s and the
// time of one paint; the window stays smooth while a full paint takes well under a frame or two.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "BenchQt.h"
#include "nc/Camera3D.h"
#include "nc/SimPath3D.h"
#include "render/Scene3DPainter.h"

namespace vorlan {
namespace {

constexpr std::size_t PathNodes = 200000;
const QColor Background(128, 128, 128);

// The moves of the generated program, about PathNodes nodes of them.
std::vector<TSimMove> GeneratedMoves() {
  std::vector<TSimMove> moves;
  TPointXY at{0, 0};
  double z = 5;
  std::size_t nodes = 1;
  auto move = [&](TSimMoveKind kind, TPointXY to, double toZ) {
    TSimMove m;
    m.Kind = kind;
    m.From = at;
    m.FromZ = z;
    m.To = to;
    m.ToZ = toZ;
    moves.push_back(m);
    at = to;
    z = toZ;
    ++nodes;
  };
  for (int depth = 1; nodes < PathNodes; ++depth) {
    const double level = -0.5 * depth;
    move(TSimMoveKind::Rapid, at, 5);
    move(TSimMoveKind::Rapid, {102, 50}, 5);
    move(TSimMoveKind::Feed, {102, 50}, level);
    for (double radius = 52; radius > 2 && nodes < PathNodes; radius -= 0.25) {
      // A full ring as two half circles, then a step inwards.
      for (int half = 0; half < 2; ++half) {
        TSimMove arc;
        arc.Kind = TSimMoveKind::Arc;
        arc.From = at;
        arc.FromZ = arc.ToZ = z;
        arc.Centre = {50, 50};
        arc.ArcKind = 1;
        arc.To = {50 + (half == 0 ? -radius : radius), 50};
        moves.push_back(arc);
        at = arc.To;
        nodes += TSimPath3D::ArcNodes;
      }
      move(TSimMoveKind::Feed, {50 + radius - 0.25, 50}, z);
    }
  }
  return moves;
}

TSimPath3D& BenchPath() {
  static TSimPath3D path = [] {
    TSimPath3D p;
    for (const TSimMove& m : GeneratedMoves()) p.AddMove(m);
    return p;
  }();
  return path;
}

TCamera3D FittedCamera(const TSimPath3D& path) {
  TCamera3D camera;
  camera.SetViewport(600, 420);
  camera.ViewIso();
  camera.Fit(path.Bounds());
  return camera;
}

// A camera move: the whole path projected and drawn again.
void BM_View3DPaintAll(benchmark::State& state) {
  const TSimPath3D& path = BenchPath();
  TCamera3D camera = FittedCamera(path);
  TScene3DPainter painter;
  QImage screen(camera.Width(), camera.Height(), QImage::Format_RGB32);
  for (auto _ : state) {
    camera.Orbit(1, 0);
    QPainter p(&screen);
    painter.Paint(p, camera, path, Background);
    if (!painter.LastPaintRedrewAll()) state.SkipWithError("the paint did not draw the whole path");
  }
  state.counters["nodes"] = static_cast<double>(path.Count());
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(path.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_View3DPaintAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same from the top with the path zoomed in four times: most of it off the view and clipped.
void BM_View3DPaintAllZoomed(benchmark::State& state) {
  const TSimPath3D& path = BenchPath();
  TCamera3D camera = FittedCamera(path);
  camera.ViewTop();
  camera.SetSceneScale(camera.SceneScale() * 4);
  TScene3DPainter painter;
  QImage screen(camera.Width(), camera.Height(), QImage::Format_RGB32);
  for (auto _ : state) {
    camera.Pan(1, 0);
    QPainter p(&screen);
    painter.Paint(p, camera, path, Background);
  }
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(path.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_View3DPaintAllZoomed)->Unit(benchmark::kMillisecond)->UseRealTime();

// A playing simulation: the path grows by a thousand nodes between two paints, the camera still.
void BM_View3DPaintWhilePlaying(benchmark::State& state) {
  const std::vector<TSimMove> moves = GeneratedMoves();
  TSimPath3D path;
  TCamera3D camera = FittedCamera(BenchPath());
  TScene3DPainter painter;
  QImage screen(camera.Width(), camera.Height(), QImage::Format_RGB32);
  std::size_t next = 0;
  std::size_t appended = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (next >= moves.size()) {
      path.Clear();
      next = 0;
    }
    const std::size_t before = path.Count();
    while (next < moves.size() && path.Count() < before + 1000) path.AddMove(moves[next++]);
    appended += path.Count() - before;
    state.ResumeTiming();
    QPainter p(&screen);
    painter.Paint(p, camera, path, Background);
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(appended), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_View3DPaintWhilePlaying)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Appending the moves of the program to the path.
void BM_View3DBuildPath(benchmark::State& state) {
  const std::vector<TSimMove> moves = GeneratedMoves();
  std::size_t nodes = 0;
  for (auto _ : state) {
    TSimPath3D path;
    for (const TSimMove& m : moves) path.AddMove(m);
    nodes += path.Count();
    benchmark::DoNotOptimize(path.Nodes().data());
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_View3DBuildPath)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  return vorlan::bench::RunWithQtApplication(argc, argv);
}

// Opening a large DXF drawing and drawing it whole in a process that has created the Qt application
// first, as the desktop program and `vorlan-cli render` do: creating it (and many of Qt's calls after)
// can leave the vector registers in a state that slows all of our SSE code (see platform/VectorState.h),
// so these figures are to match those of bench_dxf_import and bench_view_redraw, which run without Qt.
// The drawing is the generated one of DxfBenchDrawing.h, or the file VORLAN_DXF_BENCH_INPUT names.
// Reports whether the application left the registers dirty, MB/s, entities/s and the peak memory.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include "BenchQt.h"
#include "DxfBenchDrawing.h"
#include "files/DXF2DImport.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "platform/VectorState.h"
#include "render/ImageSurface.h"

namespace vorlan {
namespace {

// -1 unknown, 0 clean, 1 dirty: the state the application's construction left.
int StateAfterApplication = -1;

std::uint64_t Entities(const TDxfImportSummary& summary) {
  const TDxfCounters& c = summary.Counters;
  return c.PointCount + c.LineCount + c.ArcCount + c.CircleCount + c.PolylineCount + c.SplineCount + c.EllipseCount +
         c.BlockCount;
}

void BM_OpenDxfAfterQt(benchmark::State& state) {
  const bench::TBenchFile& file = bench::BenchFile();
  std::uint64_t entities = 0;
  for (auto _ : state) {
    // Qt's own work between two opens, as a window does it: a fill of an image.
    state.PauseTiming();
    QImage scratch(256, 256, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    auto document = std::make_unique<TQZCmp2D>();
    state.ResumeTiming();
    try {
      entities += Entities(ReadDxfDrawing(file.Path, *document));
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes));
  state.counters["entities"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(file.Bytes) / (1 << 20);
  state.counters["dirty_after_app"] = StateAfterApplication;
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_OpenDxfAfterQt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DrawDxfAfterQt(benchmark::State& state) {
  const bench::TBenchFile& file = bench::BenchFile();
  TQZCmp2D document;
  try {
    ReadDxfDrawing(file.Path, document);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  bench::TImageView image(document, 1024, 768);
  image.View.EndUpdate();
  for (auto _ : state) image.View.Repaint();
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(document.ObjectsCount()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_DrawDxfAfterQt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  return vorlan::bench::RunWithQtApplication(argc, argv,
                                             [] { vorlan::StateAfterApplication = vorlan::UpperVectorStateDirty(); });
}

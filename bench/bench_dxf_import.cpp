// Reading a large DXF drawing the way a user gets it: the file read into the document that the program
// shows (ReadDxfDrawing, as opening it in the window and `vorlan-cli info` do), with its extent asked for
// once as zooming to it does. The drawing is the generated one of DxfBenchDrawing.h, or the file that
// VORLAN_DXF_BENCH_INPUT names. Reports MB/s, entities/s and the peak memory of the process.

#include <benchmark/benchmark.h>

#include <memory>

#include "DxfBenchDrawing.h"
#include "files/DXF2DImport.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

void BM_ReadDxfDrawing(benchmark::State& state) {
  const bench::TBenchFile& file = bench::BenchFile();
  std::uint64_t entities = 0;
  for (auto _ : state) {
    auto document = std::make_unique<TQZCmp2D>();
    try {
      const TDxfImportSummary summary = ReadDxfDrawing(file.Path, *document);
      const TDxfCounters& c = summary.Counters;
      entities += c.PointCount + c.LineCount + c.ArcCount + c.CircleCount + c.PolylineCount + c.SplineCount +
                  c.EllipseCount + c.BlockCount;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    TRect2D extent = MakeRect2D(0, 0, 0, 0);
    document->GetExtent(extent);
    benchmark::DoNotOptimize(extent);
    // Freeing the drawing is not part of reading it.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes));
  state.counters["entities"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(file.Bytes) / (1 << 20);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_ReadDxfDrawing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace vorlan

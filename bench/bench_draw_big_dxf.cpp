// Drawing a big DXF drawing into a 1600 x 1000 image through the program's own view and canvas, as the
// window and `vorlan-cli render` do: zoomed to its extents (every object on screen, most of them a pixel
// or two in size), zoomed into the middle tenth (most objects outside the view) and zoomed far in (a few
// objects crossing the view). The drawing is the file VORLAN_DXF_BENCH_INPUT names (the traced photo of
// scripts/traced-photo-dxf, say) or the generated one of DxfBenchDrawing.h. Only the drawing is timed,
// not the reading.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchQt.h"
#include "DxfBenchDrawing.h"
#include "files/DXF2DImport.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "render/ImageSurface.h"

namespace vorlan {
namespace {

// The drawing, read once for all the benchmarks; null when it cannot be read.
TQZCmp2D* Drawing(std::string& error) {
  static std::string readError;
  static TQZCmp2D* document = [] {
    auto* d = new TQZCmp2D;
    try {
      ReadDxfDrawing(bench::BenchFile().Path, *d);
    } catch (const std::exception& e) {
      readError = e.what();
      delete d;
      return static_cast<TQZCmp2D*>(nullptr);
    }
    return d;
  }();
  error = readError;
  return document;
}

// share: the part of the extents' width and height the view shows, around their middle.
void Draw(benchmark::State& state, double share) {
  std::string error;
  TQZCmp2D* document = Drawing(error);
  if (!document) {
    state.SkipWithError(error.c_str());
    return;
  }
  bench::TImageView image(*document, 1600, 1000);
  TQZViewport2D& view = image.View;
  if (share < 1) {
    TRect2D extent;
    document->GetExtent(extent);
    const double cx = (extent.Left() + extent.Right()) / 2, cy = (extent.Bottom() + extent.Top()) / 2;
    const double w = (extent.Right() - extent.Left()) * share / 2, h = (extent.Top() - extent.Bottom()) * share / 2;
    view.ZoomWindow(MakeRect2D(cx - w, cy - h, cx + w, cy + h));
  }
  view.EndUpdate();
  for (auto _ : state) view.Repaint();
  state.counters["objects"] = static_cast<double>(document->ObjectsCount());
  state.counters["file_MB"] = static_cast<double>(bench::BenchFile().Bytes) / (1 << 20);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}

void BM_DrawBigDxfExtents(benchmark::State& state) {
  Draw(state, 1);
}
void BM_DrawBigDxfTenth(benchmark::State& state) {
  Draw(state, 0.1);
}
void BM_DrawBigDxfFarIn(benchmark::State& state) {
  Draw(state, 0.005);
}
BENCHMARK(BM_DrawBigDxfExtents)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DrawBigDxfTenth)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_DrawBigDxfFarIn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  return vorlan::bench::RunWithQtApplication(argc, argv);
}

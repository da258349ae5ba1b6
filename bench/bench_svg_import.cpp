// Importing a large SVG picture into a document: about 11 MB of paths, 170,000 cubic segments in all,
// in groups with their own transform and fill colour, generated here the same way every time. Reports
// MB/s, cubic segments/s and the peak memory of the process. With VORLAN_SVG_BENCH_FILE set, the
// picture is written to that path and kept there, so that scripts/bench-svg can render the same file
// with rsvg-convert.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "BenchInputFile.h"
#include "files/SvgImport.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

constexpr int Groups = 68;
constexpr int PathsPerGroup = 50;
constexpr int CubicsPerPath = 50;
constexpr int Cubics = Groups * PathsPerGroup * CubicsPerPath;  // 170,000

void WritePicture(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  fmt::memory_buffer out;
  auto flush = [&] {
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) throw std::runtime_error("cannot write " + path);
    out.clear();
  };
  bench::TSequence r(2718281828);
  fmt::format_to(std::back_inserter(out),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">\n"
                 "<title>Generated benchmark picture</title>\n");
  for (int g = 0; g < Groups; ++g) {
    fmt::format_to(std::back_inserter(out),
                   "<g transform=\"translate({:.2f},{:.2f}) rotate({:.1f} 500 500)\" fill=\"#{:06x}\">\n",
                   r.Next(-20, 20), r.Next(-20, 20), r.Next(-10, 10), r.Pick(0x1000000));
    for (int p = 0; p < PathsPerGroup; ++p) {
      double x = r.Next(100, 900), y = r.Next(100, 900);
      fmt::format_to(std::back_inserter(out), "<path style=\"stroke:#{:06x};stroke-width:0.5\" d=\"M {:.5f} {:.5f}",
                     r.Pick(0x1000000), x, y);
      for (int c = 0; c < CubicsPerPath; ++c) {
        const double x1 = x + r.Next(-15, 15), y1 = y + r.Next(-15, 15);
        x = std::clamp(x + r.Next(-12, 12), 0.0, 1000.0);
        y = std::clamp(y + r.Next(-12, 12), 0.0, 1000.0);
        const double x2 = x + r.Next(-15, 15), y2 = y + r.Next(-15, 15);
        fmt::format_to(std::back_inserter(out), "\nC {:.5f} {:.5f}, {:.5f} {:.5f}, {:.6f} {:.6f}", x1, y1, x2, y2, x,
                       y);
      }
      fmt::format_to(std::back_inserter(out), " Z\"/>\n");
      if (out.size() > (1u << 20)) flush();
    }
    fmt::format_to(std::back_inserter(out), "</g>\n");
  }
  fmt::format_to(std::back_inserter(out), "</svg>\n");
  flush();
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

// The picture on disk for the life of the program; removed at exit unless VORLAN_SVG_BENCH_FILE keeps it.
const bench::TBenchInputFile& BenchFile() {
  static const bench::TBenchInputFile file(".svg", nullptr, "VORLAN_SVG_BENCH_FILE", WritePicture);
  return file;
}

void BM_SvgImportIntoDocument(benchmark::State& state) {
  const bench::TBenchInputFile& file = BenchFile();
  std::int32_t objects = 0;
  for (auto _ : state) {
    auto document = std::make_unique<TQZCmp2D>();
    try {
      ImportSvg(*document, file.Path);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    objects = document->ObjectsCount();
    // Freeing the drawing is not part of the import.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes));
  state.counters["cubics"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Cubics, benchmark::Counter::kIsRate);
  state.counters["objects"] = objects;
  state.counters["file_MB"] = static_cast<double>(file.Bytes) / (1 << 20);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_SvgImportIntoDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace vorlan

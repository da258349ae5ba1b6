// Opening a photo for tracing: the JPEG decoded into the working images and thresholded, against Debian's
// djpeg decoding the same file in the same run (target: within 1.5 x of djpeg's time). The photo is the
// 5640 x 3172 (17.9 megapixel) one of Debian's mate-backgrounds package, or the file VORLAN_BENCH_PHOTO
// names. Throughput in megapixels per second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/RasterImage.h"
#include "files/RasterPrep.h"
#include "platform/Process.h"

namespace {

std::string Photo() {
  const char* named = std::getenv("VORLAN_BENCH_PHOTO");
  return named && *named ? named : "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
}

void SetPixels(benchmark::State& state, double pixels) {
  state.counters["MPixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_JpegOpenAndThreshold(benchmark::State& state) {
  const std::string photo = Photo();
  if (!std::filesystem::exists(photo)) {
    state.SkipWithError(("no photo at " + photo + ": run scripts/setup").c_str());
    return;
  }
  double pixels = 0;
  for (auto _ : state) {
    vorlan::TRasterSet set;
    set.Load(vorlan::ReadJpegRaster(photo));  // decodes and applies the default thresholds
    pixels = static_cast<double>(set.Work().Width()) * set.Work().Height();
    benchmark::DoNotOptimize(set.Work().IndexRow(0));
  }
  SetPixels(state, pixels);
}
BENCHMARK(BM_JpegOpenAndThreshold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DjpegDecode(benchmark::State& state) {
  const std::string photo = Photo();
  const std::string djpeg = "/usr/bin/djpeg";
  if (!std::filesystem::exists(photo) || !std::filesystem::exists(djpeg)) {
    state.SkipWithError("djpeg or the photo is missing: run scripts/setup");
    return;
  }
  vorlan::TSystemProcessRunner runner;
  for (auto _ : state) {
    auto process = runner.Start(djpeg, {"-outfile", "/dev/null", photo});
    process->Wait(std::chrono::minutes(5));
    if (process->ExitCode() != 0) state.SkipWithError("djpeg failed");
  }
  SetPixels(state, 5640.0 * 3172.0);
}
BENCHMARK(BM_DjpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

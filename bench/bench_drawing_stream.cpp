// Writing and reading a large drawing: 1,000,000 lines and 100,000 polylines of 50 points, in memory
// and through a file, reported as MB/s and objects/s.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// A million lines and a hundred thousand polylines give 1,100,000 objects, the count behind the
// objects/s figure.
constexpr int Lines = 1000000;
constexpr int Polylines = 100000;
constexpr int Objects = Lines + Polylines;

// Line i starts on a grid 1000 wide, so i = 1234 starts at (234, 1), and each line runs 0.7 across
// and 0.3 up. Polyline i sits on a grid 300 wide, its 50 points 0.1 apart in x and following a
// sine in y. The one points vector is refilled for each polyline.
void Fill(TQZCmp2D& doc) {
  for (int i = 0; i < Lines; ++i) {
    const double x = i % 1000, y = i / 1000;
    doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(x, y), MakePoint2D(x + 0.7, y + 0.3)));
  }
  std::vector<TPoint2D> points(50);
  for (int i = 0; i < Polylines; ++i) {
    for (int k = 0; k < 50; ++k) points[std::size_t(k)] = MakePoint2D(i % 300 + k * 0.1, i / 300 + std::sin(k * 0.2));
    doc.AddObject(-1, std::make_unique<TPolyline2D>(0, points));
  }
}

// Built on first call and kept for the life of the process, so every benchmark shares one drawing
// and filling it is never timed.
TQZCmp2D& Drawing() {
  static TQZCmp2D* doc = [] {
    auto* d = new TQZCmp2D;
    Fill(*d);
    return d;
  }();
  return *doc;
}

// One save of the shared drawing, made once; both read benchmarks parse these same bytes.
const std::string& Saved() {
  static const std::string bytes = [] {
    TMemoryStream s;
    Drawing().SaveToStream(s);
    return s.TakeBytes();
  }();
  return bytes;
}

// Bytes per iteration times iterations gives the MB/s figure. The objects/s counter is invariant
// per iteration, so the library multiplies it by the iterations and divides by the time. MB is one
// save's size in decimal megabytes.
void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["objects/s"] = benchmark::Counter(double(Objects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = double(bytes) / 1e6;
}

void BM_WriteToMemory(benchmark::State& state) {
  TQZCmp2D& doc = Drawing();
  std::size_t size = 0;
  for (auto _ : state) {
    TMemoryStream s;
    doc.SaveToStream(s);
    size = s.Size();
  }
  Report(state, size);
}
BENCHMARK(BM_WriteToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteToFile(benchmark::State& state) {
  TQZCmp2D& doc = Drawing();
  // The process id in the name keeps two runs at once from writing the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vorlan-bench-" + std::to_string(getpid()) + ".fwp")).string();
  for (auto _ : state) doc.SaveToFile(file);
  // The size is read from the file after the last write, so it is the size of one save.
  Report(state, std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_WriteToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFromMemory(benchmark::State& state) {
  const std::string& bytes = Saved();
  for (auto _ : state) {
    TQZCmp2D doc;
    TMemoryStream s(bytes);
    doc.LoadFromStream(s);
    benchmark::DoNotOptimize(doc.ObjectsCount());
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_ReadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFromFile(benchmark::State& state) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vorlan-bench-r-" + std::to_string(getpid()) + ".fwp")).string();
  // Written once before the loop, so only loading the file is timed.
  WriteFileAtomically(file, Saved());
  for (auto _ : state) {
    TQZCmp2D doc;
    doc.LoadFromFile(file);
    benchmark::DoNotOptimize(doc.ObjectsCount());
  }
  Report(state, Saved().size());
  std::filesystem::remove(file);
}
BENCHMARK(BM_ReadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan

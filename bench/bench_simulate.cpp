// Reading and simulating a big program: 1,000,000 lines of 3-axis feed moves, rapids and arcs in both
// directions (ISO words with block numbers, as a traced photo posts), played by the reader and the
// simulator without drawing and without pauses, as vorlan-cli simulate plays it once the file is in
// memory: every line read (parsed) and interpreted. Reported in seconds and MB/s against the parse floor
// of the same file in the same run: a loop that only splits it into address words and converts their
// numbers. "x_floor" is the simulation's shortest processor time over the floor's shortest (the target
// is at most 2); "best_s" and "floor_s" are the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchInputFile.h"
#include "nc/LeggeGCode.h"
#include "nc/Simulatore2D.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

constexpr int ProgramLines = 1000000;

void WriteProgram(const std::string& path) {
  bench::TSequence random;
  std::string text;
  text.reserve(ProgramLines * 40);
  double x = 0, y = 0, z = 5;
  text += "%\nO0001 (BENCH)\nN10 G21 G17 G90\nN20 T1 M6\nN30 S18000 M3\n";
  for (int n = 5; n < ProgramLines; ++n) {
    const int kind = random.Pick(10);
    const double nx = x + random.Next(-2, 2);
    const double ny = y + random.Next(-2, 2);
    if (kind == 0) {
      z = random.Next(-3, 5);
      text += fmt::format("N{} G0 X{:.3f} Y{:.3f} Z{:.3f}\n", n * 10, nx, ny, z);
    } else if (kind < 7) {
      z = random.Next(-3, 0);
      text += fmt::format("N{} G1 X{:.3f} Y{:.3f} Z{:.3f} F1200\n", n * 10, nx, ny, z);
    } else {
      // The centre on the perpendicular bisector of the chord, given relative to the start.
      const double mx = (nx - x) / 2, my = (ny - y) / 2, h = random.Next(-1, 1);
      text += fmt::format("N{} G{} X{:.3f} Y{:.3f} I{:.3f} J{:.3f}\n", n * 10, kind < 9 ? 2 : 3, nx, ny, mx - h * my,
                          my + h * mx);
    }
    x = nx;
    y = ny;
  }
  WriteFileAtomically(path, text);
}

const bench::TBenchInputFile& Program() {
  static const bench::TBenchInputFile file(".nc", "VORLAN_BENCH_NC", "VORLAN_BENCH_NC_KEEP", WriteProgram);
  return file;
}

// The floor: every letter followed by a number is a word; the number is converted and summed.
double ParseFloor(const std::string& text) {
  double sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char c = *p++;
    if (c < 'A' || c > 'Z') continue;
    double v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec == std::errc()) {
      sum += v;
      p = next;
    }
  }
  return sum;
}

double Simulate(const std::string& text) {
  TPostProcessor definition;
  definition.ArcCenter = ArcCentreMode::FromStart;
  TLeggeGCode reader(definition);
  TSimulatore2D sim(reader);
  sim.StartSession(0);
  if (sim.PlayText(text) != ProgramLines) std::abort();
  return sim.Counts().FeedLength;
}

// Processor time of this thread: the machine may be shared, and the ratio must not follow its load.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
double SecondsOf(F&& f, const std::string& text) {
  const double start = ThreadSeconds();
  benchmark::DoNotOptimize(f(text));
  return ThreadSeconds() - start;
}

void BM_ParseFloor(benchmark::State& state) {
  const std::string text = ReadWholeFile(Program().Path);
  for (auto _ : state) benchmark::DoNotOptimize(ParseFloor(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseFloor)->Unit(benchmark::kSecond)->Iterations(3);

void BM_ReadAndSimulate(benchmark::State& state) {
  const std::string text = ReadWholeFile(Program().Path);
  double best = 1e9;
  for (auto _ : state) best = std::min(best, SecondsOf(Simulate, text));
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  // The floor of the same text, timed here too, so that the ratio compares one machine state.
  double floor = 1e9;
  for (int i = 0; i < 3; ++i) floor = std::min(floor, SecondsOf(ParseFloor, text));
  state.counters["x_floor"] = best / floor;
  state.counters["best_s"] = best;
  state.counters["floor_s"] = floor;
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_ReadAndSimulate)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace vorlan

// Simulating a picture engraving without holding it: a dithered engraving of a 3000 x 2000 picture at
// 0.1 mm (about 3 million moves, runs of dots and gaps back and forth with overscan, as the picture
// engraving posts it) played from its file as it is read into a burn grid of one cell per pixel, as
// vorlan-cli simulate --burn plays it. Reported in moves per second of simulation and the peak memory of
// the process, which stays near the grid's size (6 MB here) whatever the program's length: the program
// file is never read whole. VORLAN_BENCH_LASER_NC plays another program instead (a bigger engraving).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchInputFile.h"
#include "nc/LeggeGCode.h"
#include "nc/SimBurn.h"
#include "nc/Simulatore2D.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

constexpr int Columns = 3000;
constexpr int Rows = 2000;
constexpr double Cell = 0.1;

// Runs of 1 to 4 dots and gaps, every other line from right to left, 2 mm of overscan at both ends.
void WriteProgram(const std::string& path) {
  bench::TSequence random;
  std::ofstream out(path, std::ios::binary);
  out << "G21 G90\nM4 S0\n";
  for (int row = 0; row < Rows; ++row) {
    const double y = (Rows - row - 0.5) * Cell;
    const bool back = row % 2 == 1;
    const double start = back ? Columns * Cell + 2 : -2;
    out << fmt::format("G0 X{:.3f} Y{:.3f} S0\nG1 X{:.3f} F6000\n", start, y, back ? Columns * Cell : 0.0);
    bool on = false;
    for (int col = 0; col < Columns;) {
      const int run = std::min(1 + random.Pick(4), Columns - col);
      col += run;
      on = !on;
      out << fmt::format("G1 X{:.1f} S{}\n", (back ? Columns - col : col) * Cell, on ? 1000 : 0);
    }
    out << fmt::format("G1 X{:.3f} S0\n", back ? -2.0 : Columns * Cell + 2);
  }
  out << "M5\nM30\n";
}

const bench::TBenchInputFile& Program() {
  static const bench::TBenchInputFile file(".nc", "VORLAN_BENCH_LASER_NC", "VORLAN_BENCH_LASER_NC_KEEP", WriteProgram);
  return file;
}

void BM_SimulateLaserBurns(benchmark::State& state) {
  TPostProcessor definition;
  definition.PowerMax = 1000;
  std::int64_t moves = 0;
  for (auto _ : state) {
    TLeggeGCode reader(definition);
    TSimulatore2D sim(reader);
    TSimBurnRaster burns({0, 0}, Cell, Columns, Rows, Cell);
    sim.StartSession(0);
    sim.AddSink(burns);
    std::ifstream in(Program().Path, std::ios::binary);
    sim.PlayStream(in);
    const TSimCounts& counts = sim.Counts();
    moves += counts.Rapid + counts.Feed + counts.Arc;
    benchmark::DoNotOptimize(burns.BurntCells());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(Program().Bytes) * state.iterations());
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_SimulateLaserBurns)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace vorlan

// Fuzz target: any bytes as a G-code program, read line by line by the G-code reader and played by the
// simulator. The first byte chooses how the program is read: the dialect (low three bits, 0 to 4, others
// as ISO), incremental mode, signed number formats and the arc-centre mode. Reading never raises and
// never hangs; every arc sweeps at most a turn and is drawn with 1 to 200 segments, and the counts agree
// with the moves.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nc/LeggeGCode.h"
#include "nc/Simulatore2D.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "gcode_fuzz: %s\n", what);
  std::abort();
}

bool Finite(const vorlan::TPointXY& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text, start, end - start);
    start = end + 1;
  }

  TPostProcessor definition;
  definition.DialectCode = static_cast<std::uint8_t>(mode & 7) <= 4 ? static_cast<std::uint8_t>(mode & 7) : 0;
  definition.IncrementalMode = (mode & 8) != 0;
  definition.XFormat.Plus = (mode & 16) != 0;
  definition.ArcCenter = 1 + ((mode >> 5) & 3);
  if (definition.DialectCode == PostDialect::Heidenhain) {
    definition.StartComment = ";";
    definition.RapidWord = "FMAX";
  } else if (definition.DialectCode == PostDialect::ShopBot) {
    definition.StartComment = "'";
  }
  TLeggeGCode reader(definition);
  TSimulatore2D sim(reader);
  sim.SetProgram(&lines);
  sim.StartSession(0);
  std::int64_t moves = 0;
  TSimMoveListener check([&](const TSimMove& m) {
    ++moves;
    // Sums of many incremental values can overflow; only moves between finite points are checked.
    if (m.Kind != TSimMoveKind::Arc || !Finite(m.From) || !Finite(m.To) || !Finite(m.Centre)) return;
    const double sweep = SimArcSweep(m.From, m.To, m.Centre, m.ArcKind);
    // A centre far beyond the ends can round the sweep to nothing; never below that, nor past a turn.
    if (!(sweep >= 0) || sweep > 2 * 3.141592653589793 + 1e-9)
      Fault("an arc sweeps less than nothing or more than a turn");
    const double radius = std::hypot(m.From.X - m.Centre.X, m.From.Y - m.Centre.Y);
    const int n = SimArcSegments(radius, sweep, sim.SimulTol);
    if (n < 1 || n > 200) Fault("an arc is drawn with a number of segments out of range");
  });
  sim.AddSink(check);
  sim.PlayToEnd();
  const TSimCounts& c = sim.Counts();
  if (c.Rapid + c.Feed + c.Arc + c.Drill != moves) Fault("the counts do not add up to the moves");
  if (sim.Reports.size() > TSimulatore2D::MaxReports) Fault("too many reports kept");
  for (const TSimReport& r : sim.Reports)
    if (r.Text.size() > 200) Fault("an unknown-word text is longer than its limit");
  return 0;
}

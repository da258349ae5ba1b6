// The toolpath floor: the polygon offsets alone that a contour outside and a pocket of a traced scan need,
// through the program's one door to the polygon library (OffsetPolygons), with the tolerances the
// generators use. Everything else `vorlan-cli cam` does (reading the drawing, building the chains,
// flattening and thinning them, the nesting, fitting lines and arcs back, leads, posting, writing) is
// outside the timing: the floor is the polygon work a toolpath cannot avoid.
//
// The drawing is the one VORLAN_BENCH_SCAN_DXF names (scripts/bench-cli passes its traced scan, so `cam`
// and the floor see the same outlines), or else the same scan generated here: 1,668 closed outlines of
// 1,920 vertices. It is read with the program's DXF reader and chained as `cam` chains it, before any
// timing. The outlines are offset on every core, as `cam` computes its chains' toolpaths (ParallelFor):
// reported in seconds of wall time per run, with the outlines and the corners offset.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchInputFile.h"
#include "files/DXF2DImport.h"
#include "geometry/Chains.h"
#include "geometry/PolygonClipper.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"
#include "platform/ParallelFor.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// The tool of scripts/bench-cli's `cam` runs: 3 mm across.
constexpr double ToolRadius = 1.5;

// The scan scripts/bench-cli writes: wavy rings in rows of 42, as LWPOLYLINEs with four decimals.
void WriteScan(const std::string& path) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  text.reserve(100u << 20);
  const double pi = std::atan2(0, -1);
  for (int k = 0; k < 1668; ++k) {
    const double cx = (k % 42) * 140 + 70, cy = (k / 42) * 140 + 70;
    text += "0\nLWPOLYLINE\n8\n0\n90\n1920\n70\n1\n";
    for (int i = 0; i < 1920; ++i) {
      const double a = 2 * pi * i / 1920, r = 50 + 8 * std::sin(7 * a + k);
      text += fmt::format("10\n{:.4f}\n20\n{:.4f}\n", cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  text += "0\nENDSEC\n0\nEOF\n";
  WriteFileAtomically(path, text);
}

// The outlines the generators offset: every closed chain of the drawing, flattened and thinned as they
// do it (ChainOutline within the generators' tolerances).
const TPolygonSetXY& Outlines() {
  static const TPolygonSetXY outlines = [] {
    const bench::TBenchInputFile file(".dxf", "VORLAN_BENCH_SCAN_DXF", nullptr, WriteScan);
    TQZCmp2D doc;
    ReadDxfDrawing(file.Path, doc);
    TChainSet chains;
    AllChains(chains, doc);
    const TToolpathTolerances tol;
    TPolygonSetXY result;
    for (const auto& chain : chains.WorkingChains) {
      if (!chain->Closed) continue;
      std::vector<TPointXY> points = ChainOutline(*chain, tol.Chord, tol.Simplify);
      if (points.size() < 3) continue;
      // The generators offset the union of an outline, which runs counter-clockwise.
      if (PolygonArea(points) < 0) std::reverse(points.begin(), points.end());
      result.push_back(std::move(points));
    }
    if (result.empty()) std::abort();
    return result;
  }();
  return outlines;
}

// Each outline offset on its own by delta, as the contour (one ring per chain) and the pocket (one
// region per outline with its holes; the scan's outlines hold none) offset it.
void OffsetEach(benchmark::State& state, double delta) {
  const TPolygonSetXY& outlines = Outlines();
  const TToolpathTolerances tol;
  std::size_t corners = 0;
  for (const TPolygonXY& outline : outlines) corners += outline.size();
  for (auto _ : state) {
    std::vector<std::size_t> rings(outlines.size());
    ParallelFor(outlines.size(), [&](std::size_t i) {
      rings[i] = OffsetPolygons({outlines[i]}, delta, TJoinKind::Round, tol.Chord).size();
    });
    benchmark::DoNotOptimize(rings.data());
  }
  state.counters["outlines"] = static_cast<double>(outlines.size());
  state.counters["corners"] = static_cast<double>(corners);
}

// A contour outside: each outline grown by the tool's radius.
void BM_ContourFloor(benchmark::State& state) {
  OffsetEach(state, ToolRadius);
}
BENCHMARK(BM_ContourFloor)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// A zig-zag pocket with one finish pass on the wall: each outline shrunk by the tool's radius, the
// region the tool's centre may reach and the finish ring at once (the zig-zag lines are clipped, not
// offset).
void BM_PocketFloor(benchmark::State& state) {
  OffsetEach(state, -ToolRadius);
}
BENCHMARK(BM_PocketFloor)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace
}  // namespace vorlan

// V-carving: the medial axis of 100,000 boundary segments (a lobed ring as a tracer leaves it), a
// 300-character paragraph of outline text carved with a 60-degree V-bit, and a logo traced at 6000 x 4000
// pixels (0.1 mm a pixel: lobed blobs and rings whose corners sit on the pixel grid) carved with a
// depth limit and its floor cleared by an end mill. Reported in milliseconds, with segments per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "BenchInputFile.h"
#include "BenchOutline.h"
#include "files/TTFConv.h"
#include "files/Testo2Container.h"
#include "geometry/MedialAxis.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"

namespace vorlan {
namespace {

void Report(benchmark::State& state, long long segments) {
  state.counters["segments/s"] = benchmark::Counter(double(segments), benchmark::Counter::kIsIterationInvariantRate);
}

TParametriOperazione VBit(double depth) {
  TParametriOperazione p;
  p.Tool.ToolNumber = 1;
  p.Tool.ToolType = ToolType::Conical;
  p.Tool.Angle = 60;
  p.Tool.Diameter = 12;
  p.TopStock = 0;
  p.DepthTotal = -depth;
  p.ZRapid = 5;
  p.StepOverPercent = 40;
  return p;
}

void MedialAxis100k(benchmark::State& state) {
  constexpr int Segments = 100000;
  TPolygonXY ring;
  for (int i = 0; i < Segments; ++i) {
    const double a = TwoPi * i / Segments;
    const double r = 120 + 8 * std::sin(64 * a) + 2.4 * std::sin(7 * a);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const TPolygonSetXY region{ring};
  for (auto _ : state) {
    const std::vector<TAxisPath> axis = MedialAxis(region, {0.002, DefaultPruneTolerance});
    benchmark::DoNotOptimize(axis.size());
  }
  Report(state, Segments);
}
BENCHMARK(MedialAxis100k)->Unit(benchmark::kMillisecond);

// The same number of segments as a traced picture gives them: 400 lobed shapes of 250 segments whose
// corners sit on a 0.1 mm pixel grid, so that neighbouring segments are seldom nearly in line.
void MedialAxis100kTraced(benchmark::State& state) {
  TPolygonSetXY shapes;
  long long segments = 0;
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 20; ++col) {
      TPolygonXY ring;
      const TPointXY centre{30.0 * col, 30.0 * row};
      for (int i = 0; i < 250; ++i) {
        const double a = TwoPi * i / 250;
        const double r = 12 + 2 * std::sin((3 + (row + col) % 5) * a);
        ring.push_back(
            {std::round((centre.X + r * std::cos(a)) * 10) / 10, std::round((centre.Y + r * std::sin(a)) * 10) / 10});
      }
      segments += 250;
      shapes.push_back(std::move(ring));
    }
  const TPolygonSetXY region = BooleanPolygons(shapes, {}, TBooleanOp::Union);
  for (auto _ : state) {
    const std::vector<TAxisPath> axis = MedialAxis(region, {0.002, DefaultPruneTolerance});
    benchmark::DoNotOptimize(axis.size());
  }
  Report(state, segments);
}
BENCHMARK(MedialAxis100kTraced)->Unit(benchmark::kMillisecond);

void VCarveParagraph(benchmark::State& state) {
  const std::vector<std::string> lines{"Vorlan carves signs: lettering and logos cut with a V-bit whose depth",
                                       "follows the width of each stroke, so that sharp corners come out sharp",
                                       "and wide strokes reach their deepest with the floor cleared by an end",
                                       "mill. This paragraph holds three hundred characters of outline text, as",
                                       "a sign maker would set it, to time the medial axis and the ordering!!"};
  TTesto2Container layout;
  layout.SetTextHeight(8);
  auto container = layout.TrueTypeToContainer(lines, TTrueTypeFont::FromFamily("DejaVu Sans"));
  TListaCatene chains;
  long long segments = 0;
  auto it = container->Objects.GetIterator();
  for (TGraphicObject* object = it.First(); object; object = it.Next()) {
    auto* polyline = dynamic_cast<TPolyline2D*>(object);
    if (!polyline) continue;
    auto chain = std::make_unique<TCatena>();
    for (std::uint32_t i = 0; i < polyline->ProfilePointsCount(); ++i)
      AddVertex(*chain, StraightVertex(ToPointXY(polyline->ProfilePoints()[i])));
    chain->Closed = true;
    segments += static_cast<long long>(chain->Count());
    chains.Add(std::move(chain));
  }
  const TParametriOperazione params = VBit(100);
  for (auto _ : state) {
    TListaCurveNci curves;
    VCarveToolpath(chains, params, {}, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  Report(state, segments);
}
BENCHMARK(VCarveParagraph)->Unit(benchmark::kMillisecond);

void VCarveTracedLogo(benchmark::State& state) {
  // Corners on the pixel grid, as a traced picture has them.
  auto pixel = [](double v) { return std::round(v * 10) / 10; };
  TListaCatene chains;
  long long segments = 0;
  auto add = [&](int n, TPointXY centre, double radius, double wave, int lobes) {
    auto chain = bench::ClosedOutline(n, centre, [&](double a) { return radius + wave * std::sin(lobes * a); });
    for (TAVertice& v : chain->Vertices) v.Point = {pixel(v.Point.X), pixel(v.Point.Y)};
    segments += static_cast<long long>(chain->Count());
    chains.Add(std::move(chain));
  };
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      const TPointXY centre{100.0 + 200 * col, 100.0 + 200 * row};
      add(6000, centre, 90, 12, 5 + col + row);  // a lobed blob
      add(3000, centre, 40, 5, 3 + col);         // a hole in it
      add(1200, centre, 15, 3, 4);               // an island in the hole
    }
  TParametriOperazione params = VBit(3);
  TVCarveSettings settings;
  settings.HasClearTool = true;
  settings.ClearTool.Diameter = 6;
  settings.ClearTool.PassZ = 3;
  settings.ClearTool.ToolNumber = 2;
  for (auto _ : state) {
    TListaCurveNci curves;
    VCarveToolpath(chains, params, settings, curves);
    benchmark::DoNotOptimize(curves.Count());
  }
  Report(state, segments);
}
BENCHMARK(VCarveTracedLogo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan

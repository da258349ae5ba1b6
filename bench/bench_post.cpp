// Posting a big toolpath: one contour operation whose NC curves hold 1,000,000 vertices in all (1,000
// curves of 1,000 vertices: straight moves and arcs in both directions, with depth passes that continue
// where the last one ended and others that start elsewhere), written with a Fanuc-style definition
// (block numbers, modal words, trailing zeros removed). Reported in seconds per posting, with the
// vertices per second. "PostAndSave" also writes the program file, as the post button does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "BenchInputFile.h"
#include "machining/OpManager.h"
#include "nc/ScriveGCode.h"
#include "platform/IniFile.h"

namespace vorlan {
namespace {

constexpr int Curves = 1000;
constexpr int VerticesPerCurve = 1000;

const char* const Definition =
    "[Block Numbering]\nOutputSeq=1\nSeqStart=10\nSeqInc=10\n"
    "[ArcDef]\nArcCenter=2\n"
    "[Default]\nXYZModal=1\nGModal=1\nDelZero=1\n"
    "[Start_of_file]\n1=%\n2=[progn][progname]\n3=[n] G21 G90\n4=[n][tool] M6\n5=[n][speed][spindle_on]\n"
    "[End_of_file]\n1=[n][spindle_off]\n2=[n] M30\n3=%\n";

void FillToolpath(TOpManagerField& op) {
  bench::TSequence random;
  op.Params.Tool.ToolNumber = 1;
  op.Params.Tool.FeedRate = 1200;
  op.Params.Tool.PlungeRate = 300;
  op.Params.ZRapid = 5;
  TPointXY at{0, 0};
  for (int c = 0; c < Curves; ++c) {
    auto curve = std::make_unique<TCurvaNci>();
    curve->Z = -0.5 * (1 + c % 4);
    // Three curves of four continue where the last one ended (the next depth pass); the fourth starts
    // elsewhere and needs a retract and a rapid move.
    if (c % 4 == 0) at = {random.Next(0, 500), random.Next(0, 500)};
    AddVertex(*curve, StraightVertex(at));
    for (int v = 1; v < VerticesPerCurve; ++v) {
      const TPointXY next{at.X + random.Next(-2, 2), at.Y + random.Next(-2, 2)};
      switch (random.Pick(3)) {
        case 0:
          AddVertex(*curve, StraightVertex(next));
          break;
        default: {
          // An arc through the midpoint's perpendicular: the centre lies off the chord.
          const TPointXY mid{(at.X + next.X) / 2, (at.Y + next.Y) / 2};
          const TPointXY centre{mid.X - (next.Y - at.Y), mid.Y + (next.X - at.X)};
          AddVertex(*curve, ArcVertex(random.Pick(2) ? VertexKind::ArcCCW : VertexKind::ArcCW, next, centre));
        }
      }
      at = next;
    }
    op.NcCurves.Add(std::move(curve));
  }
}

struct TBenchProject {
  TGestioneID Ids;
  TOpManager Operations{Ids};
  TBenchProject() {
    auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
    FillToolpath(*op);
    Operations.AddOperation(std::move(op));
  }
};

void Report(benchmark::State& state) {
  const double vertices = static_cast<double>(Curves) * VerticesPerCurve;
  state.counters["vertices_per_s"] =
      benchmark::Counter(vertices * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

TPostProcessor BenchDefinition() {
  TPostProcessor definition;
  definition.ReadDefinition(TIniFile::Parse(Definition), "bench.pst", 0.0001);
  return definition;
}

void BM_Post(benchmark::State& state) {
  const TBenchProject project;
  TScriveGCode writer;
  writer.SetDefinition(BenchDefinition());
  writer.SetOutputFile("bench.nc");
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (writer.PostList(project.Operations) != TPostResult::Written) {
      state.SkipWithError("the posting wrote no program");
      break;
    }
    bytes = writer.ProgramText().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["program_MB"] = static_cast<double>(bytes) / 1e6;
  Report(state);
}
BENCHMARK(BM_Post)->Unit(benchmark::kSecond)->Iterations(3);

void BM_PostAndSave(benchmark::State& state) {
  const TBenchProject project;
  TScriveGCode writer;
  writer.SetDefinition(BenchDefinition());
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vorlan-bench-post.nc";
  writer.SetOutputFile(file.string());
  for (auto _ : state) {
    if (writer.PostList(project.Operations) != TPostResult::Written) {
      state.SkipWithError("the posting wrote no program");
      break;
    }
    writer.SaveProgram(file.string());
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  Report(state);
}
BENCHMARK(BM_PostAndSave)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace vorlan

// Small-entity removal and polyline simplification on traced drawings of real size: scans of 6000 x 4000
// pixels made by qztr-sample (argument 0: the line art that scripts/bench-raster traces; 1: the noisy
// photo-like field, ragged and full of specks), traced by qztr with the vectorize command's defaults and
// read as its DXF, in pixel units (at 300 dpi a pixel is 0.085 mm).
// Each iteration times the command on the whole drawing as the window runs it, undo step included;
// the undo that follows is timed apart and must give back the drawing stream byte for byte, or the
// benchmark stops with an error. Target: each command under one second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "Qztr.h"
#include "editing/Simplify.h"
#include "editing/SmallEntities.h"
#include "editing/UndoRedo.h"
#include "files/DXF2DImport.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Process.h"
#include "platform/Stream.h"

namespace {

using namespace vorlan;

// Entities narrower and lower than 12 pixels (about 1 mm): the specks a scan leaves.
constexpr double SmallThreshold = 12;
// Points within a pixel of the outline go.
constexpr double SimplifyTolerance = 1;

struct TTracedDrawing {
  std::string Stream;  // the drawing stream of the traced drawing
  std::string Error;
  int Entities = 0;
};

std::string StreamOf(TQZCmp2D& doc) {
  TMemoryStream stream;
  doc.SaveToStream(stream);
  return stream.Bytes();
}

std::unique_ptr<TTracedDrawing> Trace(const char* kind) {
  auto t = std::make_unique<TTracedDrawing>();
  {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / fmt::format("vorlan-bench-cleanup-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string bmp = (dir / "scan.bmp").string(), dxf = (dir / "scan.dxf").string();
    try {
      TSystemProcessRunner runner;
      auto sample = runner.Start(VORLAN_QZTR_SAMPLE, {kind, "6000", "4000", bmp});
      sample->Wait(std::chrono::minutes(5));
      if (sample->ExitCode() != 0) throw std::runtime_error("qztr-sample failed");
      if (qztr::RunQztr({"-outfile", dxf, bmp}, stdout, stderr) != qztr::ExitOk)
        throw std::runtime_error("qztr failed");
      TQZCmp2D doc;
      ReadDxfDrawing(dxf, doc);
      t->Entities = doc.ObjectsCount();
      t->Stream = StreamOf(doc);
    } catch (const std::exception& e) {
      t->Error = e.what();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return t;
}

const TTracedDrawing& Traced(std::int64_t which) {
  static const std::unique_ptr<TTracedDrawing> lineArt = Trace("lineart");
  if (which == 0) return *lineArt;
  static const std::unique_ptr<TTracedDrawing> noisy = Trace("noisy");
  return *noisy;
}

// A fresh document holding the traced drawing, with its undo manager.
struct TSession {
  explicit TSession(const std::string& bytes) {
    TMemoryStream stream(bytes);
    Doc.LoadFromStream(stream);
  }
  TQZCmp2D Doc;
  TUndoRedo Undo{Doc};
};

template <typename TCommand>
void RunWithUndo(benchmark::State& state, TCommand command) {
  const TTracedDrawing& traced = Traced(state.range(0));
  if (!traced.Error.empty()) {
    state.SkipWithError(traced.Error.c_str());
    return;
  }
  double undoSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<TSession>(traced.Stream);
    state.ResumeTiming();
    command(state, *session);
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    session->Undo.Undo();
    undoSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (StreamOf(session->Doc) != traced.Stream) {
      state.SkipWithError("undo did not give the drawing back byte for byte");
      break;
    }
    session.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = traced.Entities;
  state.counters["undo_s"] = undoSeconds;
  state.counters["entities_per_s"] =
      benchmark::Counter(static_cast<double>(traced.Entities), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SmallEntityRemovalTracedScan(benchmark::State& state) {
  RunWithUndo(state, [](benchmark::State& s, TSession& session) {
    std::vector<TSmallEntity> found;
    IdentifySmallEntities(session.Doc, &session.Undo, true, SmallThreshold, nullptr, &found);
    s.counters["removed"] = static_cast<double>(found.size());
  });
}
BENCHMARK(BM_SmallEntityRemovalTracedScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimplifyTracedScan(benchmark::State& state) {
  RunWithUndo(state, [](benchmark::State& s, TSession& session) {
    // Every polyline of the drawing, as a window around it selects them.
    std::vector<TObject2D*> all(session.Doc.ObjectsInOrder().begin(), session.Doc.ObjectsInOrder().end());
    TSimplifyPlan plan = PlanSimplify(all, SimplifyTolerance);
    s.counters["points_before"] = static_cast<double>(plan.PointsBefore);
    s.counters["points_after"] = static_cast<double>(plan.PointsAfter);
    ApplyEditResult(session.Doc, &session.Undo, std::move(plan.Result));
  });
}
BENCHMARK(BM_SimplifyTracedScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

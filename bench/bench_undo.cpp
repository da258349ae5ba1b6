// Undo of bulk edits: deleting every line of a drawing in one step and taking the step back, and
// recording and taking back a move of every line; at 10,000 and 100,000 lines, so that the times show
// how they grow. Times are in milliseconds per step; the drawing is rebuilt outside the timed parts.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "editing/EditResult.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

void Fill(TQZCmp2D& drawing, int lines) {
  for (int i = 0; i < lines; ++i) {
    const double x = i % 1000, y = i / 1000;
    drawing.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(x, y), MakePoint2D(x + 0.7, y + 0.3)));
  }
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DeleteAllLinesInOneStep(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  double undoSeconds = 0;
  for (auto _ : state) {
    TQZCmp2D drawing;
    Fill(drawing, lines);
    TUndoRedo undo(drawing);
    TEditResult result;
    result.Kind = UndoKind::Delete;
    for (int id = 0; id < lines; ++id) result.Removed.push_back(id);
    state.SetIterationTime(Seconds([&] { ApplyEditResult(drawing, &undo, std::move(result)); }));
    undoSeconds += Seconds([&] { undo.Undo(); });
    if (drawing.ObjectsCount() != lines) state.SkipWithError("undo did not bring every line back");
  }
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000 / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_DeleteAllLinesInOneStep)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_MoveAllLinesInOneStep(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  double undoSeconds = 0;
  for (auto _ : state) {
    TQZCmp2D drawing;
    Fill(drawing, lines);
    TUndoRedo undo(drawing);
    TEditResult result;
    result.Kind = UndoKind::TransformMove;
    for (int id = 0; id < lines; ++id) {
      const double x = id % 1000, y = id / 1000;
      result.Changed.push_back(
          {id, std::make_unique<TLine2D>(0, MakePoint2D(x + 5, y), MakePoint2D(x + 5.7, y + 0.3))});
    }
    state.SetIterationTime(Seconds([&] { ApplyEditResult(drawing, &undo, std::move(result)); }));
    undoSeconds += Seconds([&] { undo.Undo(); });
    if (static_cast<TLine2D*>(drawing.GetObject(lines - 1))->WorldPoint(0).X > 999)
      state.SkipWithError("undo did not move the lines back");
  }
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000 / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_MoveAllLinesInOneStep)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace vorlan

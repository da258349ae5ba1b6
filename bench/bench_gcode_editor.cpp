// The G-code editor with a program of 1,000,000 lines: opening it (the file read and split into lines),
// the first paint of the editor control after it is opened, a page of scrolling (one paint at a new
// place), the colouring of the lines of one screen, and saving it unedited. The program is generated
// (a contour of lines and arcs, deterministic) into a temporary file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "nc/EditorText.h"
#include "nc/GCodeSyntax.h"
#include "platform/Stream.h"
#include "shell/editor/EditorView.h"

namespace vorlan {
namespace {

constexpr int ProgramLines = 1000000;

const std::string& Program() {
  static const std::string text = [] {
    std::string out;
    out.reserve(static_cast<std::size_t>(ProgramLines) * 28);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 500);
    char line[96];
    out += "%\r\nO0001 (GENERATED)\r\nG21 G90 G17\r\nT1 M6\r\nS12000 M3\r\n";
    for (int n = 5; n < ProgramLines; ++n) {
      const double x = coordinate(random), y = coordinate(random);
      switch (n % 4) {
        case 0:
          std::snprintf(line, sizeof line, "N%d G0 X%.3f Y%.3f\r\n", n, x, y);
          break;
        case 1:
          std::snprintf(line, sizeof line, "N%d G1 Z-1.500 F300\r\n", n);
          break;
        case 2:
          std::snprintf(line, sizeof line, "N%d G2 X%.3f Y%.3f I5.000 J0.000\r\n", n, x, y);
          break;
        default:
          std::snprintf(line, sizeof line, "N%d G1 X%.3f Y%.3f (cut)\r\n", n, x, y);
          break;
      }
      out += line;
    }
    return out;
  }();
  return text;
}

const std::string& ProgramFile() {
  static const std::string file = [] {
    const std::string name = (std::filesystem::temp_directory_path() / "vorlan-bench-gcode-editor.nc").string();
    WriteFileAtomically(name, Program());
    return name;
  }();
  return file;
}

void SetCounters(benchmark::State& state) {
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * ProgramLines, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Program().size()));
}

// Reading the file and splitting it into its lines, as opening a file in a tab does.
void BM_OpenMillionLines(benchmark::State& state) {
  const std::string& file = ProgramFile();
  for (auto _ : state) {
    TEditorText text;
    text.Load(ReadWholeFile(file));
    benchmark::DoNotOptimize(text.LineCount());
  }
  SetCounters(state);
}
BENCHMARK(BM_OpenMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the user waits for: the file opened into the editor control and its first screen painted.
void BM_OpenAndFirstPaint(benchmark::State& state) {
  const std::string& file = ProgramFile();
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    TEditorView view;
    view.resize(1200, 800);
    view.Text().Load(ReadWholeFile(file));
    view.TextReplaced();
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  SetCounters(state);
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page of scrolling anywhere in the program: the scroll bar moved and the screen painted again.
void BM_ScrollPageAndPaint(benchmark::State& state) {
  TEditorView view;
  view.resize(1200, 800);
  view.Text().Load(Program());
  view.TextReplaced();
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> line(0, ProgramLines - 100);
  for (auto _ : state) {
    view.verticalScrollBar()->setValue(line(random));
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ScrollPageAndPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The colouring of one screen (60 lines) at a random place of the program.
void BM_HighlightVisibleLines(benchmark::State& state) {
  TEditorText text;
  text.Load(Program());
  std::vector<TGCodeSpan> spans;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> first(0, ProgramLines - 61);
  std::size_t words = 0;
  for (auto _ : state) {
    const int start = first(random);
    for (int l = start; l < start + 60; ++l) {
      ClassifyGCodeLine(text.Line(l), spans);
      words += spans.size();
    }
  }
  benchmark::DoNotOptimize(words);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 60, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HighlightVisibleLines)->Unit(benchmark::kMicrosecond);

// Saving the unedited program (the bytes as they were read).
void BM_SaveMillionLines(benchmark::State& state) {
  TEditorText text;
  text.Load(Program());
  for (auto _ : state) {
    const std::string bytes = text.Save();
    benchmark::DoNotOptimize(bytes.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_SaveMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(vorlan::ProgramFile());
  return 0;
}

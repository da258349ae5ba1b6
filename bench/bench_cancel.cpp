// How long the user waits after asking a running outside program to stop: killing a process (with its
// children) and cancelling a trace whose tracer would otherwise run for a minute. Both should be a few
// milliseconds; the window stays frozen for as long as they take.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/Vectorize.h"
#include "model/BmpImage.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Process.h"

namespace {

using namespace vorlan;
using namespace std::chrono_literals;

// A folder of its own for the run, removed at the end.
struct TScratch {
  TScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-bench-XXXXXX").string();
    Path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TScratch() {
    std::error_code error;
    if (!Path.empty()) std::filesystem::remove_all(Path, error);
  }
  std::string Path;
};

void BM_KillSleepingProcess(benchmark::State& state) {
  TSystemProcessRunner runner;
  for (auto _ : state) {
    state.PauseTiming();
    auto process = runner.Start("/bin/sleep", {"60"});
    process->Wait(5ms);
    state.ResumeTiming();
    process->Kill();
    benchmark::DoNotOptimize(process->Finished());
  }
}
BENCHMARK(BM_KillSleepingProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CancelTrace(benchmark::State& state) {
  TScratch scratch;
  const std::string slow = scratch.Path + "/slow";
  std::ofstream(slow) << "#!/bin/sh\nexec sleep 60\n";
  ::chmod(slow.c_str(), 0700);
  TSystemProcessRunner runner;
  TLanguage language;
  TAppConfig config("");
  const TBmpImage work = TBmpImage::Create(40, 30, 8);
  for (auto _ : state) {
    state.PauseTiming();
    TTraceRun run(runner, slow, scratch.Path);
    run.Start(work, {}, config, language);
    run.Poll(5ms);
    state.ResumeTiming();
    run.Cancel();
    benchmark::DoNotOptimize(run.Running());
  }
}
BENCHMARK(BM_CancelTrace)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

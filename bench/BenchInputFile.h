#pragma once
// What the benchmarks that read a big generated file share: a deterministic number sequence to generate
// it, the file on disk for the life of the program, and the peak memory of the process.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace vorlan::bench {

// A small deterministic generator (the same input on every machine).
class TSequence {
 public:
  explicit TSequence(std::uint64_t seed = 12345) : State(seed) {}
  double Next(double low, double high) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + (high - low) * static_cast<double>(State >> 11) / 9007199254740992.0;
  }
  int Pick(int n) { return static_cast<int>(Next(0, n)) % n; }

 private:
  std::uint64_t State;
};

// The file the environment variable inputVar names (read as it is), or one that write generates: at the
// path keepVar names (kept), or in the temporary folder (removed at exit). A null variable is not read.
class TBenchInputFile {
 public:
  TBenchInputFile(const char* extension, const char* inputVar, const char* keepVar,
                  const std::function<void(const std::string& path)>& write) {
    if (const char* input = inputVar ? std::getenv(inputVar) : nullptr; input && *input) {
      Path = input;
      Keep = true;
    } else {
      if (const char* kept = keepVar ? std::getenv(keepVar) : nullptr; kept && *kept) {
        Path = kept;
        Keep = true;
      } else {
        Path =
            (std::filesystem::temp_directory_path() / fmt::format("vorlan-bench-{}{}", ::getpid(), extension)).string();
      }
      write(Path);
    }
    Bytes = std::filesystem::file_size(Path);
  }
  ~TBenchInputFile() {
    std::error_code ignored;
    if (!Keep) std::filesystem::remove(Path, ignored);
  }
  TBenchInputFile(const TBenchInputFile&) = delete;
  TBenchInputFile& operator=(const TBenchInputFile&) = delete;

  std::string Path;
  std::uintmax_t Bytes = 0;
  bool Keep = false;
};

inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace vorlan::bench

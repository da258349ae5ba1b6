// The parse floor for scripts/bench-dxf: what reading a DXF file costs before any reader builds
// anything. It reads the file in blocks, splits it into group-code/value pairs and converts every value
// that DXF types as a number, keeping nothing but sums. No reader that looks at every value can be
// faster on this machine. Prints the time, MB/s, pairs and the peak memory, like the dxflib peer.
// Built and run by scripts/bench-dxf only.

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

bool IsFloatCode(int code) {
  return (code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
         (code >= 1010 && code <= 1059);
}

bool IsIntegerCode(int code) {
  return (code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 175) ||
         (code >= 1060 && code <= 1079);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

struct TTotals {
  std::uint64_t Pairs = 0;
  double Sum = 0;
  long long IntegerSum = 0;
};

bool Parse(const char* path, TTotals& totals) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<char> buffer(1 << 20);
  std::size_t kept = 0;
  bool haveCode = false;
  int code = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
    const std::size_t size = kept + got;
    std::size_t begin = 0;
    for (;;) {
      const void* newline = std::memchr(buffer.data() + begin, '\n', size - begin);
      if (!newline && got != 0) break;
      const std::size_t end =
          newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - buffer.data()) : size;
      if (!newline && end == begin) break;
      const std::string_view line = Trim(std::string_view(buffer.data() + begin, end - begin));
      begin = newline ? end + 1 : end;
      if (!haveCode) {
        std::from_chars(line.data(), line.data() + line.size(), code);
        haveCode = true;
        continue;
      }
      haveCode = false;
      ++totals.Pairs;
      if (IsFloatCode(code)) {
        double v = 0;
        std::from_chars(line.data(), line.data() + line.size(), v);
        totals.Sum += v;
      } else if (IsIntegerCode(code)) {
        long long v = 0;
        std::from_chars(line.data(), line.data() + line.size(), v);
        totals.IntegerSum += v;
      }
      if (!newline) break;
    }
    if (got == 0) break;
    kept = size - begin;
    std::memmove(buffer.data(), buffer.data() + begin, kept);
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);
  }
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: dxf-parse-floor FILE.dxf [RUNS]\n");
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  const double megabytes = static_cast<double>(std::filesystem::file_size(argv[1])) / (1 << 20);
  double best = 1e300;
  TTotals totals;
  for (int run = 0; run < runs; ++run) {
    totals = TTotals();
    const auto start = std::chrono::steady_clock::now();
    if (!Parse(argv[1], totals)) {
      std::fprintf(stderr, "dxf-parse-floor: cannot read %s\n", argv[1]);
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("floor  %.3f s  %.1f MB/s  %llu pairs  peak %.0f MB  (checksum %g %lld)\n", best, megabytes / best,
              static_cast<unsigned long long>(totals.Pairs), static_cast<double>(usage.ru_maxrss) / 1024.0, totals.Sum,
              totals.IntegerSum);
  return 0;
}

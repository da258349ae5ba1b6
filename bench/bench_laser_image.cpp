// Posting a picture engraving: a 6000 x 4000 picture (a gradient under rings and bars, so that every
// line holds runs of all lengths) in a 600 x 400 mm box at a 0.1 mm line interval, dithered with
// Floyd-Steinberg and written with the GRBL laser definition through the streamed body writer. The
// program text goes to a stream that counts and drops it (a real program of this size is gigabytes).
// Reported: moves written per second (of processor time, and of wall-clock time), the program's bytes, the peak memory
// of the process (the picture itself included), and the feed moves that repeat the power of the move before them on
// their line, which must be none.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <streambuf>

#include "BenchInputFile.h"
#include "machining/LaserRaster.h"
#include "model/BmpImage.h"
#include "nc/LaserStream.h"
#include "nc/PostProcessor.h"
#include "platform/IniFile.h"

namespace vorlan {
namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

// The words of the shipped GRBL laser definition that the body uses.
const char* const Definition =
    "[X Axis]\nFormat=1.3\n[Y Axis]\nFormat=1.3\n[Feed]\nFormat=1.0\n"
    "[Default]\nXYZModal=1\nGModal=0\nFModal=1\n[Laser]\nPowerMax=1000\n";

class TCountingBuffer : public std::streambuf {
 public:
  std::int64_t Bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    Bytes += count;
    return count;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++Bytes;
    return traits_type::not_eof(c);
  }
};

// Passes the moves on and counts the feed moves that burn at the power of the one before on a line.
class TCheckingSink : public TLaserMoveSink {
 public:
  explicit TCheckingSink(TLaserMoveSink& next) : Next(next) {}
  std::int64_t Repeated = 0;

  void Move(const TLaserMove& move) override {
    if (move.Rapid || move.Y != LastY) {
      LastPower.reset();
    } else {
      if (LastPower && *LastPower == move.Power) ++Repeated;
      LastPower = move.Power;
    }
    LastY = move.Y;
    Next.Move(move);
  }

 private:
  TLaserMoveSink& Next;
  std::optional<std::int32_t> LastPower;
  double LastY = NAN;
};

const TBmpImage& Picture() {
  static const TBmpImage picture = [] {
    TBmpImage image = TBmpImage::Create(Width, Height, 24);
    for (int y = 0; y < Height; ++y) {
      TBmpColor* row = image.MutableRgbRow(y);
      for (int x = 0; x < Width; ++x) {
        const double dx = x - Width / 2.0, dy = y - Height / 2.0;
        const bool ring = static_cast<int>(std::sqrt(dx * dx + dy * dy)) / 150 % 2 == 0;
        const bool bar = (y / 400) % 3 == 0 && (x / 700) % 2 == 0;
        int grey = x * 255 / (Width - 1);
        if (ring) grey = 255 - grey;
        if (bar) grey = 255;
        const auto g = static_cast<std::uint8_t>(grey);
        row[x] = {g, g, g, 255};
      }
    }
    return image;
  }();
  return picture;
}

void BM_PostDitheredPicture(benchmark::State& state) {
  TPostProcessor definition;
  definition.ReadDefinition(TIniFile::Parse(Definition), "bench.pst", 0.0001);
  const TBmpImage& picture = Picture();
  TLaserRasterSettings settings;
  settings.MaxX = 600;
  settings.MaxY = 400;
  settings.Interval = 0.1;
  settings.Dither = TDitherMode::FloydSteinberg;
  settings.Overscan = 2;
  settings.PowerMax = definition.PowerMax > 0 ? definition.PowerMax : 1000;
  std::int64_t moves = 0, bytes = 0, repeated = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TCountingBuffer buffer;
    std::ostream out(&buffer);
    TLaserStreamWriter writer(definition, out);
    TCheckingSink checking(writer);
    RasterizeImage(picture, settings, checking);
    writer.Flush();
    moves += writer.MovesWritten();
    bytes += buffer.Bytes;
    repeated += checking.Repeated;
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["moves"] = static_cast<double>(moves) / iterations;
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  // The rate above is per second of the process's processor time (the machine may be shared); this one
  // per second of wall-clock time.
  state.counters["moves_per_wall_s"] = static_cast<double>(moves) / wallSeconds;
  state.counters["program_MB"] = static_cast<double>(bytes) / iterations / 1e6;
  state.counters["peak_MB"] = bench::PeakMegabytes();
  state.counters["repeated_powers"] = static_cast<double>(repeated);
}
BENCHMARK(BM_PostDitheredPicture)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace vorlan

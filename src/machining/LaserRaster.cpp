/*
 * Turns a picture into laser raster moves. The picture's box in the drawing is split into a grid
 * of cells, and each row of the grid samples the nearest pixel row as grey. One of the dither
 * modes turns that grey into a power for each cell, and the row of powers becomes moves along X.
 * TLaserPowerRows holds the sampling and dithering state, including three error lines that carry
 * error diffusion down the picture, so its rows must be taken in order through Next. TLineMoves
 * counts the lines it burns so that bidirectional lines alternate, and RasterizeImage joins the
 * two and reports progress before each line.
 */
#include "machining/LaserRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "model/Bitmap2D.h"
#include "model/BmpImage.h"
#include "platform/Progress.h"

namespace vorlan {

namespace {

// This table gives the names for DitherModeName, ParseDitherMode and DitherModeNames; its order is
// the order of the listed names.
constexpr std::array<std::pair<TDitherMode, const char*>, 6> DitherNames{{
    {TDitherMode::Greyscale, "greyscale"},
    {TDitherMode::Threshold, "threshold"},
    {TDitherMode::FloydSteinberg, "floyd-steinberg"},
    {TDitherMode::Jarvis, "jarvis"},
    {TDitherMode::Stucki, "stucki"},
    {TDitherMode::Ordered, "ordered"},
}};

// An error-diffusion kernel: the weights of the two cells to the right on the same line, and of the
// five cells from two left to two right on each of the two lines below, over their sum.
struct TDiffusion {
  std::array<float, 2> Right;
  std::array<std::array<float, 5>, 2> Below;
  float Sum;
};

constexpr TDiffusion FloydSteinbergKernel{{7, 0}, {{{0, 3, 5, 1, 0}, {0, 0, 0, 0, 0}}}, 16};
constexpr TDiffusion JarvisKernel{{7, 5}, {{{3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}}, 48};
constexpr TDiffusion StuckiKernel{{8, 4}, {{{2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}}, 42};

// The 8 x 8 Bayer matrix: a cell is a dot when its grey lies below (index + 0.5) * 4.
constexpr std::array<std::array<std::uint8_t, 8>, 8> Bayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Each error line is padded by two cells on both sides, so that a kernel's writes two cells left
// or right of an edge column stay inside the vector.
constexpr int Margin = 2;

// One line of error diffusion: each cell with the error carried to it becomes a dot or not, and hands
// its own error on. The kernel is a constant, so the weights of nought cost nothing.
template <const TDiffusion& Kernel>
void Diffuse(const std::vector<std::uint8_t>& grey, std::vector<float> (&errors)[3], std::int32_t fullPower,
             std::vector<std::int32_t>& powers) {
  // The pointers are offset by Margin so that index c is the column itself and c − 2 to c + 2 are
  // always valid. Errors[0] is this line, Errors[1] the next and Errors[2] the one after it.
  float* here = errors[0].data() + Margin;
  float* below = errors[1].data() + Margin;
  float* below2 = errors[2].data() + Margin;
  const auto columns = static_cast<std::ptrdiff_t>(grey.size());
  for (std::ptrdiff_t c = 0; c < columns; ++c) {
    const float value = static_cast<float>(grey[static_cast<std::size_t>(c)]) + here[c];
    const bool dot = value < 128.0f;
    powers[static_cast<std::size_t>(c)] = dot ? fullPower : 0;
    // The error is what the cell wanted minus what it got (0 for a dot, 255 for none), divided by
    // the kernel's sum. Example: grey 100 with no carried error becomes a dot, and Floyd-Steinberg
    // hands 100/16 × 7 = 43.75 to the right.
    const float error = (value - (dot ? 0.0f : 255.0f)) / Kernel.Sum;
    here[c + 1] += error * Kernel.Right[0];
    if constexpr (Kernel.Right[1] != 0) here[c + 2] += error * Kernel.Right[1];
    for (std::ptrdiff_t k = 0; k < 5; ++k) {
      if (Kernel.Below[0][static_cast<std::size_t>(k)] != 0)
        below[c + k - Margin] += error * Kernel.Below[0][static_cast<std::size_t>(k)];
      if (Kernel.Below[1][static_cast<std::size_t>(k)] != 0)
        below2[c + k - Margin] += error * Kernel.Below[1][static_cast<std::size_t>(k)];
    }
  }
}

// The power is that percentage of PowerMax, rounded to the nearest whole. Example: 50 % of 1000
// gives 500.
std::int32_t PowerWord(double percent, std::int32_t powerMax) {
  return static_cast<std::int32_t>(std::lround(percent / 100.0 * powerMax));
}

// Turns the lines of powers into moves.
class TLineMoves {
 public:
  // Only references are kept, so the settings, grid and sink must outlive the object.
  TLineMoves(const TLaserRasterSettings& settings, const TLaserGrid& grid, TLaserMoveSink& sink)
      : Settings(settings), Grid(grid), Sink(sink) {}

  std::int64_t Count() const { return Moves; }

  void Line(std::int64_t row, const std::vector<std::int32_t>& powers) {
    const std::int64_t columns = static_cast<std::int64_t>(powers.size());
    std::int64_t first = 0;
    while (first < columns && powers[static_cast<std::size_t>(first)] <= 0) ++first;
    // A line with nothing to burn emits no moves and does not count as burnt, so bidirectional
    // lines alternate only among the lines actually burnt.
    if (first == columns) return;
    std::int64_t last = columns - 1;
    while (powers[static_cast<std::size_t>(last)] <= 0) --last;

    const bool forward = !Settings.Bidirectional || BurntLines % 2 == 0;
    ++BurntLines;
    const double dir = forward ? 1.0 : -1.0;
    const double overscan = Settings.Overscan;
    // Rows run from the top down, each at the middle of its cell. Example: MaxY 100 and CellHeight
    // 0.5 put row 0 at 99.75.
    Y = Settings.MaxY - (static_cast<double>(row) + 0.5) * Grid.CellHeight;

    const double start = forward ? Edge(first) : Edge(last + 1);
    const double end = forward ? Edge(last + 1) : Edge(first);
    // A rapid goes to one overscan before the first burning edge, then an unpowered feed reaches
    // that edge, so the head is already moving when it starts burning.
    Emit(start - dir * overscan, 0, true);
    if (overscan > 0) Emit(start, 0, false);

    // Runs of equal power, in the direction of travel.
    std::int64_t c = forward ? first : last;
    const std::int64_t step = forward ? 1 : -1;
    const std::int64_t stop = forward ? last + 1 : first - 1;
    while (c != stop) {
      const std::int32_t power = powers[static_cast<std::size_t>(c)];
      std::int64_t runEnd = c;
      while (runEnd + step != stop && powers[static_cast<std::size_t>(runEnd + step)] == power) runEnd += step;
      // Cell c spans Edge(c) to Edge(c + 1). Going backwards, a run enters at its right edge and
      // leaves at its left.
      const double from = forward ? Edge(c) : Edge(c + 1);
      const double to = forward ? Edge(runEnd + 1) : Edge(runEnd);
      if (power > 0) {
        Emit(to, power, false);
      } else {
        const double length = std::fabs(to - from);
        // A white gap longer than two overscans plus WhiteSkipLength is crossed by slowing out
        // over one overscan, rapid moving to one overscan before the next burn, and feeding in
        // unpowered. A shorter gap is fed across at power 0.
        if (length > 2 * overscan + WhiteSkipLength) {
          if (overscan > 0) Emit(from + dir * overscan, 0, false);
          Emit(to - dir * overscan, 0, true);
          if (overscan > 0) Emit(to, 0, false);
        } else {
          Emit(to, 0, false);
        }
      }
      c = runEnd + step;
    }
    // The head runs one overscan past the last burn before the line ends.
    if (overscan > 0) Emit(end + dir * overscan, 0, false);
  }

 private:
  // The X of a column's left edge; Edge(columns) is the box's right edge.
  double Edge(std::int64_t column) const { return Settings.MinX + static_cast<double>(column) * Grid.CellWidth; }

  void Emit(double x, std::int32_t power, bool rapid) {
    TLaserMove move;
    move.X = x;
    move.Y = Y;
    // A rapid always carries power 0, whatever power was passed in. Each call to Emit counts as
    // one move.
    move.Power = rapid ? 0 : power;
    move.Rapid = rapid;
    Sink.Move(move);
    ++Moves;
  }

  const TLaserRasterSettings& Settings;
  const TLaserGrid& Grid;
  TLaserMoveSink& Sink;
  std::int64_t Moves = 0;
  std::int64_t BurntLines = 0;
  double Y = 0;
};

}  // namespace

const char* DitherModeName(TDitherMode mode) {
  for (const auto& [value, name] : DitherNames)
    if (value == mode) return name;
  // A value that is not in the table is named "greyscale".
  return "greyscale";
}

std::optional<TDitherMode> ParseDitherMode(std::string_view name) {
  // The name must match exactly, case included.
  for (const auto& [value, text] : DitherNames)
    if (name == text) return value;
  return std::nullopt;
}

std::string DitherModeNames() {
  std::string names;
  for (const auto& [value, text] : DitherNames) {
    if (!names.empty()) names += ", ";
    names += text;
  }
  return names;
}

TLaserGrid LaserGridOf(const TBmpImage& image, const TLaserRasterSettings& s) {
  if (image.IsEmpty() || image.Width() <= 0 || image.Height() <= 0)
    throw ELaserRasterError("The picture is empty (zero size): there is nothing to engrave.");
  const double width = s.MaxX - s.MinX;
  const double height = s.MaxY - s.MinY;
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
    throw ELaserRasterError("The picture's box in the drawing has zero size: there is nothing to engrave.");
  if (!std::isfinite(s.Interval) || s.Interval < 0)
    throw ELaserRasterError(
        fmt::format("The line interval {} is not valid: give a positive distance, or none for the picture's "
                    "own resolution.",
                    s.Interval));
  if (!std::isfinite(s.Power) || s.Power < 0 || s.Power > 100)
    throw ELaserRasterError(fmt::format("The power {} % is outside 0 to 100 %.", s.Power));
  if (!std::isfinite(s.MinPower) || s.MinPower < 0 || s.MinPower > s.Power)
    throw ELaserRasterError(
        fmt::format("The minimum power {} % is outside 0 % to the power ({} %).", s.MinPower, s.Power));
  if (s.PowerMax <= 0)
    throw ELaserRasterError("The post-processor gives no laser power (PowerMax): a picture cannot be engraved.");
  if (!std::isfinite(s.Overscan) || s.Overscan < 0)
    throw ELaserRasterError(fmt::format("The overscan {} is negative.", s.Overscan));
  if (static_cast<int>(s.Dither) > static_cast<int>(TDitherMode::Ordered))
    throw ELaserRasterError("The dither mode is not one of " + DitherModeNames() + ".");

  TLaserGrid grid;
  // With an interval, the box is divided into the nearest whole number of cells, at least one, and
  // the cells are stretched to fill it exactly. Example: a width of 50.04 at 0.1 gives 500
  // columns, each 0.10008 wide. With no interval, each pixel is one cell.
  if (s.Interval > 0) {
    const double columns = std::max(1.0, std::round(width / s.Interval));
    const double rows = std::max(1.0, std::round(height / s.Interval));
    if (columns > static_cast<double>(MaxLaserGridSide) || rows > static_cast<double>(MaxLaserGridSide))
      throw ELaserRasterError(
          fmt::format("The line interval {} makes more than {} lines or dots per line in the picture's box {} x {}.",
                      s.Interval, MaxLaserGridSide, width, height));
    grid.Columns = static_cast<std::int64_t>(columns);
    grid.Rows = static_cast<std::int64_t>(rows);
  } else {
    grid.Columns = image.Width();
    grid.Rows = image.Height();
  }
  grid.CellWidth = width / static_cast<double>(grid.Columns);
  grid.CellHeight = height / static_cast<double>(grid.Rows);
  return grid;
}

void SetBoxOfBitmap(TLaserRasterSettings& settings, const TBitmap2D& bitmap) {
  // With fewer than two control points the box has zero size, which LaserGridOf then rejects.
  if (bitmap.ControlPoints().Count() < 2) {
    settings.MinX = settings.MaxX = settings.MinY = settings.MaxY = 0;
    return;
  }
  const TPoint2D a = bitmap.WorldPoint(0);
  const TPoint2D b = bitmap.WorldPoint(1);
  // The first two control points are opposite corners in either order; min and max put them in
  // order.
  settings.MinX = std::min(a.X, b.X);
  settings.MaxX = std::max(a.X, b.X);
  settings.MinY = std::min(a.Y, b.Y);
  settings.MaxY = std::max(a.Y, b.Y);
}

TLaserPowerRows::TLaserPowerRows(const TBmpImage& image, const TLaserRasterSettings& settings)
    : Image(image), Settings(settings), GridValue(LaserGridOf(image, settings)) {
  FullPower = PowerWord(Settings.Power, Settings.PowerMax);
  LowestPower = PowerWord(Settings.MinPower, Settings.PowerMax);
  const auto columns = static_cast<std::size_t>(GridValue.Columns);
  ColumnPixel.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    // Each column samples the pixel under its cell's centre. Example: a 1000-pixel-wide picture on
    // 500 columns maps column 0 to pixel 1 and column 1 to pixel 3.
    const auto x = static_cast<std::int64_t>((static_cast<double>(c) + 0.5) * Image.Width() /
                                             static_cast<double>(GridValue.Columns));
    ColumnPixel[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, Image.Width() - 1));
  }
  Grey.resize(columns);
  if (Image.IsPaletted()) {
    PaletteGrey.assign(256, 0);  // an index beyond the palette reads as black
    const auto& palette = Image.Palette();
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
      PaletteGrey[i] = static_cast<std::uint8_t>(Luminance(palette[i]));
  }
  for (auto& errors : Errors) errors.assign(columns + 2 * Margin, 0.0f);
}

void TLaserPowerRows::SampleRow(std::int64_t row) {
  // The row's cell centre is mapped to a pixel row the same way, and clamped inside the picture.
  const auto y = static_cast<int>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>((static_cast<double>(row) + 0.5) * Image.Height() /
                                                         static_cast<double>(GridValue.Rows)),
                               0, Image.Height() - 1));
  const std::size_t columns = Grey.size();
  if (Image.IsPaletted()) {
    const std::uint8_t* indices = Image.IndexRow(y);
    for (std::size_t c = 0; c < columns; ++c) Grey[c] = PaletteGrey[indices[ColumnPixel[c]]];
  } else {
    const TBmpColor* colours = Image.RgbRow(y);
    for (std::size_t c = 0; c < columns; ++c) Grey[c] = static_cast<std::uint8_t>(Luminance(colours[ColumnPixel[c]]));
  }
}

bool TLaserPowerRows::Next(std::vector<std::int32_t>& powers) {
  // Once every row has been given, Next returns false and leaves powers untouched.
  if (NextRow >= GridValue.Rows) return false;
  const std::int64_t row = NextRow++;
  SampleRow(row);
  const std::size_t columns = Grey.size();
  powers.resize(columns);

  switch (Settings.Dither) {
    case TDitherMode::Greyscale: {
      // White is never burnt; the lightest grey burns at the minimum power, black at the power.
      const std::int64_t span = FullPower - LowestPower;
      for (std::size_t c = 0; c < columns; ++c) {
        const int grey = Grey[c];
        powers[c] = grey >= 255 ? 0 : LowestPower + static_cast<std::int32_t>((span * (255 - grey) + 127) / 255);
      }
      return true;
    }
    case TDitherMode::Threshold:
      for (std::size_t c = 0; c < columns; ++c) powers[c] = Grey[c] < 128 ? FullPower : 0;
      return true;
    case TDitherMode::Ordered: {
      const auto& bayer = Bayer[static_cast<std::size_t>(row % 8)];
      // Doubling both sides keeps the test "grey below (index + 0.5) × 4" in whole numbers. The
      // matrix repeats every 8 rows and 8 columns; index 0 burns only grey 0 and 1.
      for (std::size_t c = 0; c < columns; ++c) powers[c] = Grey[c] * 2 < (bayer[c % 8] * 2 + 1) * 4 ? FullPower : 0;
      return true;
    }
    // The diffusion modes go on to the second switch; the default there is reached only by Stucki,
    // since every other mode has already returned.
    case TDitherMode::FloydSteinberg:
    case TDitherMode::Jarvis:
    case TDitherMode::Stucki:
      break;
  }

  switch (Settings.Dither) {
    case TDitherMode::FloydSteinberg:
      Diffuse<FloydSteinbergKernel>(Grey, Errors, FullPower, powers);
      break;
    case TDitherMode::Jarvis:
      Diffuse<JarvisKernel>(Grey, Errors, FullPower, powers);
      break;
    default:
      Diffuse<StuckiKernel>(Grey, Errors, FullPower, powers);
      break;
  }
  // The line below becomes the current one.
  std::swap(Errors[0], Errors[1]);
  std::swap(Errors[1], Errors[2]);
  std::fill(Errors[2].begin(), Errors[2].end(), 0.0f);
  return true;
}

std::int64_t RasterizeImage(const TBmpImage& image, const TLaserRasterSettings& settings, TLaserMoveSink& sink) {
  TLaserPowerRows rows(image, settings);
  TLineMoves lines(settings, rows.Grid(), sink);
  std::vector<std::int32_t> powers;
  const auto total = static_cast<std::size_t>(rows.Grid().Rows);
  // Each call to Next makes one row, so row counts from 0 up to the grid's rows. The function
  // returns the total number of moves sent to the sink.
  for (std::int64_t row = 0; rows.Next(powers); ++row) {
    // A line of a big picture is thousands of moves: Cancel is looked at before each.
    ReportProgress(settings.Progress, static_cast<std::size_t>(row), total);
    lines.Line(row, powers);
  }
  return lines.Count();
}

}  // namespace vorlan

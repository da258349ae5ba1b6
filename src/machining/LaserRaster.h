#pragma once
// Picture engraving: a raster image in its box in the drawing, sampled on a grid of lines (the
// picture's own pixels, or a chosen line interval in both directions), turned into laser power and then
// into moves. Greyscale maps each cell's darkness to a power between the minimum and the maximum;
// the dither modes turn the picture into dots at full power. A line's runs of equal power become one
// move; lines go back and forth; the head runs past each line's ends with the beam off (overscan) so
// that it burns at constant speed; white is never burnt, and long white runs are crossed at travel
// speed.
//
// The moves are handed to a sink one by one as each line is made: only a few lines of the grid are
// ever held, never the program, so a picture of tens of millions of cells streams in little memory.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

class TProgress;

class TBmpImage;
class TBitmap2D;

// Settings that cannot make an engraving (an empty picture, a box of zero size, a power outside 0 to
// 100 %, ...): the message says which.
class ELaserRasterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the picture's greys become power. The numbers are stored in projects: append only.
enum class TDitherMode : std::uint8_t {
  Greyscale = 0,       // power follows the grey
  Threshold = 1,       // dots where darker than middle grey
  FloydSteinberg = 2,  // error diffusion to the next pixel and the line below
  Jarvis = 3,          // Jarvis, Judice and Ninke: two lines below
  Stucki = 4,          // Stucki: two lines below
  Ordered = 5,         // an 8 x 8 Bayer matrix
};

// "greyscale", "threshold", "floyd-steinberg", "jarvis", "stucki", "ordered".
const char* DitherModeName(TDitherMode mode);
// The mode of a name above; none for anything else.
std::optional<TDitherMode> ParseDitherMode(std::string_view name);
// The names above joined by ", " (for messages and help texts).
std::string DitherModeNames();

struct TLaserRasterSettings {
  // The box the picture fills in the drawing; its top row is the picture's top row.
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
  // The distance of the lines and of the cells along them; 0 for the picture's own pixels.
  double Interval = 0;
  // Power in percent of PowerMax: black burns at Power; the lightest grey short of white at MinPower.
  double Power = 100;
  double MinPower = 0;
  // The power word of full power (the definition's S of 100 %).
  std::int32_t PowerMax = 1000;
  // How far the head runs on with the beam off past each line's ends.
  double Overscan = 0;
  TDitherMode Dither = TDitherMode::FloydSteinberg;
  // Every other line runs back; off, every line runs from left to right.
  bool Bidirectional = true;
  // Looked at before each line, when given: the engraving reports how far it is and stops on Cancel.
  TProgress* Progress = nullptr;
};

// The grid a picture is engraved on.
struct TLaserGrid {
  std::int64_t Columns = 0;
  std::int64_t Rows = 0;
  double CellWidth = 0;
  double CellHeight = 0;
};

// One move: to (X, Y) at travel speed (Rapid, beam off) or at the engraving speed with power Power
// (0: beam off). Y is a line's height; a line's moves change X only.
struct TLaserMove {
  double X = 0;
  double Y = 0;
  std::int32_t Power = 0;
  bool Rapid = false;
};

// Where the moves go, as they are made.
class TLaserMoveSink {
 public:
  virtual ~TLaserMoveSink() = default;
  virtual void Move(const TLaserMove& move) = 0;
};

// The most cells of a line and lines of a picture: beyond them a setting is surely wrong (a line
// interval of nanometres), and the line buffers would not fit.
constexpr std::int64_t MaxLaserGridSide = 1000000;
// A white run inside a line is crossed at travel speed when it is longer than this (plus the overscan
// at both of its ends); a shorter one at the engraving speed with the beam off.
constexpr double WhiteSkipLength = 1.0;

// Checks the settings against the picture and gives its grid. Raises ELaserRasterError.
TLaserGrid LaserGridOf(const TBmpImage& image, const TLaserRasterSettings& settings);

// The box of a bitmap entity (its two corners in the drawing), in settings.
void SetBoxOfBitmap(TLaserRasterSettings& settings, const TBitmap2D& bitmap);

// The power of every cell of the grid, one line at a time, top line first: 0 for no burn. Lines are
// made on demand, so a caller may stop early.
class TLaserPowerRows {
 public:
  // Raises ELaserRasterError. The image must outlive this object.
  TLaserPowerRows(const TBmpImage& image, const TLaserRasterSettings& settings);

  const TLaserGrid& Grid() const { return GridValue; }
  // The next line's powers (Grid().Columns of them); false after the last line.
  bool Next(std::vector<std::int32_t>& powers);

 private:
  void SampleRow(std::int64_t row);

  const TBmpImage& Image;
  TLaserRasterSettings Settings;
  TLaserGrid GridValue;
  std::int64_t NextRow = 0;
  std::int32_t FullPower = 0;             // S of Power
  std::int32_t LowestPower = 0;           // S of MinPower
  std::vector<std::int32_t> ColumnPixel;  // the picture's column of each grid column
  std::vector<std::uint8_t> Grey;         // the current line's greys (0 black .. 255 white)
  std::vector<std::uint8_t> PaletteGrey;  // the grey of each palette index
  // Error diffusion: the errors carried to this line and the two below (two cells of margin each side).
  std::vector<float> Errors[3];
};

// Engraves the picture: every move, in order, to the sink. Raises ELaserRasterError before the first
// move when the settings cannot make an engraving. Returns the number of moves.
std::int64_t RasterizeImage(const TBmpImage& image, const TLaserRasterSettings& settings, TLaserMoveSink& sink);

}  // namespace vorlan

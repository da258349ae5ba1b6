#pragma once
// A raster image in the BMP file format, held in a form that is easy to work on: one palette index per
// pixel for paletted images (1, 4 and 8 bits), one colour per pixel otherwise, with y = 0 the top row
// whatever the file's row order. It decodes what scanners and paint programs write and encodes complete
// BMP files, so that bitmap entities can keep their image as BMP bytes and the tracer can be handed one.
//
// Decoding never trusts a header: every size is checked against the bytes present before anything is
// allocated or indexed, so a truncated or hostile file raises EBmpFormat instead of crashing or asking
// for gigabytes.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan {

// A BMP file that cannot be read: truncated, inconsistent, or in a variant we do not decode.
class EBmpFormat : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TBmpColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t A = 255;

  friend bool operator==(const TBmpColor&, const TBmpColor&) = default;
};

// Brightness on the 0..255 scale with the usual luminance weights (integer arithmetic, so that the
// same colour gives the same answer everywhere).
inline int Luminance(const TBmpColor& c) {
  return (299 * c.R + 587 * c.G + 114 * c.B) / 1000;
}

// The rows of a 1-bit BMP file as the file stores them, pixels not expanded: row r of the file is image
// row Height - 1 - r (bottom-up) or row r (TopDown); each holds (Width + 7) / 8 bytes, the leftmost
// pixel in the highest bit, and rows start Stride bytes apart. Data points into the file's bytes.
struct TBmpOneBitRows {
  int Width = 0;
  int Height = 0;
  bool TopDown = false;
  std::vector<TBmpColor> Palette;  // 1 or 2 entries; an index beyond it reads as black
  const std::uint8_t* Data = nullptr;
  std::size_t Stride = 0;
};

class TBmpImage {
 public:
  TBmpImage() = default;

  // A new image filled with palette index 0 (paletted) or with zero bytes (black, alpha 0 for 32 bits).
  // Paletted images start with a grey ramp of 2^bits entries (for 1 bit: black, white). Bits is one of
  // 1, 4, 8, 16, 24, 32; a 16-bit image keeps its colours at full precision and is written as 24 bits.
  static TBmpImage Create(int width, int height, int bits);

  // Reads a complete BMP file (file header included). Raises EBmpFormat.
  static TBmpImage Decode(std::string_view bytes);
  // A 1-bit file's rows as they lie in bytes, checked as Decode checks them (raises EBmpFormat); none
  // for a file of another bit count.
  static std::optional<TBmpOneBitRows> OneBitRows(std::string_view bytes);

  // A complete BMP file: 14-byte file header, 40-byte info header, the palette for paletted images,
  // rows bottom-up padded to 4 bytes, no compression. 16-bit images are written as 24 bits.
  std::string Encode() const;

  int Width() const { return WidthValue; }
  int Height() const { return HeightValue; }
  int Bits() const { return BitsValue; }
  bool IsPaletted() const { return BitsValue != 0 && BitsValue <= 8; }
  bool IsEmpty() const { return WidthValue == 0; }

  // Resolution in pixels per metre as stored in the file (0 when unknown).
  std::int32_t XPelsPerMeter() const { return XPpm; }
  std::int32_t YPelsPerMeter() const { return YPpm; }
  void SetResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter);

  // The palette of a paletted image (at most 2^bits entries; empty for the others). A pixel whose
  // index lies beyond the palette reads as black.
  const std::vector<TBmpColor>& Palette() const { return PaletteValue; }
  void SetPalette(std::vector<TBmpColor> palette);

  // Pixel access, y = 0 the top row. Index and SetIndex are for paletted images only; Rgb works on any
  // image (the palette is looked up; A is 255 except for 32-bit pixels, whose fourth byte is kept as it
  // was read). SetRgb on a paletted image stores the index of the nearest palette colour.
  std::uint8_t Index(int x, int y) const;
  void SetIndex(int x, int y, std::uint8_t index);
  TBmpColor Rgb(int x, int y) const;
  void SetRgb(int x, int y, TBmpColor color);

  // The image in another depth:
  // - to a deeper paletted depth (1 or 4 to 4 or 8): indices and palette kept;
  // - to 24 or 32 bits: colours looked up (alpha 255 when the source has none);
  // - to 1 bit: palette black, white; a pixel stays white only when it is pure white, every other
  //   colour becomes black (the monochrome rule of the display platform, which the preparation of the
  //   tracer's input relies on: a light-grey foreground turns black);
  // - to 4 or 8 bits from a deeper or non-paletted image: grey ramp palette, index by luminance.
  TBmpImage ConvertTo(int bits) const;

  // Row-level access for code that walks whole images: the indices (paletted) or colours of row y.
  const std::uint8_t* IndexRow(int y) const;
  const TBmpColor* RgbRow(int y) const;
  std::uint8_t* MutableIndexRow(int y) { return const_cast<std::uint8_t*>(std::as_const(*this).IndexRow(y)); }
  TBmpColor* MutableRgbRow(int y) { return const_cast<TBmpColor*>(std::as_const(*this).RgbRow(y)); }

 private:
  static void CheckBits(int bits);
  std::size_t Offset(int x, int y) const;
  std::uint8_t NearestIndex(TBmpColor color) const;

  int WidthValue = 0;
  int HeightValue = 0;
  int BitsValue = 0;
  std::int32_t XPpm = 0;
  std::int32_t YPpm = 0;
  std::vector<TBmpColor> PaletteValue;
  std::vector<std::uint8_t> Indices;  // paletted images
  std::vector<TBmpColor> Colors;      // 16, 24 and 32 bits
};

}  // namespace vorlan

/*
 * Reads BMP files into a TBmpImage, writes TBmpImage back out as BMP files, and provides
 * bounds-checked pixel access and depth conversion. ReadLayout checks every header field and size
 * against the bytes present. Decode and OneBitRows both build on it: Decode expands the pixels
 * into Indices (paletted) or Colors (16, 24 and 32 bits) with y = 0 at the top, and OneBitRows
 * only points into the caller's bytes. Encode always writes a 40-byte info header and bottom-up
 * rows. Every pixel and row accessor goes through Offset's range check. ConvertTo starts from
 * Create, so its result follows the same storage rules as a new image.
 */
#include "model/BmpImage.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace vorlan {

namespace {

// The 12-byte header is the short form whose width, height and bit count are all 16-bit fields; 40
// is the only info header size Encode writes.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t CoreHeaderSize = 12;
// Beyond this an image is refused even when its bytes are present: a 1-bit file of a few hundred
// megabytes could otherwise ask for gigabytes of pixels.
constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 28;

// Compression codes from the info header: only BiRgb and the two bit-field kinds are decoded, and
// every other value raises EBmpFormat in ReadLayout.
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiJpeg = 4;
constexpr std::uint32_t BiPng = 5;
constexpr std::uint32_t BiAlphaBitfields = 6;

// File-format problems raise EBmpFormat with a "BMP: " prefix, while misuse of the API raises
// standard exceptions, so callers can tell a bad file from a bad call.
[[noreturn]] void Fail(const std::string& what) {
  throw EBmpFormat("BMP: " + what);
}

// Little-endian fields read from a byte view whose length the caller has already checked.
std::uint16_t U16(std::string_view b, std::size_t at) {
  // Each char is converted to uint8_t before shifting, so a byte of 0x80 or above cannot
  // sign-extend into the high bits.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}
// Keeps the bit pattern as a signed value, so a stored height can come out negative and mark a
// top-down file.
std::int32_t I32(std::string_view b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

// Low byte first, the mirror of U16, so PutU32 followed by U32 gives back the same value.
void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// The eight pixel indices of each byte of a 1-bit image, as they lie in memory (first pixel first).
static_assert(std::endian::native == std::endian::little, "the table holds pixel bytes in little-endian order");
// Byte i of entry b holds bit 7 - i of b, so the highest bit becomes the first pixel; for example,
// b = 0x80 gives 0x01 (pixel 0 set, the other seven clear), which a memcpy lays out first on a
// little-endian machine.
constexpr std::array<std::uint64_t, 256> MakeOneBitPixels() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i) table[b] |= static_cast<std::uint64_t>((b >> (7 - i)) & 1) << (8 * i);
  return table;
}
constexpr std::array<std::uint64_t, 256> OneBitPixels = MakeOneBitPixels();

// Rows are padded to a multiple of four bytes: width 10 at 1 bit gives (10 + 31) / 32 * 4 = 4, and
// width 100 at 24 bits gives (2400 + 31) / 32 * 4 = 300.
std::uint64_t RowStride(std::uint64_t width, int bits) {
  return (width * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
}

// Evenly spaced greys from black to white: 2 entries give 0 and 255, and 16 entries step by 17;
// the single-entry guard avoids dividing by zero.
std::vector<TBmpColor> GreyRamp(int entries) {
  std::vector<TBmpColor> palette(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    const auto v = static_cast<std::uint8_t>(entries == 1 ? 0 : i * 255 / (entries - 1));
    palette[static_cast<std::size_t>(i)] = {v, v, v, 255};
  }
  return palette;
}

// One colour channel described by a bit mask of a 16- or 32-bit pixel, scaled to 8 bits.
struct TChannel {
  // A zero Mask means the pixel has no such channel, and Get then returns the caller's default.
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;  // the largest value of the field after the shift

  // A mask is accepted only when its set bits are contiguous: 0x03E0 shifts by 5 to 0x1F, and 0x1F
  // & 0x20 is 0, so Max is 31; a mask like 0x05 leaves 0x05 & 0x06 = 4 and fails.
  static TChannel From(std::uint32_t mask, const char* name) {
    TChannel c;
    c.Mask = mask;
    if (mask == 0) return c;
    c.Shift = std::countr_zero(mask);
    const std::uint32_t field = mask >> c.Shift;
    if ((field & (field + 1)) != 0) Fail(fmt::format("the {} bit field mask 0x{:08X} is not contiguous", name, mask));
    c.Max = field;
    return c;
  }

  std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const {
    if (Mask == 0) return absent;
    const std::uint64_t v = (pixel & Mask) >> Shift;
    // Scales the field to 0..255 with rounding: with Max 31, a value of 31 gives (7905 + 15) / 31
    // = 255 and 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((v * 255 + Max / 2) / Max);
  }
};

}  // namespace

// Depths from a caller raise invalid_argument, not EBmpFormat, because they come from code rather
// than from a file.
void TBmpImage::CheckBits(int bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw std::invalid_argument(fmt::format("TBmpImage: unsupported bit count {}", bits));
}

TBmpImage TBmpImage::Create(int width, int height, int bits) {
  CheckBits(bits);
  // The product is formed in 64 bits, so large int sizes cannot overflow before the MaxPixels
  // limit that decoding also applies.
  if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxPixels)
    throw std::invalid_argument(fmt::format("TBmpImage: invalid size {} x {}", width, height));
  TBmpImage image;
  image.WidthValue = width;
  image.HeightValue = height;
  image.BitsValue = bits;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The storage invariant: a paletted image uses PaletteValue and Indices, any other image uses
  // only Colors, and the two vectors are never both filled.
  if (bits <= 8) {
    image.PaletteValue = GreyRamp(1 << bits);
    image.Indices.assign(count, 0);
  } else {
    image.Colors.assign(count, TBmpColor{0, 0, 0, 0});
  }
  return image;
}

namespace {

// What the headers of a BMP file say, every size checked against the bytes present.
struct TBmpLayout {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  int Bits = 0;
  bool TopDown = false;
  std::int32_t XPpm = 0;
  std::int32_t YPpm = 0;
  std::vector<TBmpColor> Palette;
  TChannel Red, Green, Blue, Alpha;
  // PixelsAt is the byte offset of the first stored row in the file, and Stride is the padded
  // length of each row.
  std::uint64_t PixelsAt = 0;
  std::uint64_t Stride = 0;
};

// Checks run in an order where nothing is read before the check that covers it: signature, header
// size, fields, depth and compression, dimensions, masks, palette, and finally the pixel bytes.
TBmpLayout ReadLayout(std::string_view bytes) {
  const std::size_t size = bytes.size();
  // Fourteen plus four bytes make both the pixel offset at byte 10 and the info header size at
  // bytes 14 to 17 readable.
  if (size < FileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') Fail("not a BMP file (no \"BM\" header)");
  const std::uint32_t dataOffset = U32(bytes, 10);
  const std::uint32_t headerSize = U32(bytes, FileHeaderSize);
  const bool core = headerSize == CoreHeaderSize;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    Fail(fmt::format("unknown info header size {}", headerSize));
  // Once this passes, every fixed field read below for the chosen header size lies inside the
  // file; the furthest is colorsUsed, at bytes 32 to 35 of a 40-byte header.
  if (size < FileHeaderSize + headerSize) Fail("the file ends inside its info header");

  const std::size_t h = FileHeaderSize;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bits = 0;
  std::uint32_t compression = BiRgb;
  std::uint32_t colorsUsed = 0;
  TBmpLayout image;
  if (core) {
    // The short header's sizes are unsigned, so such files can never be top-down.
    width = U16(bytes, h + 4);
    height = U16(bytes, h + 6);
    bits = U16(bytes, h + 10);
  } else {
    width = I32(bytes, h + 4);
    height = I32(bytes, h + 8);
    bits = U16(bytes, h + 14);
    compression = U32(bytes, h + 16);
    // The resolution is kept so that Encode writes it back unchanged.
    image.XPpm = I32(bytes, h + 24);
    image.YPpm = I32(bytes, h + 28);
    colorsUsed = U32(bytes, h + 32);
  }

  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Fail(fmt::format("unsupported bit count {}", bits));
  // The short header allows only palette depths and 24 bits.
  if (core && bits > 8 && bits != 24) Fail(fmt::format("unsupported bit count {}", bits));
  if (compression == BiRle8 || compression == BiRle4)
    Fail("run-length compressed (RLE) images are not supported; save the image uncompressed");
  if (compression == BiJpeg || compression == BiPng) Fail("images with embedded JPEG or PNG data are not supported");
  const bool bitfields = compression == BiBitfields || compression == BiAlphaBitfields;
  if (compression != BiRgb && !bitfields) Fail(fmt::format("unknown compression {}", compression));
  if (bitfields && bits != 16 && bits != 32) Fail(fmt::format("bit field masks on a {}-bit image", bits));

  // Height is 64 bits here, so negating the most negative 32-bit value cannot overflow.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) Fail(fmt::format("invalid image size {} x {}", width, topDown ? -height : height));
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxPixels)
    Fail(fmt::format("image of {} x {} pixels is too large", width, height));

  // Bit field masks lie inside the larger headers, or follow a 40-byte header.
  std::size_t afterHeader = h + headerSize;
  // References into the result, so the branches below fill its channels in place.
  TChannel& red = image.Red;
  TChannel& green = image.Green;
  TChannel& blue = image.Blue;
  TChannel& alpha = image.Alpha;
  // Without masks, 16 bits means 5 bits each of red, green and blue, and 32 bits means 8 bits each
  // plus alpha in the top byte.
  if (bits == 16 && !bitfields) {
    red = TChannel::From(0x7C00, "red");
    green = TChannel::From(0x03E0, "green");
    blue = TChannel::From(0x001F, "blue");
  } else if (bits == 32 && !bitfields) {
    red = TChannel::From(0x00FF0000, "red");
    green = TChannel::From(0x0000FF00, "green");
    blue = TChannel::From(0x000000FF, "blue");
    alpha = TChannel::From(0xFF000000, "alpha");
  } else if (bitfields) {
    // The masks always start 40 bytes into the info header: for a 40-byte header they follow it,
    // and for the larger sizes they lie inside it.
    std::size_t maskAt = h + 40;
    const std::size_t maskCount = compression == BiAlphaBitfields || headerSize >= 56 ? 4 : 3;
    // Only the masks that follow a 40-byte header push the palette and pixel data further along.
    if (headerSize == 40) afterHeader += 4 * maskCount;
    if (size < maskAt + 4 * maskCount) Fail("the file ends inside its bit field masks");
    red = TChannel::From(U32(bytes, maskAt), "red");
    green = TChannel::From(U32(bytes, maskAt + 4), "green");
    blue = TChannel::From(U32(bytes, maskAt + 8), "blue");
    if (maskCount == 4) alpha = TChannel::From(U32(bytes, maskAt + 12), "alpha");
    const std::uint32_t all = red.Mask | green.Mask | blue.Mask | alpha.Mask;
    if (bits == 16 && (all & 0xFFFF0000u) != 0) Fail("bit field masks wider than a 16-bit pixel");
    // An alpha mask alone still leaves no colour to read.
    if ((red.Mask | green.Mask | blue.Mask) == 0) Fail("bit field masks are all zero");
  }

  // The palette sits between the headers and the pixels; some writers store fewer entries than the
  // bit count allows without saying so, which the pixel offset then shows.
  const std::size_t entrySize = core ? 3 : 4;
  if (bits <= 8) {
    const std::uint32_t maxEntries = 1u << bits;
    // With colorsUsed 0, an 8-bit file with a 40-byte header and pixel offset 310 gets min(256,
    // (310 - 54) / 4) = 64 entries.
    std::uint64_t entries = colorsUsed == 0 ? maxEntries : std::min(colorsUsed, maxEntries);
    if (dataOffset != 0 && dataOffset >= afterHeader)
      entries = std::min<std::uint64_t>(entries, (dataOffset - afterHeader) / entrySize);
    // Zero entries happen, for example, when the pixel offset equals the end of the headers.
    if (entries == 0) Fail("a paletted image without a palette");
    if (afterHeader + entries * entrySize > size) Fail("the file ends inside its palette");
    image.Palette.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t at = afterHeader + i * entrySize;
      // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored, and
      // every entry is made opaque.
      image.Palette[i] = {static_cast<std::uint8_t>(bytes[at + 2]), static_cast<std::uint8_t>(bytes[at + 1]),
                          static_cast<std::uint8_t>(bytes[at]), 255};
    }
    afterHeader += entries * entrySize;
  }

  // A stored offset of 0 means the pixels follow straight after the palette.
  const std::uint64_t pixelsAt = dataOffset != 0 ? dataOffset : afterHeader;
  if (pixelsAt < h + headerSize) Fail(fmt::format("pixel data offset {} lies inside the headers", pixelsAt));
  const std::uint64_t stride = RowStride(static_cast<std::uint64_t>(width), bits);
  // The last row may lack its padding; everything else must be there.
  const std::uint64_t needed =
      stride * static_cast<std::uint64_t>(height - 1) + (static_cast<std::uint64_t>(width) * bits + 7) / 8;
  // pixelsAt > size is tested first, so size - pixelsAt never wraps; for width 10, height 3 and 24
  // bits, stride 32 gives needed = 64 + 30 = 94.
  if (pixelsAt > size || size - pixelsAt < needed)
    Fail(fmt::format("the file is truncated: {} x {} pixels of {} bits need {} bytes, {} are present", width, height,
                     bits, needed, pixelsAt > size ? 0 : size - pixelsAt));

  // The layout is filled only after every check has passed.
  image.Width = width;
  image.Height = height;
  image.Bits = bits;
  image.TopDown = topDown;
  image.PixelsAt = pixelsAt;
  image.Stride = stride;
  return image;
}

}  // namespace

// All bounds were checked by ReadLayout, so the row reads below need no further checks; width *
// height is at most 2^28, so the int and size_t casts hold.
TBmpImage TBmpImage::Decode(std::string_view bytes) {
  TBmpLayout layout = ReadLayout(bytes);
  const std::int64_t width = layout.Width, height = layout.Height;
  const int bits = layout.Bits;
  const bool topDown = layout.TopDown;
  const std::uint64_t pixelsAt = layout.PixelsAt, stride = layout.Stride;
  const TChannel &red = layout.Red, &green = layout.Green, &blue = layout.Blue, &alpha = layout.Alpha;
  TBmpImage image;
  image.XPpm = layout.XPpm;
  image.YPpm = layout.YPpm;
  image.PaletteValue = std::move(layout.Palette);
  image.WidthValue = static_cast<int>(width);
  image.HeightValue = static_cast<int>(height);
  image.BitsValue = bits;
  const auto w = static_cast<std::size_t>(width);
  const auto count = w * static_cast<std::size_t>(height);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + pixelsAt;
  if (bits <= 8) {
    image.Indices.resize(count);
    const unsigned mask = (1u << bits) - 1;
    for (std::int64_t row = 0; row < height; ++row) {
      const std::uint8_t* src = data + static_cast<std::size_t>(row) * stride;
      // File rows are bottom-up unless TopDown is set: with height 3, file row 0 becomes image row
      // 2.
      const std::size_t y = static_cast<std::size_t>(topDown ? row : height - 1 - row);
      std::uint8_t* dst = image.Indices.data() + y * w;
      if (bits == 8) {
        // Safe for the last row too, because the needed bytes include a full width of pixel bytes
        // even when the row padding is missing.
        std::memcpy(dst, src, w);
        continue;
      }
      // Whole bytes first (scanned pages are large 1-bit images), then the pixels of the last byte.
      const std::size_t perByte = static_cast<std::size_t>(8 / bits);
      const std::size_t whole = w / perByte;
      std::uint8_t* out = dst;
      if (bits == 1) {
        // Each source byte becomes eight index bytes in a single copy from the little-endian
        // table.
        for (std::size_t i = 0; i < whole; ++i, out += 8) std::memcpy(out, &OneBitPixels[src[i]], 8);
      } else {
        for (std::size_t i = 0; i < whole; ++i) {
          const unsigned b = src[i];
          for (int shift = 8 - bits; shift >= 0; shift -= bits) *out++ = static_cast<std::uint8_t>((b >> shift) & mask);
        }
      }
      // For width 10 at 1 bit, whole is 1, and pixels 8 and 9 come from src[1] with shifts 7 and
      // 6.
      for (std::size_t x = whole * perByte; x < w; ++x) {
        const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
        dst[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & mask);
      }
    }
  } else {
    image.Colors.resize(count);
    // Standard byte-order masks are read directly from bytes; a zero alpha mask makes every pixel
    // opaque.
    const bool plain32 = bits == 32 && red.Mask == 0x00FF0000 && green.Mask == 0x0000FF00 && blue.Mask == 0xFF &&
                         (alpha.Mask == 0xFF000000u || alpha.Mask == 0);
    for (std::int64_t row = 0; row < height; ++row) {
      const std::uint8_t* src = data + static_cast<std::size_t>(row) * stride;
      const std::size_t y = static_cast<std::size_t>(topDown ? row : height - 1 - row);
      TBmpColor* dst = image.Colors.data() + y * w;
      for (std::size_t x = 0; x < w; ++x) {
        if (bits == 24) {
          dst[x] = {src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
        } else if (plain32) {
          dst[x] = {src[4 * x + 2], src[4 * x + 1], src[4 * x], alpha.Mask ? src[4 * x + 3] : std::uint8_t{255}};
        } else {
          // Assembles the little-endian pixel value that the masks apply to.
          const std::uint32_t p =
              bits == 16 ? static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8)
                         : static_cast<std::uint32_t>(src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16 |
                                                      static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
          // Only 32-bit pixels keep an alpha; a 16-bit one is opaque whatever its masks say, as the
          // encoder writes it (24 bits) and as every conversion treats it.
          dst[x] = {red.Get(p, 0), green.Get(p, 0), blue.Get(p, 0), bits == 32 ? alpha.Get(p, 255) : std::uint8_t{255}};
        }
      }
    }
  }
  return image;
}

// Data points into the caller's buffer, so it stays valid only while those bytes live unchanged.
std::optional<TBmpOneBitRows> TBmpImage::OneBitRows(std::string_view bytes) {
  TBmpLayout layout = ReadLayout(bytes);
  if (layout.Bits != 1) return std::nullopt;
  TBmpOneBitRows rows;
  rows.Width = static_cast<int>(layout.Width);
  rows.Height = static_cast<int>(layout.Height);
  rows.TopDown = layout.TopDown;
  rows.Palette = std::move(layout.Palette);
  rows.Data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + layout.PixelsAt;
  rows.Stride = static_cast<std::size_t>(layout.Stride);
  return rows;
}

std::string TBmpImage::Encode() const {
  if (IsEmpty()) throw std::logic_error("TBmpImage::Encode: empty image");
  // A 16-bit image holds 8-bit channels in Colors, so it is written at 24 bits to keep them.
  const int bits = BitsValue == 16 ? 24 : BitsValue;
  const std::uint64_t stride = RowStride(static_cast<std::uint64_t>(WidthValue), bits);
  const std::uint64_t imageSize = stride * static_cast<std::uint64_t>(HeightValue);
  const std::uint64_t paletteSize = IsPaletted() ? PaletteValue.size() * 4 : 0;
  const std::uint64_t offset = FileHeaderSize + InfoHeaderSize + paletteSize;
  const std::uint64_t fileSize = offset + imageSize;
  // The file size field is 32 bits wide.
  if (fileSize > std::numeric_limits<std::uint32_t>::max()) Fail("image too large for a BMP file");

  std::string out;
  out.reserve(static_cast<std::size_t>(fileSize));
  out += "BM";
  PutU32(out, static_cast<std::uint32_t>(fileSize));
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(offset));
  PutU32(out, InfoHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(WidthValue));
  PutU32(out, static_cast<std::uint32_t>(HeightValue));  // positive: rows bottom-up
  // The plane count, which is 1.
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint16_t>(bits));
  PutU32(out, BiRgb);
  PutU32(out, static_cast<std::uint32_t>(imageSize));
  PutU32(out, static_cast<std::uint32_t>(XPpm));
  PutU32(out, static_cast<std::uint32_t>(YPpm));
  // colorsUsed is written as 0 for a full palette, which Decode reads back as 2^bits entries.
  const bool fullPalette = IsPaletted() && PaletteValue.size() == (std::size_t{1} << bits);
  PutU32(out, IsPaletted() && !fullPalette ? static_cast<std::uint32_t>(PaletteValue.size()) : 0);
  PutU32(out, 0);
  if (IsPaletted()) {
    for (const TBmpColor& c : PaletteValue) {
      out.push_back(static_cast<char>(c.B));
      out.push_back(static_cast<char>(c.G));
      out.push_back(static_cast<char>(c.R));
      // The fourth byte of each palette entry is written as zero.
      out.push_back(0);
    }
  }

  const auto w = static_cast<std::size_t>(WidthValue);
  std::string row(static_cast<std::size_t>(stride), '\0');
  // Writing image rows from the bottom up gives the bottom-up order that the positive height
  // declares.
  for (int y = HeightValue - 1; y >= 0; --y) {
    // Cleared for each row because sub-byte pixels are ORed in and the padding must be zero.
    std::fill(row.begin(), row.end(), '\0');
    auto* dst = reinterpret_cast<std::uint8_t*>(row.data());
    if (IsPaletted()) {
      const std::uint8_t* src = IndexRow(y);
      if (bits == 8) {
        std::memcpy(dst, src, w);
      } else {
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (std::size_t x = 0; x < w; ++x) {
          // For 4 bits, x = 3 gives shift 8 - 4 * 2 = 0, so the pixel goes into the low nibble of
          // dst[1].
          const int shift = 8 - bits * (1 + static_cast<int>(x % static_cast<std::size_t>(perByte)));
          // The mask drops any index bits beyond the depth before packing.
          dst[x / static_cast<std::size_t>(perByte)] |= static_cast<std::uint8_t>((src[x] & mask) << shift);
        }
      }
    } else {
      const TBmpColor* src = RgbRow(y);
      // 16-bit images reach here as 24 bits, so they use 3 bytes per pixel.
      const std::size_t step = bits == 32 ? 4 : 3;
      for (std::size_t x = 0; x < w; ++x) {
        dst[step * x] = src[x].B;
        dst[step * x + 1] = src[x].G;
        dst[step * x + 2] = src[x].R;
        if (step == 4) dst[step * x + 3] = src[x].A;
      }
    }
    out += row;
  }
  return out;
}

void TBmpImage::SetResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter) {
  XPpm = xPelsPerMeter;
  YPpm = yPelsPerMeter;
}

void TBmpImage::SetPalette(std::vector<TBmpColor> palette) {
  if (!IsPaletted()) throw std::logic_error("TBmpImage::SetPalette: the image has no palette");
  // Up to 2^bits entries are allowed, so a palette shorter than the depth allows is accepted and
  // the missing indices read as black.
  if (palette.empty() || palette.size() > (std::size_t{1} << BitsValue))
    throw std::invalid_argument(
        fmt::format("TBmpImage::SetPalette: {} entries for a {}-bit image", palette.size(), BitsValue));
  PaletteValue = std::move(palette);
}

std::size_t TBmpImage::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= WidthValue || y >= HeightValue)
    throw std::out_of_range(fmt::format("TBmpImage: pixel ({}, {}) outside {} x {}", x, y, WidthValue, HeightValue));
  // On an empty image every call throws, because no x satisfies x < 0.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(WidthValue) + static_cast<std::size_t>(x);
}

std::uint8_t TBmpImage::Index(int x, int y) const {
  if (!IsPaletted()) throw std::logic_error("TBmpImage::Index: the image has no palette");
  return Indices[Offset(x, y)];
}

void TBmpImage::SetIndex(int x, int y, std::uint8_t index) {
  if (!IsPaletted()) throw std::logic_error("TBmpImage::SetIndex: the image has no palette");
  // An index too wide for the depth is refused: 16 in a 4-bit image gives 16 >> 4 = 1; at 8 bits
  // the shift is always 0.
  if (index >> BitsValue)
    throw std::invalid_argument(fmt::format("TBmpImage::SetIndex: {} in a {}-bit image", index, BitsValue));
  Indices[Offset(x, y)] = index;
}

TBmpColor TBmpImage::Rgb(int x, int y) const {
  const std::size_t at = Offset(x, y);
  if (!IsPaletted()) return Colors[at];
  const std::uint8_t index = Indices[at];
  // An index beyond the palette reads as opaque black.
  return index < PaletteValue.size() ? PaletteValue[index] : TBmpColor{0, 0, 0, 255};
}

void TBmpImage::SetRgb(int x, int y, TBmpColor color) {
  const std::size_t at = Offset(x, y);
  if (IsPaletted()) {
    Indices[at] = NearestIndex(color);
  } else {
    // Only 32-bit images keep alpha, the same rule Decode follows.
    if (BitsValue != 32) color.A = 255;
    Colors[at] = color;
  }
}

// Picks the smallest squared RGB distance, ignoring alpha; on a tie the strict comparison keeps
// the lowest index.
std::uint8_t TBmpImage::NearestIndex(TBmpColor color) const {
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < PaletteValue.size(); ++i) {
    const TBmpColor& p = PaletteValue[i];
    const int dr = p.R - color.R, dg = p.G - color.G, db = p.B - color.B;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

const std::uint8_t* TBmpImage::IndexRow(int y) const {
  if (!IsPaletted()) throw std::logic_error("TBmpImage::IndexRow: the image has no palette");
  // Offset(0, y) checks y before the pointer is formed.
  return Indices.data() + Offset(0, y);
}

const TBmpColor* TBmpImage::RgbRow(int y) const {
  if (IsPaletted()) throw std::logic_error("TBmpImage::RgbRow: a paletted image has no colour rows");
  return Colors.data() + Offset(0, y);
}

TBmpImage TBmpImage::ConvertTo(int bits) const {
  CheckBits(bits);
  if (IsEmpty()) throw std::logic_error("TBmpImage::ConvertTo: empty image");
  // Create supplies the size, storage and grey-ramp palette that the branches below rely on.
  TBmpImage out = Create(WidthValue, HeightValue, bits);
  out.XPpm = XPpm;
  out.YPpm = YPpm;
  const std::size_t count = static_cast<std::size_t>(WidthValue) * static_cast<std::size_t>(HeightValue);
  // Reads any source pixel as a colour, with an index beyond the palette read as black, as Rgb
  // does.
  auto colorAt = [&](std::size_t i) {
    if (!IsPaletted()) return Colors[i];
    const std::uint8_t index = Indices[i];
    return index < PaletteValue.size() ? PaletteValue[index] : TBmpColor{0, 0, 0, 255};
  };

  if (bits == 1) {
    // Per palette entry once, then per pixel.
    auto white = [](const TBmpColor& c) { return c.R == 255 && c.G == 255 && c.B == 255; };
    out.PaletteValue = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    if (IsPaletted()) {
      // Entries at or beyond the source palette's size stay 0, so out-of-palette indices become
      // black.
      std::uint8_t map[256] = {};
      for (std::size_t i = 0; i < PaletteValue.size(); ++i) map[i] = white(PaletteValue[i]) ? 1 : 0;
      for (std::size_t i = 0; i < count; ++i) out.Indices[i] = map[Indices[i]];
    } else {
      for (std::size_t i = 0; i < count; ++i) out.Indices[i] = white(Colors[i]) ? 1 : 0;
    }
  } else if (bits <= 8 && IsPaletted() && bits >= BitsValue) {
    out.PaletteValue = PaletteValue;
    out.Indices = Indices;
  } else if (bits <= 8) {
    // A luminance of 128 at 4 bits gives (1920 + 127) / 255 = 8, the ramp entry whose grey is 136.
    const int levels = (1 << bits) - 1;
    for (std::size_t i = 0; i < count; ++i)
      out.Indices[i] = static_cast<std::uint8_t>((Luminance(colorAt(i)) * levels + 127) / 255);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      TBmpColor c = colorAt(i);
      // The source's alpha is kept only when it was 32 bits.
      if (BitsValue != 32) c.A = 255;
      out.Colors[i] = c;
    }
  }
  return out;
}

}  // namespace vorlan

/*
 * Turns a BMP image into a one-byte-per-pixel mask where dark pixels (luminance below 128) are 1,
 * looking up paletted images by index and testing true-colour pixels one by one.
 */
#include "BitImage.h"

namespace vorlan::qztr {

TBitImage ForegroundOf(const TBmpImage& image) {
  TBitImage bits(image.Width(), image.Height());
  const auto w = static_cast<std::size_t>(image.Width());
  if (image.IsPaletted()) {
    std::uint8_t dark[256] = {};  // indices beyond the palette read as black
    for (int i = 0; i < 256; ++i) dark[i] = 1;
    // Each palette entry's luminance is computed once, not per pixel; a two-entry palette leaves
    // indices 2 to 255 at 1.
    for (std::size_t i = 0; i < image.Palette().size(); ++i) dark[i] = Luminance(image.Palette()[i]) < 128 ? 1 : 0;
    for (int y = 0; y < image.Height(); ++y) {
      const std::uint8_t* src = image.IndexRow(y);
      // Row y of the mask starts at y * width bytes, in the same row order as the image.
      std::uint8_t* dst = bits.Pixels.data() + static_cast<std::size_t>(y) * w;
      for (std::size_t x = 0; x < w; ++x) dst[x] = dark[src[x]];
    }
  } else {
    for (int y = 0; y < image.Height(); ++y) {
      const TBmpColor* src = image.RgbRow(y);
      std::uint8_t* dst = bits.Pixels.data() + static_cast<std::size_t>(y) * w;
      for (std::size_t x = 0; x < w; ++x) dst[x] = Luminance(src[x]) < 128 ? 1 : 0;
    }
  }
  return bits;
}

}  // namespace vorlan::qztr

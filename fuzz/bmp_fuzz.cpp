// Fuzz target: any bytes as a BMP file. Decoding must end with an image or EBmpFormat; an image that
// was decoded must encode into a file that decodes to the same pixels, and convert to every depth the
// raster preparation uses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/BmpImage.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "bmp_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  TBmpImage image;
  try {
    image = TBmpImage::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EBmpFormat&) {
    return 0;
  }
  const TBmpImage back = TBmpImage::Decode(image.Encode());
  if (back.Width() != image.Width() || back.Height() != image.Height() ||
      back.XPelsPerMeter() != image.XPelsPerMeter() || back.YPelsPerMeter() != image.YPelsPerMeter())
    Fault("an encoded image decodes to another size");
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      if (!(back.Rgb(x, y) == image.Rgb(x, y))) Fault("an encoded image decodes to other colours");
      if (image.IsPaletted() && back.Index(x, y) != image.Index(x, y))
        Fault("an encoded image decodes to other palette indices");
    }
  for (int bits : {1, 4, 8, 24, 32}) {
    const TBmpImage converted = image.ConvertTo(bits);
    if (converted.Width() != image.Width() || converted.Height() != image.Height() || converted.Bits() != bits)
      Fault("a converted image has another size or depth");
  }
  return 0;
}

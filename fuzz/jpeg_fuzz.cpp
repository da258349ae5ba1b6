// Fuzz target: any bytes as a JPEG file opened for tracing. Decoding must end with an image or
// ERasterError; an image that was decoded goes through the raster preparation (widening, thresholds,
// speck removal, the tracer's 1-bit bitmap) without a fault and keeps its size throughout.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/RasterImage.h"
#include "files/RasterPrep.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "jpeg_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  TRasterFile file;
  try {
    // A small pixel limit keeps a header that claims a huge image from taking the fuzzer's memory.
    file = DecodeJpegRaster(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.jpg", 1 << 20);
  } catch (const ERasterError&) {
    return 0;
  }
  const int width = file.Image.Width();
  const int height = file.Image.Height();
  if (file.Image.Bits() != 24 || width <= 0 || height <= 0) Fault("a decoded JPEG is not a 24-bit image");
  if (!(file.DpiX >= 0 && file.DpiY >= 0)) Fault("a negative resolution");
  TRasterSet set;
  set.Load(std::move(file));
  set.Thresholds = {static_cast<int>(size % 256), static_cast<int>(size * 7 % 256), static_cast<int>(size * 13 % 256)};
  set.ApplyThresholds();
  set.RemoveSpecks(1 + static_cast<int>(size % 8), 1 + static_cast<int>(size / 8 % 8));
  const TBmpImage bitmap = TracerBitmap(set.Work());
  if (bitmap.Width() != width || bitmap.Height() != height || bitmap.Bits() != 1)
    Fault("the tracer's bitmap has another size or depth");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = set.Work().Index(x, y);
      if (v != 0 && v != 255) Fault("the working image holds a grey");
    }
  return 0;
}

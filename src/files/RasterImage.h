#pragma once
// Reading the images the program traces: BMP files through our own codec, JPEG files through libjpeg
// (baseline and progressive, colour, greyscale and CMYK). A JPEG becomes a 24-bit image; a BMP keeps its
// depth. The resolution comes from the BMP header (pixels per metre) or from the JPEG's JFIF header,
// whose density unit says whether the numbers are dots per inch, dots per centimetre or only the
// pixels' aspect ratio.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/BmpImage.h"

namespace vorlan {

// An image file that cannot be read: missing, truncated, damaged or too large. The message names the
// file and says what is wrong.
class ERasterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TRasterFile {
  TBmpImage Image;
  // Dots per inch as the file states them; 0 when it says nothing usable (the image then opens at one
  // drawing unit per pixel).
  double DpiX = 0;
  double DpiY = 0;
  // The depth of the file's pixels (1, 4, 8, 16, 24 or 32), for the information shown about it.
  int FileBits = 0;
};

// Images above this many pixels are refused before their pixels are allocated.
constexpr std::uint64_t MaxRasterPixels = std::uint64_t{1} << 28;

TRasterFile ReadBmpRaster(const std::string& fileName);
TRasterFile ReadJpegRaster(const std::string& fileName);
// From bytes in memory (the fuzz targets and tests); the name only goes into messages. maxPixels lowers
// the size limit.
TRasterFile DecodeBmpRaster(std::string_view bytes, const std::string& name);
TRasterFile DecodeJpegRaster(std::string_view bytes, const std::string& name,
                             std::uint64_t maxPixels = MaxRasterPixels);

// A BMP resolution in pixels per metre as whole dots per inch (0 for none or a nonsense value).
double DpiOfPelsPerMeter(std::int32_t pelsPerMeter);
// "1 bit" ... "32 bit".
std::string DepthText(int bits);

}  // namespace vorlan

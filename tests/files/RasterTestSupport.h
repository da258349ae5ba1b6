#pragma once
// Images for the raster tests, made in memory: JPEG files encoded with libjpeg in the variants a camera
// or a scanner writes, and small BMP images.

#include <cstdint>
#include <functional>
#include <string>

#include "model/BmpImage.h"

namespace vorlan::test {

struct TJpegOptions {
  int Components = 3;  // 1 grey, 3 colour, 4 CMYK
  bool Progressive = false;
  bool Jfif = true;
  int DensityUnit = 1;  // 0 aspect only, 1 dots per inch, 2 dots per centimetre
  int XDensity = 72;
  int YDensity = 72;
  int Quality = 100;
};

// The pixel at (x, y), y = 0 the top row: the bytes of its components in the file's colour space.
using TPixelSource = std::function<void(int x, int y, std::uint8_t* components)>;

std::string EncodeJpeg(int width, int height, const TJpegOptions& options, const TPixelSource& pixel);

// An 8-bit grey-ramp image whose pixels come from the function (0 black, 255 white).
TBmpImage GreyImage(int width, int height, const std::function<std::uint8_t(int x, int y)>& value);
// A working image of 0 and 255 drawn from text rows: '#' black, anything else white.
TBmpImage WorkFromText(const std::vector<std::string>& rows);
std::vector<std::string> TextOfWork(const TBmpImage& work);

}  // namespace vorlan::test

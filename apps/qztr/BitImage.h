#pragma once
// The two-colour picture the tracers work on: one byte per pixel, 1 for foreground (dark), 0 for
// background, row 0 at the top as in the image file.

#include <cstdint>
#include <vector>

#include "model/BmpImage.h"
#include "model/Geometry2D.h"

namespace vorlan::qztr {

struct TBitImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;

  TBitImage() = default;
  TBitImage(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height &&
           Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)] != 0;
  }
  void Set(int x, int y, bool on) {
    Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)] = on ? 1 : 0;
  }
};

// A pixel is foreground when it is dark (luminance below 128), so a palette in any order works.
TBitImage ForegroundOf(const TBmpImage& image);

// A traced polyline in pixel coordinates: origin at the lower-left corner of the image, Y up. A closed
// one does not repeat its first vertex.
struct TPolyline {
  std::vector<TPointXY> Points;
  bool Closed = false;
};

}  // namespace vorlan::qztr

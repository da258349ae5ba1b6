#pragma once
// Preparing an image for the tracer: the colour thresholds that make it black and white, the removal of
// specks, and the 1-bit bitmap the tracer reads. The working image is 8 bits per pixel with the values 0
// (black, the foreground that is traced) and 255 (white) over a grey-ramp palette.
//
// The thresholds: a pixel of a colour image turns white when its red component is above the red
// threshold, its green above the green one and its blue above the blue one, else black. A paletted
// image (1, 4 or 8 bits) has one threshold, the red one, compared with the brightness of the pixel's
// palette colour, which for the usual grey-ramp palette is its index.

#include <cstdint>
#include <vector>

#include "files/RasterImage.h"
#include "model/BmpImage.h"

namespace vorlan {

struct TThresholds {
  int Red = 128;
  int Green = 127;
  int Blue = 126;
};

// The image as the thresholds read it: 1 and 4 bits widened to 8 (palette kept), 16 bits to 24; the
// others as they are.
TBmpImage WidenForThresholds(const TBmpImage& image);
// Paletted images have the red threshold only.
inline bool HasColourThresholds(const TBmpImage& original) {
  return !original.IsPaletted();
}
// Work gets the thresholded original (same size; its grey-ramp palette is put back).
void ApplyThresholds(const TBmpImage& original, TBmpImage& work, const TThresholds& thresholds);

// Paints over every speck of the ink (0: black specks become white; 255: white specks become black)
// that fits an N x N window (N of 1 to 8) whose one-pixel ring is all of the other colour. Windows are
// visited row by row from the top; a window never takes in the last image row; a speck removed counts
// at once for the windows that follow.
void RemoveSpecks(TBmpImage& work, int size, std::uint8_t ink);

// The working image's palette while a preview is shown: the black foreground as light grey, so that the
// traced outlines stand out on it.
std::vector<TBmpColor> PreviewPalette();
// The 1-bit image the tracer gets: white where the working image is white (255), black elsewhere.
TBmpImage TracerBitmap(const TBmpImage& work);

// The three images of a raster being vectorized: the original as loaded (widened for the thresholds),
// the black-and-white working image, and what the drawing shows is chosen by the caller.
class TRasterSet {
 public:
  void Load(TRasterFile file);
  void Clear();
  bool Loaded() const { return !OriginalImage.IsEmpty(); }

  const TBmpImage& Original() const { return OriginalImage; }
  TBmpImage& Work() { return WorkImage; }
  const TBmpImage& Work() const { return WorkImage; }
  int FileBits() const { return Bits; }
  double DpiX() const { return XDpi; }
  double DpiY() const { return YDpi; }

  TThresholds Thresholds;
  // The working image anew from the original (also the undo of a speck removal).
  void ApplyThresholds();
  // Black specks of the black size, then white specks of the white size.
  void RemoveSpecks(int blackSize, int whiteSize);

 private:
  TBmpImage OriginalImage;
  TBmpImage WorkImage;
  int Bits = 0;
  double XDpi = 0;
  double YDpi = 0;
};

}  // namespace vorlan

#pragma once
// A raster image stretched into a box: the photo or scan under a tracing, shown in the drawing. The
// entity keeps its image as the complete BMP file it is stored as, so a drawing saves it back byte for
// byte, and decodes it for drawing when first needed.

#include <cstdint>
#include <string>
#include <vector>

#include "model/BmpImage.h"
#include "model/Primitive2D.h"

namespace vorlan {

class TBitmap2D : public TPrimitive2D {
  VORLAN_GRAPHIC_CLASS(TBitmap2D)
 public:
  TBitmap2D() = default;
  TBitmap2D(std::int32_t id, const TBmpImage& image, const TPoint2D& corner1, const TPoint2D& corner2);

  double ScaleX = 0;
  double ScaleY = 0;
  std::uint32_t CopyMode = 0x00CC0020;  // source copy

  // The image; replacing it keeps the box.
  const TBmpImage& Image() const;
  void SetImage(const TBmpImage& image);
  // The stored form: a complete BMP file.
  const std::string& BmpBytes() const { return Bytes; }

  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 private:
  const std::vector<std::uint32_t>& Pixels() const;

  std::string Bytes;
  mutable TBmpImage Decoded;
  mutable bool DecodedValid = false;
  mutable std::vector<std::uint32_t> PixelCache;  // 0xFFRRGGBB, rows top-down
};

}  // namespace vorlan

/*
 * Keeps an image entity as its encoded BMP file bytes, which are the form that is stored and
 * copied. The decoded image and a packed pixel array are caches built on first use and dropped
 * whenever the bytes change. Draw stretches the pixels into the screen box of the two corner
 * control points. Loading checks the file header against the stream, and older version tags get
 * default scale and copy-mode values.
 */
#include "model/Bitmap2D.h"

#include <cstring>

#include "model/Frame2D.h"
#include "model/Layer.h"
#include "model/TesrakException.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TBitmap2D, TPrimitive2D)

TBitmap2D::TBitmap2D(std::int32_t id, const TBmpImage& image, const TPoint2D& corner1, const TPoint2D& corner2) {
  ID = id;
  SetImage(image);
  InitPoints({corner1, corner2}, false);
}

const TBmpImage& TBitmap2D::Image() const {
  if (!DecodedValid) {
    Decoded = Bytes.empty() ? TBmpImage() : TBmpImage::Decode(Bytes);
    // The flag is set only after decoding succeeds, so a failed decode is tried again on the next
    // call. Draw catches EBmpFormat around this call.
    DecodedValid = true;
  }
  return Decoded;
}

void TBitmap2D::SetImage(const TBmpImage& image) {
  Bytes = image.IsEmpty() ? std::string() : image.Encode();
  // The given image is kept as the decoded copy, so no decode is needed until the bytes are next
  // replaced.
  Decoded = image;
  DecodedValid = true;
  PixelCache.clear();
}

const std::vector<std::uint32_t>& TBitmap2D::Pixels() const {
  // An empty cache is the signal to rebuild, so a zero-sized image rebuilds on every call and
  // stays empty.
  if (PixelCache.empty()) {
    const TBmpImage& image = Image();
    PixelCache.resize(static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()));
    std::size_t i = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const TBmpColor c = image.Rgb(x, y);
        // Packs each pixel as opaque alpha, then red, green and blue. For example, pure red
        // becomes 0xFFFF0000.
        PixelCache[i++] = 0xFF000000u | (std::uint32_t(c.R) << 16) | (std::uint32_t(c.G) << 8) | c.B;
      }
  }
  return PixelCache;
}

void TBitmap2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& /*clip*/) {
  // With no corners or no image data, nothing is drawn.
  if (ControlPoints().Count() < 2 || Bytes.empty()) return;
  const TMatrix2D m = DrawingMatrix(view);
  const TScreenRect box = RectToScreen(ApplyMatrixRect2D({ControlPoints()[0], ControlPoints()[1]}, m));
  if (canvas.Pen().Mode == TPenMode::Xor) {
    // Interactive feedback (an image being placed or moved) shows as the image's box, which a second
    // drawing erases; the image itself would leave a trail.
    const std::vector<TScreenPoint> outline{{box.Left, box.Top},
                                            {box.Right, box.Top},
                                            {box.Right, box.Bottom},
                                            {box.Left, box.Bottom},
                                            {box.Left, box.Top}};
    canvas.Polyline(outline);
    return;
  }
  try {
    const TBmpImage& image = Image();
    canvas.StretchDraw(box, {image.Width(), image.Height(), Pixels().data()}, CopyMode);
  } catch (const EBmpFormat&) {
    // An image that cannot be decoded draws nothing; it is kept as it was read.
  }
}

void TBitmap2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  if (const auto* bitmap = dynamic_cast<const TBitmap2D*>(&source)) {
    ScaleX = bitmap->ScaleX;
    ScaleY = bitmap->ScaleY;
    CopyMode = bitmap->CopyMode;
    Bytes = bitmap->Bytes;
    // The new bytes invalidate both caches, which are rebuilt from the bytes on next use.
    DecodedValid = false;
    PixelCache.clear();
    ControlPoints().GrowingEnabled = true;
  } else if (!source.Is<TFrame2D>()) {
    return;
  }
  ControlPoints().CopyFrom(static_cast<const TPrimitive2D&>(source).ControlPoints(), 0, 1);
}

void TBitmap2D::LoadFromStream(TStream& stream, const std::string& version) {
  TPrimitive2D::LoadFromStream(stream, version);
  // The BMP file header says how long the file is.
  char header[14];
  stream.Read(header, sizeof header);
  if (header[0] != 'B' || header[1] != 'M') throw ECADFileNotValid("TBitmap2D.LoadFromStream: Invalid bitmap.");
  std::uint32_t size;
  std::memcpy(&size, header + 2, 4);
  // The size in the header must cover at least the header itself, and the rest of the file must
  // fit in what the stream still holds. For example, a size of 70 reads 56 more bytes.
  if (size < sizeof header || size - sizeof header > stream.Remaining())
    throw ECADFileNotValid("TBitmap2D.LoadFromStream: Invalid bitmap.");
  Bytes.assign(header, sizeof header);
  Bytes += stream.ReadBytes(size - sizeof header);
  DecodedValid = false;
  PixelCache.clear();
  // Older files end after the bitmap and get zero scales and a fixed copy mode. Newer ones store
  // those three values next.
  if (PadVersionTag(version) < "CAD422") {
    ScaleX = 0;
    ScaleY = 0;
    CopyMode = 0x00CC0020;
  } else {
    ScaleX = stream.ReadF64();
    ScaleY = stream.ReadF64();
    CopyMode = stream.ReadU32();
  }
}

void TBitmap2D::SaveToStream(TStream& stream) {
  TPrimitive2D::SaveToStream(stream);
  if (Bytes.empty()) SetImage(TBmpImage::Create(1, 1, 24));  // the stored form needs a file
  stream.WriteBytes(Bytes);
  // These are always written, in the layout that LoadFromStream reads for newer version tags.
  stream.WriteF64(ScaleX);
  stream.WriteF64(ScaleY);
  stream.WriteU32(CopyMode);
}

}  // namespace vorlan

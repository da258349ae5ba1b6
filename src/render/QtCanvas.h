#pragma once
// The canvas of the program: QPainter on a QImage, antialiasing off, so that what the model draws
// lands on exact pixels and an XOR pen drawn twice restores the image.

#include <QImage>
#include <QPainter>

#include "platform/Canvas.h"

namespace vorlan {

class TQtCanvas : public TCanvas {
 public:
  // The image must be of a format that supports raster operations (QImage::Format_RGB32).
  explicit TQtCanvas(QImage& image);
  ~TQtCanvas() override;

  void Polygon(const TScreenPoint* points, std::size_t count) override;
  void Rectangle(const TScreenRect& rect) override;
  void FillRect(const TScreenRect& rect) override;
  void Ellipse(const TScreenRect& rect) override;
  void TextOut(int x, int y, std::string_view text) override;
  TScreenPoint TextExtent(std::string_view text) override;
  TScreenRect DrawText(const TScreenRect& rect, std::string_view text, std::uint32_t format) override;
  void StretchDraw(const TScreenRect& dest, const TCanvasImage& image, std::uint32_t copyMode) override;
  TScreenRect ClipRect() const override { return Clip; }
  void SetClipRect(const TScreenRect& rect) override;
  TScreenPoint DeviceSize() const override;
  double Resolution() const override;

  QImage& Image() { return Target; }
  QPainter& Painter() { return PainterValue; }

 protected:
  void DoPolyline(const TScreenPoint* points, std::size_t count) override;

 private:
  // Brings the painter's pen, brush and raster mode in line with the canvas state; false when the
  // pen mode draws nothing.
  bool ApplyPen(bool withBrush);
  QFont MakeFont() const;
  // Thin solid lines in copy or XOR mode are written straight into the image: the per-call cost of
  // the painter dominates a redraw of a million short segments. Returns false when the pen needs the
  // painter.
  bool FastPolyline(const TScreenPoint* points, std::size_t count);
  void FastLine(int x0, int y0, int x1, int y1, bool lastPixel, std::uint32_t color, bool xorMode);

  QImage& Target;
  QPainter PainterValue;
  TScreenRect Clip;
  // What the painter holds now, so that unchanged state is not handed to it again for every stroke.
  TPen AppliedPen;
  TBrush AppliedBrush;
  bool AppliedWithBrush = false;
  bool PainterStateValid = false;
  uchar* Bits = nullptr;
  qsizetype BytesPerLine = 0;
};

QColor ToQColor(TColor color);
QFont FontFromDesc(const TFontDesc& desc);

}  // namespace vorlan

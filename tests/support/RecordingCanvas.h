#pragma once
// A canvas that records what is drawn on it, so a test can say "a line from (0, 0) to (10, 0) with
// the XOR pen" instead of comparing pixels. Text is measured as 8 pixels a character and the font's
// height in pixels.

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace vorlan::test {

struct TCanvasCall {
  std::string Kind;  // "Polyline", "Polygon", "Rectangle", "FillRect", "Ellipse", "TextOut", "DrawText", "StretchDraw"
  std::vector<TScreenPoint> Points;
  TScreenRect Rect;
  std::string Text;
  std::uint32_t Flags = 0;
  TPen Pen;
  TBrush Brush;
  std::vector<bool> Pattern;
};

class TRecordingCanvas : public TCanvas {
 public:
  explicit TRecordingCanvas(TScreenRect clip = {0, 0, 1000, 1000}) : Clip(clip), Size{clip.Right, clip.Bottom} {}

  void Polygon(const TScreenPoint* points, std::size_t count) override;
  void Rectangle(const TScreenRect& rect) override;
  void FillRect(const TScreenRect& rect) override;
  void Ellipse(const TScreenRect& rect) override;
  void TextOut(int x, int y, std::string_view text) override;
  TScreenPoint TextExtent(std::string_view text) override;
  TScreenRect DrawText(const TScreenRect& rect, std::string_view text, std::uint32_t format) override;
  void StretchDraw(const TScreenRect& dest, const TCanvasImage& image, std::uint32_t copyMode) override;
  TScreenRect ClipRect() const override { return Clip; }
  void SetClipRect(const TScreenRect& rect) override { Clip = rect; }
  TScreenPoint DeviceSize() const override { return Size; }

  std::vector<TCanvasCall> Calls;
  // Off: nothing is recorded (a test that draws a great deal and never looks, such as the stress test).
  bool Recording = true;
  // The calls of one kind, in order.
  std::vector<TCanvasCall> CallsOf(const std::string& kind) const;
  // Every stroke drawn, as "x0,y0 x1,y1 ..." texts, one per polyline call (for compact assertions).
  std::vector<std::string> Strokes() const;
  void Clear() { Calls.clear(); }

 protected:
  void DoPolyline(const TScreenPoint* points, std::size_t count) override;

 private:
  TCanvasCall Record(const std::string& kind);
  TScreenRect Clip;
  TScreenPoint Size;
};

std::string PointsText(const std::vector<TScreenPoint>& points);

}  // namespace vorlan::test

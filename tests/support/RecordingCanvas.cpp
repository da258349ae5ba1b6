/*
 * Implements the recording canvas. While Recording is on, each drawing call becomes a TCanvasCall
 * with its kind, its geometry and the pen, brush and pattern current at that moment, appended to
 * Calls in order. Text is measured at a fixed size, so layouts do not depend on installed fonts.
 * DrawText returns its box whether or not it records. CallsOf, Strokes and PointsText turn the log
 * into forms that tests can compare directly.
 */
#include "support/RecordingCanvas.h"

#include <cstdlib>

namespace vorlan::test {

// Pen, brush and pattern are stored as values, so a later change of pen leaves earlier records as
// they were drawn.
TCanvasCall TRecordingCanvas::Record(const std::string& kind) {
  TCanvasCall call;
  call.Kind = kind;
  call.Pen = Pen();
  call.Brush = Brush();
  call.Pattern = Pattern();
  return call;
}

void TRecordingCanvas::DoPolyline(const TScreenPoint* points, std::size_t count) {
  if (!Recording) return;
  TCanvasCall call = Record("Polyline");
  // Only the points are kept; a count of zero records a call with an empty point list.
  call.Points.assign(points, points + count);
  Calls.push_back(std::move(call));
}

void TRecordingCanvas::Polygon(const TScreenPoint* points, std::size_t count) {
  if (!Recording) return;
  TCanvasCall call = Record("Polygon");
  call.Points.assign(points, points + count);
  Calls.push_back(std::move(call));
}

void TRecordingCanvas::Rectangle(const TScreenRect& rect) {
  if (!Recording) return;
  TCanvasCall call = Record("Rectangle");
  call.Rect = rect;
  Calls.push_back(std::move(call));
}

void TRecordingCanvas::FillRect(const TScreenRect& rect) {
  if (!Recording) return;
  TCanvasCall call = Record("FillRect");
  call.Rect = rect;
  Calls.push_back(std::move(call));
}

void TRecordingCanvas::Ellipse(const TScreenRect& rect) {
  if (!Recording) return;
  TCanvasCall call = Record("Ellipse");
  call.Rect = rect;
  Calls.push_back(std::move(call));
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text) {
  if (!Recording) return;
  TCanvasCall call = Record("TextOut");
  // The text's origin is stored as the call's single point.
  call.Points = {{x, y}};
  call.Text = std::string(text);
  Calls.push_back(std::move(call));
}

TScreenPoint TRecordingCanvas::TextExtent(std::string_view text) {
  // Eight pixels a character by the font height: "Label" with a font height of -14 measures 40 x
  // 14, since abs also covers negative heights.
  return {static_cast<int>(text.size()) * 8, std::abs(Font().Height)};
}

TScreenRect TRecordingCanvas::DrawText(const TScreenRect& rect, std::string_view text, std::uint32_t format) {
  const TScreenPoint size = TextExtent(text);
  const TScreenRect box{rect.Left, rect.Top, rect.Left + size.X, rect.Top + size.Y};
  // The box is anchored at the rectangle's top-left: "Label" in a rectangle from (10, 20) gives
  // (10, 20, 50, 34). With CalcRect the caller only measures, so nothing is recorded.
  if ((format & TextFormat::CalcRect) || !Recording) return box;
  TCanvasCall call = Record("DrawText");
  call.Rect = rect;
  call.Text = std::string(text);
  call.Flags = format;
  Calls.push_back(std::move(call));
  return box;
}

void TRecordingCanvas::StretchDraw(const TScreenRect& dest, const TCanvasImage& image, std::uint32_t copyMode) {
  if (!Recording) return;
  TCanvasCall call = Record("StretchDraw");
  call.Rect = dest;
  call.Flags = copyMode;
  // Only the image's width and height are kept, as the one point, because the pixels themselves
  // are not recorded.
  call.Points = {{image.Width, image.Height}};
  Calls.push_back(std::move(call));
}

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(const std::string& kind) const {
  std::vector<TCanvasCall> result;
  for (const TCanvasCall& call : Calls)
    if (call.Kind == kind) result.push_back(call);
  return result;
}

// Points (0,0) and (10,0) give "0,0 10,0"; an empty list gives an empty text.
std::string PointsText(const std::vector<TScreenPoint>& points) {
  std::string text;
  for (const TScreenPoint& p : points) {
    if (!text.empty()) text += ' ';
    text += std::to_string(p.X) + "," + std::to_string(p.Y);
  }
  return text;
}

std::vector<std::string> TRecordingCanvas::Strokes() const {
  std::vector<std::string> strokes;
  for (const TCanvasCall& call : Calls)
    if (call.Kind == "Polyline") strokes.push_back(PointsText(call.Points));
  return strokes;
}

}  // namespace vorlan::test

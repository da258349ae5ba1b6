/*
 * Turns a glyph into a picture of line segments and small square markers in widget pixels, and
 * paints it in a framed box. TrueType outlines are scaled to fit the box with a 10-pixel margin;
 * single-line font glyphs use a fixed 100 pixels per font unit. TGlyphPreview holds either a
 * finished picture or an outline. The outline is turned into a picture at every paint, using the
 * widget's current size, so it follows resizes. Setting either one clears the other.
 */
#include "shell/panels/GlyphPreview.h"

#include <QPainter>

#include <algorithm>

#include "files/TTFConv.h"
#include "model/VectFont.h"

namespace vorlan {

TGlyphPicture TrueTypeGlyphPicture(const TStrokeCollection& strokes, QSize box) {
  TGlyphPicture picture;
  if (strokes.Count() == 0) return picture;
  const TStrokeBounds bounds = strokes.Bounds();
  const double width = double(bounds.Right) - bounds.Left;
  const double height = double(bounds.Bottom) - bounds.Top;
  // Adding 1 to each extent keeps a zero-width or zero-height glyph from dividing by zero.
  // Example: a 220 by 220 box with width 99 and height 49 gives min(200/100, 200/50) = 2.
  const double scale = std::min((box.width() - 20) / (width + 1), (box.height() - 20) / (height + 1));
  auto map = [&](std::int32_t x, std::int32_t y) {
    // The Y axis is flipped, so the largest y, bounds.Bottom, lands at the top margin.
    return QPointF(10 + (x - bounds.Left) * scale, 10 + (bounds.Bottom - y) * scale);
  };
  for (const TStroke& stroke : strokes.All()) {
    const QPointF start = map(stroke.X1, stroke.Y1);
    picture.Lines.emplace_back(start, map(stroke.X2, stroke.Y2));
    // A square marks the start of each stroke.
    picture.Squares.push_back(start);
  }
  return picture;
}

TGlyphPicture SingleLineGlyphPicture(const TVectChar& glyph) {
  TGlyphPicture picture;
  // Our fonts centre some glyphs on X = 0: a glyph reaching left of 0 moves right by that much, and
  // every glyph keeps the 10 pixels of the outline box from the left edge, where a stem at X = 0 would
  // vanish under the frame.
  const double left = std::min(0.0, glyph.Extent().Left());
  // The font's Y = 0 line lands at pixel 110, and Y grows upward on screen.
  auto map = [left](const TPoint2D& p) { return QPointF(10 + (p.X - left) * 100, 110 - p.Y * 100); };
  for (std::int32_t s = 0; s < glyph.StrokesCount(); ++s) {
    const TPointsSet2D& stroke = glyph.Stroke(s);
    // Segments join consecutive points; every point except a stroke's first gets a square.
    for (std::uint32_t i = 1; i < stroke.Count(); ++i) {
      const QPointF to = map(stroke[i]);
      picture.Lines.emplace_back(map(stroke[i - 1]), to);
      picture.Squares.push_back(to);
    }
  }
  return picture;
}

TGlyphPreview::TGlyphPreview(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole rectangle, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGlyphPreview::SetPicture(TGlyphPicture picture) {
  Outline.reset();
  Shown = std::move(picture);
  update();
}

void TGlyphPreview::SetOutline(std::unique_ptr<TStrokeCollection> strokes) {
  Shown = {};
  Outline = std::move(strokes);
  update();
}

TGlyphPicture TGlyphPreview::Picture() const {
  return Outline ? TrueTypeGlyphPicture(*Outline, size()) : Shown;
}

void TGlyphPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // The clip keeps glyph lines from painting over the one-pixel frame.
  painter.setClipRect(rect().adjusted(1, 1, -1, -1));
  const TGlyphPicture picture = Picture();
  painter.setPen(QPen(Qt::red, 1));
  painter.drawLines(picture.Lines.data(), static_cast<int>(picture.Lines.size()));
  // Each marker is a 4 by 4 green square centred on its point.
  for (const QPointF& at : picture.Squares) painter.fillRect(QRectF(at.x() - 2, at.y() - 2, 4, 4), QColor(0, 255, 0));
}

}  // namespace vorlan

/*
 * Implements TCanvas with a QPainter bound to one QImage. Each drawing call brings the canvas's
 * pen, brush, font and clip into the painter. ApplyPen remembers what it last applied so repeated
 * strokes skip that work, and calls that set painter state themselves clear that memory. Thin
 * solid polylines in copy or XOR mode bypass the painter and write 32-bit pixels straight into the
 * image, clipped to Clip and the image bounds. Coordinates are clamped before reaching Qt, and
 * painter calls run under a TUpperVectorStateGuard.
 */
#include "render/QtCanvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/VectorState.h"

namespace vorlan {

namespace {

// Device coordinates far outside the image would overflow the rasteriser's fixed-point arithmetic;
// they are pulled in to a band around the image that keeps every visible pixel where it was.
constexpr int Far = 1 << 20;
// Far is 1 << 20 = 1048576, so for example -5000000 becomes -1048576 while 300 stays 300.
inline int Pull(int v) {
  return std::clamp(v, -Far, Far);
}
inline QPoint ToQPoint(const TScreenPoint& p) {
  return {Pull(p.X), Pull(p.Y)};
}

// Copy and any mode not listed fall back to SourceOver, which with the opaque colours of ToQColor
// simply replaces the pixel. Nop never reaches here, because ApplyPen returns first.
QPainter::CompositionMode ModeOfPen(TPenMode mode) {
  switch (mode) {
    case TPenMode::Xor:
      return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::NotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    case TPenMode::Not:
      return QPainter::RasterOp_NotDestination;
    case TPenMode::NotCopy:
      return QPainter::RasterOp_NotSource;
    case TPenMode::Merge:
      return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::Mask:
      return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::MaskPenNot:
      return QPainter::RasterOp_SourceAndNotDestination;
    case TPenMode::MaskNotPen:
      return QPainter::RasterOp_NotSourceAndDestination;
    case TPenMode::MergeNotPen:
      return QPainter::RasterOp_NotSourceOrDestination;
    case TPenMode::MergePenNot:
      return QPainter::RasterOp_SourceOrNotDestination;
    case TPenMode::NotMerge:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case TPenMode::NotMask:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case TPenMode::Black:
      return QPainter::RasterOp_ClearDestination;
    case TPenMode::White:
      return QPainter::RasterOp_SetDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// Solid, InsideFrame and any style not listed draw a solid line.
Qt::PenStyle StyleOfPen(TPenStyle style) {
  switch (style) {
    case TPenStyle::Dash:
      return Qt::DashLine;
    case TPenStyle::Dot:
      return Qt::DotLine;
    case TPenStyle::DashDot:
      return Qt::DashDotLine;
    case TPenStyle::DashDotDot:
      return Qt::DashDotDotLine;
    case TPenStyle::Clear:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

// Solid and any style not listed fill solid.
Qt::BrushStyle StyleOfBrush(TBrushStyle style) {
  switch (style) {
    case TBrushStyle::Clear:
      return Qt::NoBrush;
    case TBrushStyle::Horizontal:
      return Qt::HorPattern;
    case TBrushStyle::Vertical:
      return Qt::VerPattern;
    case TBrushStyle::FDiagonal:
      return Qt::FDiagPattern;
    case TBrushStyle::BDiagonal:
      return Qt::BDiagPattern;
    case TBrushStyle::Cross:
      return Qt::CrossPattern;
    case TBrushStyle::DiagCross:
      return Qt::DiagCrossPattern;
    default:
      return Qt::SolidPattern;
  }
}

// Center takes precedence over Right, and VCenter over Bottom, so Center|Right gives AlignHCenter.
// Without either horizontal flag the text is left aligned, and without either vertical flag it is
// top aligned.
int QtTextFlags(std::uint32_t format) {
  int flags = 0;
  if (format & TextFormat::Center)
    flags |= Qt::AlignHCenter;
  else if (format & TextFormat::Right)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & TextFormat::VCenter)
    flags |= Qt::AlignVCenter;
  else if (format & TextFormat::Bottom)
    flags |= Qt::AlignBottom;
  else
    flags |= Qt::AlignTop;
  if (format & TextFormat::WordBreak) flags |= Qt::TextWordWrap;
  if (format & TextFormat::SingleLine) flags |= Qt::TextSingleLine;
  if (format & TextFormat::ExpandTabs) flags |= Qt::TextExpandTabs;
  if (format & TextFormat::NoClip) flags |= Qt::TextDontClip;
  return flags;
}

}  // namespace

// Only red, green and blue are carried over, so the resulting colour is always opaque.
QColor ToQColor(TColor color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// A negative Height is taken as the pixel size directly. A positive Height keeps four fifths of
// its value, so 20 gives 16 and -20 gives 20; 0 becomes 1 through the max. A weight of 0 or less
// means 400, and any weight is clamped to 100..900.
QFont FontFromDesc(const TFontDesc& desc) {
  QFont font(QString::fromStdString(desc.Face));
  font.setPixelSize(std::max(1, desc.Height < 0 ? -desc.Height : desc.Height * 4 / 5));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(desc.Weight > 0 ? desc.Weight : 400, 100, 900)));
  font.setItalic(desc.Italic);
  font.setUnderline(desc.Underline);
  font.setStrikeOut(desc.StrikeOut);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Clip starts as the whole image. Bits is set only for the 32-bit formats, so for any other format
// FastPolyline declines and every line goes through the painter.
TQtCanvas::TQtCanvas(QImage& image) : Target(image), PainterValue(&image) {
  PainterValue.setRenderHint(QPainter::Antialiasing, false);
  PainterValue.setRenderHint(QPainter::TextAntialiasing, false);
  Clip = {0, 0, image.width(), image.height()};
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
      image.format() == QImage::Format_ARGB32_Premultiplied) {
    Bits = image.bits();
    BytesPerLine = image.bytesPerLine();
  }
}

TQtCanvas::~TQtCanvas() {
  if (PainterValue.isActive()) PainterValue.end();
}

// Returns true at once, without touching the painter, when the pen, the brush flag and (only if a
// brush is wanted) the brush all match what was last applied. Otherwise it rebuilds the painter's
// pen, brush and composition mode and records them.
bool TQtCanvas::ApplyPen(bool withBrush) {
  const TPen& pen = Pen();
  if (pen.Mode == TPenMode::Nop) return false;
  if (PainterStateValid && pen == AppliedPen && withBrush == AppliedWithBrush &&
      (!withBrush || Brush() == AppliedBrush))
    return true;
  QPen qpen(ToQColor(pen.Color));
  qpen.setWidth(std::max(1, pen.Width));
  qpen.setStyle(StyleOfPen(pen.Style));
  // Widths of 0 or 1 draw one pixel wide with square caps; wider pens get round caps.
  qpen.setCapStyle(pen.Width <= 1 ? Qt::SquareCap : Qt::RoundCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  PainterValue.setPen(qpen);
  if (withBrush)
    PainterValue.setBrush(QBrush(ToQColor(Brush().Color), StyleOfBrush(Brush().Style)));
  else
    PainterValue.setBrush(Qt::NoBrush);
  PainterValue.setCompositionMode(ModeOfPen(pen.Mode));
  AppliedPen = pen;
  AppliedBrush = Brush();
  AppliedWithBrush = withBrush;
  PainterStateValid = true;
  return true;
}

// Declines unless Bits is set, the width is at most 1, the style is Solid or InsideFrame, and the
// mode is Copy or Xor. The pixel is 0xFFRRGGBB; in XOR mode the top byte is dropped so that it
// stays unchanged. For pure red, copy writes 0xFFFF0000 and XOR flips the pixel with 0x00FF0000.
bool TQtCanvas::FastPolyline(const TScreenPoint* points, std::size_t count) {
  const TPen& pen = Pen();
  if (!Bits || pen.Width > 1 || (pen.Style != TPenStyle::Solid && pen.Style != TPenStyle::InsideFrame) ||
      (pen.Mode != TPenMode::Copy && pen.Mode != TPenMode::Xor))
    return false;
  const bool xorMode = pen.Mode == TPenMode::Xor;
  const std::uint32_t color = 0xFF000000u | (std::uint32_t(RedOf(pen.Color)) << 16) |
                              (std::uint32_t(GreenOf(pen.Color)) << 8) | BlueOf(pen.Color);
  // A single point is drawn as its one pixel.
  if (count == 1) {
    FastLine(points[0].X, points[0].Y, points[0].X, points[0].Y, true, xorMode ? color & 0xFFFFFF : color, xorMode);
    return true;
  }
  // In XOR mode a shared corner must be touched once, or it would be drawn and erased again: every
  // segment but the last leaves out its end pixel. A point on the pixel of the one before adds
  // nothing (a traced photo seen whole puts dozens of points on one pixel), so it is skipped; the last
  // segment drawn is the one that keeps its end pixel. (The painter is different: its thin pens
  // draw a cap for every segment, so what goes to it keeps every point.)
  const std::uint32_t ink = xorMode ? color & 0xFFFFFF : color;
  std::size_t from = 0, to = 0;  // the segment waiting to be drawn, once it is known not to be the last
  // Trace for A, B, B, C in XOR mode. At i=1, B differs from A, but from equals to, so nothing is
  // drawn and the pending segment becomes A-B. At i=2 the repeated B is skipped. At i=3, A-B is
  // drawn without its end pixel and C-B becomes pending. After the loop, B-C is drawn with its
  // end. If every point is the same, a single dot is drawn.
  for (std::size_t i = 1; i < count; ++i) {
    if (points[i] == points[to]) continue;
    // A segment is only drawn once a later distinct point proves it is not the last. In copy mode
    // it keeps its end pixel; in XOR mode that pixel is left to the next segment's start.
    if (to != from) FastLine(points[from].X, points[from].Y, points[to].X, points[to].Y, !xorMode, ink, xorMode);
    from = to;
    to = i;
  }
  FastLine(points[from].X, points[from].Y, points[to].X, points[to].Y, true, ink, xorMode);
  return true;
}

// Draws into the intersection of Clip and the image. If that intersection is empty, nothing is
// drawn.
void TQtCanvas::FastLine(int x0, int y0, int x1, int y1, bool lastPixel, std::uint32_t color, bool xorMode) {
  const int left = std::max(0, Clip.Left), top = std::max(0, Clip.Top);
  const int right = std::min(Target.width(), Clip.Right), bottom = std::min(Target.height(), Clip.Bottom);
  if (left >= right || top >= bottom) return;
  // The coordinates are 64-bit, so the byte offset y * BytesPerLine does not overflow int.
  auto plot = [&](long long x, long long y) {
    auto* pixel = reinterpret_cast<std::uint32_t*>(Bits + y * BytesPerLine) + x;
    *pixel = xorMode ? (*pixel ^ color) : color;
  };
  const bool inside =
      x0 >= left && x0 < right && y0 >= top && y0 < bottom && x1 >= left && x1 < right && y1 >= top && y1 < bottom;
  if (inside) {
    // Both ends on the image (the model clips every segment first): plain Bresenham steps.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    int x = x0, y = y0;
    for (;;) {
      const bool end = x == x1 && y == y1;
      // A zero-length segment asked to leave out its last pixel plots nothing.
      if (end && !lastPixel) break;
      plot(x, y);
      if (end) break;
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y += sy;
      }
    }
    return;
  }
  // Otherwise the steps that can land inside the box are found first, so that a line reaching far
  // outside costs only what shows.
  const long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
  const long long steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  if (steps == 0) return;  // a single point outside the box
  // Leaving out the last pixel drops the final step.
  long long k0 = 0, k1 = lastPixel ? steps : steps - 1;
  // Narrows [k0, k1] to the steps whose coordinate can lie in [lo-1, hi]. For x from -1000 to 10
  // over a box of x 0..100, steps is 1010 and k runs only from 999 to 1010. A zero delta outside
  // the band empties the range by setting k1 to -1.
  auto limit = [&](long long start, long long delta, int lo, int hi) {
    // start + delta * k / steps in [lo - 1, hi] (one pixel of slack for rounding).
    if (delta == 0) {
      if (start < lo - 1 || start > hi) k1 = -1;
      return;
    }
    double a = (double(lo - 1) - start) * steps / delta, b = (double(hi) - start) * steps / delta;
    if (a > b) std::swap(a, b);
    k0 = std::max<long long>(k0, static_cast<long long>(std::floor(a)));
    k1 = std::min<long long>(k1, static_cast<long long>(std::ceil(b)));
  };
  limit(x0, dx, left, right);
  limit(y0, dy, top, bottom);
  // Integer division truncates toward zero, so adding half with the sign of the delta rounds to
  // nearest. With delta 1 and steps 2, k=1 gives (1+1)/2=1; with delta -1 it gives (-1-1)/2=-1.
  const long long half = steps / 2;
  for (long long k = k0; k <= k1; ++k) {
    const long long x = x0 + (dx * k + (dx >= 0 ? half : -half)) / steps;
    const long long y = y0 + (dy * k + (dy >= 0 ? half : -half)) / steps;
    // The one pixel of slack in limit lets a few candidates fall just outside the box, and this
    // check drops them.
    if (x < left || x >= right || y < top || y >= bottom) continue;
    plot(x, y);
  }
}

// The guard is created only after the direct path has declined, so direct drawing never pays for
// the clearing. Two points become one drawLine, more become one QPolygon of clamped points.
void TQtCanvas::DoPolyline(const TScreenPoint* points, std::size_t count) {
  if (count == 0 || Pen().Mode == TPenMode::Nop) return;
  if (FastPolyline(points, count)) return;
  // Qt may return with the upper halves of the vector registers dirty (see platform/VectorState.h).
  const TUpperVectorStateGuard clean;
  if (!ApplyPen(false)) return;
  if (count == 1) {
    PainterValue.drawPoint(ToQPoint(points[0]));
    return;
  }
  if (count == 2) {
    PainterValue.drawLine(ToQPoint(points[0]), ToQPoint(points[1]));
    return;
  }
  QPolygon polygon(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) polygon[static_cast<int>(i)] = ToQPoint(points[i]);
  PainterValue.drawPolyline(polygon);
}

// With odd-even filling, areas a self-crossing outline encloses an even number of times stay
// unfilled.
void TQtCanvas::Polygon(const TScreenPoint* points, std::size_t count) {
  const TUpperVectorStateGuard clean;
  if (count == 0 || !ApplyPen(true)) return;
  QPolygon polygon(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) polygon[static_cast<int>(i)] = ToQPoint(points[i]);
  PainterValue.drawPolygon(polygon, Qt::OddEvenFill);
}

void TQtCanvas::Rectangle(const TScreenRect& rect) {
  const TUpperVectorStateGuard clean;
  if (!ApplyPen(true)) return;
  // The right and bottom edges are left out, as the rectangles of drawing files expect.
  const int l = Pull(std::min(rect.Left, rect.Right)), r = Pull(std::max(rect.Left, rect.Right));
  const int t = Pull(std::min(rect.Top, rect.Bottom)), b = Pull(std::max(rect.Top, rect.Bottom));
  // For Left 10 and Right 20 this draws QRect(10, t, 9, …), whose one-pixel outline covers x 10
  // through 19. A rectangle less than one pixel wide or high draws nothing.
  if (r - l < 1 || b - t < 1) return;
  PainterValue.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

// Ignores the pen and fills pixels l to r-1 with the brush. Setting the composition mode directly
// is why the remembered pen state is invalidated.
void TQtCanvas::FillRect(const TScreenRect& rect) {
  const TUpperVectorStateGuard clean;
  PainterStateValid = false;
  const int l = Pull(std::min(rect.Left, rect.Right)), r = Pull(std::max(rect.Left, rect.Right));
  const int t = Pull(std::min(rect.Top, rect.Bottom)), b = Pull(std::max(rect.Top, rect.Bottom));
  PainterValue.setCompositionMode(QPainter::CompositionMode_SourceOver);
  PainterValue.fillRect(QRect(l, t, r - l, b - t), QBrush(ToQColor(Brush().Color), StyleOfBrush(Brush().Style)));
}

// Uses the same bounds as Rectangle, but an empty rectangle is still handed to the painter.
void TQtCanvas::Ellipse(const TScreenRect& rect) {
  const TUpperVectorStateGuard clean;
  if (!ApplyPen(true)) return;
  const int l = Pull(std::min(rect.Left, rect.Right)), r = Pull(std::max(rect.Left, rect.Right));
  const int t = Pull(std::min(rect.Top, rect.Bottom)), b = Pull(std::max(rect.Top, rect.Bottom));
  PainterValue.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

QFont TQtCanvas::MakeFont() const {
  return FontFromDesc(Font());
}

// (x, y) is the top-left of the text, so the ascent is added to reach the baseline. Escapement is
// in tenths of a degree and negated for the painter, so 900 gives rotate(-90) and the text runs
// upward. save and restore confine the rotation to this text.
void TQtCanvas::TextOut(int x, int y, std::string_view text) {
  const TUpperVectorStateGuard clean;
  PainterStateValid = false;
  const QFont font = MakeFont();
  PainterValue.setFont(font);
  PainterValue.setPen(ToQColor(Font().Color));
  PainterValue.setCompositionMode(QPainter::CompositionMode_SourceOver);
  PainterValue.setBackgroundMode(BackgroundOpaque() ? Qt::OpaqueMode : Qt::TransparentMode);
  PainterValue.setBackground(QBrush(ToQColor(Brush().Color)));
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(font);
  if (Font().Escapement != 0) {
    PainterValue.save();
    PainterValue.translate(Pull(x), Pull(y));
    PainterValue.rotate(-Font().Escapement / 10.0);
    PainterValue.drawText(QPoint(0, metrics.ascent()), s);
    PainterValue.restore();
  } else {
    PainterValue.drawText(QPoint(Pull(x), Pull(y) + metrics.ascent()), s);
  }
}

// Gives the advance width and line height of the current font.
TScreenPoint TQtCanvas::TextExtent(std::string_view text) {
  const TUpperVectorStateGuard clean;
  const QFontMetrics metrics(MakeFont());
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {metrics.horizontalAdvance(s), metrics.height()};
}

// The result is the measured box with its top-left kept. For a box at (10,10) and text needing 50
// by 14, it returns {10, 10, 60, 24}. With CalcRect the painter is neither used nor changed.
TScreenRect TQtCanvas::DrawText(const TScreenRect& rect, std::string_view text, std::uint32_t format) {
  const TUpperVectorStateGuard clean;
  const QFont font = MakeFont();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QRect box(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  const int flags = QtTextFlags(format);
  const QFontMetrics metrics(font);
  const QRect needed = metrics.boundingRect(box, flags, s);
  // Measuring keeps the box's top-left corner and grows it to the text.
  const TScreenRect measured{rect.Left, rect.Top, rect.Left + needed.width(), rect.Top + needed.height()};
  if (format & TextFormat::CalcRect) return measured;
  PainterStateValid = false;
  PainterValue.setFont(font);
  PainterValue.setPen(ToQColor(Font().Color));
  PainterValue.setCompositionMode(QPainter::CompositionMode_SourceOver);
  PainterValue.setBackgroundMode(BackgroundOpaque() ? Qt::OpaqueMode : Qt::TransparentMode);
  PainterValue.setBackground(QBrush(ToQColor(Brush().Color)));
  PainterValue.drawText(box, flags, s);
  return measured;
}

void TQtCanvas::StretchDraw(const TScreenRect& dest, const TCanvasImage& image, std::uint32_t copyMode) {
  const TUpperVectorStateGuard clean;
  PainterStateValid = false;
  // The pixels are read as Width by Height 32-bit RGB values, with rows packed Width*4 bytes
  // apart.
  if (!image.Pixels || image.Width <= 0 || image.Height <= 0) return;
  const QImage source(reinterpret_cast<const uchar*>(image.Pixels), image.Width, image.Height, image.Width * 4,
                      QImage::Format_RGB32);
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  // SrcCopy and any copy mode not listed draw with SourceOver.
  switch (copyMode) {
    case CopyMode::SrcPaint:
      mode = QPainter::RasterOp_SourceOrDestination;
      break;
    case CopyMode::SrcAnd:
      mode = QPainter::RasterOp_SourceAndDestination;
      break;
    case CopyMode::SrcInvert:
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case CopyMode::NotSrcCopy:
      mode = QPainter::RasterOp_NotSource;
      break;
    case CopyMode::MergePaint:
      mode = QPainter::RasterOp_NotSourceOrDestination;
      break;
    case CopyMode::Blackness:
      mode = QPainter::RasterOp_ClearDestination;
      break;
    case CopyMode::Whiteness:
      mode = QPainter::RasterOp_SetDestination;
      break;
    default:
      break;
  }
  PainterValue.setCompositionMode(mode);
  const int l = Pull(std::min(dest.Left, dest.Right)), r = Pull(std::max(dest.Left, dest.Right));
  const int t = Pull(std::min(dest.Top, dest.Bottom)), b = Pull(std::max(dest.Top, dest.Bottom));
  // The destination is at least one pixel each way, and the composition mode is reset afterwards
  // because the remembered pen state was cleared.
  PainterValue.drawImage(QRect(l, t, std::max(1, r - l), std::max(1, b - t)), source);
  PainterValue.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Clip is stored for FastLine as well as handed to the painter; Right and Bottom are exclusive.
void TQtCanvas::SetClipRect(const TScreenRect& rect) {
  const TUpperVectorStateGuard clean;
  Clip = rect;
  PainterValue.setClipRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
}

TScreenPoint TQtCanvas::DeviceSize() const {
  return {Target.width(), Target.height()};
}

// Dots per metre times 0.0254 gives dots per inch, so 3780 gives 96.012. An image without a
// resolution counts as 96.
double TQtCanvas::Resolution() const {
  const int dpm = Target.dotsPerMeterX();
  return dpm > 0 ? dpm * 0.0254 : 96;
}

}  // namespace vorlan

/*
 * Keeps a world box (Visual) mapped onto the client area of a surface and draws the linked
 * document through that mapping. Every zoom and pan method builds a new box and passes it to
 * ZoomWindow, which checks it and calls UpdateViewMapping. UpdateViewMapping computes View and
 * InverseView, notifies listeners and calls Repaint. Repaint and Redraw fill the background, draw
 * grid, axes and objects into the offscreen canvas, copy it to the screen and then raise OnPaint,
 * so XOR decorations land on top. Picking, grouping and mouse forwarding turn pixels into world
 * units through InverseView, and the viewport and the document register each other.
 */
#include "interaction/QZViewport2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "model/Object2D.h"
#include "model/Primitive2D.h"
#include "platform/VectorState.h"

namespace vorlan {

namespace {

// True only when all four edges are finite; a NaN or infinite edge in any one of them gives false.
bool IsFiniteBox(const TRect2D& r) {
  return std::isfinite(r.Left()) && std::isfinite(r.Right()) && std::isfinite(r.Bottom()) && std::isfinite(r.Top());
}

// Scans every entry, so a single NaN or infinity rejects the whole matrix.
bool IsFiniteMatrix(const TMatrix2D& m) {
  for (const auto& row : m.M)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

TQZViewport2D::TQZViewport2D() = default;

// Unregisters from the document so it keeps no pointer to a destroyed viewport.
TQZViewport2D::~TQZViewport2D() {
  if (Document) Document->RemoveViewport(this);
}

// A new surface maps the unchanged box onto its client area; a null surface only clears the
// reference.
void TQZViewport2D::SetSurface(TViewportSurface* surface) {
  SurfaceRef = surface;
  if (SurfaceRef) ZoomWindow(Visual);
}

// The same world box is mapped again onto the new client size before OnResize runs, so the handler
// sees the new mapping.
void TQZViewport2D::Resized() {
  ZoomWindow(Visual);
  if (OnResize) OnResize();
}

// Setting the same document again does nothing; otherwise registration moves from the old document
// to the new one, followed by a repaint.
void TQZViewport2D::SetCADCmp2D(TQZCmp2D* document) {
  if (Document == document) return;
  if (Document) Document->RemoveViewport(this);
  Document = document;
  if (Document) Document->AddViewport(this);
  Repaint();
}

void TQZViewport2D::SetRubberPenColor(TColor color) {
  RubberColor = color;
}
void TQZViewport2D::SetBackGroundColor(TColor color) {
  Background = color;
}

// The colour is rubber XOR background, cut to 24 bits and drawn in Xor mode. Over plain background
// a pixel becomes background ^ (rubber ^ background) = rubber, and drawing the same shape a second
// time restores the pixels.
TPen TQZViewport2D::RubberPen() const {
  return {(RubberColor ^ Background) & 0xFFFFFF, TPenStyle::Solid, TPenMode::Xor, 2};
}

// ------------------------------------------------------------------------------------------- mapping

TScreenRect TQZViewport2D::ClientRect() const {
  // Without a surface, mapping works against a fixed 50 by 50 area.
  return SurfaceRef ? SurfaceRef->ClientRect() : TScreenRect{0, 0, 50, 50};
}

void TQZViewport2D::ZoomWindow(const TRect2D& box) {
  // Sorting accepts corners in any order: (10,10)-(0,0) becomes (0,0)-(10,10).
  const TRect2D sorted = SortRect2D(box);
  // A box with no width or height, or one that is not made of numbers, would make no mapping.
  if (!IsFiniteBox(sorted) || sorted.Right() - sorted.Left() <= 0 || sorted.Top() - sorted.Bottom() <= 0) return;
  // If UpdateViewMapping throws, the last box and its mapping are restored before the error is
  // passed on.
  const TRect2D previous = Visual;
  Visual = sorted;
  try {
    UpdateViewMapping();
  } catch (...) {
    Visual = previous;
    UpdateViewMapping();
    throw;
  }
}

// Nothing changes unless the matrices pass the checks below; otherwise the last good mapping
// stays.
void TQZViewport2D::UpdateViewMapping() {
  const TScreenRect client = ClientRect();
  // A client area of less than a pixel (a window being laid out) leaves the mapping as it is.
  if (client.Right - client.Left < 1 || client.Bottom - client.Top < 1) return;
  // The copy goes to ViewMatrix2D and is stored back only after the checks pass, so any box the
  // mapping adjusts becomes Visual only together with a usable matrix.
  TRect2D visual = Visual;
  const TMatrix2D view = ViewMatrix2D(visual, client, AspectRatio);
  const TMatrix2D inverse = InverseMatrix2D(view);
  // A zero on the diagonal would fold an axis onto one pixel, so it is refused just like a
  // non-finite entry.
  if (!IsFiniteMatrix(view) || !IsFiniteMatrix(inverse) || !IsFiniteBox(visual) || view.M[0][0] == 0 ||
      view.M[1][1] == 0)
    return;  // a box too small or too large for doubles keeps the last good mapping
  Visual = visual;
  View = view;
  InverseView = inverse;
  if (OnViewMappingChanged) OnViewMappingChanged();
  Repaint();
}

// The result is normalized here, but ScreenToWorld leaves that to its callers, as the mouse
// handlers below do.
TPoint2D TQZViewport2D::WorldToScreen(const TPoint2D& p) const {
  return NormalizePoint2D(ApplyMatrix2D(p, View));
}
TPoint2D TQZViewport2D::ScreenToWorld(const TPoint2D& p) const {
  return ApplyMatrix2D(p, InverseView);
}

// The diagonal of the inverse gives world units per pixel; a box 100 units wide on 500 pixels
// gives 0.2 in X.
TPointXY TQZViewport2D::GetPixelSize() const {
  return {std::fabs(InverseView.M[0][0]), std::fabs(InverseView.M[1][1])};
}

void TQZViewport2D::ZoomIn() {
  // A quarter is cut from each side, halving both extents about the centre: 0..100 becomes 25..75.
  const double w = (Visual.Right() - Visual.Left()) / 4, h = (Visual.Top() - Visual.Bottom()) / 4;
  ZoomWindow(MakeRect2D(Visual.Left() + w, Visual.Bottom() + h, Visual.Right() - w, Visual.Top() - h));
}

void TQZViewport2D::ZoomOut() {
  // A quarter is added on each side, so 0..100 becomes -25..125, one and a half times as wide.
  const double w = (Visual.Right() - Visual.Left()) / 4, h = (Visual.Top() - Visual.Bottom()) / 4;
  ZoomWindow(MakeRect2D(Visual.Left() - w, Visual.Bottom() - h, Visual.Right() + w, Visual.Top() + h));
}

void TQZViewport2D::ZoomFrame(int pixels) {
  const TScreenRect client = ClientRect();
  const int width = client.Right - client.Left;
  if (width <= 0) return;
  // Pixels become world units at the current scale: 100 units over 500 pixels with pixels = 10
  // gives d = 2, added on every side; a negative count shrinks.
  const double d = (Visual.Right() - Visual.Left()) * pixels / width;
  // Shrinking by more than half the box would turn it inside out.
  if (2 * d <= -(Visual.Right() - Visual.Left()) || 2 * d <= -(Visual.Top() - Visual.Bottom())) return;
  ZoomWindow(MakeRect2D(Visual.Left() - d, Visual.Bottom() - d, Visual.Right() + d, Visual.Top() + d));
}

void TQZViewport2D::ZoomAt(const TScreenPoint& pixel, double factor) {
  // Zero, negative, NaN and infinite factors are ignored.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const TPoint2D p = NormalizePoint2D(ScreenToWorld(ScreenToPoint2D(pixel)));
  // Each edge's distance from the point under the pixel is divided by factor, so that point stays
  // fixed: p = 50, box 0..100 and factor 2 give 25..75.
  ZoomWindow(MakeRect2D(p.X + (Visual.Left() - p.X) / factor, p.Y + (Visual.Bottom() - p.Y) / factor,
                        p.X + (Visual.Right() - p.X) / factor, p.Y + (Visual.Top() - p.Y) / factor));
}

void TQZViewport2D::Pan(double dx, double dy) {
  ZoomWindow(MakeRect2D(Visual.Left() + dx, Visual.Bottom() + dy, Visual.Right() + dx, Visual.Top() + dy));
}

namespace {

// The drawing's extent grown by a share of its larger side; false when there is nothing visible.
bool ExtentWithMargin(TQZCmp2D* document, double share, TRect2D& box) {
  // False without a document or without objects.
  if (!document || document->ObjectsCount() == 0) return false;
  TRect2D extent = MakeRect2D(0, 0, 0, 0);
  document->GetExtent(extent);
  // An inverted extent means no object contributed to it.
  if (extent.Left() > extent.Right() || extent.Bottom() > extent.Top()) return false;  // all hidden
  // The margin is a share of the larger side: a 200 by 100 extent with share 1/20 gives 10.
  const double margin = std::max(extent.Right() - extent.Left(), extent.Top() - extent.Bottom()) * share;
  box = InflateRect2D(extent, margin);
  return true;
}

// The box widened on both sides to the shape of the client area, so that the mapping (which would
// widen it to the right or upwards) shows the drawing in the middle.
TRect2D CentredForClient(const TRect2D& box, const TScreenRect& client, double aspectRatio) {
  const double clientW = double(client.Right) - client.Left;
  const double clientH = double(client.Bottom) - client.Top;
  // Without a usable aspect ratio or client size the box is returned as it is.
  if (aspectRatio <= 0 || clientW < 1 || clientH < 1) return box;
  const double shape = aspectRatio * clientW / clientH;
  const double w = box.Right() - box.Left();
  const double h = box.Top() - box.Bottom();
  // Example: a client of 800 by 400 at aspect 1 gives shape 2; a 100 by 100 box gives w / shape =
  // 50 < 100, so it grows 50 on the left and on the right to 200 by 100.
  if (w / shape >= h) {
    const double grow = (w / shape - h) / 2;
    return MakeRect2D(box.Left(), box.Bottom() - grow, box.Right(), box.Top() + grow);
  }
  const double grow = (h * shape - w) / 2;
  return MakeRect2D(box.Left() - grow, box.Bottom(), box.Right() + grow, box.Top());
}

}  // namespace

// Uses a 1/20 margin where ZoomAll uses 1/30; with nothing visible, each of them only repaints.
void TQZViewport2D::ZoomToExtension() {
  TRect2D box;
  if (ExtentWithMargin(Document, 1.0 / 20, box))
    ZoomWindow(CentredForClient(box, ClientRect(), AspectRatio));
  else
    Repaint();
}

void TQZViewport2D::ZoomAll() {
  TRect2D box;
  if (ExtentWithMargin(Document, 1.0 / 30, box))
    ZoomWindow(CentredForClient(box, ClientRect(), AspectRatio));
  else
    Repaint();
}

void TQZViewport2D::ZoomToScale(const TCanvas& canvas, double sy, double sx) {
  // Note the order sy, sx; a zero scale on either axis is refused.
  if (sx == 0 || sy == 0) return;
  const TScreenRect client = ClientRect();
  const double dpi = canvas.Resolution() > 0 ? canvas.Resolution() : 96;
  // Client pixels become millimetres at the canvas resolution, or at 96 when none is known: 960
  // pixels gives 254 mm, and with sx = 2 the box is 508 units wide from its current lower-left
  // corner.
  const double widthMm = (client.Right - client.Left) / dpi * 25.4;
  const double heightMm = (client.Bottom - client.Top) / dpi * 25.4;
  ZoomWindow(MakeRect2D(Visual.Left(), Visual.Bottom(), Visual.Left() + sx * widthMm, Visual.Bottom() + sy * heightMm));
}

// Mode 0 maps without an aspect ratio, mode 1 uses the viewport's aspect ratio, and any other mode
// reuses the current View unchanged.
TMatrix2D TQZViewport2D::MatrixForMode(const TRect2D& visual, const TScreenRect& screen, int mappingMode) const {
  TRect2D box = visual;
  if (mappingMode == 0) return ViewMatrix2D(box, screen, 0);
  if (mappingMode == 1) return ViewMatrix2D(box, screen, AspectRatio);
  return View;
}

// zoomKind 1 fits the extent and 2 sets a scale; any other value draws the current box. The aspect
// ratio is 0 while zooming, so CentredForClient leaves the box unwidened. Afterwards the previous
// box and its mapping are restored between BeginUpdate and EndUpdate.
void TQZViewport2D::CopyToCanvas(TCanvas& canvas, int mappingMode, double sx, double sy, int zoomKind) {
  if (!Document) return;
  const TRect2D remembered = Visual;
  BeginUpdate();
  const double aspect = AspectRatio;
  AspectRatio = 0;
  if (zoomKind == 1) ZoomToExtension();
  if (zoomKind == 2) ZoomToScale(canvas, sy, sx);
  AspectRatio = aspect;
  DrawOnCanvas(Visual, ClientRect(), mappingMode, canvas);
  Visual = remembered;
  UpdateViewMapping();
  EndUpdate();
}

// -------------------------------------------------------------------------------------------- drawing

void TQZViewport2D::EndUpdate() {
  // Repaints once, when the count falls to zero; a call made while the count is zero does nothing.
  if (SuspendCount > 0 && --SuspendCount == 0) Repaint();
}

void TQZViewport2D::Repaint() {
  Redraw(Visual);
}

void TQZViewport2D::Redraw(const TRect2D& box) {
  // Skipped while updates are suspended or when there is no surface.
  if (SuspendCount > 0 || !SurfaceRef) return;
  // A redraw is often asked for straight from Qt, which may leave the vector registers dirty.
  ClearUpperVectorState();
  TCanvas& canvas = SurfaceRef->OffscreenCanvas();
  if (OnClearCanvas) {
    OnClearCanvas(canvas, box, Background);
  } else {
    TScreenRect area = RectToScreen(ApplyMatrixRect2D(box, View));
    area.Right += 1;
    area.Bottom += 1;
    canvas.SetBrush({Background, TBrushStyle::Solid});
    canvas.FillRect(area);
  }
  if (OnBeginRedraw) OnBeginRedraw();
  try {
    DrawAll(canvas, ClientRect());
  } catch (...) {
    // A failing object ends the redraw; what was drawn is still shown.
  }
  SurfaceRef->CopyToScreen();
  // The paint handlers run after the copy, so what they draw lies over the new image.
  RaisePaint();
  if (OnEndRedraw) OnEndRedraw();
}

// Order of layers: grid (unless on top), axes, objects, then grid and axes again when the grid
// goes on top.
void TQZViewport2D::DrawAll(TCanvas& canvas, const TScreenRect& client) {
  canvas.SetClipRect(client);
  const TRect2D clip = ScreenToRect2D(client);
  if (ShowGrid && !GridOnTop) DrawGrid(Visual, canvas);
  if (ShowAssi) DrawAxes(Visual, canvas);
  // Drawing is skipped while an exclusive iterator holds either list, because that list may be
  // changing.
  if (Document && !Document->ObjectList().HasExclusiveIterator() &&
      !Document->SourceBlockList().HasExclusiveIterator()) {
    // The shared iterator keeps the list from changing while it is drawn.
    auto it = Document->ObjectsIterator();
    const std::vector<TObject2D*>& objects = Document->ObjectsInOrder();
    // A big drawing does not fit the caches: the objects some steps ahead are fetched while this one is
    // drawn (an object and its points span a few cache lines).
    constexpr std::size_t Ahead = 12;
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Prefetches only objects that exist.
      if (i + Ahead < count) {
        const char* next = reinterpret_cast<const char*>(objects[i + Ahead]);
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
        __builtin_prefetch(next + 128);
        __builtin_prefetch(next + 192);
      }
      DrawObject2D(*objects[i], canvas, clip);
      // With CopingFrequency 100, the image reaches the screen after every 100th object, so a long
      // redraw shows its progress; zero or less copies only at the end.
      if (CopingFrequency > 0 && (i + 1) % std::size_t(CopingFrequency) == 0) SurfaceRef->CopyToScreen();
    }
  }
  // The axes lie under the drawing, so a line on an axis stays visible; only a grid drawn on top of
  // everything has them drawn again over it.
  if (ShowGrid && GridOnTop) {
    DrawGrid(Visual, canvas);
    if (ShowAssi) DrawAxes(Visual, canvas);
  }
}

void TQZViewport2D::RaisePaint() {
  // InPaint is reset when the handler throws too, so one failure does not block every later paint.
  if (!OnPaint || InPaint) return;  // a paint handler that refreshes does not paint again
  InPaint = true;
  try {
    OnPaint();
  } catch (...) {
    InPaint = false;
    throw;
  }
  InPaint = false;
}

// Shows the offscreen image again without redrawing it, then raises the paint handlers.
void TQZViewport2D::Refresh() {
  if (!SurfaceRef) return;
  SurfaceRef->CopyToScreen();
  RaisePaint();
}

void TQZViewport2D::DrawObject2D(TObject2D& object, TCanvas& canvas, const TRect2D& clip) {
  // Objects outside the visible box are skipped before any pen is set.
  if (!object.IsVisibleIn(Visual, 0)) return;
  // Objects that are not Regular bypass their layer: they are drawn blue, one pixel wide and
  // unpatterned.
  if (!object.Regular) {
    canvas.SetPen({ColorBlue, TPenStyle::Solid, TPenMode::Copy, 1});
    canvas.SetPattern({});
    object.Draw(View, canvas, 0, clip);
    return;
  }
  if (!Document) {
    object.Draw(View, canvas, 0, clip);
    return;
  }
  // A layer that ApplyLayer refuses hides the object.
  if (!Document->Layers.ApplyLayer(canvas, object.Layer)) return;
  object.Draw(View, canvas, 0, clip);
  if (ShowControlPoints) {
    canvas.SetPen({RubberColor, TPenStyle::Solid, TPenMode::Copy, 1});
    canvas.SetBrush({ControlPointsColor, TBrushStyle::Solid});
    object.DrawControlPoints(View, canvas, clip, ControlPointsWidth);
  }
}

void TQZViewport2D::DrawObjectWithRubberPen(TObject2D& object, TCanvas& canvas, const TRect2D& clip) {
  if (!object.IsVisibleIn(Visual, 0)) return;
  const TPen pen = RubberPen();
  canvas.SetPen(pen);
  canvas.SetBrush({pen.Color, TBrushStyle::Solid});
  canvas.SetPattern({});
  object.Draw(View, canvas, 0, clip);
  if (ShowControlPoints) {
    TPen points = pen;
    points.Width = 1;
    canvas.SetPen(points);
    canvas.SetBrush({ControlPointsColor, TBrushStyle::Solid});
    object.DrawControlPoints(View, canvas, clip, ControlPointsWidth);
  }
}

// Drawing on both canvases keeps the object after the next copy from the offscreen image.
// ShowControlPoints is only widened and then restored.
void TQZViewport2D::DrawObjectNow(TObject2D& object, bool withControlPoints) {
  if (!SurfaceRef) return;
  const bool saved = ShowControlPoints;
  ShowControlPoints = saved || withControlPoints;
  const TRect2D clip = ScreenToRect2D(ClientRect());
  DrawObject2D(object, SurfaceRef->OffscreenCanvas(), clip);
  DrawObject2D(object, SurfaceRef->ScreenCanvas(), clip);
  ShowControlPoints = saved;
  SurfaceRef->ScreenChanged();
}

// Drawn on the screen canvas only: a second call or the next copy from the offscreen image removes
// it.
void TQZViewport2D::DrawObjectXor(TObject2D& object, bool withControlPoints) {
  if (!SurfaceRef) return;
  const bool saved = ShowControlPoints;
  ShowControlPoints = saved || withControlPoints;
  DrawObjectWithRubberPen(object, SurfaceRef->ScreenCanvas(), ScreenToRect2D(ClientRect()));
  ShowControlPoints = saved;
  SurfaceRef->ScreenChanged();
}

// Draws with the matrix MatrixForMode gives, clipped to the canvas's own clip rectangle; hidden
// objects and refused layers are skipped.
void TQZViewport2D::DrawOnCanvas(const TRect2D& visual, const TScreenRect& screen, int mappingMode, TCanvas& canvas) {
  if (!Document) return;
  const TMatrix2D m = MatrixForMode(visual, screen, mappingMode);
  const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
  auto it = Document->ObjectsIterator();
  for (TGraphicObject* item : it) {
    auto* object = static_cast<TObject2D*>(item);
    if (!object->Visible || !Document->Layers.ApplyLayer(canvas, object->Layer)) continue;
    object->Draw(m, canvas, 0, clip);
  }
}

void TQZViewport2D::DrawOneGrid(const TRect2D& box, TCanvas& canvas, double sx, double sy, const char* pattern) {
  // The first line lies on the multiple of the spacing nearest the box edge: sx = 10 and left = 23
  // give x0 = 20.
  const double x0 = sx * std::nearbyint(box.Left() / sx);
  const double y0 = sy * std::nearbyint(box.Bottom() / sy);
  const TPoint2D a = WorldToScreen(MakePoint2D(x0, y0));
  const TPoint2D b = WorldToScreen(MakePoint2D(x0 + sx, y0 + sy));
  // A cell of 10 pixels or less on screen in either direction leaves this grid out.
  if (std::fabs(b.X - a.X) <= 10 || std::fabs(b.Y - a.Y) <= 10) return;  // too dense to be of use
  canvas.SetPatternText(pattern);
  auto line = [&](double xa, double ya, double xb, double yb) {
    const TScreenPoint p = PointToScreen(ApplyMatrix2D(MakePoint2D(xa, ya), View));
    const TScreenPoint q = PointToScreen(ApplyMatrix2D(MakePoint2D(xb, yb), View));
    canvas.MoveTo(p.X, p.Y);
    canvas.LineTo(q.X, q.Y);
  };
  // The counts are bounded by the spacing test above: at least 10 pixels a line.
  for (int i = 0;; ++i) {
    const double y = y0 + i * sy;
    if (y > box.Top()) break;
    line(box.Left(), y, box.Right(), y);
  }
  for (int i = 0;; ++i) {
    const double x = x0 + i * sx;
    if (x > box.Right()) break;
    line(x, box.Top(), x, box.Bottom());
  }
  canvas.SetPattern({});
}

void TQZViewport2D::DrawGrid(const TRect2D& box, TCanvas& canvas) {
  // Zero, negative or NaN spacings draw no grid.
  if (!(GridDeltaX > 0) || !(GridDeltaY > 0)) return;
  canvas.SetBackgroundOpaque(false);
  canvas.SetPen({GridColor, TPenStyle::Solid, TPenMode::Copy, 1});
  canvas.SetBrush({Background, TBrushStyle::Solid});
  // The subgrid goes first and the main grid over it: a spacing of 10 with 5 subdivisions gives
  // subgrid lines every 2 units.
  if (GridSubX > 0 && GridSubY > 0) DrawOneGrid(box, canvas, GridDeltaX / GridSubX, GridDeltaY / GridSubY, "10000");
  DrawOneGrid(box, canvas, GridDeltaX, GridDeltaY, "100");
}

// The axes are the lines X = 0 and Y = 0 across the box, two pixels wide. The yellow symbol sits
// in the lower-left corner, offset by 3% of the box's height (a) and width (c).
void TQZViewport2D::DrawAxes(const TRect2D& box, TCanvas& canvas) {
  canvas.SetPattern({});
  canvas.SetPen({GridColor, TPenStyle::Solid, TPenMode::Copy, 2});
  auto screen = [&](double x, double y) { return PointToScreen(ApplyMatrix2D(MakePoint2D(x, y), View)); };
  auto stroke = [&](TScreenPoint p, TScreenPoint q) {
    canvas.MoveTo(p.X, p.Y);
    canvas.LineTo(q.X, q.Y);
  };
  stroke(screen(box.Left(), 0), screen(box.Right(), 0));
  stroke(screen(0, box.Bottom()), screen(0, box.Top()));

  canvas.SetPen({ColorYellow, TPenStyle::Solid, TPenMode::Copy, 1});
  const double a = static_cast<float>(0.03 * (box.Top() - box.Bottom()));
  const double c = static_cast<float>(0.03 * (box.Right() - box.Left()));
  const TScreenPoint origin = screen(box.Left() + c, box.Bottom() + a);
  // The X arrow, its head and the letter X.
  const TScreenPoint xTip = screen(box.Left() + 4 * a, box.Bottom() + a);
  stroke(origin, xTip);
  stroke(xTip, {xTip.X - 15, xTip.Y - 5});
  stroke(xTip, {xTip.X - 15, xTip.Y + 4});
  stroke({xTip.X + 10, xTip.Y - 5}, {xTip.X + 20, xTip.Y + 5});
  stroke({xTip.X + 10, xTip.Y + 5}, {xTip.X + 20, xTip.Y - 5});
  // The Y arrow, its head and the letter Y.
  const TScreenPoint yTip = screen(box.Left() + c, box.Bottom() + 4 * a);
  stroke(origin, yTip);
  stroke(yTip, {yTip.X - 5, yTip.Y + 17});
  stroke(yTip, {yTip.X + 5, yTip.Y + 17});
  stroke({yTip.X, yTip.Y - 10}, {yTip.X, yTip.Y - 19});
  stroke({yTip.X, yTip.Y - 19}, {yTip.X - 5, yTip.Y - 28});
  stroke({yTip.X, yTip.Y - 19}, {yTip.X + 5, yTip.Y - 28});
  // The scale bar with its length in world units.
  const double width = box.Right() - box.Left();
  const TScreenPoint left = screen(box.Left() + 0.85 * width, box.Bottom() + a);
  const TScreenPoint right = screen(box.Left() + 0.95 * width, box.Bottom() + a);
  stroke(left, right);
  stroke({left.X, left.Y - 4}, {left.X, left.Y + 4});
  stroke({right.X, right.Y - 4}, {right.X, right.Y + 4});
  // Dividing the pixel length by the X scale gives world units: the bar spans a tenth of the box,
  // so about 50 on a box 500 wide, rounded to whole pixels.
  const double length = View.M[0][0] != 0 ? (right.X - left.X) / View.M[0][0] : 0;
  // Three decimals in millimetres and four in inches.
  const std::string number = IsMM ? fmt::format("{:.3f}", length) : fmt::format("{:.4f}", length);
  const std::string unit = IsMM ? "mm" : "Inch";
  TFontDesc font = canvas.Font();
  font.Color = ColorYellow;
  canvas.SetFont(font);
  canvas.SetBackgroundOpaque(false);
  const int middle = (left.X + right.X) / 2;
  const TScreenPoint numberSize = canvas.TextExtent(number);
  canvas.TextOut(middle - numberSize.X / 2, left.Y - 15 - numberSize.Y, number);
  canvas.TextOut(middle - canvas.TextWidth(unit) / 2, left.Y + 1, unit);
}

// ------------------------------------------------------------------------------ picking and selection

namespace {

// Selectable means an active and visible layer, a Regular object, and the filter class when one is
// set.
bool Selectable(const TQZCmp2D& doc, const TGraphicObject& object, const TGraphicObjectClass* filter) {
  const TLayer& layer = doc.Layers.Item(object.Layer);
  return layer.Active && layer.Visible && object.Regular && (!filter || object.InheritsFrom(*filter));
}

}  // namespace

// result starts at PickMiss. With any iterator open on the object list, nothing is picked.
TObject2D* TQZViewport2D::PickObject(const TPoint2D& p, int aperturePixels, int& result, bool firstFound) {
  result = PickMiss;
  if (!Document || Document->ObjectList().HasIterators() || Document->SourceBlockList().HasExclusiveIterator())
    return nullptr;
  // The aperture becomes world units through the X pixel size: 5 pixels at 0.2 gives 1.
  const double aperture = aperturePixels * GetPixelSize().X;
  double bestDistance = aperture;
  TObject2D* answer = nullptr;
  auto it = Document->ObjectsIterator();
  for (TGraphicObject* item : it) {
    if (!Selectable(*Document, *item, PickFilter)) continue;
    auto* object = static_cast<TObject2D*>(item);
    if (!object->IsVisibleIn(Visual, 0)) continue;
    double distance = 0;
    const int r = object->PickTest(p, aperture, distance);
    // Because of >= and <=, a later object with an equal result and distance replaces the earlier
    // one; firstFound keeps the first accepted object instead.
    if (r >= result && distance <= bestDistance) {
      result = r;
      bestDistance = distance;
      answer = object;
      if (firstFound) break;
    }
  }
  return answer;
}

// Mode 0 takes objects wholly inside the box; any other mode takes those touching it. With
// takeOver the objects are moved out of the document into the list, which then frees them on
// clear; otherwise they stay in the document as well.
void TQZViewport2D::GroupObjects(TGraphicObjList& list, const TRect2D& box, bool takeOver, int mode) {
  if (!Document || Document->ObjectList().HasIterators()) return;
  list.FreeOnClear = takeOver;
  const TRect2D area = SortRect2D(box);
  auto wanted = [&](TGraphicObject& item) {
    if (!Selectable(*Document, item, PickFilter) || !item.Enabled) return false;
    auto& object = static_cast<TObject2D&>(item);
    if (!object.IsVisibleIn(Visual, 0)) return false;
    return mode == 0 ? RectInsideRect2D(object.Box(), area) : RectsTouch2D(object.Box(), area);
  };
  // The objects are collected under a shared iterator first, in document order, so one pass of the
  // exclusive iterator meets them in the same order.
  std::vector<TGraphicObject*> found;
  {
    auto it = Document->ObjectsIterator();
    for (TGraphicObject* item : it)
      if (wanted(*item)) found.push_back(item);
  }
  if (!takeOver) {
    for (TGraphicObject* item : found) list.Add(item);
    return;
  }
  auto it = Document->ObjectsExclusiveIterator();
  TGraphicObject* item = it.First();
  std::size_t next = 0;
  while (item && next < found.size()) {
    if (item != found[next]) {
      item = it.Next();
      continue;
    }
    ++next;
    // Checked before removal, because after the list's last object there is nothing current to go
    // on with.
    const bool last = item == Document->ObjectList().LastObject();
    list.Add(it.RemoveCurrent());
    if (last) break;
    // Removal leaves the following object current, so the loop compares it without calling Next.
    item = it.CurrentObject();
  }
}

TPoint2D TQZViewport2D::WorldToObject(const TPrimitive2D& primitive, const TPoint2D& p) const {
  const TPoint2D q = NormalizePoint2D(p);
  // Points go into the primitive's own space only when it has a transform.
  return primitive.HasTransform() ? primitive.ToObjectSpace(q) : q;
}

// ---------------------------------------------------------------------------------------------- mouse

void TQZViewport2D::MouseMove(int x, int y, std::uint32_t shift) {
  // A suppressed viewport or a missing handler drops the event; otherwise the handler gets the
  // world point and the pixel it came from.
  if (SuppressMouseEvents || !OnMouseMove2D) return;
  const TPoint2D w = NormalizePoint2D(ScreenToWorld({double(x), double(y), 1}));
  OnMouseMove2D(shift, w.X, w.Y, x, y);
}

void TQZViewport2D::MouseDown(TMouseButton button, int x, int y, std::uint32_t shift) {
  if (SuppressMouseEvents || !OnMouseDown2D) return;
  const TPoint2D w = NormalizePoint2D(ScreenToWorld({double(x), double(y), 1}));
  OnMouseDown2D(button, shift, w.X, w.Y, x, y);
}

void TQZViewport2D::MouseUp(TMouseButton button, int x, int y, std::uint32_t shift) {
  if (SuppressMouseEvents || !OnMouseUp2D) return;
  const TPoint2D w = NormalizePoint2D(ScreenToWorld({double(x), double(y), 1}));
  OnMouseUp2D(button, shift, w.X, w.Y, x, y);
}

void TQZViewport2D::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter();
}

void TQZViewport2D::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}

}  // namespace vorlan

/*
 * Draws primitives through TQtCanvas onto a QImage and checks the pixels. One object of each
 * primitive type sits in its own cell of a 4 x 4 grid, and each cell must receive ink. Fills,
 * lines and bitmaps land where the view matrix puts them. XOR drawing done twice cancels out.
 * Extreme coordinates, text measurement, stretched images and repeated points must come out right.
 * Each canvas lives in its own block or is ended before the image is read, so its drawing is
 * finished first.
 */
#include "render/QtCanvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <functional>
#include <memory>
#include <utility>

#include "model/Arco2D.h"
#include "model/BSpline2D.h"
#include "model/Bitmap2D.h"
#include "model/Frame2D.h"
#include "model/Polyline2D.h"
#include "model/Punto2D.h"
#include "support/VectorStateHelpers.h"

namespace vorlan {
namespace {

QImage BlankImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  return image;
}

// One of each primitive, each in its own 100 x 100 cell of a 4 x 4 grid (world units = pixels, Y up).
std::vector<std::unique_ptr<TPrimitive2D>> OneOfEach() {
  std::vector<std::unique_ptr<TPrimitive2D>> objects;
  // Object i goes in column i % 4 and row i / 4, counted upward in world units, so cell 5 spans
  // world (100..200, 100..200).
  auto cell = [](int i, double x, double y) { return MakePoint2D((i % 4) * 100 + x, (i / 4) * 100 + y); };
  int i = 0;
  objects.push_back(std::make_unique<TPunto2D>(i, cell(i, 50, 50)));
  ++i;
  objects.push_back(std::make_unique<TLine2D>(i, cell(i, 10, 10), cell(i, 90, 90)));
  ++i;
  objects.push_back(std::make_unique<TPolyline2D>(i, std::vector{cell(i, 10, 10), cell(i, 50, 90), cell(i, 90, 10)}));
  ++i;
  objects.push_back(std::make_unique<TPolygon2D>(i, std::vector{cell(i, 10, 10), cell(i, 50, 90), cell(i, 90, 10)}));
  ++i;
  objects.push_back(std::make_unique<TFrame2D>(i, cell(i, 10, 20), cell(i, 90, 80)));
  ++i;
  objects.push_back(std::make_unique<TRectangle2D>(i, cell(i, 10, 20), cell(i, 90, 80)));
  ++i;
  objects.push_back(std::make_unique<TCerchio2D>(i, cell(i, 50, 50), cell(i, 90, 50)));
  ++i;
  objects.push_back(std::make_unique<TFilledCerchio2D>(i, cell(i, 50, 50), cell(i, 90, 50)));
  ++i;
  objects.push_back(std::make_unique<TEllipse2D>(i, cell(i, 10, 30), cell(i, 90, 70)));
  ++i;
  objects.push_back(std::make_unique<TFilledEllipse2D>(i, cell(i, 10, 30), cell(i, 90, 70)));
  ++i;
  objects.push_back(std::make_unique<TEllipseOpen2D>(i, cell(i, 10, 30), cell(i, 90, 70), 0, Pi));
  ++i;
  objects.push_back(std::make_unique<TArco2D>(i, cell(i, 50, 50), cell(i, 90, 50), Pi / 4, 3 * Pi / 2));
  ++i;
  objects.push_back(
      std::make_unique<TBSpline2D>(i, std::vector{cell(i, 10, 10), cell(i, 30, 90), cell(i, 70, 10), cell(i, 90, 90)}));
  ++i;
  auto nurbs = std::make_unique<TQZBSpline2D>(
      i, std::vector{cell(i, 10, 10), cell(i, 30, 90), cell(i, 70, 90), cell(i, 90, 10)});
  nurbs->Degree = 3;
  // A cubic with four control points needs 4 + 3 + 1 = 8 knots; the repeated 0s and 1s make the
  // curve start and end at the outer control points.
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) nurbs->Knots.Add(k);
  nurbs->UpdateAndNotify();
  objects.push_back(std::move(nurbs));
  ++i;
  TBmpImage image = TBmpImage::Create(2, 2, 24);
  image.SetRgb(0, 0, {200, 0, 0, 255});
  image.SetRgb(1, 1, {0, 0, 200, 255});
  objects.push_back(std::make_unique<TBitmap2D>(i, image, cell(i, 10, 10), cell(i, 90, 90)));
  return objects;
}

// World (Y up, 400 x 400) to the 400 x 400 image (Y down).
TMatrix2D View() {
  TRect2D visual = MakeRect2D(0, 0, 400, 400);
  return ViewMatrix2D(visual, {0, 0, 400, 400}, 1);
}

int InkIn(const QImage& image, int cell) {
  int ink = 0;
  // Rows are counted upward in the world and downward in the image, so cell 5 covers image rows
  // 200..299 and columns 100..199.
  const int x0 = (cell % 4) * 100, y0 = 300 - (cell / 4) * 100;
  for (int y = y0; y < y0 + 100; ++y)
    for (int x = x0; x < x0 + 100; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return ink;
}

TEST(QtCanvas, DrawsOneOfEachEntity) {
  QImage image = BlankImage(400, 400);
  auto objects = OneOfEach();
  {
    TQtCanvas canvas(image);
    canvas.SetPen({RGBColor(0, 0, 160), TPenStyle::Solid, TPenMode::Copy, 1});
    canvas.SetBrush({RGBColor(255, 200, 0), TBrushStyle::Solid});
    const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
    for (auto& object : objects) object->Draw(View(), canvas, 0, clip);
  }
  // The PNG is only for looking at; nothing reads it back.
  image.save(QDir::temp().filePath("vorlan-render-entities.png"));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(std::string(objects[i]->ClassName()));
    // More than 15 non-white pixels per cell; the trace names the class of any cell that fails.
    EXPECT_GT(InkIn(image, static_cast<int>(i)), 15);
  }
  // Filled shapes paint their inside with the brush; outlines leave it white.
  EXPECT_EQ(image.pixel(150, 250), qRgb(255, 200, 0));   // rectangle (cell 5) centre
  EXPECT_EQ(image.pixel(50, 250), qRgb(255, 255, 255));  // frame (cell 4) centre
  EXPECT_EQ(image.pixel(150, 150), qRgb(255, 200, 0));   // filled ellipse (cell 9)
  // The line of cell 1 runs from pixel (110, 390) to (190, 310).
  EXPECT_EQ(image.pixel(150, 350), qRgb(0, 0, 160));
  // The bitmap of cell 14 fills its box: the top-left quarter red, the bottom-right blue.
  EXPECT_EQ(image.pixel(230, 30), qRgb(200, 0, 0));
  EXPECT_EQ(image.pixel(270, 70), qRgb(0, 0, 200));
}

TEST(QtCanvas, XorDrawingTwiceLeavesTheImageUnchanged) {
  QImage image = BlankImage(400, 400);
  auto objects = OneOfEach();
  {
    TQtCanvas canvas(image);
    canvas.SetPen({RGBColor(40, 90, 10), TPenStyle::Solid, TPenMode::Copy, 1});
    const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
    for (auto& object : objects) object->Draw(View(), canvas, 0, clip);  // a drawing underneath
  }
  const QImage before = image.copy();
  {
    TQtCanvas canvas(image);
    canvas.SetPen({RGBColor(255, 255, 0), TPenStyle::Solid, TPenMode::Xor, 1});
    canvas.SetBrush({RGBColor(255, 255, 0), TBrushStyle::Solid});
    const TRect2D clip = ScreenToRect2D(canvas.ClipRect());
    // The XOR pass is shifted by (7, 3), so its strokes cross the copy-mode drawing below instead
    // of lying exactly on it.
    TMatrix2D shifted = ComposeMatrix2D(TranslationMatrix2D(7, 3), View());
    for (auto& object : objects) object->Draw(shifted, canvas, 0, clip);
    // Without a visible first pass, the final equality would prove nothing.
    EXPECT_NE(image, before);
    for (auto& object : objects) object->Draw(shifted, canvas, 0, clip);
  }
  EXPECT_EQ(image, before);
}

TEST(QtCanvas, FarCoordinatesAreClippedNotWrapped) {
  QImage image = BlankImage(100, 100);
  {
    TQtCanvas canvas(image);
    canvas.SetPen({RGBColor(0, 0, 0), TPenStyle::Solid, TPenMode::Copy, 1});
    // The endpoints are close to the int limits, and the line must still cover exactly the row y =
    // 50 of a 100-pixel image.
    const std::vector<TScreenPoint> line{{-2000000000, 50}, {2000000000, 50}};
    canvas.Polyline(line);
  }
  EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(50, 49), qRgb(255, 255, 255));
}

TEST(QtCanvas, TextIsMeasuredAndDrawn) {
  QImage image = BlankImage(200, 60);
  TQtCanvas canvas(image);
  TFontDesc font;
  font.Height = -20;
  canvas.SetFont(font);
  const TScreenPoint size = canvas.TextExtent("Vorlan");
  EXPECT_GT(size.X, 30);
  EXPECT_GE(size.Y, 18);
  // With CalcRect the text is only measured, and the box must agree with TextExtent to within 2
  // pixels.
  const TScreenRect box = canvas.DrawText({10, 10, 10, 10}, "Vorlan", TextFormat::CalcRect);
  EXPECT_NEAR(box.Right - box.Left, size.X, 2);
  canvas.TextOut(10, 10, "Vorlan");
  // The canvas is still in scope, so the painter is ended explicitly before the pixels are read.
  canvas.Painter().end();
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 50);
}

TEST(QtCanvas, StretchedImagesUseTheCopyMode) {
  QImage image = BlankImage(20, 20);
  const std::uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
  {
    TQtCanvas canvas(image);
    // Each of the four source pixels covers a 10 x 10 block; the first row is at the top, which
    // puts the third pixel at (2, 17).
    canvas.StretchDraw({0, 0, 20, 20}, {2, 2, pixels}, CopyMode::SrcCopy);
  }
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(17, 2), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 17), qRgb(255, 0, 0));
  {
    TQtCanvas canvas(image);
    canvas.StretchDraw({0, 0, 20, 20}, {2, 2, pixels}, CopyMode::SrcInvert);
  }
  // SrcInvert XORs the same source over the copy drawn just before, so every channel becomes 0.
  EXPECT_EQ(image.pixel(17, 17), qRgb(0, 0, 0));  // XOR with itself
}

// Qt's fills and hashes return with the upper halves of the vector registers dirty, which slows every
// SSE instruction of the caller; no call of the canvas that goes through Qt may hand that state back.
TEST(QtCanvas, ReturnsFromQtWithTheVectorRegistersClean) {
  // A negative result means the state cannot be read; 0 means clean.
  if (UpperVectorStateDirty() < 0) GTEST_SKIP() << "this processor cannot report the register state";
  QImage image = BlankImage(64, 64);
  TQtCanvas canvas(image);
  const std::uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
  const TScreenPoint zigzag[4] = {{2, 2}, {30, 40}, {50, 5}, {60, 60}};
  // All calls share one canvas and run in array order, so the dashed pen set by one call is still
  // in effect for Polygon, Rectangle and Ellipse.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"FillRect",
       [&] {
         canvas.FillRect({0, 0, 64, 64});
       }},
      {"wide Polyline",
       [&] {
         canvas.SetPen({RGBColor(0, 0, 160), TPenStyle::Solid, TPenMode::Copy, 3});
         canvas.Polyline(zigzag, 4);
       }},
      {"dashed Polyline",
       [&] {
         canvas.SetPen({RGBColor(0, 0, 160), TPenStyle::Dash, TPenMode::Copy, 1});
         canvas.Polyline(zigzag, 4);
       }},
      {"Polygon", [&] { canvas.Polygon(zigzag, 4); }},
      {"Rectangle",
       [&] {
         canvas.Rectangle({5, 5, 40, 40});
       }},
      {"Ellipse",
       [&] {
         canvas.Ellipse({5, 5, 40, 40});
       }},
      {"TextOut", [&] { canvas.TextOut(3, 3, "A somewhat longer text to measure and draw"); }},
      {"TextExtent", [&] { canvas.TextExtent("A somewhat longer text to measure and draw"); }},
      {"DrawText",
       [&] {
         canvas.DrawText({0, 0, 64, 64}, "Text", TextFormat::WordBreak);
       }},
      {"StretchDraw",
       [&] {
         canvas.StretchDraw({0, 0, 64, 64}, {2, 2, pixels}, CopyMode::SrcCopy);
       }},
      {"SetClipRect",
       [&] {
         canvas.SetClipRect({1, 1, 63, 63});
       }},
  };
  for (const auto& [name, call] : calls) {
    // The registers are made dirty before each call, so only the canvas itself can leave them
    // clean.
    test::DirtyUpperVectorState();
    call();
    EXPECT_EQ(UpperVectorStateDirty(), 0) << name;
  }
}

// A traced photo seen whole puts many consecutive points on one pixel; the canvas skips them. The
// lines must come out as if every point were there, at the start, the middle and the end of a line, in
// copy and in XOR mode.
TEST(QtCanvas, PointsRepeatedOnOnePixelChangeNothing) {
  std::uint32_t state = 7;
  // A fixed-seed generator makes every round repeatable; next(n) returns 0..n-1 taken from the
  // higher bits of the state.
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
  };
  for (const TPenMode mode : {TPenMode::Copy, TPenMode::Xor}) {
    for (int round = 0; round < 200; ++round) {
      std::vector<TScreenPoint> with, without;
      const int n = 1 + next(7);
      for (int i = 0; i < n; ++i) {
        // Points range over -10..49, so some segments leave the 40 x 40 image. Every tenth round
        // puts all points on (20, 20), so the line shrinks to one pixel.
        const TScreenPoint p = round % 10 == 0 ? TScreenPoint{20, 20} : TScreenPoint{next(60) - 10, next(60) - 10};
        // About one point in three is repeated 1 to 4 times, so runs of duplicates appear at the
        // start, in the middle and at the end.
        const int copies = 1 + (next(3) == 0 ? next(4) : 0);
        for (int k = 0; k < copies; ++k) with.push_back(p);
        // Only consecutive duplicates are dropped; a point that returns later is kept in both
        // lists.
        if (without.empty() || !(without.back() == p)) without.push_back(p);
      }
      QImage a = BlankImage(40, 40), b = BlankImage(40, 40);
      for (auto [image, points] : {std::pair{&a, &with}, std::pair{&b, &without}}) {
        TQtCanvas canvas(*image);
        canvas.SetPen({RGBColor(200, 30, 90), TPenStyle::Solid, mode, 1});
        canvas.Polyline(*points);
      }
      // In XOR mode a segment drawn twice over a repeated point would cancel itself, so this
      // comparison also catches duplicate strokes.
      ASSERT_EQ(a, b) << "mode " << int(mode) << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace vorlan

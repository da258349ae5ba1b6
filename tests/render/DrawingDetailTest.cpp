// The view's drawing of a big drawing against the plain way of drawing it (every point mapped and
// handed to the canvas, every segment of a partly visible outline through the clipper): objects a pixel
// or two in size are drawn from their box, points on one pixel are merged and partly visible outlines
// are clipped by codes, and none of that may change the picture where it would show.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "interaction/QZViewport2D.h"
#include "model/Polyline2D.h"
#include "model/QZCmp2D.h"
#include "render/ImageSurface.h"
#include "render/QtCanvas.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

constexpr int Width = 400, Height = 250;

// A drawing like a traced photo: thousands of specks from a tenth of a unit to a few units across, blobs
// with dozens of points per unit, and long wavy outlines across the whole drawing, on two layers.
std::unique_ptr<TQZCmp2D> TracedLikeDrawing() {
  auto doc = std::make_unique<TQZCmp2D>();
  doc->DrawOnAdd = false;
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> unit(0, 1);
  auto loop = [&](double cx, double cy, double radius, int n) {
    std::vector<TPoint2D> points;
    const double phase = unit(random) * 6;
    for (int k = 0; k <= n; ++k) {
      const double a = 2 * Pi * k / n;
      const double r = radius * (1 + 0.3 * std::sin(3 * a + phase));
      points.push_back(MakePoint2D(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return points;
  };
  for (int i = 0; i < 3000; ++i) {  // specks
    const double radius = 0.05 + 2 * unit(random) * unit(random);
    doc->AddObjectOnLayer(-1, i % 2,
                          std::make_unique<TPolyline2D>(-1, loop(unit(random) * 1000, unit(random) * 600, radius,
                                                                 4 + static_cast<int>(radius * 30))));
  }
  for (int i = 0; i < 120; ++i)  // blobs
    doc->AddObjectOnLayer(
        -1, 0,
        std::make_unique<TPolyline2D>(-1, loop(unit(random) * 1000, unit(random) * 600, 5 + unit(random) * 30, 1500)));
  for (int i = 0; i < 12; ++i) {  // outlines across the drawing, some of them open
    std::vector<TPoint2D> points;
    const double y = 25 + i * 50;
    for (int k = 0; k <= 4000; ++k)
      points.push_back(MakePoint2D(k * 0.25, y + 20 * std::sin(k * 0.01 + i) + 2 * std::sin(k * 0.7)));
    if (i % 3 == 0) points.push_back(points.front());
    doc->AddObjectOnLayer(-1, 1, std::make_unique<TPolyline2D>(-1, points));
  }
  return doc;
}

// The plain drawing of one polyline: what the view drew before it knew about level of detail.
void DrawPlainly(TCanvas& canvas, const TPoint2D* points, std::size_t count, const TMatrix2D& m,
                 const TRect2D& transformedBox, const TRect2D& clip) {
  std::vector<TScreenPoint> run;
  if (RectInsideRect2D(transformedBox, clip)) {
    for (std::size_t i = 0; i < count; ++i) run.push_back(PointToScreen(ApplyMatrix2D(points[i], m)));
    canvas.Polyline(run);
    return;
  }
  int last = ClipOutside;
  TPoint2D b;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    TPoint2D a = NormalizePoint2D(ApplyMatrix2D(points[i], m));
    b = NormalizePoint2D(ApplyMatrix2D(points[i + 1], m));
    last = ClipSegmentToRect2D(clip, a, b);
    if (last == ClipOutside) continue;
    run.push_back(PointToScreen(a));
    if (last & ClipSecondMoved) {
      run.push_back(PointToScreen(b));
      canvas.Polyline(run);
      run.clear();
    }
  }
  if (last != ClipOutside && !(last & ClipSecondMoved)) run.push_back(PointToScreen(b));
  if (!run.empty()) canvas.Polyline(run);
}

QImage DrawPlainly(TQZCmp2D& doc, const TQZViewport2D& view) {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  TQtCanvas canvas(image);
  const TRect2D clip = ScreenToRect2D({0, 0, Width, Height});
  for (TObject2D* object : doc.ObjectsInOrder()) {
    if (!object->IsVisibleIn(view.VisualRect(), 0) || !doc.Layers.ApplyLayer(canvas, object->Layer)) continue;
    auto& polyline = dynamic_cast<TPolyline2D&>(*object);
    DrawPlainly(canvas, polyline.ProfilePoints().Data(), polyline.ProfilePointsCount(),
                polyline.DrawingMatrix(view.ViewMatrix()), ApplyMatrixRect2D(polyline.Box(), view.ViewMatrix()), clip);
  }
  return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) different += a.pixel(x, y) != b.pixel(x, y);
  return different;
}

int InkedPixels(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != QColor(Qt::white).rgb();
  return inked;
}

struct TDrawnView {
  TImageSurface Surface{Width, Height};
  TQZViewport2D View;
  explicit TDrawnView(TQZCmp2D& doc) {
    View.AspectRatio = 1;
    View.SetBackGroundColor(ColorWhite);
    View.BeginUpdate();
    View.SetSurface(&Surface);
    View.SetCADCmp2D(&doc);
    View.ZoomToExtension();
    View.EndUpdate();
  }
  ~TDrawnView() { View.SetCADCmp2D(nullptr); }
};

TEST(DrawingDetail, PictureMatchesThePlainDrawingAtEveryZoom) {
  auto doc = TracedLikeDrawing();
  doc->Layers.Item(1).SetPen({ColorRed, TPenStyle::Solid, TPenMode::Copy, 1});
  TDrawnView drawn(*doc);
  struct TZoom {
    const char* Name;
    TRect2D Window;  // empty: the extents
    bool Exact;      // no object is a pixel or two in size: the picture must not change at all
  };
  const TZoom zooms[] = {
      {"extents", MakeRect2D(0, 0, 0, 0), false},
      {"a quarter", MakeRect2D(250, 150, 500, 300), false},
      {"close", MakeRect2D(400, 250, 440, 275), true},
      {"far in", MakeRect2D(500, 300, 502, 301.25), true},
  };
  for (const TZoom& zoom : zooms) {
    SCOPED_TRACE(zoom.Name);
    if (zoom.Window.Right() > zoom.Window.Left()) {
      drawn.View.ZoomWindow(zoom.Window);
    } else {
      drawn.View.ZoomToExtension();
    }
    const QImage plain = DrawPlainly(*doc, drawn.View);
    const QImage& fast = drawn.Surface.Image();
    const int inked = InkedPixels(plain);
    ASSERT_GT(inked, 50);
    const int different = DifferentPixels(plain, fast);
    if (zoom.Exact)
      EXPECT_EQ(different, 0);
    else
      EXPECT_LE(different, Width * Height / 200) << inked << " pixels inked";
    std::printf("%s: %d of %d inked, %d differ\n", zoom.Name, inked, Width * Height, different);
  }
}

TEST(DrawingDetail, XorDrawingTwiceRestoresTheImage) {
  auto doc = TracedLikeDrawing();
  TDrawnView drawn(*doc);
  drawn.View.ZoomWindow(MakeRect2D(0, 0, 500, 300));
  const QImage before = drawn.Surface.Image().copy();
  for (int pass = 0; pass < 2; ++pass)
    for (TObject2D* object : doc->ObjectsInOrder()) drawn.View.DrawObjectXor(*object, false);
  EXPECT_EQ(DifferentPixels(before, drawn.Surface.Image()), 0);
}

// What the canvas is handed for small polylines: sub-pixel ones are drawn from their box without their
// points, and points on one pixel are merged.
TEST(DrawingDetail, SmallPolylinesAreDrawnFromTheirBox) {
  const TRect2D clip = ScreenToRect2D({0, 0, 100, 100});
  auto draw = [&](const std::vector<TPoint2D>& points, int width = 1, bool patterned = false) {
    test::TRecordingCanvas canvas({0, 0, 100, 100});
    canvas.SetPen({ColorBlack, TPenStyle::Solid, TPenMode::Copy, width});
    if (patterned) canvas.SetPatternText("10");
    TPolyline2D polyline(1, points);
    polyline.Draw(IdentityMatrix2D, canvas, 0, clip);
    return canvas.Strokes();
  };
  std::vector<TPoint2D> speck;  // 40 points within one pixel
  for (int k = 0; k < 40; ++k) speck.push_back(MakePoint2D(10 + 0.4 * std::cos(k * 0.3), 20 + 0.4 * std::sin(k * 0.3)));
  EXPECT_EQ(draw(speck), std::vector<std::string>{"10,20 10,20"});
  // Two pixels side by side: the line between them.
  EXPECT_EQ(draw({MakePoint2D(10, 20), MakePoint2D(11.2, 20.3), MakePoint2D(10.6, 19.8)}),
            std::vector<std::string>{"10,20 11,20"});
  // A closed speck over 2 x 2 pixels: the pixels' outline; an open one keeps its points.
  EXPECT_EQ(draw({MakePoint2D(10, 20), MakePoint2D(11, 20), MakePoint2D(11, 21), MakePoint2D(10, 20)}),
            std::vector<std::string>{"10,20 11,20 11,21 10,21 10,20"});
  EXPECT_EQ(draw({MakePoint2D(10, 20), MakePoint2D(11, 21), MakePoint2D(10.2, 20.9)}),
            std::vector<std::string>{"10,20 11,21 10,21"});
  // Bigger ones are drawn point by point, with the points on the pixel of the one before left out.
  EXPECT_EQ(draw({MakePoint2D(10, 20), MakePoint2D(10.2, 20.1), MakePoint2D(15, 20), MakePoint2D(15.3, 19.9),
                  MakePoint2D(15, 25)}),
            std::vector<std::string>{"10,20 15,20 15,25"});
  // A wide pen keeps every point (the painter draws its joins); a patterned line is not drawn from its box.
  EXPECT_EQ(draw({MakePoint2D(10, 20), MakePoint2D(10.2, 20.1), MakePoint2D(15, 20)}, 3),
            std::vector<std::string>{"10,20 10,20 15,20"});
  EXPECT_EQ(draw(speck, 1, true), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorlan

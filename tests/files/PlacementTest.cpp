/*
 * Tests TPlacement, which maps a source extent to a target size, rotation and reference point. It
 * also tests TPlacementTarget, which captures a document's objects and applies a placement to
 * them. A placement is set up with InitForDrawing or InitForRaster, adjusted through its setters,
 * then applied. The tests check that applying twice gives the same result as applying once, and
 * that an uneven scale turns circles into polylines. They also check that transforms already on
 * objects stay under the placement and that TraceMatrix keeps traced points together with the
 * placed image.
 */
#include "files/Placement.h"

#include <cmath>

#include <gtest/gtest.h>

#include "files/Vectorize.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

TRect2D Extent(TQZCmp2D& doc) {
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  return box;
}

// All four sides are compared. The default 1e-9 allows only rounding from the transforms.
void ExpectBox(const TRect2D& box, double left, double bottom, double right, double top, double tolerance = 1e-9) {
  EXPECT_NEAR(box.Left(), left, tolerance);
  EXPECT_NEAR(box.Bottom(), bottom, tolerance);
  EXPECT_NEAR(box.Right(), right, tolerance);
  EXPECT_NEAR(box.Top(), top, tolerance);
}

// A drawing of the extent (10, 20)-(110, 70): a frame of lines and a circle in the middle.
struct TDrawing {
  TQZCmp2D Doc;
  TPlacement Placement;
  TPlacementTarget Target;
  // The two lines set the extent, x 10 to 110 and y 20 to 70. The circle of radius 10 about (60,
  // 45) lies inside it. The placement and the captured target are taken only after all three
  // objects are added.
  TDrawing() {
    Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(10, 20), MakePoint2D(110, 20)));
    Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(110, 20), MakePoint2D(110, 70)));
    Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(60, 45), MakePoint2D(70, 45)));
    Placement.InitForDrawing(Extent(Doc));
    Target.Capture(Doc);
  }
  void Apply() { Target.Apply(Doc, Placement); }
  // Counts circles, or polylines when false, so a test can see whether an uneven scale replaced
  // the circle.
  int Count(bool circles) {
    int n = 0;
    auto it = Doc.ObjectsIterator();
    for (TGraphicObject* o : it)
      n += circles ? dynamic_cast<TCerchio2D*>(o) != nullptr : dynamic_cast<TPolyline2D*>(o) != nullptr;
    return n;
  }
};

TEST(PlacementTest, ReferenceCornerGoesToTheOrigin) {
  TDrawing d;
  EXPECT_DOUBLE_EQ(d.Placement.SourceWidth, 100);
  EXPECT_DOUBLE_EQ(d.Placement.SourceHeight, 50);
  // LowerLeft moves (10, 20) to the origin, giving (0, 0)-(100, 50).
  d.Placement.OriginMode = OriginModes::LowerLeft;
  d.Apply();
  ExpectBox(Extent(d.Doc), 0, 0, 100, 50);
  // Every mode against the same drawing: where its reference point lands.
  const struct {
    int Mode;
    double Left, Bottom;
  } cases[] = {{OriginModes::DrawingOrigin, 10, 20},
               {OriginModes::UpperLeft, 0, -50},
               {OriginModes::UpperRight, -100, -50},
               {OriginModes::LowerRight, -100, 0},
               {OriginModes::Centre, -50, -25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    d.Placement.OriginMode = c.Mode;
    d.Apply();
    ExpectBox(Extent(d.Doc), c.Left, c.Bottom, c.Left + 100, c.Bottom + 50);
    // For example, UpperRight puts the left edge at -100, so the reference x is 10 + 100 = 110,
    // the right edge; Centre gives 10 + 50 = 60.
    EXPECT_NEAR(d.Placement.ShownOriginX(), 10 - c.Left, 1e-9);  // the reference point in the source
  }
}

TEST(PlacementTest, KeepRatioScalesBothWaysAndApplyingTwiceIsApplyingOnce) {
  TDrawing d;
  // A width of 50 against 100 is scale 0.5, and keeping the ratio makes the height 50 x 0.5 = 25.
  ASSERT_TRUE(d.Placement.SetTargetWidth(50, true));
  EXPECT_DOUBLE_EQ(d.Placement.TargetHeight, 25);
  d.Placement.OriginMode = OriginModes::LowerLeft;
  d.Apply();
  ExpectBox(Extent(d.Doc), 0, 0, 50, 25);
  EXPECT_EQ(d.Count(true), 1);  // an even scale keeps the circle
  const TRect2D once = Extent(d.Doc);
  d.Apply();
  const TRect2D twice = Extent(d.Doc);
  ExpectBox(twice, once.Left(), once.Bottom(), once.Right(), once.Top());

  ASSERT_TRUE(d.Placement.SetTargetHeight(100, true));
  // A height of 100 against a source of 50 is scale 2, so the width becomes 100 x 2 = 200.
  EXPECT_DOUBLE_EQ(d.Placement.TargetWidth, 200);
}

TEST(PlacementTest, UnevenScaleTurnsCirclesIntoPolylinesOnce) {
  TDrawing d;
  // Width doubled with height free: x scale 2, y scale 1.
  d.Placement.SetTargetWidth(200, false);
  d.Placement.OriginMode = OriginModes::LowerLeft;
  d.Apply();
  EXPECT_EQ(d.Count(true), 0);
  EXPECT_EQ(d.Count(false), 1);
  ExpectBox(Extent(d.Doc), 0, 0, 200, 50);
  const std::int32_t objects = d.Doc.ObjectsCount();
  d.Apply();
  // The second apply adds no objects, so the circle is converted once and not again.
  EXPECT_EQ(d.Doc.ObjectsCount(), objects);
  ExpectBox(Extent(d.Doc), 0, 0, 200, 50);
  // The polyline is the circle stretched: 2 x 20 wide, 20 high, centred on (100, 25).
  auto it = d.Doc.ObjectsIterator();
  for (TGraphicObject* o : it)
    if (auto* polyline = dynamic_cast<TPolyline2D*>(o)) {
      // The circle spans (50, 35)-(70, 55). Moving it by (-10, -20) gives (40, 15)-(60, 35), and
      // doubling x gives (80, 15)-(120, 35). The 0.05 allows for the polyline's approximation.
      ExpectBox(polyline->Box(), 80, 15, 120, 35, 0.05);
    }
}

TEST(PlacementTest, RotationPutsTheRotatedCornerAtTheOrigin) {
  TDrawing d;
  d.Placement.Rotation = 90;
  d.Placement.OriginMode = OriginModes::LowerLeft;
  d.Apply();
  // Turned a quarter about the origin the drawing lies at (-70, 10)-(-20, 110); its lower left corner goes to
  // the origin.
  ExpectBox(Extent(d.Doc), 0, 0, 50, 100);
  // A quarter turn sends (x, y) to (-y, x), so y 20..70 becomes x -70..-20 and x 10..110 becomes y
  // 10..110.
  ExpectBox(d.Placement.PlacedBox, -70, 10, -20, 110);
}

TEST(PlacementTest, TypedAndPickedReferencePoints) {
  TDrawing d;
  d.Placement.SetTargetWidth(50, true);  // scale 0.5
  d.Placement.SetShownOriginX(5);
  d.Placement.SetShownOriginY(10);
  EXPECT_EQ(d.Placement.OriginMode, OriginModes::Typed);
  // Shown values are at target scale: at 0.5, 5 and 10 double to the source point (10, 20), the
  // lower-left corner, hence the extent (0, 0)-(50, 25).
  EXPECT_DOUBLE_EQ(d.Placement.OriginX, 10);
  EXPECT_DOUBLE_EQ(d.Placement.OriginY, 20);
  d.Apply();
  ExpectBox(Extent(d.Doc), 0, 0, 50, 25);
  // A point picked in the placed drawing becomes the new origin.
  ASSERT_TRUE(d.Placement.AddPickedOrigin(MakePoint2D(50, 25)));
  EXPECT_EQ(d.Placement.OriginMode, OriginModes::Picked);
  d.Apply();
  ExpectBox(Extent(d.Doc), -50, -25, 0, 0);
}

TEST(PlacementTest, ASourceWithoutWidthKeepsScaleOne) {
  TQZCmp2D doc;
  // A vertical line has zero width and a height of 40.
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(5, 0), MakePoint2D(5, 40)));
  TPlacement placement;
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  placement.InitForDrawing(box);
  EXPECT_DOUBLE_EQ(placement.ScaleX(), 1);
  // The width cannot be set, and neither the x scale nor the height changes.
  EXPECT_FALSE(placement.SetTargetWidth(10, true));
  EXPECT_DOUBLE_EQ(placement.ScaleX(), 1);
  EXPECT_DOUBLE_EQ(placement.TargetHeight, 40);
  // The height still scales; the width cannot follow a ratio of nothing.
  EXPECT_TRUE(placement.SetTargetHeight(80, true));
  EXPECT_DOUBLE_EQ(placement.ScaleY(), 2);
  // The x scale must stay finite though a ratio would divide by a zero width.
  EXPECT_TRUE(std::isfinite(placement.ScaleX()));
  TPlacementTarget target;
  target.Capture(doc);
  placement.OriginMode = OriginModes::LowerLeft;
  target.Apply(doc, placement);
  doc.GetExtent(box);
  // The line at x = 5 goes to x = 0 with the lower-left reference, and its height becomes 40 x 2 =
  // 80.
  ExpectBox(box, 0, 0, 0, 80);
}

TEST(PlacementTest, TheTransformsOfImportingStayUnderThePlacement) {
  // A text turned by the import and a block reference placed at (30, 0): their own transforms remain.
  TQZCmp2D doc;
  auto* line = doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(10, 5)));
  // The quarter turn sends (0, 0)-(10, 5) to (0, 0)-(-5, 10), and the shift by 30 gives (30,
  // 0)-(25, 10), the box checked below.
  line->SetModelMatrix(ComposeMatrix2D(RotationMatrix2D(M_PI / 2), TranslationMatrix2D(30, 0)));
  line->UpdateExtent();
  TPlacement placement;
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  ExpectBox(box, 25, 0, 30, 10);
  placement.InitForDrawing(box);
  TPlacementTarget target;
  target.Capture(doc);
  // A height of 10 made 20 is scale 2.
  placement.SetTargetHeight(20, true);  // scale 2
  target.Apply(doc, placement);
  // A second apply must not compound the scale with the line's own matrix: the box is (25, 0)-(30,
  // 10) doubled.
  target.Apply(doc, placement);
  doc.GetExtent(box);
  ExpectBox(box, 50, 0, 60, 20);
}

TEST(PlacementTest, RasterSizeAndTheTracersPoints) {
  EXPECT_DOUBLE_EQ(RasterTargetSize(10, 254, true), 1);
  EXPECT_DOUBLE_EQ(RasterTargetSize(300, 300, false), 1);
  // With a zero resolution the size stays in pixels.
  EXPECT_DOUBLE_EQ(RasterTargetSize(640, 0, true), 640);

  TPlacement placement;
  // A 200 x 100 source into 100 x 50 is scale 0.5, so the pixel (100, 40) lands at (50, 20).
  placement.InitForRaster(200, 100, 100, 50);  // scale 0.5, lower left at the origin
  const TPoint2D p = ApplyMatrix2D(MakePoint2D(100, 40), TraceMatrix(placement));
  EXPECT_DOUBLE_EQ(p.X, 50);
  EXPECT_DOUBLE_EQ(p.Y, 20);

  // An image and the tracer's points stay together whatever the reference point.
  TQZCmp2D doc;
  doc.AddObject(
      -1, std::make_unique<TBitmap2D>(-1, TBmpImage::Create(200, 100, 8), MakePoint2D(0, 0), MakePoint2D(200, 100)));
  TPlacementTarget target;
  target.Capture(doc);
  placement.OriginMode = OriginModes::Centre;
  // Centred, the 100 x 50 image lies at (-50, -25)-(50, 25), and TraceMatrix must send its far
  // pixel corner (200, 100) to (50, 25), the same corner.
  target.Apply(doc, placement);
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  ExpectBox(box, -50, -25, 50, 25);
  const TPoint2D corner = ApplyMatrix2D(MakePoint2D(200, 100), TraceMatrix(placement));
  EXPECT_DOUBLE_EQ(corner.X, 50);
  EXPECT_DOUBLE_EQ(corner.Y, 25);
}

}  // namespace
}  // namespace vorlan

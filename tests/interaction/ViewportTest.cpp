/*
 * Tests TQZViewport2D drawing on a recording surface of 200 by 100 pixels: the mapping between
 * world and screen, zoom and pan steps with the boxes they refuse, zoom to extents, redraw order
 * and grid density, picking, grouping by area, XOR feedback and mouse events in world units. The
 * fixture attaches the surface and the document, sets aspect ratio 1 and zooms to (0,0)-(100,50).
 * That box matches the client's 2 : 1 shape, so every test starts at two pixels a world unit.
 */
#include "interaction/QZViewport2D.h"

#include <gtest/gtest.h>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "support/RecordingSurface.h"

namespace vorlan {
namespace {

// Takes the expected edges in the order left, bottom, right, top, the same order MakeRect2D takes
// its corners.
void ExpectBox(const TRect2D& r, double l, double b, double rt, double t, double tol = 1e-9) {
  EXPECT_NEAR(r.Left(), l, tol);
  EXPECT_NEAR(r.Bottom(), b, tol);
  EXPECT_NEAR(r.Right(), rt, tol);
  EXPECT_NEAR(r.Top(), t, tol);
}

struct ViewFixture : ::testing::Test {
  ViewFixture() {
    view.SetSurface(&surface);
    view.AspectRatio = 1;
    view.SetCADCmp2D(&doc);
    view.ZoomWindow(MakeRect2D(0, 0, 100, 50));
  }
  TQZCmp2D doc;
  test::TRecordingSurface surface{200, 100};
  TQZViewport2D view;
};

// At 0.5 units a pixel, world (0,0) maps to -0.5 across and 99.5 down, since the y axis is turned
// over. The third component of 1 makes the screen point homogeneous, and NormalizePoint2D turns it
// back into a plain point. PixelsToWorld(10) is 10 * 0.5 = 5.
TEST_F(ViewFixture, MappingFollowsTheClientArea) {
  ExpectBox(view.VisualRect(), 0, 0, 100, 50);
  const TPoint2D origin = view.WorldToScreen(MakePoint2D(0, 0));
  EXPECT_DOUBLE_EQ(origin.X, -0.5);
  EXPECT_DOUBLE_EQ(origin.Y, 99.5);
  const TPoint2D back = NormalizePoint2D(view.ScreenToWorld({-0.5, 99.5, 1}));
  EXPECT_NEAR(back.X, 0, 1e-12);
  EXPECT_NEAR(back.Y, 0, 1e-12);
  EXPECT_DOUBLE_EQ(view.GetPixelSize().X, 0.5);
  EXPECT_DOUBLE_EQ(view.PixelsToWorld(10), 5);
  view.ZoomWindow(MakeRect2D(0, 0, 100, 100));  // enlarged to keep the client's proportions
  ExpectBox(view.VisualRect(), 0, 0, 200, 100);
}

TEST_F(ViewFixture, ZoomStepsAndRefusedBoxes) {
  view.ZoomWindow(MakeRect2D(10, 10, 30, 10));  // no height: ignored
  ExpectBox(view.VisualRect(), 0, 0, 100, 50);
  // The 100 by 50 box around (50,25) halves to 50 by 25.
  view.ZoomIn();
  ExpectBox(view.VisualRect(), 25, 12.5, 75, 37.5);
  // Out multiplies by 1.5: 50 becomes 75 wide and 25 becomes 37.5 high, around the same centre.
  view.ZoomOut();
  ExpectBox(view.VisualRect(), 12.5, 6.25, 87.5, 43.75);  // x2 then x1.5: not back where it was
  // The box shifts by +10 in x and -5 in y.
  view.Pan(10, -5);
  ExpectBox(view.VisualRect(), 22.5, 1.25, 97.5, 38.75);
  const TRect2D before = view.VisualRect();
  view.ZoomFrame(-1000);  // would turn the box inside out
  ExpectBox(view.VisualRect(), before.Left(), before.Bottom(), before.Right(), before.Top());
  view.ZoomAt({100, 50}, 0);  // factors that are no zoom
  view.ZoomAt({100, 50}, std::numeric_limits<double>::infinity());
  ExpectBox(view.VisualRect(), before.Left(), before.Bottom(), before.Right(), before.Top());
}

// ZoomAt keeps the world point under pixel (40,30) fixed while the factor grows, shrinks or grows
// again, and the box never turns inside out.
TEST_F(ViewFixture, WheelZoomKeepsThePointUnderTheCursor) {
  const TPoint2D under = NormalizePoint2D(view.ScreenToWorld({40, 30, 1}));
  for (double factor : {1.5, 1.5, 0.25, 3.0}) {
    view.ZoomAt({40, 30}, factor);
    const TPoint2D now = NormalizePoint2D(view.ScreenToWorld({40, 30, 1}));
    EXPECT_NEAR(now.X, under.X, 1e-9);
    EXPECT_NEAR(now.Y, under.Y, 1e-9);
    EXPECT_LT(view.VisualRect().Left(), view.VisualRect().Right());
    EXPECT_LT(view.VisualRect().Bottom(), view.VisualRect().Top());
  }
}

TEST_F(ViewFixture, ATinyClientLeavesTheMappingAsItWas) {
  const TMatrix2D before = view.ViewMatrix();
  // With a 0 by 0 client no mapping can be built, so both the resize and the zoom leave the matrix
  // exactly as it was.
  surface.SetClient(0, 0);
  view.Resized();
  view.ZoomWindow(MakeRect2D(0, 0, 10, 10));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(view.ViewMatrix().M[i][j], before.M[i][j]);
}

TEST_F(ViewFixture, ZoomToExtentsWithMarginsAndTheCasesWithNothingToShow) {
  surface.Log.clear();
  view.ZoomToExtension();  // empty drawing: only a repaint
  // With nothing to fit, the view only copies the offscreen image to the screen again.
  EXPECT_EQ(surface.Log, std::vector<std::string>{"copy"});
  ExpectBox(view.VisualRect(), 0, 0, 100, 50);
  doc.AddObjectOnLayer(-1, 3, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(40, 20)));
  doc.Layers.Item(3).Visible = false;
  view.ZoomToExtension();  // all hidden: the inverted box is no zoom
  ExpectBox(view.VisualRect(), 0, 0, 100, 50);
  doc.Layers.Item(3).Visible = true;
  view.ZoomToExtension();
  // 40 / 20 on each side, then widened to 2 : 1 on both sides: the drawing in the middle.
  ExpectBox(view.VisualRect(), -4, -2, 44, 22);
  view.ZoomAll();
  const double m = 40.0 / 30;
  // ZoomAll uses a margin m of 40 / 30. The height is 20 + 2m, so the width is twice that, centred
  // at 20, which puts the left edge at -2m.
  EXPECT_NEAR(view.VisualRect().Left(), -2 * m, 1e-9);  // (20 + 2m) * 2 wide for 40 + 2m of drawing
  EXPECT_NEAR(view.VisualRect().Bottom(), -m, 1e-9);
  EXPECT_NEAR(view.VisualRect().Left() + view.VisualRect().Right(), 40, 1e-9);
  // A tall drawing is centred across.
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(0, 200)));
  view.ZoomToExtension();
  EXPECT_NEAR(view.VisualRect().Left() + view.VisualRect().Right(), 40, 1e-9);
  // The larger extent is now 200, so the margin is 10 and y runs from -10 to 210; x widens around
  // 20 to keep 2 : 1.
  EXPECT_NEAR(view.VisualRect().Bottom(), -10, 1e-9);
  EXPECT_NEAR(view.VisualRect().Top(), 210, 1e-9);
}

TEST_F(ViewFixture, RedrawRunsInItsOrder) {
  std::vector<std::string> order;
  view.OnBeginRedraw = [&] { order.push_back("begin"); };
  view.OnPaint = [&] { order.push_back("paint"); };
  view.OnEndRedraw = [&] { order.push_back("end"); };
  view.ShowGrid = true;
  view.GridDeltaX = view.GridDeltaY = 20;
  view.GridOnTop = true;
  view.ShowAssi = true;
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 2)));
  surface.Offscreen.Clear();
  surface.Log.clear();
  // The frame is drawn offscreen and then copied, which is the only entry in the surface log.
  view.Repaint();
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "paint", "end"}));
  EXPECT_EQ(surface.Log, std::vector<std::string>{"copy"});
  const auto& calls = surface.Offscreen.Calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().Kind, "FillRect");
  EXPECT_EQ(calls.front().Brush.Color, view.BackGroundColor());
  // Axes (width 2 in the grid colour) come before the object; the grid (patterned) after it.
  std::size_t axes = calls.size(), object = calls.size(), grid = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].Pen.Width == 2 && axes == calls.size()) axes = i;
    if (calls[i].Pen.Color == doc.Layers.Item(0).Pen.Color && calls[i].Pattern.empty() && calls[i].Pen.Width == 1 &&
        calls[i].Kind == "Polyline" && object == calls.size())
      object = i;
    if (!calls[i].Pattern.empty()) grid = i;
  }
  // With GridOnTop the axes come before the drawing and the grid after it.
  EXPECT_LT(axes, object);
  EXPECT_LT(object, grid);
  // Updates held back, then one repaint at the end.
  order.clear();
  // While updates are held back, Repaint and ZoomIn run no redraw callbacks; EndUpdate runs one
  // full redraw, so three entries.
  view.BeginUpdate();
  view.Repaint();
  view.ZoomIn();
  EXPECT_TRUE(order.empty());
  view.EndUpdate();
  EXPECT_EQ(order.size(), 3u);

  // Without a grid on top the axes are drawn under the drawing only: a line on an axis stays visible.
  view.GridOnTop = false;
  view.ZoomWindow(MakeRect2D(0, 0, 100, 50));  // the line in view again
  surface.Offscreen.Clear();
  view.Repaint();
  std::size_t lastAxes = 0;
  // calls refers to the surface's live call list, so it holds the new repaint's strokes.
  object = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].Pen.Width == 2) lastAxes = i;
    if (calls[i].Pen.Color == doc.Layers.Item(0).Pen.Color && calls[i].Pattern.empty() && calls[i].Pen.Width == 1 &&
        calls[i].Kind == "Polyline" && object == calls.size())
      object = i;
  }
  ASSERT_LT(object, calls.size());
  EXPECT_LT(lastAxes, object);
}

TEST_F(ViewFixture, TheGridIsDrawnOnlyWhenItIsNotTooDense) {
  view.ShowGrid = true;
  view.GridDeltaX = view.GridDeltaY = 1;
  auto gridStrokes = [&] {
    int n = 0;
    for (const auto& call : surface.Offscreen.Calls) n += !call.Pattern.empty();
    return n;
  };
  // 200 pixels over 40 units is 5 pixels a unit, too dense for a grid of 1.
  view.ZoomWindow(MakeRect2D(0, 0, 40, 20));  // 5 pixels a unit
  surface.Offscreen.Clear();
  view.Repaint();
  EXPECT_EQ(gridStrokes(), 0);
  view.ZoomWindow(MakeRect2D(0, 0, 10, 5));  // 20 pixels a unit
  surface.Offscreen.Clear();
  view.Repaint();
  EXPECT_GT(gridStrokes(), 10);
  // Minor lines: every fifth pixel step ("10000"), major ones every third ("100").
  bool minor = false, major = false;
  view.GridSubX = view.GridSubY = 2;
  view.ZoomWindow(MakeRect2D(0, 0, 5, 2.5));  // 40 pixels a unit, 20 a subdivision
  surface.Offscreen.Clear();
  view.Repaint();
  for (const auto& call : surface.Offscreen.Calls) {
    minor |= call.Pattern.size() == 5;
    major |= call.Pattern.size() == 3;
  }
  EXPECT_TRUE(minor);
  EXPECT_TRUE(major);
}

TEST_F(ViewFixture, PickingPrefersTheLaterOfEqualObjects) {
  view.ZoomWindow(MakeRect2D(0, 0, 100, 50));
  auto* first = doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(10, 10), MakePoint2D(90, 10)));
  auto* second = doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(10, 10), MakePoint2D(90, 10)));
  int result = 0;
  // Both lines are 1 from the point. With false the later line wins; with true the earlier one
  // does.
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 11), 5, result, false), second);
  EXPECT_EQ(result, PickOnOutline);
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 11), 5, result, true), first);
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 40), 5, result, false), nullptr);
  // Objects on an inactive layer cannot be picked, and neither can objects outside PickFilter.
  doc.Layers.Item(0).Active = false;
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 11), 5, result, false), nullptr);
  doc.Layers.Item(0).Active = true;
  view.PickFilter = &TArco2D::StaticClass();
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 11), 5, result, false), nullptr);
  view.PickFilter = nullptr;
  auto it = doc.ObjectsIterator();
  EXPECT_EQ(view.PickObject(MakePoint2D(50, 11), 5, result, false), nullptr);  // a walk is running
}

TEST_F(ViewFixture, AreaSelectionInsideOrTouching) {
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(10, 10), MakePoint2D(20, 20)));
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(15, 15), MakePoint2D(60, 30)));
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(70, 5), MakePoint2D(80, 8)))->Enabled = false;
  const TRect2D area = MakeRect2D(5, 5, 30, 30);
  TGraphicObjList inside;
  // The area is 5..30 on both axes. The first line lies inside it, and the second starts inside
  // but runs out. The disabled third lies outside.
  view.GroupObjects(inside, area, false, 0);
  EXPECT_EQ(inside.Count(), 1);
  EXPECT_EQ(inside.FirstObject()->ID, 0);
  TGraphicObjList touching;
  view.GroupObjects(touching, area, false, 1);
  EXPECT_EQ(touching.Count(), 2);
  EXPECT_EQ(doc.ObjectsCount(), 3);
  TGraphicObjList taken;
  // With true the picked objects leave the document: three become one, and ID 0 is no longer
  // found.
  view.GroupObjects(taken, area, true, 1);  // the list owns them now
  EXPECT_EQ(taken.Count(), 2);
  EXPECT_EQ(doc.ObjectsCount(), 1);
  EXPECT_EQ(doc.GetObject(0), nullptr);
}

TEST_F(ViewFixture, XorFeedbackGoesToTheScreenWithTheRubberPen) {
  TLine2D line(0, MakePoint2D(10, 10), MakePoint2D(20, 10));
  // Rubber-band drawing goes straight to the screen with a width-2 XOR pen, whose colour is red
  // XORed with silver and kept to 24 bits.
  view.DrawObjectXor(line, false);
  const auto strokes = surface.Screen.CallsOf("Polyline");
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].Pen.Mode, TPenMode::Xor);
  EXPECT_EQ(strokes[0].Pen.Width, 2);
  EXPECT_EQ(strokes[0].Pen.Color, (ColorRed ^ ColorSilver) & 0xFFFFFF);
  EXPECT_EQ(surface.Log.back(), "screen");
}

TEST_F(ViewFixture, MouseEventsInWorldCoordinates) {
  double wx = 0, wy = 0;
  int calls = 0;
  view.OnMouseDown2D = [&](TMouseButton button, std::uint32_t, double x, double y, int, int) {
    EXPECT_EQ(button, mbLeft);
    wx = x;
    wy = y;
    ++calls;
  };
  view.MouseDown(mbLeft, 100, 50, 0);
  // Pixel 100 maps to (100 + 0.5) * 0.5 = 50.25, and pixel row 50 to (99.5 - 50) * 0.5 = 24.75.
  EXPECT_NEAR(wx, 50.25, 1e-12);
  EXPECT_NEAR(wy, 24.75, 1e-12);
  // Once suppressed, mouse downs no longer reach OnMouseDown2D.
  view.SuppressMouseEvents = true;
  view.MouseDown(mbLeft, 10, 10, 0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vorlan

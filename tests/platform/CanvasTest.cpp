/*
 * Checks the canvas through a recording canvas, which logs each drawn stroke as "x,y x,y" text. It
 * covers plain lines, dash patterns that step pixel by pixel and carry their position from one
 * line to the next, the save and restore stack of pen, pattern and clip, and how colours are
 * packed.
 */
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

TEST(Canvas, PlainLinesAreOneStroke) {
  test::TRecordingCanvas canvas;
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 0);
  canvas.LineTo(10, 5);
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"0,0 10,0", "10,0 10,5"}));
  EXPECT_EQ(canvas.PenPos(), (TScreenPoint{10, 5}));
}

TEST(Canvas, PatternsStepPixelByPixelAndCarryOn) {
  test::TRecordingCanvas canvas;
  canvas.SetPatternText("110");
  canvas.MoveTo(0, 0);
  canvas.LineTo(7, 0);  // steps 0..7: on on off on on off on on
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"0,0 1,0", "3,0 4,0", "6,0 7,0"}));
  canvas.Clear();
  // The pattern goes on where the last line left it (index 7 % 3 = 1): steps 0..3 of the next line.
  canvas.LineTo(7, 3);
  // With pattern "110" starting at index 1, step 0 at (7,0) is on, step 1 at (7,1) is off, and
  // steps 2 and 3 at (7,2) and (7,3) are on. That gives a one-pixel stroke, then a two-pixel
  // stroke.
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"7,0 7,0", "7,2 7,3"}));
  canvas.Clear();
  canvas.SetPatternText("100");
  const std::vector<TScreenPoint> diagonal{{0, 0}, {6, 3}};
  canvas.Polyline(diagonal);  // major axis X: every third pixel
  // X spans 6 and Y spans 3, so the line has 7 steps at x=0..6. Pattern "100" turns on steps 0, 3
  // and 6, and at x=3 the stepping gives y=2.
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"0,0 0,0", "3,2 3,2", "6,3 6,3"}));
  canvas.SetPattern({});
  canvas.Clear();
  canvas.Polyline(diagonal);
  // An empty pattern draws solid again, so the whole diagonal is one stroke.
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"0,0 6,3"}));
}

TEST(Canvas, SaveAndRestoreKeepTheState) {
  test::TRecordingCanvas canvas({0, 0, 50, 50});
  canvas.SetPen({ColorRed, TPenStyle::Dot, TPenMode::Xor, 3});
  canvas.SetPatternText("10");
  canvas.Save();
  canvas.SetPen({});
  canvas.SetPattern({});
  canvas.SetClipRect({1, 2, 3, 4});
  canvas.Restore();
  EXPECT_EQ(canvas.Pen(), (TPen{ColorRed, TPenStyle::Dot, TPenMode::Xor, 3}));
  EXPECT_EQ(canvas.Pattern().size(), 2u);
  EXPECT_EQ(canvas.ClipRect(), (TScreenRect{0, 0, 50, 50}));
  // A Restore with an empty stack leaves the state as it is, so one Save balances only one
  // Restore.
  canvas.Restore();  // nothing saved: no change
  EXPECT_EQ(canvas.Pen().Color, ColorRed);
}

TEST(Canvas, ColoursKeepRedInTheLowByte) {
  // Red is packed in bits 0-7, green in 8-15 and blue in 16-23. Green 255 gives 255*256=65280, and
  // blue 128 gives 128*65536=8388608.
  EXPECT_EQ(RGBColor(0, 255, 0), 65280u);
  EXPECT_EQ(RGBColor(128, 128, 128), 8421504u);
  EXPECT_EQ(RGBColor(0, 0, 128), 8388608u);
  EXPECT_EQ(RedOf(RGBColor(1, 2, 3)), 1);
  EXPECT_EQ(BlueOf(RGBColor(1, 2, 3)), 3);
}

}  // namespace
}  // namespace vorlan

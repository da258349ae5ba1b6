// The chain display on a recording canvas: segments in blue two pixels wide, the yellow direction
// arrow at the start (or at the end when the list runs backwards), the side arrow, the markers, and the
// layer that lends its style left as it was. The view maps world (0, 0)-(200, 100) onto 200 x 100
// pixels, one unit a pixel (world (x, y) is pixel (x - 0.5, 99.5 - y), rounded).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "display/ChainDisplay.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

struct ChainDisplay : ::testing::Test {
  ChainDisplay() { view = ViewMatrix2D(visual, client, 1); }

  TCatena& AddChain(std::vector<TAVertice> vertices) {
    auto chain = std::make_unique<TCatena>();
    chain->Vertices = std::move(vertices);
    chain->Closed = true;
    return chains.Add(std::move(chain));
  }
  void Draw(const TChainDisplayOptions& options = {}) {
    canvas.Clear();
    DrawChainList(canvas, view, visual, ScreenToRect2D(client), layers, 3, chains, options);
  }
  // The pixels of world points, as the recording canvas writes them.
  std::string Pixels(const std::vector<TPointXY>& points) const {
    std::vector<TScreenPoint> pixels;
    for (const TPointXY& p : points) pixels.push_back(PointToScreen(ApplyMatrix2D(ToPoint2D(p), view)));
    return test::PointsText(pixels);
  }
  std::vector<test::TCanvasCall> StrokesIn(TColor color) const {
    std::vector<test::TCanvasCall> found;
    for (const test::TCanvasCall& call : canvas.CallsOf("Polyline"))
      if (call.Pen.Color == color) found.push_back(call);
    return found;
  }

  TScreenRect client{0, 0, 200, 100};
  TRect2D visual = MakeRect2D(0, 0, 200, 100);
  TMatrix2D view;
  TLayers layers;
  TListaCatene chains;
  test::TRecordingCanvas canvas{client};
};

std::vector<TAVertice> Square(double x0, double y0, double size) {
  return {StraightVertex({x0, y0}), StraightVertex({x0 + size, y0}), StraightVertex({x0 + size, y0 + size}),
          StraightVertex({x0, y0 + size}), StraightVertex({x0, y0})};
}

TEST_F(ChainDisplay, SegmentsAreBlueAndTheArrowIsYellowAtTheStart) {
  AddChain(Square(10, 10, 40));
  Draw();
  const auto blue = StrokesIn(ColorBlue);
  ASSERT_EQ(blue.size(), 4u);
  EXPECT_EQ(test::PointsText(blue[0].Points), "10,90 50,90");
  EXPECT_EQ(test::PointsText(blue[1].Points), "50,90 50,50");
  EXPECT_EQ(test::PointsText(blue[3].Points), "10,50 10,90");
  for (const auto& call : blue) EXPECT_EQ(call.Pen.Width, 2);
  // Shaft to the tip a tenth of the view's width along the first side, then the closed head.
  const auto yellow = StrokesIn(ColorYellow);
  ASSERT_EQ(yellow.size(), 1u);
  // Length 20, head 13.2 back from the start, 2.64 wide on each side.
  EXPECT_EQ(test::PointsText(yellow[0].Points),
            Pixels({{10, 10}, {30, 10}, {23.2, 10 - 2.64}, {23.2, 10 + 2.64}, {30, 10}}));
  EXPECT_EQ(yellow[0].Pen.Width, 2);
}

TEST_F(ChainDisplay, AListRunBackwardsPutsTheArrowAtTheEndPointingBack) {
  AddChain(Square(10, 10, 40));
  chains.ReverseDirection = true;
  Draw();
  const auto yellow = StrokesIn(ColorYellow);
  ASSERT_EQ(yellow.size(), 1u);
  EXPECT_EQ(test::PointsText(yellow[0].Points),
            Pixels({{10, 10}, {10, 30}, {10 + 2.64, 23.2}, {10 - 2.64, 23.2}, {10, 30}}));
}

TEST_F(ChainDisplay, AChosenSideAddsASmallArrowTurnedTowardsIt) {
  AddChain(Square(30, 30, 40));
  for (int side : {1, 2}) {
    Draw({false, 0, side});
    const auto yellow = StrokesIn(ColorYellow);
    ASSERT_EQ(yellow.size(), 2u) << side;
    EXPECT_EQ(yellow[1].Points[0].X, 30);
    EXPECT_EQ(yellow[1].Points[0].Y, 70);
    // Outside of a counter-clockwise chain is to the right of its direction.
    EXPECT_EQ(yellow[1].Points[1].X, 30) << side;
    EXPECT_EQ(yellow[1].Points[1].Y, side == 1 ? 82 : 58) << side;
  }
  // Followed backwards, the arrow sits at the end, pointing up the last side; the outside is then on
  // its left.
  chains.ReverseDirection = true;
  Draw({false, 0, 1});
  const auto yellow = StrokesIn(ColorYellow);
  ASSERT_EQ(yellow.size(), 2u);
  EXPECT_EQ(yellow[1].Points[1].X, 18);
  EXPECT_EQ(yellow[1].Points[1].Y, 70);
}

TEST_F(ChainDisplay, MarkersPutAPointAndACircleOnEveryVertex) {
  AddChain({StraightVertex({20, 20}), StraightVertex({60, 20})});
  Draw({true, 5, 0});
  const auto blue = StrokesIn(ColorBlue);
  // The segment, then per vertex the two strokes of the point's cross and the circle.
  ASSERT_EQ(blue.size(), 1u + 2 * 3);
  EXPECT_EQ(test::PointsText(blue[1].Points), "10,80 30,80");
  const auto& circle = blue[3].Points;
  ASSERT_GT(circle.size(), 10u);
  for (const TScreenPoint& p : circle) EXPECT_NEAR(std::hypot(p.X - 19.5, p.Y - 79.5), 5, 0.75);
}

TEST_F(ChainDisplay, AClockwiseArcIsDrawnOverItsOwnSide) {
  // From (60, 50) clockwise about (50, 50) to (40, 50): under the centre, through (50, 40).
  AddChain({StraightVertex({60, 50}), ArcVertex(VertexKind::ArcCW, {40, 50}, {50, 50})});
  Draw();
  const auto blue = StrokesIn(ColorBlue);
  ASSERT_EQ(blue.size(), 1u);
  int lowest = 0, highest = 100;
  for (const TScreenPoint& p : blue[0].Points) {
    lowest = std::max(lowest, p.Y);
    highest = std::min(highest, p.Y);
  }
  EXPECT_EQ(lowest, 60);
  EXPECT_EQ(highest, 50);
  // The arrow leaves the start along the arc's tangent there: downwards on the screen.
  const auto yellow = StrokesIn(ColorYellow);
  ASSERT_EQ(yellow.size(), 1u);
  EXPECT_EQ(test::PointsText({yellow[0].Points[0], yellow[0].Points[1]}), "60,50 60,70");
}

TEST_F(ChainDisplay, TheLayerLendsItsStyleEvenWhenHiddenAndKeepsItsOwn) {
  TLayer& layer = layers.Item(3);
  layer.Visible = false;
  layer.Pen.Color = RGBColor(1, 2, 3);
  layer.Pen.Width = 5;
  layer.Pattern = {true, true, false};
  AddChain(Square(10, 10, 40));
  AddChain(Square(100, 10, 40));
  Draw();
  EXPECT_FALSE(layer.Visible);
  EXPECT_EQ(layer.Pen.Color, RGBColor(1, 2, 3));
  EXPECT_EQ(layer.Pen.Width, 5);
  EXPECT_FALSE(layer.Modified);
  const auto blue = StrokesIn(ColorBlue);
  ASSERT_FALSE(blue.empty());
  EXPECT_EQ(blue[0].Pattern, layer.Pattern);
  EXPECT_FALSE(StrokesIn(ColorYellow).empty());
}

TEST_F(ChainDisplay, AChainOfOnePointHasNoArrow) {
  AddChain({StraightVertex({20, 20})});
  Draw();
  EXPECT_TRUE(StrokesIn(ColorYellow).empty());
}

}  // namespace
}  // namespace vorlan

// The toolpath display on a recording canvas: cuts in red two pixels wide, ramps and helices in orange, a white rapid
// between curves that do not join (none between successive depth passes), holes as circles of the tool's radius, and
// the layer that lends its pen left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "display/NcCurveDisplay.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

struct NcCurveDisplay : ::testing::Test {
  NcCurveDisplay() { view = ViewMatrix2D(visual, client, 1); }

  TCurvaNci& Add(std::vector<TAVertice> vertices, std::int32_t cycle = NcCycle::None) {
    auto curve = std::make_unique<TCurvaNci>();
    curve->Vertices = std::move(vertices);
    curve->CycleCode = cycle;
    return curves.Add(std::move(curve));
  }
  int Strokes(TColor color, int width) const {
    int n = 0;
    for (const test::TCanvasCall& call : canvas.Calls)
      if ((call.Kind == "Polyline" || call.Kind == "LineTo") && call.Pen.Color == color && call.Pen.Width == width) ++n;
    return n;
  }

  TScreenRect client{0, 0, 200, 100};
  TRect2D visual = MakeRect2D(0, 0, 200, 100);
  TMatrix2D view;
  TLayers layers;
  TListaCurveNci curves;
  test::TRecordingCanvas canvas{client};
};

TEST_F(NcCurveDisplay, CutsInRedRapidsInGreyOnlyWhereCurvesDoNotJoin) {
  const std::vector<TAVertice> square{StraightVertex({10, 10}), StraightVertex({50, 10}), StraightVertex({50, 50}),
                                      StraightVertex({10, 50}), StraightVertex({10, 10})};
  Add(square);
  Add(square);  // the next depth pass: no rapid
  Add({StraightVertex({100, 10}), ArcVertex(VertexKind::ArcCCW, {120, 30}, {100, 30})});
  const TPen before = layers.Item(3).Pen;
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 3, curves, 1);
  EXPECT_EQ(Strokes(ColorWhite, 1), 1);
  EXPECT_GE(Strokes(ColorRed, 2), 9);
  EXPECT_EQ(layers.Item(3).Pen, before);
}

TEST_F(NcCurveDisplay, SegmentsThatMoveInZAreOrangeAndTheRestOfTheCurveRed) {
  // A ramp, a helical arc, then a flat side: two segments in orange, one in red.
  TCurvaNci& entry = Add({StraightVertex({10, 10}), StraightVertex({50, 10}),
                          ArcVertex(VertexKind::ArcCCW, {70, 30}, {50, 30}), StraightVertex({70, 60})});
  entry.VertexZ = {0, -0.5, -1, -1};
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 1);
  EXPECT_EQ(Strokes(NcDescentColor, 2), 2);
  EXPECT_EQ(Strokes(ColorRed, 2), 1);
  // Drawn after the flat segments: a helix shows over the full turn at its bottom.
  const auto last = std::find_if(canvas.Calls.rbegin(), canvas.Calls.rend(), [](const test::TCanvasCall& call) {
    return call.Kind == "Polyline" || call.Kind == "LineTo";
  });
  ASSERT_NE(last, canvas.Calls.rend());
  EXPECT_EQ(last->Pen.Color, NcDescentColor);
  // Without heights the same curve is all red.
  canvas.Calls.clear();
  entry.VertexZ.clear();
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 1);
  EXPECT_EQ(Strokes(NcDescentColor, 2), 0);
  EXPECT_EQ(Strokes(ColorRed, 2), 3);
}

TEST_F(NcCurveDisplay, AVBitShowsTheEdgesOfItsGrooveAsWideAsTheVAtTheDepth) {
  // A V path from the top down to 10 below it and level there: a 90-degree V is 10 wide each side at the
  // bottom. The view draws one pixel a unit with Y down.
  TCurvaNci& path = Add({StraightVertex({20, 50}), StraightVertex({60, 50}), StraightVertex({100, 50})});
  path.VertexZ = {0, -10, -10};
  TToolShape vbit;
  vbit.Radius = 20;
  vbit.HalfAngle = Pi / 4;
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 1, vbit);
  EXPECT_EQ(Strokes(NcGrooveColor, 1), 4);  // two edges of each segment
  int atTen = 0;
  for (const test::TCanvasCall& call : canvas.Calls) {
    if (call.Pen.Color != NcGrooveColor) continue;
    for (const TScreenPoint& p : call.Points)
      if (p.X >= 60 && std::abs(std::abs(p.Y - 50) - 10) <= 1) ++atTen;
  }
  EXPECT_GE(atTen, 4);
  // A cylinder, or a path without heights, has no groove edges.
  canvas.Calls.clear();
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 1);
  EXPECT_EQ(Strokes(NcGrooveColor, 1), 0);
  path.VertexZ.clear();
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 1, vbit);
  EXPECT_EQ(Strokes(NcGrooveColor, 1), 0);
}

TEST_F(NcCurveDisplay, HolesAreCirclesOfTheToolRadius) {
  Add({StraightVertex({20, 20}), StraightVertex({60, 20})}, NcCycle::PeckDrilling);
  DrawNcCurveList(canvas, view, visual, ScreenToRect2D(client), layers, 0, curves, 5);
  // A circle is drawn as a polyline about 10 pixels across.
  int circles = 0;
  for (const test::TCanvasCall& call : canvas.Calls) {
    if (call.Kind != "Polyline" || call.Pen.Color != ColorRed || call.Points.size() < 8) continue;
    int minX = 1 << 20, maxX = -(1 << 20);
    for (const TScreenPoint& p : call.Points) minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    circles += maxX - minX >= 9 && maxX - minX <= 11;
  }
  EXPECT_EQ(circles, 2);
  EXPECT_EQ(Strokes(ColorWhite, 1), 1);  // the move from hole to hole
}

}  // namespace
}  // namespace vorlan

#pragma once
// The toolpath display: an operation's NC curves drawn over the drawing, the cuts in red two pixels
// wide, the segments of a curve that move down or up along the path (ramps, helices) in orange two pixels
// wide, the rapid moves between curves that do not join in white one pixel wide, every hole of a drilling curve as a
// point in a circle of the tool's radius. Like the chain display nothing is added to the drawing: the
// next repaint of the view wipes it.

#include "machining/CurvaNci.h"
#include "model/Layer.h"
#include "nc/ToolShape.h"
#include "platform/Canvas.h"

namespace vorlan {

class TQZViewport2D;

// The colour of the segments that move in Z.
constexpr TColor NcDescentColor = RGBColor(255, 140, 0);
// The edges of the groove a V-bit cuts along a path that carries heights, one pixel wide.
constexpr TColor NcGrooveColor = RGBColor(255, 220, 150);

// Draws the curves on the canvas through the view matrix, in the style of the layer of layerIndex (left
// as it was). holeRadius sizes the circles of drilling curves. With a conical tool, the straight
// segments of paths that carry heights also show the edges of their groove: as wide as the V is at the
// heights of their ends, so that a V-carving shows its depth as the width it carves.
void DrawNcCurveList(TCanvas& canvas, const TMatrix2D& view, const TRect2D& visual, const TRect2D& clip,
                     TLayers& layers, int layerIndex, const TListaCurveNci& curves, double holeRadius,
                     const TToolShape& tool = {});

// Repaints the view, then draws the curves on its off-screen image and on the screen.
void DrawNcCurves(TQZViewport2D& view, const TListaCurveNci& curves, double holeRadius, const TToolShape& tool = {});

}  // namespace vorlan

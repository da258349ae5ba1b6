#pragma once
// The toolpath display: an operation's NC curves drawn over the drawing, the cuts in red two pixels
// wide, the segments of a curve that move down or up along the path (ramps, helices) in orange two pixels
// wide, the rapid moves between curves that do not join in white one pixel wide, every hole of a drilling curve as a
// point in a circle of the tool's radius. Like the chain display nothing is added to the drawing: the
// next repaint of the view wipes it.

#include "machining/CurvaNci.h"
#include "model/Layer.h"
#include "platform/Canvas.h"

namespace vorlan {

class TQZViewport2D;

// The colour of the segments that move in Z.
constexpr TColor NcDescentColor = RGBColor(255, 140, 0);

// Draws the curves on the canvas through the view matrix, in the style of the layer of layerIndex (left
// as it was). holeRadius sizes the circles of drilling curves.
void DrawNcCurveList(TCanvas& canvas, const TMatrix2D& view, const TRect2D& visual, const TRect2D& clip,
                     TLayers& layers, int layerIndex, const TListaCurveNci& curves, double holeRadius);

// Repaints the view, then draws the curves on its off-screen image and on the screen.
void DrawNcCurves(TQZViewport2D& view, const TListaCurveNci& curves, double holeRadius);

}  // namespace vorlan

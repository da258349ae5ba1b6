#pragma once
// The chain display: the working chains drawn over the drawing in the current layer's style made blue
// and two pixels wide, each with a yellow arrow at its start that shows the direction of the cut (and,
// with a compensation side chosen, a small one pointing to that side: with sides by nesting, each
// chain's own). Nothing is added to the drawing:
// the next repaint of the view wipes the display.

#include "geometry/Chains.h"
#include "model/Layer.h"
#include "platform/Canvas.h"

namespace vorlan {

class TQZViewport2D;

struct TChainDisplayOptions {
  // A point and a circle of MarkerRadius at every vertex (the point-chain page shows them).
  bool ShowMarkers = false;
  double MarkerRadius = 0;
  // The compensation side of the contour page: 0 none, 1 outside, 2 inside, 3 by nesting (ChainSidePart).
  int SideIndex = 0;
};
constexpr int ChainSidePart = 3;

// Draws the chains on the canvas through the view matrix. visual is the world box the view shows (the
// arrow's length is a tenth of its width) and clip the canvas's box in pixels. The layer of layerIndex
// lends its style and is left as it was.
void DrawChainList(TCanvas& canvas, const TMatrix2D& view, const TRect2D& visual, const TRect2D& clip, TLayers& layers,
                   int layerIndex, const TListaCatene& chains, const TChainDisplayOptions& options);

// Repaints the view, then draws the chains on its off-screen image and on the screen, on the current
// layer of the view's drawing.
void DrawChains(TQZViewport2D& view, const TListaCatene& chains, const TChainDisplayOptions& options);

// Marks the start and end point of every shown object that can be chained with a point on the view;
// nothing is added to the drawing, and the next repaint wipes the marks.
void ShowChainableEndPoints(TQZViewport2D& view);

}  // namespace vorlan

#pragma once
// The simulation drawn on the drawing view, move by move, as it plays.

#include "nc/SimPainter.h"

namespace vorlan {

class TQZViewport2D;

// Draws the simulator's moves on the view: on its off-screen image and on the screen, so that they stay
// until the view is repainted. The options follow the simulator's settings at each move.
class TSimViewDrawer {
 public:
  TSimViewDrawer(TQZViewport2D& view, const TSimulatore2D& simulator);
  void Draw(const TSimMove& move);

 private:
  TSimPaintOptions Options() const;
  TQZViewport2D& View;
  const TSimulatore2D& Simulator;
};

}  // namespace vorlan

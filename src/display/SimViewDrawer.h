#pragma once
// The simulation drawn on the drawing view, move by move, as it plays: a sink of the simulator.

#include <vector>

#include "nc/SimPainter.h"
#include "nc/Simulatore2D.h"

namespace vorlan {

class TQZViewport2D;

// Draws the simulator's moves on the view: on its off-screen image and on the screen, so that they stay
// until the view is repainted. The options follow the simulator's settings at each move. It attaches
// itself to the simulator and leaves it when it goes.
class TSimViewDrawer : public TSimMoveSink {
 public:
  TSimViewDrawer(TQZViewport2D& view, TSimulatore2D& simulator);
  ~TSimViewDrawer() override;
  TSimViewDrawer(const TSimViewDrawer&) = delete;
  TSimViewDrawer& operator=(const TSimViewDrawer&) = delete;

  void Draw(const TSimMove& move);
  // While held, moves are drawn on the off-screen image only; letting go shows them all at once.
  void HoldScreen(bool held);
  void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) override {
    (void)segments;
    Draw(move);
  }

 private:
  TSimPaintOptions Options() const;
  TQZViewport2D& View;
  TSimulatore2D& Simulator;
  bool ScreenHeld = false;
};

}  // namespace vorlan

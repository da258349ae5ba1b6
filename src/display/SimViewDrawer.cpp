/*
 * Mirrors simulated moves onto a view. The drawer is a sink of the simulator for its whole life
 * and paints every move on the off-screen image, and on the screen too unless the screen is held.
 */
#include "display/SimViewDrawer.h"

#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"

namespace vorlan {

TSimViewDrawer::TSimViewDrawer(TQZViewport2D& view, TSimulatore2D& simulator) : View(view), Simulator(simulator) {
  Simulator.AddSink(*this);
}

TSimViewDrawer::~TSimViewDrawer() {
  Simulator.RemoveSink(*this);
}

// Built anew for each move from the simulator's current settings. Pen and pattern come from the
// simulation layer, and keep their defaults without a drawing.
TSimPaintOptions TSimViewDrawer::Options() const {
  TSimPaintOptions options;
  options.Solid = Simulator.Solid;
  options.ToolRadius = Simulator.ToolRadius();
  options.Cone = Simulator.ToolShape();
  options.SimulTol = Simulator.SimulTol;
  options.SystemTol = Simulator.SystemTol;
  options.Laser = Simulator.Laser();
  if (const TQZCmp2D* drawing = View.CADCmp2D()) {
    const TLayer& layer = drawing->Layers.Item(Simulator.SimLayer);
    options.LayerPen = layer.Pen;
    options.Pattern = layer.Pattern;
  }
  return options;
}

void TSimViewDrawer::Draw(const TSimMove& move) {
  TViewportSurface* surface = View.Surface();
  if (!surface) return;
  const TSimPaintOptions options = Options();
  PaintSimMove(surface->OffscreenCanvas(), View.ViewMatrix(), move, options);
  if (ScreenHeld) return;
  PaintSimMove(surface->ScreenCanvas(), View.ViewMatrix(), move, options);
  surface->ScreenChanged();
}

void TSimViewDrawer::HoldScreen(bool held) {
  if (ScreenHeld == held) return;
  ScreenHeld = held;
  // Releasing copies the off-screen image to the screen, bringing in the moves painted while held.
  if (held) return;
  if (TViewportSurface* surface = View.Surface()) surface->CopyToScreen();
}

}  // namespace vorlan

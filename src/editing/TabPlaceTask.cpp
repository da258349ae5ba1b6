/*
 * Runs the tab-placing state. Each mouse move projects the pending tab onto the chains and redraws
 * its marker by XOR. Each left click after the first commits the pending tab to the drawing and
 * the tab list. A cancel or done event returns to the default state. MarkerDrawn tracks whether
 * the XOR marker is on screen, since drawing it a second time erases it.
 */
#include "editing/TabPlaceTask.h"

#include "machining/TabPlacement.h"
#include "model/Container2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

TQZPrg2D& Program(TCADPrg& program) {
  return static_cast<TQZPrg2D&>(program);
}

}  // namespace

TMuoveDinamico::TMuoveDinamico(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // Checked at once, so a wrong parameter fails when the state starts, not at the first event.
  TabParam();
}

TMuoveDinamicoParam& TMuoveDinamico::TabParam() {
  auto* p = dynamic_cast<TMuoveDinamicoParam*>(Param.get());
  if (!p || !p->Tabs || !p->Chains) throw ETesrakException("TMuoveDinamico: Invalid param");
  return *p;
}

void TMuoveDinamico::ToggleMarker() {
  TQZViewport2D* view = Program(CADPrg).Viewport2D();
  // Flipped before the view check, so the flag changes even when nothing can be drawn.
  MarkerDrawn = !MarkerDrawn;
  if (!view || !view->Surface()) return;
  const TMuoveDinamicoParam& p = TabParam();
  auto marker = MakeTabMarker(Pending, p.Width, p.Fonts);
  marker->UpdateExtent();
  view->DrawObjectXor(*marker, false);
}

void TMuoveDinamico::Follow(const TPointXY& cursor) {
  Pending.PickPoint = cursor;
  ProjectTab(Pending, *TabParam().Chains);
}

bool TMuoveDinamico::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                             std::uint32_t) {
  TQZPrg2D& prg = Program(CADPrg);
  TMuoveDinamicoParam& p = TabParam();
  switch (kind) {
    case ceMouseDown: {
      if (button != mbLeft) return false;
      // The XOR marker is erased first, so the marker drawn for the kept tab is not cancelled by
      // it.
      if (MarkerDrawn) ToggleMarker();
      if (Started) {
        // Copied, so the reset of Pending below leaves the tab handed to the list and the callback
        // intact.
        TDatiTab kept = Pending;
        if (TQZViewport2D* view = prg.Viewport2D(); view && view->CADCmp2D()) {
          AddTabMarker(*view->CADCmp2D(), kept, p.Width, p.Fonts);
          if (TObject2D* marker = view->CADCmp2D()->GetObject(kept.Marker)) view->DrawObjectNow(*marker, false);
        }
        p.Tabs->Tabs.push_back(kept);
        if (p.OnTabAdded) p.OnTabAdded(kept);
      }
      // The first click only starts following; later clicks commit a tab and start the next one at
      // the click point.
      Started = true;
      Pending = TDatiTab{};
      const TPoint2D at = prg.GetSnappedPoint();
      Follow({at.X, at.Y});
      ToggleMarker();
      return false;
    }
    case ceMouseMove: {
      if (!Started) return false;
      if (MarkerDrawn) ToggleMarker();
      const TPoint2D at = prg.GetSnappedPoint();
      Follow({at.X, at.Y});
      ToggleMarker();
      return false;
    }
    case cePaint:
      // A repaint has wiped the XOR marker, so it is drawn afresh.
      MarkerDrawn = false;
      if (Started) ToggleMarker();
      return false;
    case ceUserDefined:
      if (UserCodeOf(key) == UserCode::Cancel || UserCodeOf(key) == UserCode::Done) {
        // Ending erases the marker; the pending tab is never committed.
        if (MarkerDrawn) ToggleMarker();
        next = CADPrg.DefaultState;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void StartTabPlacement(TQZPrg2D& program, std::unique_ptr<TMuoveDinamicoParam> param) {
  program.StartOperation(TMuoveDinamico::StaticClass(), std::move(param));
}

}  // namespace vorlan

/*
 * Runs the two-click distance measure as a state of the CAD program. The two points live in the
 * state's parameter. The rubber line is drawn with the inverting rubber pen, so drawing it twice
 * erases it, and LineDrawn tracks whether it is on the screen. Mouse moves erase the line, redraw
 * it and report the segment to the entity-information hook. A paint event draws the line again
 * because a refresh wipes it.
 */
#include "editing/MeasureDistance.h"

#include "model/EntityInfoHook.h"
#include "model/Primitive2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

// Every program this state runs under is taken to be a TQZPrg2D; the cast is not checked.
TQZPrg2D& Program(TCADPrg& program) {
  return static_cast<TQZPrg2D&>(program);
}

}  // namespace

TSCSel2Punti::TSCSel2Punti(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // Called only for its check: a parameter of another class raises ETesrakException before
  // anything is drawn.
  PointsParam();
  SetDescription(program.LangString(LangKey::ClickFirstDistancePoint));
  ToggleLine();
}

TSCSel2PuntiParam& TSCSel2Punti::PointsParam() {
  auto* p = dynamic_cast<TSCSel2PuntiParam*>(Param.get());
  if (!p) throw ETesrakException("TCAD2DTransformObjects: Invalid param");
  return *p;
}

void TSCSel2Punti::ToggleLine() {
  TQZViewport2D& view = *Program(CADPrg).Viewport2D();
  // The flag flips even when there is no surface, so it follows the drawing calls rather than the
  // pixels.
  LineDrawn = !LineDrawn;
  if (!view.Surface()) return;
  const TSCSel2PuntiParam& p = PointsParam();
  TCanvas& canvas = view.Surface()->ScreenCanvas();
  canvas.SetPen(view.RubberPen());
  canvas.SetPattern({});
  DrawClippedSegment(canvas, p.Point2, p.Point1, view.ViewMatrix(), ScreenToRect2D(view.ClientRect()));
  view.Surface()->ScreenChanged();
}

bool TSCSel2Punti::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                           std::uint32_t) {
  TQZPrg2D& prg = Program(CADPrg);
  TSCSel2PuntiParam& p = PointsParam();
  switch (kind) {
    case ceMouseDown:
      if (button != mbLeft) return false;
      if (FirstPointSet) {
        // The measured line stays until the next refresh.
        FirstPointSet = false;
        SetDescription(CADPrg.LangString(LangKey::ClickFirstDistancePoint));
        return false;
      }
      {
        // Wipes the last measure; its paint event must not reach this state, which draws anew below.
        const bool locked = prg.EventsLocked;
        prg.EventsLocked = true;
        prg.Viewport2D()->Refresh();
        prg.EventsLocked = locked;
      }
      // The refresh removed the rubber line, so the next toggle draws rather than erases.
      LineDrawn = false;
      FirstPointSet = true;
      p.Point1 = p.Point2 = prg.GetSnappedPoint();
      ToggleLine();
      SetDescription(CADPrg.LangString(LangKey::ClickSecondDistancePoint));
      return false;
    case ceMouseMove:
      if (!FirstPointSet) return false;
      // Erases the previous rubber line before the end point moves.
      if (LineDrawn) ToggleLine();
      p.Point2 = prg.GetSnappedPoint();
      ToggleLine();
      // The panel shows measurements while it takes live reports.
      if (TEntityInfoHook* hook = EntityInfoHook()) hook->SegmentInfo(p.Point1, p.Point2);
      return false;
    case cePaint:
      LineDrawn = false;
      if (FirstPointSet) ToggleLine();
      return false;
    case ceUserDefined:
      if (UserCodeOf(key) == UserCode::Cancel) {
        next = CADPrg.DefaultState;
        return true;
      }
      if (UserCodeOf(key) == UserCode::Done) {
        next = p.AfterState ? p.AfterState : CADPrg.DefaultState;
        CADPrg.RequestRepaint();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void StartDistanceCommand(TQZPrg2D& program) {
  // A measure snaps to what it measures.
  program.ObjectSnapOn = true;
  program.StartOperation(TSCSel2Punti::StaticClass(), std::make_unique<TSCSel2PuntiParam>());
}

}  // namespace vorlan

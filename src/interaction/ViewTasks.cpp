/*
 * Implements the interactive states that collect input for commands: a two-click rubber area, zoom
 * to an area, real-time pan, and the picking of one object, two objects, many objects, the objects
 * in an area or a point. Each state reads its parameter through Checked, reacts in OnEvent, and
 * chooses what comes next by writing `next`. Returning true means the state has decided, and a
 * null `next` after Cancel drops the parameter. Area input wraps the caller's parameter in a
 * TCADPrgSelectAreaParam whose AfterState is the state that unwraps it again. Feedback (frame,
 * aperture square) is XOR-drawn on the screen canvas, so drawing the same shape twice erases it,
 * and a paint that copies the off-screen image wipes it, so each paint must draw it once again.
 */
#include "interaction/ViewTasks.h"

#include <cmath>
#include <vector>

#include "model/TesrakException.h"
#include "platform/Tolerances.h"

namespace vorlan {

namespace {

// Unchecked downcast: every state here assumes the program running it is a TQZPrg2D.
TQZPrg2D& Program(TCADPrg& program) {
  return static_cast<TQZPrg2D&>(program);
}

// Where a finished state goes: the parameter's AfterState, or the end of the operation.
const TCADStateClass* Finish(TCADPrg& program, TCADPrgParam* param) {
  return param && param->AfterState ? param->AfterState : program.DefaultState;
}

// A null or wrongly typed parameter throws ETesrakException with the given message instead of
// returning null, so callers can dereference the result directly.
template <typename T>
T* Checked(TCADPrgParam* param, const char* error) {
  auto* typed = dynamic_cast<T*>(param);
  if (!typed) throw ETesrakException(error);
  return typed;
}

bool IsCancel(std::uint8_t kind, int key) {
  return IsUserEvent(kind, key, UserCode::Cancel);
}
bool IsDone(std::uint8_t kind, int key) {
  return IsUserEvent(kind, key, UserCode::Done);
}

}  // namespace

// --------------------------------------------------------------------------------------------- params

TCADPrgSelectAreaParam::TCADPrgSelectAreaParam(const TCADStateClass* afterState, TCADPrgParamPtr userParam)
    : TCADPrgParam(afterState),
      Frame(std::make_unique<TFrame2D>(0, MakePoint2D(0, 0), MakePoint2D(0, 0))),
      UserParam(std::move(userParam)) {}

// With FreeOnClear off, clearing SelectedObjects (as TakeSelectedObjects does) only empties the
// list and leaves the objects to the drawing.
TQZD2D_SelectObjectsParam::TQZD2D_SelectObjectsParam(std::uint16_t aperture, const TCADStateClass* afterState)
    : TCAD2DCommonParam(afterState), Aperture(aperture) {
  SelectedObjects.FreeOnClear = false;
}

// Draws a square of 2 * Aperture + 1 pixels around the point on the screen canvas, bypassing the
// off-screen image. For example, Aperture 3 at pixel (100, 50) gives corners (97, 47) and (103,
// 53). Drawing the same square again erases it, and with no surface nothing is drawn.
void TQZD2D_SelectObjectsParam::DrawAperture(TQZViewport2D& viewport, const TPoint2D& point) const {
  if (!viewport.Surface()) return;
  TCanvas& canvas = viewport.Surface()->ScreenCanvas();
  TPen pen = viewport.RubberPen();
  // The rubber pen is width 2; the aperture square uses width 1.
  pen.Width = 1;
  canvas.SetPen(pen);
  canvas.SetPattern({});
  const TScreenPoint s = PointToScreen(viewport.WorldToScreen(point));
  const int a = Aperture;
  const std::vector<TScreenPoint> square{
      {s.X - a, s.Y - a}, {s.X + a, s.Y - a}, {s.X + a, s.Y + a}, {s.X - a, s.Y + a}, {s.X - a, s.Y - a}};
  canvas.Polyline(square);
  viewport.Surface()->ScreenChanged();
}

// Area selection never picks under the cursor, so no aperture is drawn.
TCAD2DSelectObjectsInAreaParam::TCAD2DSelectObjectsInAreaParam(std::uint8_t areaMode, const TCADStateClass* afterState)
    : TQZD2D_SelectObjectsParam(0, afterState), AreaMode(areaMode) {}

// ------------------------------------------------------------------------------------------ area input

TCADPrgSelectArea::TCADPrgSelectArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SetDescription(program.LangString(LangKey::ClickFirstCorner));
}

// Cancel drops the parameter and ends the chain. A left click starts the frame with both corners
// at the click point and draws it once; the drag state that follows erases and redraws it as the
// mouse moves.
bool TCADPrgSelectArea::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                std::uint32_t) {
  auto* area = Checked<TCADPrgSelectAreaParam>(Param.get(), "TCADPrgSelectArea: Invalid param");
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  if (kind == ceMouseDown && button == mbLeft) {
    TQZPrg2D& prg = Program(CADPrg);
    const TPoint2D p = prg.CurrentViewportPoint();
    area->Frame->ControlPoints().SetPoint(0, p);
    area->Frame->ControlPoints().SetPoint(1, p);
    prg.Viewport2D()->DrawObjectXor(*area->Frame, false);
    next = &TCADPrgDragSelectArea::StaticClass();
    return true;
  }
  return false;
}

TCADPrgDragSelectArea::TCADPrgDragSelectArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SetDescription(program.LangString(LangKey::ClickSecondCorner));
}

// Each move XOR-erases the frame at its old corner, moves corner 1 and draws it again; this pair
// must stay balanced or stale lines stay on screen. A second left click hands the parameter, now
// holding both corners, to its AfterState, leaving the last frame on screen.
bool TCADPrgDragSelectArea::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                    std::uint32_t) {
  auto* area = Checked<TCADPrgSelectAreaParam>(Param.get(), "TCADPrgDragSelectArea: Invalid param");
  TQZPrg2D& prg = Program(CADPrg);
  TQZViewport2D& view = *prg.Viewport2D();
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  switch (kind) {
    case ceMouseMove:
      view.DrawObjectXor(*area->Frame, false);
      area->Frame->ControlPoints().SetPoint(1, prg.CurrentViewportPoint());
      view.DrawObjectXor(*area->Frame, false);
      return false;
    // A paint has copied the off-screen image over the feedback, so the frame is drawn again once.
    case cePaint:
      view.DrawObjectXor(*area->Frame, false);
      return false;
    case ceMouseDown:
      if (button != mbLeft) return false;
      next = Finish(CADPrg, Param.get());
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------------ zoom, pan

TCADPrgZoomState::TCADPrgZoomState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // Zoom and pan states cannot themselves be suspended.
  CanBeSuspended = false;
}

TCADPrgZoomArea::TCADPrgZoomArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADPrgZoomState(program, next, std::move(param)) {
  // The caller's parameter becomes the area parameter's UserParam, and the area input returns here
  // through TCADPrgEndZoomArea.
  Param = std::make_unique<TCADPrgSelectAreaParam>(&TCADPrgEndZoomArea::StaticClass(), std::move(Param));
  next = &TCADPrgSelectArea::StaticClass();
}

TCADPrgEndZoomArea::TCADPrgEndZoomArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADPrgZoomState(program, next, std::move(param)) {
  auto* area = Checked<TCADPrgSelectAreaParam>(Param.get(), "TCADPrgEndZoomArea: Invalid param");
  // The zoom is skipped only when both width and height are within SystemTol. For example, a box 0
  // wide and 5 high still zooms, while a click-click on one spot does not.
  const TRect2D box = area->GetArea();
  const double tol = SystemTol();
  if (!(std::fabs(box.Right() - box.Left()) <= tol && std::fabs(box.Top() - box.Bottom()) <= tol))
    Program(program).Viewport2D()->ZoomWindow(box);
  Param = std::move(area->UserParam);  // the area parameter goes, the caller's comes back
  // A zoom over a suspended command hands back to that command, never to its follow-up state.
  if (program.IsSuspended() || !Param || !Param->AfterState)
    next = program.DefaultState;
  else
    next = Param->AfterState;
}

TCADPrgRealTimePan::TCADPrgRealTimePan(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADPrgZoomState(program, next, std::move(param)) {
  SetDescription(program.LangString(LangKey::DragToPan));
  // Kept so that Cancel can restore the window shown before panning.
  Remembered = Program(program).Viewport2D()->VisualRect();
  Program(program).ObjectSnapOn = true;
}

bool TCADPrgRealTimePan::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                 std::uint32_t) {
  TQZPrg2D& prg = Program(CADPrg);
  TQZViewport2D& view = *prg.Viewport2D();
  // Cancel undoes all panning by zooming back to the remembered window and goes to the default
  // state.
  if (IsCancel(kind, key)) {
    view.ZoomWindow(Remembered);
    next = CADPrg.DefaultState;
    return true;
  }
  // Done ends panning where it is; over a suspended command control returns through DefaultState,
  // as in TCADPrgEndZoomArea.
  if (IsDone(kind, key)) {
    CADPrg.RequestRepaint();
    next = CADPrg.IsSuspended() ? CADPrg.DefaultState : Finish(CADPrg, Param.get());
    return true;
  }
  switch (kind) {
    case ceMouseDown:
      if (button == mbLeft) {
        Dragging = true;
        // The world point grabbed; moves are measured from it.
        Anchor = prg.CurrentViewportPoint();
      }
      return false;
    // Pans only for moves between 1e-4 and 2 times the visible diagonal. For example, with a 100 x
    // 100 window (diagonal about 141.4) moves from about 0.014 to 282.8 world units pan. Smaller
    // jitter or larger jumps just move the anchor to the cursor.
    case ceMouseMove: {
      if (!Dragging) return false;
      const TPoint2D cursor = prg.CurrentViewportPoint();
      const double d = std::hypot(cursor.X - Anchor.X, cursor.Y - Anchor.Y);
      const TRect2D v = view.VisualRect();
      const double diagonal = std::hypot(v.Right() - v.Left(), v.Top() - v.Bottom());
      if (diagonal * 1e-4 <= d && d <= 2 * diagonal) {
        // The cursor's pixel is taken before the pan, so that after the pan the anchor becomes the
        // world point now under that same pixel and the next move is measured from there.
        const TPoint2D pixel = view.WorldToScreen(cursor);
        view.Pan(Anchor.X - cursor.X, Anchor.Y - cursor.Y);
        Anchor = NormalizePoint2D(view.ScreenToWorld(pixel));
      } else {
        Anchor = cursor;
      }
      return false;
    }
    // Releasing the left button ends a drag. With a TCADPrgPanParam whose EndOnButtonUp is set, a
    // plain release also ends the state. Otherwise the view is refreshed and a new drag can start.
    case ceMouseUp:
    case ceMouseDblClick:
      if (button == mbLeft && Dragging) {
        Dragging = false;
        auto* pan = dynamic_cast<TCADPrgPanParam*>(Param.get());
        if (kind == ceMouseUp && pan && pan->EndOnButtonUp) {
          CADPrg.RequestRepaint();
          next = CADPrg.IsSuspended() ? CADPrg.DefaultState : Finish(CADPrg, Param.get());
          return true;
        }
        view.Refresh();
      }
      return false;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------------ selections

namespace {

// The object under the cursor when it counts for a selection: an extent-only hit does not.
TObject2D* PickForSelection(TQZPrg2D& prg, TQZD2D_SelectObjectsParam& param) {
  // Stays PickMiss when nothing is hit, and the raw result is kept in the parameter for
  // OnSelected.
  int result = PickMiss;
  TObject2D* object = prg.Viewport2D()->PickObject(prg.CurrentViewportPoint(), param.Aperture, result, false);
  param.PickResult = result;
  // Results below -99 count as a miss here, as does any object outside the selection filter.
  if (!object || result < -99 || !object->InheritsFrom(*param.SelectionFilter)) return nullptr;
  return object;
}

// Linear scan comparing pointers.
bool Contains(TGraphicObjList& list, TObject2D* object) {
  auto it = list.GetIterator();
  for (TGraphicObject* item : it)
    if (item == object) return true;
  return false;
}

// Removes the object if it is in the list, otherwise adds it; `added` tells the caller which
// happened. Only the first match is removed, since Toggle never adds a duplicate.
void Toggle(TGraphicObjList& list, TObject2D* object, bool& added) {
  if (Contains(list, object)) {
    auto it = list.GetExclusiveIterator();
    for (TGraphicObject* item = it.First(); item; item = it.Next())
      if (item == object) {
        it.RemoveCurrent();
        break;
      }
    added = false;
  } else {
    list.Add(object);
    added = true;
  }
}

// Calls OnSelected with the program's events locked, as the selections do.
void Notify(TCADPrg& program, TQZD2D_SelectObjectsParam& param, TObject2D* object, bool added, int result) {
  // EventsLocked is restored to its earlier value on both the normal and the exception path, so a
  // throwing handler does not leave events locked.
  if (!param.OnSelected) return;
  const bool locked = program.EventsLocked;
  program.EventsLocked = true;
  try {
    param.OnSelected(param, object, added, result);
  } catch (...) {
    program.EventsLocked = locked;
    throw;
  }
  program.EventsLocked = locked;
}

// After a paint, every selected object is reported again so that the caller can redraw its highlight.
void NotifyAllSelected(TCADPrg& program, TQZD2D_SelectObjectsParam& param) {
  // The objects are copied out first, so no iterator over SelectedObjects is held while OnSelected
  // runs.
  std::vector<TObject2D*> selected;
  {
    auto it = param.SelectedObjects.GetIterator();
    for (TGraphicObject* item : it) selected.push_back(static_cast<TObject2D*>(item));
  }
  // No pick happened, so each object is reported with PickMiss.
  for (TObject2D* item : selected) Notify(program, param, item, true, PickMiss);
}

// Fills the selection with the program's selection, if the command takes it and there is one.
bool TakeProgramSelection(TCADPrg& program, TQZD2D_SelectObjectsParam& param) {
  TQZPrg2D& prg = Program(program);
  // Returns false when the command does not take the program's selection or there is none, and
  // also when every object is filtered out or already selected. The caller then falls back to
  // interactive picking.
  if (!param.TakesSelection || prg.Selection().empty()) return false;
  bool any = false;
  for (TObject2D* object : prg.TakeSelection()) {
    if (!object->InheritsFrom(*param.SelectionFilter) || Contains(param.SelectedObjects, object)) continue;
    param.SelectedObjects.Add(object);
    any = true;
  }
  if (!any) return false;
  NotifyAllSelected(program, param);
  return true;
}

// The aperture square follows the mouse; a paint draws it again.
bool TrackAperture(TQZPrg2D& prg, TQZD2D_SelectObjectsParam& param, std::uint8_t kind) {
  // Erases the square at the old cursor point before moving it, then draws it at the new one.
  // Returning true tells the caller the event was only feedback.
  if (kind == ceMouseMove) {
    param.DrawAperture(*prg.Viewport2D(), param.CursorPoint);
    param.CursorPoint = prg.CurrentViewportPoint();
    param.DrawAperture(*prg.Viewport2D(), param.CursorPoint);
    return true;
  }
  if (kind == cePaint) {
    param.DrawAperture(*prg.Viewport2D(), param.CursorPoint);
    return true;
  }
  return false;
}

}  // namespace

TQZ2D_Select1Object::TQZ2D_Select1Object(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // The square is drawn once here so that the first mouse move's erase has something to remove.
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TQZ2D_Select1Object: Invalid param");
  SetDescription(program.LangString(LangKey::SelectObject));
  select->DrawAperture(*Program(program).Viewport2D(), select->CursorPoint);
}

bool TQZ2D_Select1Object::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                  std::uint32_t) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TQZ2D_Select1Object: Invalid param");
  TQZPrg2D& prg = Program(CADPrg);
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  if (TrackAperture(prg, *select, kind)) return false;
  // By default a left release selects; with SelectOnMouseDown a left press selects and the view is
  // refreshed, wiping the aperture square.
  const bool down = kind == ceMouseDown && select->SelectOnMouseDown;
  if (button != mbLeft || !(kind == ceMouseUp || down)) return false;
  TObject2D* object = PickForSelection(prg, *select);
  if (!object) return false;
  // Finishes at the first object that passes PickForSelection.
  select->SelectedObjects.Add(object);
  Notify(CADPrg, *select, object, true, select->PickResult);
  if (down) prg.Viewport2D()->Refresh();
  next = Finish(CADPrg, Param.get());
  return true;
}

TCAD2DSeleziona2Ogg::TCAD2DSeleziona2Ogg(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectObject: Invalid param");
  SetDescription(program.LangString(LangKey::SelectObject));
  select->DrawAperture(*Program(program).Viewport2D(), select->CursorPoint);
}

bool TCAD2DSeleziona2Ogg::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                  std::uint32_t) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectObject: Invalid param");
  TQZPrg2D& prg = Program(CADPrg);
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  if (IsDone(kind, key)) {
    prg.Viewport2D()->Refresh();
    next = Finish(CADPrg, Param.get());
    return true;
  }
  if (TrackAperture(prg, *select, kind)) {
    if (kind == cePaint) NotifyAllSelected(CADPrg, *select);
    return false;
  }
  if (kind != ceMouseUp || button != mbLeft) return false;
  TObject2D* object = PickForSelection(prg, *select);
  if (!object) return false;
  // Records where the first and second objects were clicked. For example, if the first object is
  // clicked again it is toggled off, Selected drops back to 0, and the next pick overwrites
  // PickPoint1.
  if (Selected == 0) prg.PickPoint1 = prg.CurrentViewportPoint();
  if (Selected == 1) prg.PickPoint2 = prg.CurrentViewportPoint();
  bool added = false;
  Toggle(select->SelectedObjects, object, added);
  Selected += added ? 1 : -1;
  Notify(CADPrg, *select, object, added, select->PickResult);
  // The state finishes once two objects are selected and stays otherwise.
  if (Selected < 2) return false;
  prg.Viewport2D()->Refresh();
  next = Finish(CADPrg, Param.get());
  return true;
}

TCAD2DSelectObjects::TCAD2DSelectObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectObjects: Invalid param");
  // When the program's selection was taken, the state finishes at once without drawing an
  // aperture, unless the command waits for Done.
  if (TakeProgramSelection(program, *select) && !select->WaitsForDone) {
    next = Finish(program, select);
    return;
  }
  SetDescription(program.LangString(LangKey::SelectObject));
  select->DrawAperture(*Program(program).Viewport2D(), select->CursorPoint);
}

bool TCAD2DSelectObjects::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                  std::uint32_t) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectObjects: Invalid param");
  TQZPrg2D& prg = Program(CADPrg);
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  if (IsDone(kind, key)) {
    // The refresh that wipes the aperture square happens only if the program asks for it.
    if (prg.RefreshOnSelectionDone) prg.Viewport2D()->Refresh();
    next = Finish(CADPrg, Param.get());
    return true;
  }
  if (TrackAperture(prg, *select, kind)) {
    if (kind == cePaint) NotifyAllSelected(CADPrg, *select);
    return false;
  }
  // Each left release toggles one object; the state only ends on Done or Cancel.
  if (kind != ceMouseUp || button != mbLeft) return false;
  TObject2D* object = PickForSelection(prg, *select);
  if (!object) return false;
  bool added = false;
  Toggle(select->SelectedObjects, object, added);
  Notify(CADPrg, *select, object, added, select->PickResult);
  return false;
}

TQZ2D_SelectObjectsInArea::TQZ2D_SelectObjectsInArea(TCADPrg& program, const TCADStateClass*& next,
                                                     TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // The constructor runs twice: first with the caller's TCAD2DSelectObjectsInAreaParam, then, as
  // the area input's AfterState, with the wrapping area parameter.
  if (auto* area = dynamic_cast<TCADPrgSelectAreaParam*>(Param.get())) {
    // Back from the area input: select what the area holds.
    auto* select =
        Checked<TCAD2DSelectObjectsInAreaParam>(area->UserParam.get(), "TCAD2DSelectObjectsInArea: Invalid param");
    select->Area = area->GetArea();
    Param = std::move(area->UserParam);  // unwrapped: the area parameter goes
    TQZViewport2D& view = *Program(program).Viewport2D();
    const TGraphicObjectClass* filter = view.PickFilter;
    // GroupObjects applies the view's PickFilter, so it is swapped for the selection filter and
    // restored on both the normal and the exception path.
    view.PickFilter = select->SelectionFilter;
    try {
      view.GroupObjects(select->SelectedObjects, select->Area, false, select->AreaMode);
    } catch (...) {
      view.PickFilter = filter;
      throw;
    }
    view.PickFilter = filter;
    // A null object reports the whole area selection at once.
    Notify(program, *select, nullptr, true, PickMiss);
    const bool locked = program.EventsLocked;
    program.EventsLocked = true;
    // The refresh wipes the XOR frame and is done with events locked; the earlier lock state is
    // restored afterwards.
    view.Refresh();
    program.EventsLocked = locked;
    next = Finish(program, select);
    return;
  }
  auto* select = Checked<TCAD2DSelectObjectsInAreaParam>(Param.get(), "TCAD2DSelectObjectsInArea: Invalid param");
  if (TakeProgramSelection(program, *select)) {
    next = Finish(program, select);
    return;
  }
  // Wraps the parameter so that the area input comes back to this same class.
  Param = std::make_unique<TCADPrgSelectAreaParam>(&TQZ2D_SelectObjectsInArea::StaticClass(), std::move(Param));
  next = &TCADPrgSelectArea::StaticClass();
}

TCAD2DSelectPoint::TCAD2DSelectPoint(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectPoint: Invalid param");
  SetDescription(program.LangString(LangKey::ClickPoint));
  Program(program).ObjectSnapOn = true;
  select->DrawAperture(*Program(program).Viewport2D(), select->CursorPoint);
}

bool TCAD2DSelectPoint::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                std::uint32_t) {
  auto* select = Checked<TQZD2D_SelectObjectsParam>(Param.get(), "TCAD2DSelectPoint: Invalid param");
  TQZPrg2D& prg = Program(CADPrg);
  if (IsCancel(kind, key)) {
    FreeParam();
    next = nullptr;
    return true;
  }
  // No object is picked: the state ends on a left button release once the aperture has been
  // tracked.
  if (TrackAperture(prg, *select, kind)) return false;
  if (kind != ceMouseUp || button != mbLeft) return false;
  next = Finish(CADPrg, Param.get());
  return true;
}

// Returns the selected objects still found in the drawing, in selection order, and empties the
// selection even when there is no drawing. Each object is looked up again by ID, so an ID the
// drawing no longer has is dropped.
std::vector<TObject2D*> TakeSelectedObjects(TQZD2D_SelectObjectsParam& select, TQZCmp2D* drawing) {
  std::vector<std::int32_t> ids;
  {
    auto it = select.SelectedObjects.GetIterator();
    for (TGraphicObject* item : it) ids.push_back(item->ID);
  }
  select.SelectedObjects.Clear();
  std::vector<TObject2D*> objects;
  if (!drawing) return objects;
  for (const std::int32_t id : ids)
    if (TObject2D* object = drawing->GetObject(id)) objects.push_back(object);
  return objects;
}

}  // namespace vorlan

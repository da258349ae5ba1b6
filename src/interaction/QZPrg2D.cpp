/*
 * Routes mouse, key and paint input to a current state and chains states as each one names the
 * next. StartOperation and SuspendOperation build the first state through CreateStates; Dispatch
 * hands each event to Current and, when OnEvent returns true, creates the named state with the
 * parameter passed on, or ends the operation through EndOperation, which installs the default
 * state. One command can be suspended under a nested operation and is restored, with OnResume,
 * when that one ends. Events sent during dispatch are queued, and Serial counts state changes so
 * CancelOperation can tell whether Cancel was handled. The 2D program maps pixels to world points,
 * snaps them to grid and objects, selects by click or frame while idle and draws an XOR cursor
 * cross.
 */
#include "interaction/QZPrg2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/Entities.h"
#include "model/Frame2D.h"
#include "model/GraphicObjList.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Language.h"

namespace vorlan {

// Move and key events carry no button of their own, so one is taken from the held buttons: left
// first, then right, then middle, else mbNone.
std::uint8_t ButtonOfShift(std::uint32_t shift) {
  if (shift & ShiftState::Left) return mbLeft;
  if (shift & ShiftState::Right) return mbRight;
  if (shift & ShiftState::Middle) return mbMiddle;
  return mbNone;
}

// ---------------------------------------------------------------------------------------------- states

TCADState::TCADState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : CADPrg(program), Param(std::move(param)) {
  // A state that finishes at once sets next in its constructor; clearing it first means a
  // constructor that sets nothing leaves the new state current.
  next = nullptr;
}

// Returning false keeps the state; true tells Dispatch to move to next, or to end the operation
// when next is null.
bool TCADState::OnEvent(std::uint8_t, std::uint8_t, const TCADStateClass*&, int, std::uint32_t) {
  return false;
}

// Stopping frees the parameter, and with it any object the parameter still owns.
void TCADState::OnStop() {
  FreeParam();
}

void TCADState::OnResume(const TCADStateClass*) {}

void TCADState::SetDescription(const std::string& text) {
  DescriptionText = text;
  if (CADPrg.OnDescriptionChanged) CADPrg.OnDescriptionChanged(text);
}

TCADIdleState::TCADIdleState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // The idle state takes no parameter; EndOperation creates the default state with nullptr to meet
  // this.
  if (Param) throw std::runtime_error("TCADIdleState.Create: Non all objects were destroied");
}

bool TCADIdleState::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*&, int key,
                            std::uint32_t shift) {
  // The idle state only feeds the selection handling and never asks for another state.
  CADPrg.IdleEvent(kind, button, key, shift);
  return false;
}

// --------------------------------------------------------------------------------------------- program

TCADPrg::TCADPrg() = default;

TCADPrg::~TCADPrg() {
  // Destruction stops the current and the suspended state; their parameters go with them.
  for (std::unique_ptr<TCADState>* state : {&Current, &SuspendedStateValue}) {
    if (!*state) continue;
    // Errors from OnStop are swallowed: a destructor must not throw.
    try {
      (*state)->OnStop();
    } catch (...) {
    }
  }
  Current.reset();
  SuspendedStateValue.reset();
  // Puts back the paint handler captured in SetViewport, so the viewport no longer calls into this
  // program.
  if (ViewportRef) ViewportRef->OnPaint = PreviousPaint;
}

void TCADPrg::Report(const std::exception* error) {
  // A null error is reported with generic text.
  if (OnError) OnError(error ? error->what() : "Unknown error");
}

std::string TCADPrg::LangString(LangKey key) const {
  // Without a language object every key gives an empty string.
  return Language ? Language->LangString(key) : std::string();
}

void TCADPrg::SetViewport(TQZViewport2D* viewport) {
  // Setting the same viewport twice would capture this program's own handler as PreviousPaint; the
  // early return avoids that.
  if (ViewportRef == viewport) return;
  if (ViewportRef) {
    // XOR drawing must be erased where it was drawn, so the cross goes before the old viewport is
    // let go.
    HideCursorCross();
    ViewportRef->OnPaint = PreviousPaint;
  }
  ViewportRef = viewport;
  if (ViewportRef) {
    PreviousPaint = ViewportRef->OnPaint;
    ViewportRef->OnPaint = [this] { PaintHandler(); };
    DrawCursorCross();
    // The first viewport starts the default state when no state exists yet.
    if (!Current) StartOperation(*DefaultState, nullptr);
  }
}

void TCADPrg::PaintHandler() {
  // Order matters: the cross is erased, the state draws its feedback on cePaint, the earlier
  // handler paints, then the cross is drawn on top again.
  HideCursorCross();
  SendEvent(cePaint, mbNone, LastKey, 0);
  if (PreviousPaint) PreviousPaint();
  DrawCursorCross();
}

bool TCADPrg::CreateStates(const TCADStateClass* operation, TCADPrgParamPtr param) {
  // Serial moves on each creation so CancelOperation can see that the state changed.
  ++Serial;
  const TCADStateClass* cls = operation;
  bool first = true;
  bool canBeSuspended = true;
  try {
    for (;;) {
      Current.reset();
      const TCADStateClass* next = nullptr;
      // A state that cannot be made takes its parameter down with it.
      std::unique_ptr<TCADState> state = cls->Create(*this, next, std::move(param));
      // Only the first state of a chain decides whether the operation can be suspended; every
      // later one inherits it.
      if (first) canBeSuspended = state->CanBeSuspended;
      state->CanBeSuspended = canBeSuspended;
      first = false;
      Current = std::move(state);
      if (OnEnterState) OnEnterState(*Current);
      // A null next means the state waits for events.
      if (!next) return true;
      if (next == DefaultState && operation != DefaultState) {
        // The chain of the command reached the default state at once: the command is over.
        if (OnEndOperation) OnEndOperation(CurrentOperationValue, Current->Param.get());
        EndOperation(CurrentOperationValue);
        return true;
      }
      // A constructor named a further state: it is built next with the same parameter, and the
      // loop goes on.
      cls = next;
      param = std::move(Current->Param);  // the next state takes it over
    }
  } catch (const std::exception& e) {
    // A failure anywhere in the chain stops the current state, installs the default one, reports
    // and returns false.
    AbortOperation();
    Report(&e);
  } catch (...) {
    AbortOperation();
    Report(nullptr);
  }
  return false;
}

bool TCADPrg::StartOperation(const TCADStateClass& operation, TCADPrgParamPtr param) {
  // Without a viewport, or while an operation is nested, nothing starts.
  if (!ViewportRef || Suspended) return false;  // the parameter goes with the refusal
  // A running operation is stopped first, so a new command replaces it.
  if (Busy) StopOperation();
  // Starting the default state itself leaves the program not busy.
  Busy = &operation != DefaultState;
  CurrentOperationValue = &operation;
  if (OnStartOperation) OnStartOperation(&operation, param.get());
  return CreateStates(&operation, std::move(param));
}

bool TCADPrg::SuspendOperation(const TCADStateClass& operation, TCADPrgParamPtr param) {
  // Only one level of nesting: refused when already suspended or when the current state forbids
  // it.
  if (!ViewportRef || Suspended || (Current && !Current->CanBeSuspended)) return false;
  // Idle: nothing to suspend, so it is a plain start.
  if (!Busy) return StartOperation(operation, std::move(param));
  // The suspended state keeps its parameter until it comes back.
  SuspendedStateValue = std::move(Current);
  SuspendedOperationValue = CurrentOperationValue;
  Suspended = true;
  CurrentOperationValue = &operation;
  if (OnStartOperation) OnStartOperation(&operation, param.get());
  return CreateStates(&operation, std::move(param));
}

void TCADPrg::StopInnermost() {
  // Nothing happens when idle or stateless.
  if (!Busy || !Current) return;
  const TCADStateClass* operation = CurrentOperationValue;
  try {
    Current->OnStop();
  } catch (...) {
    // Stopping goes on: the state and its parameter are freed below all the same.
  }
  // When an operation is nested, EndOperation brings back the suspended command, so an unhandled
  // Cancel in a nested zoom returns to the command under it.
  EndOperation(operation);
  if (OnStopOperation) OnStopOperation(operation, nullptr);
}

void TCADPrg::StopOperation() {
  if (Suspended && Current) {
    // The nested zoom or pan goes without handing back: the command under it stops next.
    const TCADStateClass* nested = CurrentOperationValue;
    try {
      Current->OnStop();
    } catch (...) {
    }
    // Current changes here, so Serial moves too; OnResume is not called since the command is
    // stopped right after.
    ++Serial;
    Current = std::move(SuspendedStateValue);
    CurrentOperationValue = SuspendedOperationValue;
    SuspendedOperationValue = nullptr;
    Suspended = false;
    if (OnStopOperation) OnStopOperation(nested, nullptr);
  }
  StopInnermost();
}

void TCADPrg::CancelOperation() {
  if (!Busy) {
    IdleCancel();
    return;
  }
  // Serial moves only in CreateStates, the unwinding in StopOperation and EndOperation, so a state
  // that ends or restarts its operation on Cancel is left alone.
  const std::uint64_t before = Serial;
  SendUserEvent(UserCode::Cancel);
  // A state that does not handle Cancel is stopped, nested or not.
  if (Serial == before) StopInnermost();
}

void TCADPrg::AbortOperation() {
  // Unlocks events so the default state that follows receives them.
  EventsLocked = false;
  if (Current) {
    try {
      Current->OnStop();
    } catch (...) {
    }
  }
  EndOperation(CurrentOperationValue);
}

void TCADPrg::EndOperation(const TCADStateClass* ended) {
  // With no viewport nothing changes, not even Serial.
  if (!ViewportRef) return;
  ++Serial;
  if (Suspended) {
    // The nested operation's states and parameter go; the command it suspended comes back with its own.
    Current.reset();
    Current = std::move(SuspendedStateValue);
    CurrentOperationValue = SuspendedOperationValue;
    SuspendedOperationValue = nullptr;
    Suspended = false;
    // The nested operation had replaced the description, so the resumed state's one is reported
    // again.
    if (OnDescriptionChanged) OnDescriptionChanged(Current->Description());
    RefreshViewAtEnd();
    // The resumed state learns which nested operation ended.
    Current->OnResume(ended);
    return;
  }
  Busy = false;
  // The old state and its parameter are freed before the view refreshes and the default state is
  // made.
  Current.reset();
  CurrentOperationValue = nullptr;
  RefreshViewAtEnd();
  // Repaint requests hold for one operation only.
  RepaintRequested = false;
  EventsLocked = false;
  CurrentOperationValue = DefaultState;
  const TCADStateClass* next = nullptr;
  Current = DefaultState->Create(*this, next, nullptr);
  if (OnEnterState) OnEnterState(*Current);
  // OnIdle fires only when the default state is the idle state.
  if (OnIdle && DefaultState == &TCADIdleState::StaticClass()) OnIdle();
}

void TCADPrg::RefreshViewAtEnd() {
  HideCursorCross();
  // RequestRepaint sets all four edges to 0, so Left equals Right and Bottom equals Top and the
  // whole view is repainted; a non-empty rectangle redraws just that part.
  if (RepaintRequested) {
    if (RepaintRect.Left() != RepaintRect.Right() || RepaintRect.Bottom() != RepaintRect.Top())
      ViewportRef->Redraw(RepaintRect);
    else
      ViewportRef->Repaint();
  } else if (RefreshAfterOperation) {
    ViewportRef->Refresh();
  }
  DrawCursorCross();
}

void TCADPrg::SendEvent(std::uint8_t kind, std::uint8_t button, int key, std::uint32_t shift) {
  // Locked events are dropped, not queued.
  if (EventsLocked) return;
  // An event sent from inside a handler waits until the current one is done; queued events are
  // handled in order.
  if (Dispatching) {
    Queue.push_back({kind, button, key, shift});
    return;
  }
  Dispatching = true;
  try {
    Dispatch({kind, button, key, shift});
    while (!Queue.empty()) {
      const TQueuedEvent event = Queue.front();
      Queue.pop_front();
      // A lock set while draining discards the rest.
      if (!EventsLocked) Dispatch(event);
    }
  } catch (...) {
    // Anything escaping Dispatch empties the queue and clears the flag, so later events are not
    // all queued for good.
    Queue.clear();
    Dispatching = false;
    throw;
  }
  Dispatching = false;
}

void TCADPrg::Dispatch(const TQueuedEvent& event) {
  if (!Current) return;
  try {
    const TCADStateClass* next = nullptr;
    // False keeps the current state.
    if (!Current->OnEvent(event.Kind, event.Button, next, event.Key, event.Shift)) return;
    if (OnExitState) OnExitState(*Current);
    for (;;) {
      // A null or default next ends the operation; OnEndOperation still sees the parameter held by
      // the finished state.
      if (!next || next == DefaultState) {
        if (OnEndOperation) OnEndOperation(CurrentOperationValue, Current->Param.get());
        EndOperation(CurrentOperationValue);
        return;
      }
      // The suspension allowance is carried along the chain.
      const bool canBeSuspended = Current->CanBeSuspended;
      TCADPrgParamPtr param = std::move(Current->Param);  // the next state takes it over
      // The old state is destroyed before the next one is built.
      Current.reset();
      const TCADStateClass* cls = next;
      next = nullptr;
      Current = cls->Create(*this, next, std::move(param));
      Current->CanBeSuspended = canBeSuspended;
      if (OnEnterState) OnEnterState(*Current);
      // The loop goes on while newly built states name a further state in their constructors.
      if (!next) return;
    }
  } catch (const std::exception& e) {
    // An error in a state ends its operation; the program goes on.
    Queue.clear();
    AbortOperation();
    Report(&e);
  } catch (...) {
    Queue.clear();
    AbortOperation();
    Report(nullptr);
  }
}

void TCADPrg::SendUserEvent(UserCode code) {
  // User codes travel in the key field.
  SendEvent(ceUserDefined, mbNone, static_cast<int>(code), 0);
}

void TCADPrg::SendCADEvent(std::uint8_t kind, TMouseButton button, int key, std::uint32_t shift) {
  SendEvent(kind, button, key, shift);
}

void TCADPrg::RequestRepaint() {
  RepaintRequested = true;
  // An all-zero rectangle stands for the whole view in RefreshViewAtEnd.
  RepaintRect = MakeRect2D(0, 0, 0, 0);
}

void TCADPrg::MouseMove(int, int, std::uint32_t shift) {
  // Moves carry the last key pressed and the button taken from the shift state.
  SendEvent(ceMouseMove, ButtonOfShift(shift), LastKey, shift);
}
void TCADPrg::MouseDown(TMouseButton button, int, int, std::uint32_t shift) {
  SendEvent(ceMouseDown, button, LastKey, shift);
}
void TCADPrg::MouseUp(TMouseButton button, int, int, std::uint32_t shift) {
  SendEvent(ceMouseUp, button, LastKey, shift);
}
void TCADPrg::DoubleClick(TMouseButton button, int, int, std::uint32_t shift) {
  // A double click is also sent as a press, so a state that ignores double clicks sees a second
  // click.
  SendEvent(ceMouseDblClick, button, LastKey, shift);
  SendEvent(ceMouseDown, button, LastKey, shift);
}

void TCADPrg::KeyDown(int key, std::uint32_t shift) {
  // LastKey holds until KeyUp, so mouse events in between carry it.
  LastKey = static_cast<std::uint16_t>(key);
  SendEvent(ceKeyDown, ButtonOfShift(shift), key, shift);
}

void TCADPrg::KeyUp(int key, std::uint32_t shift) {
  SendEvent(ceKeyUp, ButtonOfShift(shift), key, shift);
  // Cleared after sending; the key-up event itself gets the key as an argument.
  LastKey = 0;
}

// ---------------------------------------------------------------------------------------- 2D program

TQZPrg2D::TQZPrg2D() = default;

TQZPrg2D::~TQZPrg2D() {
  // The XOR cross would stay on screen otherwise.
  HideCursorCross();
}

TPoint2D TQZPrg2D::WorldOf(int x, int y) const {
  // Without a viewport, pixel coordinates are used as world ones.
  return Viewport() ? NormalizePoint2D(Viewport()->ScreenToWorld({double(x), double(y), 1})) : MakePoint2D(x, y);
}

void TQZPrg2D::MouseMove(int x, int y, std::uint32_t shift) {
  // Without a viewport the event is dropped before any state sees it.
  if (!Viewport()) return;
  MouseX = x;
  MouseY = y;
  ViewportPoint = WorldOf(x, y);
  // The viewport's own 2D move handler runs only when a move filter is set, and after it.
  if (MouseMoveFilter) {
    MouseMoveFilter(CurrentState(), ViewportPoint, x, y);
    if (Viewport()->OnMouseMove2D) Viewport()->OnMouseMove2D(shift, ViewportPoint.X, ViewportPoint.Y, x, y);
  }
  // The cross moves to the new snapped point before the state sees the move.
  if (CrossShown) DrawCursorCross();
  TCADPrg::MouseMove(x, y, shift);
}

void TQZPrg2D::MouseDown(TMouseButton button, int x, int y, std::uint32_t shift) {
  // Middle-button presses never reach the states.
  if (!Viewport() || (button != mbLeft && button != mbRight)) return;
  MouseX = x;
  MouseY = y;
  ViewportPoint = WorldOf(x, y);
  if (MouseButtonFilter) {
    MouseButtonFilter(CurrentState(), button, ViewportPoint, x, y);
    if (Viewport()->OnMouseDown2D) Viewport()->OnMouseDown2D(button, shift, ViewportPoint.X, ViewportPoint.Y, x, y);
  }
  TCADPrg::MouseDown(button, x, y, shift);
}

void TQZPrg2D::MouseUp(TMouseButton button, int x, int y, std::uint32_t shift) {
  if (!Viewport() || (button != mbLeft && button != mbRight)) return;
  MouseX = x;
  MouseY = y;
  ViewportPoint = WorldOf(x, y);
  if (MouseButtonFilter) {
    MouseButtonFilter(CurrentState(), button, ViewportPoint, x, y);
    if (Viewport()->OnMouseUp2D) Viewport()->OnMouseUp2D(button, shift, ViewportPoint.X, ViewportPoint.Y, x, y);
  }
  TCADPrg::MouseUp(button, x, y, shift);
}

void TQZPrg2D::DoubleClick(TMouseButton button, int x, int y, std::uint32_t shift) {
  if (!Viewport() || (button != mbLeft && button != mbRight)) return;
  // A double click updates the world point but not MouseX/MouseY, and runs no filters.
  ViewportPoint = WorldOf(x, y);
  TCADPrg::DoubleClick(button, x, y, shift);
}

// ------------------------------------------------------------------------------ selection while idle

namespace {

// A press that moves less than this many pixels before it comes up is a click, not a drag.
constexpr int DragPixels = 4;
// Aperture passed to PickObject for click selection; object snap uses 10.
constexpr int PickAperture = 5;

}  // namespace

void TQZPrg2D::SetSelection(std::vector<std::int32_t> ids) {
  // The comparison is order-sensitive: the same ids in another order still repaint and notify.
  if (ids == SelectedIds) return;
  SelectedIds = std::move(ids);
  // The highlight is drawn with the view: a repaint shows the new selection and nothing of the old.
  if (Viewport()) Viewport()->Repaint();
  if (OnSelectionChanged) OnSelectionChanged();
}

std::vector<TObject2D*> TQZPrg2D::TakeSelection() {
  std::vector<TObject2D*> objects;
  TQZCmp2D* drawing = Viewport() ? Viewport()->CADCmp2D() : nullptr;
  if (drawing)
    for (const std::int32_t id : SelectedIds)
      if (TObject2D* object = drawing->GetObject(id)) objects.push_back(object);
  // Clearing, repainting and notifying happen only when something was selected.
  if (!SelectedIds.empty()) {
    // The highlight goes: the command that takes the entities draws them as it selects them.
    SelectedIds.clear();
    if (Viewport()) Viewport()->Repaint();
    if (OnSelectionChanged) OnSelectionChanged();
  }
  return objects;
}

void TQZPrg2D::DrawSelection() {
  TQZCmp2D* drawing = Viewport() ? Viewport()->CADCmp2D() : nullptr;
  if (!drawing) return;
  for (const std::int32_t id : SelectedIds)
    if (TObject2D* object = drawing->GetObject(id)) Viewport()->DrawObjectXor(*object, false);
}

void TQZPrg2D::DrawDragFrame() {
  // XOR: drawing the same frame twice erases it.
  TFrame2D frame(0, DragFrom, DragTo);
  Viewport()->DrawObjectXor(frame, false);
}

void TQZPrg2D::SelectAt(bool adding) {
  // PickObject reports in result where the hit fell.
  int result = PickMiss;
  TObject2D* object = Viewport()->PickObject(ViewportPoint, PickAperture, result, false);
  // A hit on the extent only is no pick: a click inside a large circle does not take the circle.
  if (!object || result < -99) {
    // A miss without Shift clears the selection; with Shift it keeps it.
    if (!adding) ClearSelection();
    return;
  }
  // With Shift the clicked object is toggled, without it the selection becomes just that object:
  // selection {3, 7}, Shift-click 7 gives {3}; a plain click on 7 gives {7}.
  std::vector<std::int32_t> ids = adding ? SelectedIds : std::vector<std::int32_t>{};
  const auto found = std::find(ids.begin(), ids.end(), object->ID);
  if (found != ids.end())
    ids.erase(found);
  else
    ids.push_back(object->ID);
  SetSelection(std::move(ids));
}

void TQZPrg2D::SelectInFrame(bool adding) {
  TGraphicObjList inside;
  // The list only borrows the objects it gathers.
  inside.FreeOnClear = false;
  // The box is ordered so a drag in any direction works: from (10, 5) to (2, 8) gives (2, 5)–(10,
  // 8).
  TRect2D box = MakeRect2D(std::min(DragFrom.X, DragTo.X), std::min(DragFrom.Y, DragTo.Y),
                           std::max(DragFrom.X, DragTo.X), std::max(DragFrom.Y, DragTo.Y));
  Viewport()->GroupObjects(inside, box, false, 0);
  std::vector<std::int32_t> ids = adding ? SelectedIds : std::vector<std::int32_t>{};
  auto it = inside.GetIterator();
  for (TGraphicObject* object : it)
    if (std::find(ids.begin(), ids.end(), object->ID) == ids.end()) ids.push_back(object->ID);
  SetSelection(std::move(ids));
}

void TQZPrg2D::IdleEvent(std::uint8_t kind, std::uint8_t button, int key, std::uint32_t shift) {
  if (!Viewport()) return;
  // Shift is read per event, at release time for the selection.
  const bool adding = (shift & ShiftState::Shift) != 0;
  switch (kind) {
    case cePaint:
      DrawSelection();
      if (Dragging) DrawDragFrame();
      return;
    case ceMouseDown:
      if (button != mbLeft) return;
      Pressed = true;
      Dragging = false;
      // The press point starts as both corners of the frame.
      DragFrom = DragTo = ViewportPoint;
      PressX = MouseX;
      PressY = MouseY;
      return;
    case ceMouseMove:
      if (!Pressed) return;
      // Pixel distance is summed over both axes: 2 right and 1 down is 3, still a click; 3 right
      // and 1 down is 4, a drag.
      if (!Dragging && std::abs(MouseX - PressX) + std::abs(MouseY - PressY) < DragPixels) return;
      if (Dragging) DrawDragFrame();  // XOR: the frame at its old corner goes
      Dragging = true;
      DragTo = ViewportPoint;
      DrawDragFrame();
      return;
    case ceMouseUp:
      if (button != mbLeft || !Pressed) return;
      Pressed = false;
      if (Dragging) {
        // The frame is erased before the selection repaint.
        DrawDragFrame();
        Dragging = false;
        DragTo = ViewportPoint;
        SelectInFrame(adding);
      } else {
        SelectAt(adding);
      }
      return;
    case ceKeyDown:
      // Escape clears the selection.
      if (key == Key::Escape) ClearSelection();
      return;
    default:
      return;
  }
}

void TQZPrg2D::SetCursor(int cursor) {
  // The same cursor is not announced again.
  if (cursor == CursorShown) return;
  CursorShown = cursor;
  if (OnCursorChanged) OnCursorChanged(cursor);
}

TPoint2D TQZPrg2D::GetSnappedPoint() {
  // Grid snap, then object snap, then the filter; each sees the result of the one before.
  TPoint2D p = ViewportPoint;
  if (UseSnap) {
    // Half-way points go away from zero: (14.9, 25) on a 10 grid is (10, 30).
    if (XSnap != 0) p.X = XSnap * std::round(p.X / XSnap);
    if (YSnap != 0) p.Y = YSnap * std::round(p.Y / YSnap);
    // W is reset after grid snapping so the point is normalized.
    p.W = 1;
  }
  // Object snap runs only when a mode is chosen and switched on.
  if (ObjectSnapMode != SnapMode::None && ObjectSnapOn) ObjectSnap(p);
  // The filter gets the previous input point, LastPt, as well as the point.
  if (SnapFilter) SnapFilter(CurrentState(), LastPt, p);
  return p;
}

namespace {

// The candidate nearest to the point (compared in single precision, the first of equals wins).
int Nearest(const TPoint2D& p, const std::vector<TPoint2D>& candidates) {
  std::vector<double> distances;
  // Distances are rounded to float, so differences below single precision count as ties.
  for (const TPoint2D& c : candidates) distances.push_back(static_cast<float>(std::hypot(c.X - p.X, c.Y - p.Y)));
  return MinValueIndex(distances);
}

}  // namespace

void TQZPrg2D::ObjectSnap(TPoint2D& point) {
  TQZViewport2D* view = Viewport();
  if (!view) return;
  int r = PickMiss;
  // Pick aperture of 10; r receives the pick result.
  TObject2D* object = view->PickObject(point, 10, r, false);
  const int mode = ObjectSnapMode;
  auto take = [&](const TPoint2D& p, int cursor) {
    point = NormalizePoint2D(p);
    SetCursor(cursor);
  };
  // A miss shows the plain cross and leaves the point unchanged.
  if (!object) {
    SetCursor(SnapCursor::Cross);
    return;
  }
  auto* primitive = dynamic_cast<TPrimitive2D*>(object);
  // A non-negative result is used below as the index of the picked point; PickOnOutline also
  // counts as on the object. Points, lines, circles and arcs accept either, polylines and curves
  // need an index.
  const bool onIt = r >= 0 || r == PickOnOutline;
  if (object->Is<TPunto2D>()) {
    // A point near but not on leaves the cursor as it was.
    if (!onIt) return;
    if (mode == SnapMode::Point || mode == SnapMode::Auto)
      take(primitive->WorldPoint(0), SnapCursor::Point);
    else
      SetCursor(SnapCursor::Cross);
    return;
  }
  if (object->Is<TLine2D>()) {
    if (!onIt) return SetCursor(SnapCursor::Cross);
    // World points, so a transformed line snaps where it is drawn.
    const TPoint2D a = primitive->WorldPoint(0), b = primitive->WorldPoint(1);
    const TPoint2D mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2, 1};
    if (mode == SnapMode::EndPoint) {
      const int i = Nearest(point, {a, b});
      // Equally near ends give the second point.
      const double da = static_cast<float>(std::hypot(a.X - point.X, a.Y - point.Y));
      const double db = static_cast<float>(std::hypot(b.X - point.X, b.Y - point.Y));
      take(da < db && i == 0 ? a : b, SnapCursor::EndPoint);
    } else if (mode == SnapMode::MidPoint) {
      take(mid, SnapCursor::MidPoint);
    } else if (mode == SnapMode::Auto) {
      const int i = Nearest(point, {a, b, mid});
      // Ties go to the first candidate: first end, then second end, then midpoint.
      take(i == 0 ? a : i == 1 ? b : mid, i == 2 ? SnapCursor::MidPoint : SnapCursor::EndPoint);
    }
    return;
  }
  if (object->Is<TPolyline2D>()) {
    // A polyline hit on its outline only has no vertex to take.
    if (r < 0) return SetCursor(SnapCursor::Cross);
    if (mode == SnapMode::EndPoint || mode == SnapMode::Auto)
      take(primitive->WorldPoint(static_cast<std::uint32_t>(r)), SnapCursor::EndPoint);
    return;
  }
  if (object->Is<TCerchio2D>()) {
    if (!onIt) return SetCursor(SnapCursor::Cross);
    auto* circle = static_cast<TCerchio2D*>(object);
    const TCircleGeometry g = circle->GetCircle();
    TPoint2D centre = g.Centre;
    double radius = g.Radius;
    // A transformed circle is measured by mapping its centre and right-hand point: centre (0, 0),
    // radius 2, scaled by 3, gives edge (6, 0) and radius 6.
    if (circle->HasTransform()) {
      const TMatrix2D m = circle->GetModelMatrix();
      const TPoint2D edge = NormalizePoint2D(ApplyMatrix2D({g.Centre.X + g.Radius, g.Centre.Y, 1}, m));
      centre = NormalizePoint2D(ApplyMatrix2D(g.Centre, m));
      radius = std::hypot(edge.X - centre.X, edge.Y - centre.Y);
    }
    // EndPoint mode takes the rightmost point, MidPoint the leftmost.
    const TPoint2D right{centre.X + radius, centre.Y, 1}, left{centre.X - radius, centre.Y, 1};
    if (mode == SnapMode::EndPoint)
      take(right, SnapCursor::EndPoint);
    else if (mode == SnapMode::MidPoint)
      take(left, SnapCursor::MidPoint);
    else if (mode == SnapMode::Centre)
      take(centre, SnapCursor::Centre);
    else if (mode == SnapMode::Auto) {
      const int i = Nearest(point, {centre, right, left});
      take(i == 0   ? centre
           : i == 1 ? right
                    : left,
           i == 0   ? SnapCursor::Centre
           : i == 1 ? SnapCursor::EndPoint
                    : SnapCursor::MidPoint);
    }
    return;
  }
  if (object->Is<TArco2D>()) {
    if (!onIt) return SetCursor(SnapCursor::Cross);
    auto* arc = static_cast<TArco2D*>(object);
    const TArcGeometry g = arc->GetArcGeometry();
    const TPoint2D centre = ToPoint2D(g.Centre), start = ToPoint2D(g.StartPoint), end = ToPoint2D(g.EndPoint);
    // The middle of the arc by parameter, 0.5.
    const TPoint2D mid = ToPoint2D(arc->PointAtParameter(0.5));
    if (mode == SnapMode::EndPoint) {
      const double ds = static_cast<float>(std::hypot(start.X - point.X, start.Y - point.Y));
      const double de = static_cast<float>(std::hypot(end.X - point.X, end.Y - point.Y));
      // Equal distances give the end point.
      take(ds < de ? start : end, SnapCursor::EndPoint);
    } else if (mode == SnapMode::MidPoint) {
      take(mid, SnapCursor::MidPoint);
    } else if (mode == SnapMode::Centre) {
      take(centre, SnapCursor::Centre);
    } else if (mode == SnapMode::Auto) {
      const int i = Nearest(point, {centre, start, end, mid});
      take(i == 0   ? centre
           : i == 1 ? start
           : i == 2 ? end
                    : mid,
           i == 0   ? SnapCursor::Centre
           : i == 3 ? SnapCursor::MidPoint
                    : SnapCursor::EndPoint);
    }
    return;
  }
  // Curves snap to the picked vertex, like polylines.
  if (object->Is<TCurve2D>()) {
    if (r < 0) return SetCursor(SnapCursor::Cross);
    if (mode == SnapMode::EndPoint || mode == SnapMode::Auto)
      take(primitive->WorldPoint(static_cast<std::uint32_t>(r)), SnapCursor::EndPoint);
    return;
  }
  // Any other type shows the plain cross without moving the point.
  SetCursor(SnapCursor::Cross);
}

void TQZPrg2D::SetShowCursorCross(bool show) {
  // No change means no redraw.
  if (show == CrossShown) return;
  if (!show) HideCursorCross();
  CrossShown = show;
  if (show) DrawCursorCross();
}

void TQZPrg2D::SetCursorColor(TColor color) {
  // The XOR cross must be erased in the colour it was drawn in, so it is hidden before the change
  // and drawn again only if it was showing.
  const bool drawn = CrossDrawn;
  HideCursorCross();
  CursorColor = color;
  if (drawn) DrawCursorCross();
}

void TQZPrg2D::DrawCross(const TPoint2D& at) {
  TQZViewport2D* view = Viewport();
  if (!view || !view->Surface()) return;
  TCanvas& canvas = view->Surface()->ScreenCanvas();
  const TScreenRect client = view->ClientRect();
  const TScreenPoint s = PointToScreen(view->WorldToScreen(at));
  canvas.Save();
  canvas.SetPattern({});
  // The pen is CursorColor XOR background: over background B the result is B ^ (C ^ B) = C, and
  // drawing again restores B.
  canvas.SetPen({(CursorColor ^ view->BackGroundColor()) & 0xFFFFFF, TPenStyle::Solid, TPenMode::Xor, 1});
  // The cross spans the whole client area.
  canvas.MoveTo(s.X, client.Top);
  canvas.LineTo(s.X, client.Bottom);
  canvas.MoveTo(client.Left, s.Y);
  canvas.LineTo(client.Right, s.Y);
  canvas.Restore();
  view->Surface()->ScreenChanged();
}

void TQZPrg2D::DrawCursorCross() {
  if (!CrossShown || !Viewport()) return;
  // Drawing at the old point erases the old cross.
  if (CrossDrawn) DrawCross(CrossPoint);  // erases the old one
  // The cross follows the snapped point, so grid and object snap move it, and ObjectSnap also sets
  // the cursor shape.
  CrossPoint = GetSnappedPoint();
  DrawCross(CrossPoint);
  CrossDrawn = true;
}

void TQZPrg2D::HideCursorCross() {
  // Only a drawn cross is erased; drawing an absent one would show it instead.
  if (!CrossDrawn) return;
  DrawCross(CrossPoint);
  CrossDrawn = false;
}

}  // namespace vorlan

#pragma once
// The interaction program: every interactive command (zoom, pan, select, draw, trim ...) is a chain of
// small states fed with the view's events (0 mouse move, 1 button down, 2 button up, 3 double click,
// 4 key down, 5 key up, 6 paint, 7 user event). The program keeps the current cursor point in world
// coordinates, snaps it to the grid and to objects, draws the XOR cursor cross, and switches states
// when a state asks for it. A zoom or pan can run suspended over another command and hands back to it.

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/QZViewport2D.h"
#include "model/Geometry2D.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

class TCADPrg;
class TCADState;
class TCADPrgParam;
class TLanguage;
class TObject2D;
class TUndoRecorder;
class TUserServices;

// A state class: what a class reference was to the original design. States are created through it
// and compared by it.
// A state's parameter has exactly one owner at any time: the state that works with it, which hands it
// to the next state of its operation by moving it on. A suspended command keeps its own parameter while
// the zoom or pan runs over it.
using TCADPrgParamPtr = std::unique_ptr<TCADPrgParam>;

struct TCADStateClass {
  std::string_view Name;
  std::unique_ptr<TCADState> (*Create)(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param) = nullptr;
};

#define VORLAN_CAD_STATE(T)                                                                                            \
 public:                                                                                                               \
  static const ::vorlan::TCADStateClass& StaticClass() {                                                               \
    static const ::vorlan::TCADStateClass descriptor{                                                                  \
        #T,                                                                                                            \
        [](::vorlan::TCADPrg& program, const ::vorlan::TCADStateClass*& next, ::vorlan::TCADPrgParamPtr param)         \
            -> std::unique_ptr<::vorlan::TCADState> { return std::make_unique<T>(program, next, std::move(param)); }}; \
    return descriptor;                                                                                                 \
  }                                                                                                                    \
  const ::vorlan::TCADStateClass& Class() const override {                                                             \
    return StaticClass();                                                                                              \
  }                                                                                                                    \
                                                                                                                       \
 private:

// What a command hands on to the follow-up state of its operation: an object of the type that state
// expects, not owned. Asking for another type gives none, so a state never works on an object it
// mistakes for something else.
class TStateLink {
 public:
  template <class T>
  void Set(T* object) {
    Held = object;
  }
  template <class T>
  T* Get() const {
    T* const* held = std::any_cast<T*>(&Held);
    return held ? *held : nullptr;
  }

 private:
  std::any Held;
};

// The parameter an operation works with. Its class says what a state may find in it; the state that
// finishes hands it on to the AfterState, which then owns it. Objects a command is still building belong
// to its parameter, so whatever ends the operation frees them with it.
class TCADPrgParam {
 public:
  explicit TCADPrgParam(const TCADStateClass* afterState = nullptr) : AfterState(afterState) {}
  virtual ~TCADPrgParam() = default;
  TCADPrgParam(const TCADPrgParam&) = delete;
  TCADPrgParam& operator=(const TCADPrgParam&) = delete;

  const TCADStateClass* AfterState = nullptr;
  TStateLink Link;  // what the command hands to the follow-up state
};

// Events.
enum TCADEvent : std::uint8_t {
  ceMouseMove = 0,
  ceMouseDown = 1,
  ceMouseUp = 2,
  ceMouseDblClick = 3,
  ceKeyDown = 4,
  ceKeyUp = 5,
  cePaint = 6,
  ceUserDefined = 7
};

// User event codes of the commands: an event of kind ceUserDefined carries one as its key.
enum class UserCode : int {
  Done = 1,
  Cancel = 2,
  Close = 3,          // close the polyline or spline being drawn
  TypedRotation = 4,  // the transform panels: an angle was typed
  TypedScale = 5,     // a scale factor was typed
  TypedMove = 6,      // a move distance was typed
  RemoveLast = 7      // undo the last point of the polyline or spline being drawn
};

// The user code an event's key holds (meaningful for ceUserDefined only).
constexpr UserCode UserCodeOf(int key) {
  return static_cast<UserCode>(key);
}
constexpr bool IsUserEvent(std::uint8_t kind, int key, UserCode code) {
  return kind == ceUserDefined && UserCodeOf(key) == code;
}

// Key codes the states see (the numbering of the desktop platform's virtual keys).
namespace Key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Delete = 46;
}  // namespace Key

class TCADState {
 public:
  TCADState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  virtual ~TCADState() = default;
  TCADState(const TCADState&) = delete;
  TCADState& operator=(const TCADState&) = delete;

  virtual const TCADStateClass& Class() const = 0;
  // Answers true to leave this state for the class placed in next (none ends the operation).
  virtual bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                       std::uint32_t shift);
  // The operation is stopped from outside: the parameter goes.
  virtual void OnStop();
  // A suspended state is current again after the operation it was suspended for.
  virtual void OnResume(const TCADStateClass* endedOperation);

  TCADPrg& CADPrg;
  TCADPrgParamPtr Param;
  bool CanBeSuspended = true;
  const std::string& Description() const { return DescriptionText; }
  void SetDescription(const std::string& text);
  // Frees the parameter and forgets it.
  void FreeParam() { Param.reset(); }

 private:
  std::string DescriptionText;
};

// The default state: nothing runs. Its events go to the program's IdleEvent (the 2D program selects).
class TCADIdleState : public TCADState {
  VORLAN_CAD_STATE(TCADIdleState)
 public:
  TCADIdleState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

class TCADPrg {
 public:
  TCADPrg();
  virtual ~TCADPrg();
  TCADPrg(const TCADPrg&) = delete;
  TCADPrg& operator=(const TCADPrg&) = delete;

  // The view the program runs on; it installs its paint handler there.
  void SetViewport(TQZViewport2D* viewport);
  TQZViewport2D* Viewport() const { return ViewportRef; }
  // Texts of the state descriptions (section String of the language file); none gives empty texts.
  void SetLanguage(const TLanguage* language) { Language = language; }
  std::string LangString(LangKey key) const;

  bool IsBusy() const { return Busy; }
  bool IsSuspended() const { return Suspended; }
  bool UseSnap = false;
  bool UseOrto = false;
  double XSnap = 10;
  double YSnap = 10;
  TRect2D RepaintRect = MakeRect2D(0, 0, 0, 0);
  bool RepaintRequested = false;
  TColor CursorColor = RGBColor(128, 128, 128);
  bool RefreshAfterOperation = true;
  bool EventsLocked = false;
  std::uint16_t LastKey = 0;
  const TCADStateClass* DefaultState = &TCADIdleState::StaticClass();
  TCADState* CurrentState() const { return Current.get(); }
  TCADState* SuspendedState() const { return SuspendedStateValue.get(); }
  const TCADStateClass* CurrentOperation() const { return CurrentOperationValue; }
  const TCADStateClass* SuspendedOperation() const { return SuspendedOperationValue; }

  std::function<void(const TCADState&)> OnEnterState;
  std::function<void(const TCADState&)> OnExitState;
  std::function<void(const TCADStateClass* operation, TCADPrgParam* param)> OnStartOperation;
  std::function<void(const TCADStateClass* operation, TCADPrgParam* param)> OnEndOperation;
  std::function<void(const TCADStateClass* operation, TCADPrgParam* param)> OnStopOperation;
  std::function<void()> OnIdle;
  std::function<void(const std::string& description)> OnDescriptionChanged;
  // An error raised by a state: its operation has been aborted; the shell shows the message.
  std::function<void(const std::string& message)> OnError;

  // Starts a command; a running one is stopped first. False without a view or while one is suspended;
  // a refused parameter is freed.
  bool StartOperation(const TCADStateClass& operation, TCADPrgParamPtr param);
  // Runs a zoom or pan over the running command, which resumes when it ends. The nested operation
  // works with its own parameter (or none); the suspended command keeps its own.
  bool SuspendOperation(const TCADStateClass& operation, TCADPrgParamPtr param = nullptr);
  // Stops from outside whatever runs: the nested zoom or pan and the command it suspended. Everything
  // that changes the drawing behind the running command's back goes through here first.
  void StopOperation();
  // Escape: the innermost operation is cancelled (a zoom window over a command gives the command back);
  // one that does not handle Cancel is stopped. With nothing running, IdleCancel.
  void CancelOperation();
  void AbortOperation();
  // Counts the starts and ends of operations: tells a caller whether an event ended what ran.
  std::uint64_t OperationSerial() const { return Serial; }
  void SendUserEvent(UserCode code);
  // An event of any kind from outside (a typed coordinate arrives as a button down at the current point).
  void SendCADEvent(std::uint8_t kind, TMouseButton button, int key, std::uint32_t shift);
  void RequestRepaint();

  // Called by the view's window for every message, before the view handles it.
  virtual void MouseMove(int x, int y, std::uint32_t shift);
  virtual void MouseDown(TMouseButton button, int x, int y, std::uint32_t shift);
  virtual void MouseUp(TMouseButton button, int x, int y, std::uint32_t shift);
  virtual void DoubleClick(TMouseButton button, int x, int y, std::uint32_t shift);
  void KeyDown(int key, std::uint32_t shift);
  void KeyUp(int key, std::uint32_t shift);

 protected:
  friend class TCADIdleState;
  // What the default state does with an event, and with Escape; nothing here.
  virtual void IdleEvent(std::uint8_t /*kind*/, std::uint8_t /*button*/, int /*key*/, std::uint32_t /*shift*/) {}
  virtual void IdleCancel() {}
  // Dispatches one event to the current state; events that arrive while a handler runs (a panel
  // that hides and cancels from inside the handler) wait in a queue and follow when it returns.
  void SendEvent(std::uint8_t kind, std::uint8_t button, int key, std::uint32_t shift);
  virtual void DrawCursorCross() {}
  virtual void HideCursorCross() {}
  void PaintHandler();

 private:
  friend class TCADState;
  struct TQueuedEvent {
    std::uint8_t Kind;
    std::uint8_t Button;
    int Key;
    std::uint32_t Shift;
  };
  void Dispatch(const TQueuedEvent& event);
  // Creates the first state of an operation and the states it chains to. Returns false when a state
  // could not be created (the operation has then been aborted and reported, its parameter freed).
  bool CreateStates(const TCADStateClass* operation, TCADPrgParamPtr param);
  void Report(const std::exception* error);
  // Ends the current operation: a suspended one resumes, otherwise the default state follows.
  void EndOperation(const TCADStateClass* ended);
  // The innermost operation is stopped (OnStop, end, OnStopOperation).
  void StopInnermost();
  void RefreshViewAtEnd();

  TQZViewport2D* ViewportRef = nullptr;
  std::function<void()> PreviousPaint;
  const TLanguage* Language = nullptr;
  bool Busy = false;
  bool Suspended = false;
  std::unique_ptr<TCADState> Current;
  std::unique_ptr<TCADState> SuspendedStateValue;
  const TCADStateClass* CurrentOperationValue = nullptr;
  const TCADStateClass* SuspendedOperationValue = nullptr;
  bool Dispatching = false;
  std::deque<TQueuedEvent> Queue;
  std::uint64_t Serial = 0;
};

// Object-snap modes and the cursors snapping shows.
namespace SnapMode {
constexpr int None = 0;
constexpr int EndPoint = 9;
constexpr int MidPoint = 11;
constexpr int Centre = 13;
constexpr int Point = 15;
constexpr int Auto = 17;
}  // namespace SnapMode
namespace SnapCursor {
constexpr int Pan = 1;
constexpr int Cross = 2;
constexpr int EndPoint = 3;
constexpr int MidPoint = 4;
constexpr int Centre = 5;
constexpr int Point = 6;
}  // namespace SnapCursor

class TQZPrg2D : public TCADPrg {
 public:
  TQZPrg2D();
  ~TQZPrg2D() override;

  TQZViewport2D* Viewport2D() const { return Viewport(); }

  // The cursor in world coordinates, as the mouse put it (unsnapped).
  TPoint2D CurrentViewportPoint() const { return ViewportPoint; }
  void SetCurrentViewportPoint(const TPoint2D& p) { ViewportPoint = NormalizePoint2D(p); }
  TPoint2D CrossPoint;
  TPoint2D LastPt{1e8, 1e8, 1};
  // The two points where the two-object selection picked its objects.
  TPoint2D PickPoint1{0, 0, 1};
  TPoint2D PickPoint2{0, 0, 1};
  // Cleared by the rotate, mirror and scale commands: their selection does not refresh on Done.
  bool RefreshOnSelectionDone = true;
  // Where tasks record their undo steps, and the user services for their messages; none leaves
  // steps unrecorded and messages unshown.
  TUndoRecorder* Undo = nullptr;
  TUserServices* Services = nullptr;

  // Object snapping: the mode (0, 9, 11, 13, 15, 17) and the per-command switch.
  int ObjectSnapMode = SnapMode::None;
  bool ObjectSnapOn = false;
  // The cursor snapping asks for (one of SnapCursor); the window shows it.
  int SnapCursorShown() const { return CursorShown; }
  std::function<void(int cursor)> OnCursorChanged;

  // The selection made while no command runs: a click picks an entity (Shift adds it, or takes it out
  // again), a drag selects the entities wholly inside its window, a click on nothing or Escape clears
  // it. The entities' IDs, in the order picked. The commands that work on several entities take it when
  // they start instead of asking for a selection.
  const std::vector<std::int32_t>& Selection() const { return SelectedIds; }
  void SetSelection(std::vector<std::int32_t> ids);
  void ClearSelection() { SetSelection({}); }
  // The selected entities the drawing still has, in the order picked; the selection is emptied.
  std::vector<TObject2D*> TakeSelection();
  std::function<void()> OnSelectionChanged;

  bool ShowCursorCross() const { return CrossShown; }
  void SetShowCursorCross(bool show);
  void SetCursorColor(TColor color);

  // Filters: change a point before it is used.
  std::function<void(const TCADState* state, TMouseButton button, TPoint2D& point, int x, int y)> MouseButtonFilter;
  std::function<void(const TCADState* state, TPoint2D& point, int x, int y)> MouseMoveFilter;
  std::function<void(const TCADState* state, const TPoint2D& lastPt, TPoint2D& snapped)> SnapFilter;

  // The input point: grid snap, then object snap, then the snap filter.
  TPoint2D GetSnappedPoint();

  void MouseMove(int x, int y, std::uint32_t shift) override;
  void MouseDown(TMouseButton button, int x, int y, std::uint32_t shift) override;
  void MouseUp(TMouseButton button, int x, int y, std::uint32_t shift) override;
  void DoubleClick(TMouseButton button, int x, int y, std::uint32_t shift) override;

 protected:
  void DrawCursorCross() override;
  void HideCursorCross() override;
  void IdleEvent(std::uint8_t kind, std::uint8_t button, int key, std::uint32_t shift) override;
  void IdleCancel() override { ClearSelection(); }

 private:
  void DrawSelection();
  void DrawDragFrame();
  void SelectAt(bool adding);
  void SelectInFrame(bool adding);
  std::vector<std::int32_t> SelectedIds;
  // The drag of a window selection: where the button went down, and whether it moved far enough to be
  // a drag (the frame is drawn) rather than a click.
  bool Pressed = false;
  bool Dragging = false;
  TPoint2D DragFrom{0, 0, 1};
  TPoint2D DragTo{0, 0, 1};
  int PressX = 0, PressY = 0;
  int MouseX = 0, MouseY = 0;  // the pixel of the last mouse event

  void ObjectSnap(TPoint2D& point);
  void SetCursor(int cursor);
  void DrawCross(const TPoint2D& at);
  TPoint2D WorldOf(int x, int y) const;

  TPoint2D ViewportPoint{0, 0, 1};
  bool CrossShown = false;
  bool CrossDrawn = false;
  int CursorShown = SnapCursor::Cross;
};

// The kind of mouse button of an event's shift state (left, then right, then middle held).
std::uint8_t ButtonOfShift(std::uint32_t shift);

}  // namespace vorlan

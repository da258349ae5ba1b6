/*
 * Wires a document, a recording surface, a view and the interaction program together for tests,
 * and turns scripted input into program events. The constructor attaches the surface and the
 * document to the view before handing the view to the program. The destructor detaches them in the
 * reverse order. World-point input sets the program's current viewport point and sends a raw
 * event, so no pixel mapping is involved. Pixel input goes through the program's own mouse
 * handlers. Every callback appends one text to Log, which Logged searches.
 */
#include "support/InteractionHarness.h"

#include <algorithm>

namespace vorlan::test {

TInteractionHarness::TInteractionHarness(int width, int height) : Surface(width, height) {
  View.SetSurface(&Surface);
  View.AspectRatio = 1;
  // Zooming to the client's own size in world units, with aspect ratio 1, gives one unit a pixel
  // for the default 200 x 100.
  View.ZoomWindow(MakeRect2D(0, 0, width, height));
  View.SetCADCmp2D(&Doc);
  // Operation callbacks may pass a null class, which is logged as "none".
  auto name = [](const TCADStateClass* c) { return c ? std::string(c->Name) : std::string("none"); };
  Prg.OnEnterState = [this](const TCADState& s) { Log.push_back("enter " + std::string(s.Class().Name)); };
  Prg.OnExitState = [this](const TCADState& s) { Log.push_back("exit " + std::string(s.Class().Name)); };
  Prg.OnStartOperation = [this, name](const TCADStateClass* op, TCADPrgParam*) { Log.push_back("start " + name(op)); };
  Prg.OnEndOperation = [this, name](const TCADStateClass* op, TCADPrgParam*) { Log.push_back("end " + name(op)); };
  Prg.OnStopOperation = [this, name](const TCADStateClass* op, TCADPrgParam*) { Log.push_back("stop " + name(op)); };
  Prg.OnIdle = [this] { Log.push_back("idle"); };
  Prg.OnError = [this](const std::string& m) { Log.push_back("error " + m); };
  Prg.SetViewport(&View);
  // Anything logged while the viewport was being attached is dropped, so a test's log starts with
  // its own input.
  Log.clear();
}

TInteractionHarness::~TInteractionHarness() {
  // The program lets go of the view before the view lets go of the document, the reverse of the
  // constructor.
  Prg.SetViewport(nullptr);
  View.SetCADCmp2D(nullptr);
}

void TInteractionHarness::MoveTo(double x, double y) {
  Prg.SetCurrentViewportPoint(MakePoint2D(x, y));
  Prg.SendCADEvent(ceMouseMove, mbNone, 0, 0);
}

void TInteractionHarness::Down(double x, double y, TMouseButton button) {
  Prg.SetCurrentViewportPoint(MakePoint2D(x, y));
  Prg.SendCADEvent(ceMouseDown, button, 0, 0);
}

void TInteractionHarness::Up(double x, double y, TMouseButton button) {
  Prg.SetCurrentViewportPoint(MakePoint2D(x, y));
  Prg.SendCADEvent(ceMouseUp, button, 0, 0);
}

void TInteractionHarness::Click(double x, double y, TMouseButton button) {
  Down(x, y, button);
  Up(x, y, button);
}

void TInteractionHarness::MovePixel(int x, int y, std::uint32_t shift) {
  Prg.MouseMove(x, y, shift);
  // The flag is set only around this one call, so later input to the view behaves normally.
  View.SuppressMouseEvents = true;
  View.MouseMove(x, y, shift);
  View.SuppressMouseEvents = false;
}

void TInteractionHarness::ClickPixel(int x, int y, TMouseButton button) {
  Prg.MouseDown(button, x, y, 0);
  Prg.MouseUp(button, x, y, 0);
}

void TInteractionHarness::Key(int key) {
  Prg.KeyDown(key, 0);
  Prg.KeyUp(key, 0);
}

std::string TInteractionHarness::StateName() const {
  return Prg.CurrentState() ? std::string(Prg.CurrentState()->Class().Name) : std::string("none");
}

bool TInteractionHarness::Logged(const std::string& entry) const {
  return std::find(Log.begin(), Log.end(), entry) != Log.end();
}

}  // namespace vorlan::test

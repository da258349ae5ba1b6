#pragma once
// The interaction program on a recording window, for tests of states and commands: a document, a view
// of 200 x 100 pixels showing (0, 0)-(200, 100) (one unit a pixel), the program attached, and scripted
// input. World-point input sets the cursor point exactly, as a typed coordinate does; pixel input goes
// through the view's mapping as the mouse does. Everything the program reports is logged in order.

#include <string>
#include <vector>

#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "support/RecordingSurface.h"

namespace vorlan::test {

class TInteractionHarness {
 public:
  explicit TInteractionHarness(int width = 200, int height = 100);
  ~TInteractionHarness();

  TQZCmp2D Doc;
  TRecordingSurface Surface;
  TQZViewport2D View;
  TQZPrg2D Prg;
  // "enter <state>", "exit <state>", "start <operation>", "end <operation>", "stop <operation>", "idle",
  // "resume <state> after <operation>" is logged by test states themselves, "error <message>".
  std::vector<std::string> Log;

  // Input at a world point (exact).
  void MoveTo(double x, double y);
  void Down(double x, double y, TMouseButton button = mbLeft);
  void Up(double x, double y, TMouseButton button = mbLeft);
  void Click(double x, double y, TMouseButton button = mbLeft);
  // Input at a pixel, through the mapping.
  void MovePixel(int x, int y, std::uint32_t shift = 0);
  void ClickPixel(int x, int y, TMouseButton button = mbLeft);
  void Key(int key);
  void User(UserCode code) { Prg.SendUserEvent(code); }
  void Paint() { View.Refresh(); }

  std::string StateName() const;
  bool Logged(const std::string& entry) const;
};

}  // namespace vorlan::test

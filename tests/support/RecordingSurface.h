#pragma once
// A window for the view in tests: recording canvases for the off-screen and the screen image, an exact
// client size, and a log of the view's calls in order ("clear" is the fill of a redraw, "copy" the
// copy to the screen).

#include <string>
#include <vector>

#include "interaction/QZViewport2D.h"
#include "support/RecordingCanvas.h"

namespace vorlan::test {

class TRecordingSurface : public TViewportSurface {
 public:
  explicit TRecordingSurface(int width = 200, int height = 100)
      : Client{0, 0, width, height}, Offscreen(Client), Screen(Client) {}

  void SetClient(int width, int height) {
    Client = {0, 0, width, height};
    Offscreen.SetClipRect(Client);
    Screen.SetClipRect(Client);
  }
  TScreenRect ClientRect() const override { return Client; }
  TCanvas& OffscreenCanvas() override { return Offscreen; }
  TCanvas& ScreenCanvas() override { return Screen; }
  void CopyToScreen() override {
    Log.push_back("copy");
    Screen.Clear();
  }
  void ScreenChanged() override { Log.push_back("screen"); }

  TScreenRect Client;
  TRecordingCanvas Offscreen;
  TRecordingCanvas Screen;
  std::vector<std::string> Log;
};

}  // namespace vorlan::test

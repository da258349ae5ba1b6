#pragma once
// The main window of a simulation test: shown, with a program file of the test's own and the plain ISO
// definition with absolute arc centres (as the test programs are written) configured as the
// post-processor, and a count of the simulation's feed-move colour in the drawing view.

#include <QImage>
#include <QTest>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan::test {

struct TSimulationWindow : TWindowTest {
  explicit TSimulationWindow(const char* programText) {
    ShowWindow();
    program = files.File("example.nc");
    WriteFileAtomically(program, programText);
    std::filesystem::create_directories(user.Path() / "pst");
    WriteFileAtomically(user.File("pst/Plain.pst"), "[ArcDef]\nArcCenter=1\n");
    context.Config().Pst = "Plain";
  }
  // Pixels of the drawing view in the colour of the simulated feed moves.
  int AquaPixels() {
    const QImage image = window.GraphicView().grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(0, 255, 255) ? 1 : 0;
    return count;
  }

  TTempDir files;
  std::string program;
};

}  // namespace vorlan::test

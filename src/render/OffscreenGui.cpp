#include "render/OffscreenGui.h"

#include <QGuiApplication>

#include <cstdlib>

#include "platform/VectorState.h"

namespace vorlan {

TOffscreenGui::TOffscreenGui(std::string programName) : Name(std::move(programName)) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Argv[0] = Name.data();
  Application = std::make_unique<QGuiApplication>(Argc, Argv);
  // Creating the application leaves the upper halves of the vector registers dirty (see
  // platform/VectorState.h); what the program draws next would pay for it on every instruction.
  ClearUpperVectorState();
}

TOffscreenGui::~TOffscreenGui() = default;

}  // namespace vorlan

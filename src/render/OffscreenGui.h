#pragma once
// The Qt application a program without windows needs to draw text and images (vorlan-cli's render and
// simulate --render). Without a display it runs on Qt's offscreen platform.

#include <memory>
#include <string>

class QGuiApplication;

namespace vorlan {

class TOffscreenGui {
 public:
  explicit TOffscreenGui(std::string programName);
  ~TOffscreenGui();
  TOffscreenGui(const TOffscreenGui&) = delete;
  TOffscreenGui& operator=(const TOffscreenGui&) = delete;

 private:
  // Qt keeps a reference to the argument count and vector for the application's life.
  std::string Name;
  int Argc = 1;
  char* Argv[2] = {nullptr, nullptr};
  std::unique_ptr<QGuiApplication> Application;
};

}  // namespace vorlan

#pragma once
// What the benchmarks that paint through Qt share: the Qt application they need (on the offscreen
// platform where there is no screen), and a view of a drawing on an image, as the window and
// `vorlan-cli render` draw it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "render/ImageSurface.h"

namespace vorlan::bench {

// A view of the drawing on a width x height image, zoomed to its extents and still updating: a caller
// that wants another zoom sets it before View.EndUpdate().
struct TImageView {
  TImageView(TQZCmp2D& document, int width, int height) : Surface(width, height) {
    View.AspectRatio = 1;
    View.BeginUpdate();
    View.SetSurface(&Surface);
    View.SetCADCmp2D(&document);
    View.ZoomToExtension();
  }
  ~TImageView() { View.SetCADCmp2D(nullptr); }
  TImageView(const TImageView&) = delete;
  TImageView& operator=(const TImageView&) = delete;

  TImageSurface Surface;
  TQZViewport2D View;
};

// The main() of a benchmark program that needs the Qt application; afterApplication runs once it exists.
template <typename TAfterApplication>
int RunWithQtApplication(int argc, char** argv, TAfterApplication afterApplication) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  afterApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
inline int RunWithQtApplication(int argc, char** argv) {
  return RunWithQtApplication(argc, argv, [] {});
}

}  // namespace vorlan::bench

#pragma once
// A window for the drawing view that is only an image: used to render drawings to files (thumbnails,
// batch previews, tests) with the same view code as the program.

#include <QImage>

#include <memory>
#include <string>

#include "interaction/QZViewport2D.h"
#include "render/QtCanvas.h"

namespace vorlan {

class TImageSurface : public TViewportSurface {
 public:
  TImageSurface(int width, int height);
  ~TImageSurface() override;

  TScreenRect ClientRect() const override { return {0, 0, Back.width(), Back.height()}; }
  TCanvas& OffscreenCanvas() override { return *BackCanvas; }
  TCanvas& ScreenCanvas() override { return *FrontCanvas; }
  void CopyToScreen() override;

  // The image as the screen shows it.
  const QImage& Image() const { return Front; }
  // Writes that image as a PNG file; false when it cannot be written.
  bool SavePng(const std::string& path) const;

 private:
  QImage Back;
  QImage Front;
  std::unique_ptr<TQtCanvas> BackCanvas;
  std::unique_ptr<TQtCanvas> FrontCanvas;
};

}  // namespace vorlan

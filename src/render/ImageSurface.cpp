/*
 * Keeps two white RGB32 images, each with its own TQtCanvas. The view draws on Back, and
 * CopyToScreen copies it byte for byte into Front, which Image and SavePng read.
 */
#include "render/ImageSurface.h"

#include <cstring>

#include "platform/VectorState.h"

namespace vorlan {

TImageSurface::TImageSurface(int width, int height)
    : Back(width, height, QImage::Format_RGB32), Front(width, height, QImage::Format_RGB32) {
  Back.fill(Qt::white);
  Front.fill(Qt::white);
  BackCanvas = std::make_unique<TQtCanvas>(Back);
  FrontCanvas = std::make_unique<TQtCanvas>(Front);
  // Qt's fills leave the upper halves of the vector registers dirty.
  ClearUpperVectorState();
}

// Ends each canvas's painter while its image still exists.
TImageSurface::~TImageSurface() {
  FrontCanvas.reset();
  BackCanvas.reset();
}

bool TImageSurface::SavePng(const std::string& path) const {
  return Front.copy().save(QString::fromStdString(path), "PNG");
}

void TImageSurface::CopyToScreen() {
  // Both images were created with the same size and format, so one copy of Back's byte count fills
  // Front exactly.
  std::memcpy(Front.bits(), Back.constBits(), static_cast<std::size_t>(Back.sizeInBytes()));
}

}  // namespace vorlan

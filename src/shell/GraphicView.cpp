/*
 * A Qt widget that serves as the viewport's drawing surface. It keeps two RGB32 images of the
 * widget's size, each with its own canvas: the viewport draws off screen on the back image, and
 * CopyToScreen copies it onto the front image. Paint events only draw the front image. Resize,
 * mouse, wheel and enter/leave events are turned into viewport calls. Buttons are mapped to the
 * viewport's own values, and modifiers plus held buttons are folded into one shift mask.
 */
#include "shell/GraphicView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstring>

#include "render/QtCanvas.h"

namespace vorlan {

// Buttons other than left, right and middle become mbNone.
TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return mbLeft;
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbNone;
  }
}

// Keyboard modifiers and the buttons still held share one bit mask, so a move can tell a drag from
// a hover.
std::uint32_t ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  std::uint32_t shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ShiftState::Shift;
  if (modifiers & Qt::AltModifier) shift |= ShiftState::Alt;
  if (modifiers & Qt::ControlModifier) shift |= ShiftState::Ctrl;
  if (buttons & Qt::LeftButton) shift |= ShiftState::Left;
  if (buttons & Qt::RightButton) shift |= ShiftState::Right;
  if (buttons & Qt::MiddleButton) shift |= ShiftState::Middle;
  return shift;
}

TGraphicView::TGraphicView(QWidget* parent) : QWidget(parent) {
  // The front image covers the whole widget on every paint, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  // The images are at least 1×1 even while the widget still has no size.
  MakeImages(std::max(1, width()), std::max(1, height()));
  ViewportValue.SetSurface(this);
}

TGraphicView::~TGraphicView() {
  // The viewport lets go of this surface before the canvases it draws through are released.
  ViewportValue.SetSurface(nullptr);
  FrontCanvas.reset();
  BackCanvas.reset();
}

void TGraphicView::MakeImages(int width, int height) {
  // The canvases are built on the images, so they are released before those images are replaced
  // and then rebuilt on the new ones.
  FrontCanvas.reset();
  BackCanvas.reset();
  Back = QImage(width, height, QImage::Format_RGB32);
  Front = QImage(width, height, QImage::Format_RGB32);
  const QColor background = ToQColor(ViewportValue.BackGroundColor());
  Back.fill(background);
  Front.fill(background);
  BackCanvas = std::make_unique<TQtCanvas>(Back);
  FrontCanvas = std::make_unique<TQtCanvas>(Front);
}

TScreenRect TGraphicView::ClientRect() const {
  return {0, 0, Back.width(), Back.height()};
}
TCanvas& TGraphicView::OffscreenCanvas() {
  return *BackCanvas;
}
TCanvas& TGraphicView::ScreenCanvas() {
  return *FrontCanvas;
}

void TGraphicView::CopyToScreen() {
  // Both images have the same size and format: the copy is a plain block copy, done while the
  // screen canvas keeps its painter open.
  std::memcpy(Front.bits(), Back.constBits(), static_cast<std::size_t>(Back.sizeInBytes()));
  update();
}

void TGraphicView::ScreenChanged() {
  update();
}

void TGraphicView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, Front);
}

void TGraphicView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MakeImages(std::max(1, width()), std::max(1, height()));
  // The viewport hears of the new size only after both images exist at that size, filled with its
  // background.
  ViewportValue.Resized();
}

void TGraphicView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  ViewportValue.MouseMove(p.x(), p.y(), ShiftOf(event->modifiers(), event->buttons()));
}

void TGraphicView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  ViewportValue.MouseDown(ButtonOf(event->button()), p.x(), p.y(), ShiftOf(event->modifiers(), event->buttons()));
}

void TGraphicView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  ViewportValue.MouseUp(ButtonOf(event->button()), p.x(), p.y(), ShiftOf(event->modifiers(), event->buttons()));
}

void TGraphicView::wheelEvent(QWheelEvent* event) {
  // A wheel notch (120) is 30 pixels' worth on each side, about the cursor: up magnifies.
  const int steps = event->angleDelta().y() / 4;
  if (steps == 0) return;
  const double width = std::max(1, Back.width());
  const double factor = width / std::max(1.0, width - 2.0 * steps);
  const QPoint p = event->position().toPoint();
  ViewportValue.ZoomAt({p.x(), p.y()}, factor);
  event->accept();
}

void TGraphicView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  ViewportValue.MouseEnter();
}

void TGraphicView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  ViewportValue.MouseLeave();
}

}  // namespace vorlan

/*
 * Turns a Qt widget into the drawing surface of a viewport. Two RGB32 images of the widget's size
 * are used: drawing goes to the back image, CopyToScreen copies it to the front image, and
 * paintEvent shows the front image. Mouse and key events are translated into the program's button,
 * key and shift codes. Each event goes first to Program, when one is set, and then to the
 * viewport. Shift or Ctrl left drags are handled here as pan and zoom gestures. Each event handler
 * first clears the upper vector state.
 */
#include "shell/main/GraphicView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/VectorState.h"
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

// Keyboard modifiers and held mouse buttons are merged into one bit set.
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
  // Every pixel is painted from Front, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves are reported even when no button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  // Before the first layout the size may be zero; the floor of 1 keeps the images non-empty.
  MakeImages(std::max(1, width()), std::max(1, height()));
  ViewportValue.SetSurface(this);
}

TGraphicView::~TGraphicView() {
  // The viewport is detached before the canvases and images go.
  ViewportValue.SetSurface(nullptr);
  FrontCanvas.reset();
  BackCanvas.reset();
}

void TGraphicView::MakeImages(int width, int height) {
  // The canvases are built over the images, so they are dropped before those images are replaced.
  FrontCanvas.reset();
  BackCanvas.reset();
  Back = QImage(width, height, QImage::Format_RGB32);
  Front = QImage(width, height, QImage::Format_RGB32);
  const QColor background = ToQColor(ViewportValue.BackGroundColor());
  Back.fill(background);
  Front.fill(background);
  BackCanvas = std::make_unique<TQtCanvas>(Back);
  FrontCanvas = std::make_unique<TQtCanvas>(Front);
  ClearUpperVectorState();  // after Qt's fills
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
  // Events come from Qt, which may leave the vector registers dirty (platform/VectorState.h).
  ClearUpperVectorState();
  QWidget::resizeEvent(event);
  // New images start blank in the background colour; only after that is the viewport told of the
  // new size.
  MakeImages(std::max(1, width()), std::max(1, height()));
  ViewportValue.Resized();
}

bool TGraphicView::ProgramRaisesMouseEvents() const {
  return Program && (Program->MouseMoveFilter || Program->MouseButtonFilter);
}

void TGraphicView::mouseMoveEvent(QMouseEvent* event) {
  ClearUpperVectorState();
  const QPoint p = event->position().toPoint();
  const std::uint32_t shift = ShiftOf(event->modifiers(), event->buttons());
  if (Gesture == TGesture::Pan) {
    // The drawing follows the mouse: the world point under the press stays under the cursor.
    const TPoint2D from =
        NormalizePoint2D(ViewportValue.ScreenToWorld({double(GestureLast.x()), double(GestureLast.y()), 1}));
    const TPoint2D to = NormalizePoint2D(ViewportValue.ScreenToWorld({double(p.x()), double(p.y()), 1}));
    GestureLast = p;
    ViewportValue.Pan(from.X - to.X, from.Y - to.Y);
    return;
  }
  if (Gesture == TGesture::Zoom) {
    const int dy = p.y() - GestureLast.y();
    // A 10-pixel dead zone from the start applies. GestureLast only moves once zooming applies, so
    // the first step covers the whole drag: 11 pixels up gives dy = -11 and a factor of 1.01^11,
    // about 1.116.
    if (std::abs(p.y() - GestureStart.y()) > 10 && dy != 0) {
      // Up magnifies, down reduces, about the point where the drag started.
      ViewportValue.ZoomAt({GestureStart.x(), GestureStart.y()}, std::pow(1.01, -dy));
      GestureLast = p;
    }
    return;
  }
  if (Program) Program->MouseMove(p.x(), p.y(), shift);
  // The flag is raised only for the viewport's own call and is always lowered afterwards.
  ViewportValue.SuppressMouseEvents = ProgramRaisesMouseEvents();
  ViewportValue.MouseMove(p.x(), p.y(), shift);
  ViewportValue.SuppressMouseEvents = false;
}

void TGraphicView::mousePressEvent(QMouseEvent* event) {
  ClearUpperVectorState();
  const QPoint p = event->position().toPoint();
  // Focus moves here so that later key events reach the program.
  setFocus();
  if (DragGesturesEnabled && event->button() == Qt::LeftButton &&
      (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
    // When both Shift and Ctrl are held, Shift wins and the drag pans. The press is not passed on
    // to the program or the viewport.
    Gesture = (event->modifiers() & Qt::ShiftModifier) ? TGesture::Pan : TGesture::Zoom;
    GestureStart = GestureLast = p;
    if (Gesture == TGesture::Pan) setCursor(Qt::ClosedHandCursor);
    return;
  }
  const TMouseButton button = ButtonOf(event->button());
  const std::uint32_t shift = ShiftOf(event->modifiers(), event->buttons());
  if (Program) Program->MouseDown(button, p.x(), p.y(), shift);
  ViewportValue.SuppressMouseEvents = ProgramRaisesMouseEvents();
  ViewportValue.MouseDown(button, p.x(), p.y(), shift);
  ViewportValue.SuppressMouseEvents = false;
}

void TGraphicView::mouseReleaseEvent(QMouseEvent* event) {
  ClearUpperVectorState();
  const QPoint p = event->position().toPoint();
  // Only a left release ends a gesture. Releases of other buttons during a gesture take the normal
  // path below.
  if (Gesture != TGesture::None && event->button() == Qt::LeftButton) {
    // A Shift press that did not move is a Shift+click: with no command running it adds to the selection.
    const bool shiftClick =
        Gesture == TGesture::Pan && (p - GestureStart).manhattanLength() < 4 && Program && !Program->IsBusy();
    if (Gesture == TGesture::Pan) unsetCursor();
    Gesture = TGesture::None;
    emit GestureEnded();
    if (shiftClick) {
      // The click is replayed at the press point, to the program only.
      Program->MouseDown(mbLeft, GestureStart.x(), GestureStart.y(), ShiftState::Shift | ShiftState::Left);
      Program->MouseUp(mbLeft, GestureStart.x(), GestureStart.y(), ShiftState::Shift);
    }
    return;
  }
  const TMouseButton button = ButtonOf(event->button());
  const std::uint32_t shift = ShiftOf(event->modifiers(), event->buttons());
  if (Program) Program->MouseUp(button, p.x(), p.y(), shift);
  ViewportValue.SuppressMouseEvents = ProgramRaisesMouseEvents();
  ViewportValue.MouseUp(button, p.x(), p.y(), shift);
  ViewportValue.SuppressMouseEvents = false;
  // Emitted only for releases outside a gesture.
  emit MouseReleased(button);
}

void TGraphicView::mouseDoubleClickEvent(QMouseEvent* event) {
  ClearUpperVectorState();
  const QPoint p = event->position().toPoint();
  // Double clicks go to the program only, never to the viewport.
  if (Program)
    Program->DoubleClick(ButtonOf(event->button()), p.x(), p.y(), ShiftOf(event->modifiers(), event->buttons()));
}

int VirtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace:
      return Key::Backspace;
    case Qt::Key_Tab:
      return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Return;
    case Qt::Key_Shift:
      return Key::Shift;
    case Qt::Key_Control:
      return Key::Control;
    case Qt::Key_Escape:
      return Key::Escape;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Delete:
      return Key::Delete;
    default:
      // Qt's codes for digits and letters are the ASCII codes of the digits and capital letters.
      if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // digits and letters keep their codes
      if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
      // F1 maps to 112 and F24 to 135.
      if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
      return qtKey & 0xFFFF;
  }
}

void TGraphicView::keyPressEvent(QKeyEvent* event) {
  ClearUpperVectorState();
  // Auto-repeats are dropped, so the program sees one KeyDown per press. Key events carry no
  // button state, so the buttons come from QApplication.
  if (Program && !event->isAutoRepeat())
    Program->KeyDown(VirtualKeyOf(event->key()), ShiftOf(event->modifiers(), QApplication::mouseButtons()));
  QWidget::keyPressEvent(event);
}

void TGraphicView::keyReleaseEvent(QKeyEvent* event) {
  ClearUpperVectorState();
  if (Program && !event->isAutoRepeat())
    Program->KeyUp(VirtualKeyOf(event->key()), ShiftOf(event->modifiers(), QApplication::mouseButtons()));
  QWidget::keyReleaseEvent(event);
}

void TGraphicView::wheelEvent(QWheelEvent* event) {
  ClearUpperVectorState();
  // A wheel notch (120) is 30 pixels' worth on each side, about the cursor: up magnifies.
  const int steps = event->angleDelta().y() / 4;
  // A delta under 4 gives no steps and no zoom.
  if (steps == 0) return;
  const double width = std::max(1, Back.width());
  // The divisor is floored at 1, so the factor stays positive even when 2 * steps reaches the
  // width.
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

void TGraphicView::contextMenuEvent(QContextMenuEvent* event) {
  // With no callback set, Qt's own handling applies. Otherwise the callback gets the screen
  // position and the event is accepted.
  if (!OnContextMenu) return QWidget::contextMenuEvent(event);
  OnContextMenu(event->globalPos());
  event->accept();
}

}  // namespace vorlan

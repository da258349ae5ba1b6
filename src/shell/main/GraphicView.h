#pragma once
// The window of the drawing view: it owns the off-screen and the screen images, hands them to the
// view as canvases, forwards size changes, enter/leave and input, and shows the screen image in its
// paint event. All drawing logic is in TQZViewport2D.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"

namespace vorlan {

class TQtCanvas;

class TGraphicView : public QWidget, public TViewportSurface {
  Q_OBJECT

 public:
  explicit TGraphicView(QWidget* parent = nullptr);
  ~TGraphicView() override;

  TQZViewport2D& Viewport() { return ViewportValue; }
  // The interaction program sees every mouse and key message of the view before the view does.
  void SetProgram(TQZPrg2D* program) { Program = program; }
  // The right button's menu (at a global position); the click itself has gone to the program first.
  std::function<void(const QPoint&)> OnContextMenu;
  // Shift + left drag pans and Ctrl + left drag (vertically) zooms, whatever command runs.
  bool DragGesturesEnabled = true;

  // TViewportSurface
  TScreenRect ClientRect() const override;
  TCanvas& OffscreenCanvas() override;
  TCanvas& ScreenCanvas() override;
  void CopyToScreen() override;
  void ScreenChanged() override;

  // The screen image as last shown (for screenshots and tests).
  const QImage& ScreenImage() const { return Front; }

 signals:
  void MouseReleased(vorlan::TMouseButton button);
  void GestureEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void MakeImages(int width, int height);
  // The view's own 2D mouse events, unless the program raised them for this message already.
  bool ProgramRaisesMouseEvents() const;

  enum class TGesture { None, Pan, Zoom };
  TGesture Gesture = TGesture::None;
  QPoint GestureStart;
  QPoint GestureLast;
  TQZPrg2D* Program = nullptr;

  TQZViewport2D ViewportValue;
  QImage Back;
  QImage Front;
  std::unique_ptr<TQtCanvas> BackCanvas;
  std::unique_ptr<TQtCanvas> FrontCanvas;
};

// Mouse buttons and modifiers of a Qt event in the view's terms.
TMouseButton ButtonOf(Qt::MouseButton button);
// The key code the states see for a Qt key.
int VirtualKeyOf(int qtKey);
std::uint32_t ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace vorlan

#pragma once
// The 3D view of the simulation ("frmGlView"): a tool window of its own beside the main window that
// shows the simulated toolpath in space, with the camera buttons on its toolbar ("tbrGLView") and the
// mouse on the scene: the left button turns the camera around its target, Shift with it moves the
// target, Ctrl with it zooms by vertical movement, and the wheel zooms. The scene is drawn with QPainter
// in an orthographic projection (render/Scene3DPainter.h), so it works on any display.
//
// The window owns the path the simulators append to while 3D is on. Closing it empties the path and
// hides the extents box; the main window then unchecks every "3D" box.

#include <QWidget>

#include "nc/Camera3D.h"
#include "nc/SimPath3D.h"
#include "render/Scene3DPainter.h"

class QToolBar;

namespace vorlan {

class TAppContext;

// The drawing area: paints the scene and turns the mouse into camera moves. Until the user zooms or
// pans, the view follows the path: whenever the path (or the shown extents box) reaches further, the
// camera fits all of it into the view again, so that a simulation shows whole from the start.
class TGlSceneView : public QWidget {
  Q_OBJECT

 public:
  TGlSceneView(TCamera3D& camera, TSimPath3D& path, QWidget* parent = nullptr);
  void SetBackground(const QColor& colour);
  bool Following() const { return Follow; }
  // Following on fits the view at the next paint.
  void SetFollowing(bool on);
  // What the view fits: the path and the extents box when it is shown.
  TBox3D SceneBox() const;
  const QColor& Background() const { return BackgroundColour; }
  const TScene3DPainter& ScenePainter() const { return Painter; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  TCamera3D& Camera;
  TSimPath3D& Path;
  TScene3DPainter Painter;
  QColor BackgroundColour{128, 128, 128};
  QPoint Last;
  bool Dragging = false;
  bool Follow = true;
  TBox3D Fitted;  // the box the view was last fitted to while following
};

class TGlViewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TGlViewWindow(TAppContext& context, QWidget* parent = nullptr);

  TCamera3D& Camera() { return CameraValue; }
  TSimPath3D& Path() { return PathValue; }
  TGlSceneView& Scene() const { return *SceneView; }
  // The background of the scene: the configured background colour of the views.
  void ApplyConfiguration();

  // The toolbar's buttons.
  void ZoomIn();
  void ZoomBack();
  // Fits the path and the extents box (when shown) into the view.
  void AutoZoom();
  void ViewFront();
  void ViewTop();
  void ViewSide();
  void ViewIso();

 signals:
  // The window was closed (by its close button or by the main window); the path is already empty.
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CameraMoved();

  TAppContext& Context;
  TCamera3D CameraValue;
  TSimPath3D PathValue;
  bool TitleSaysCut = false;
  QToolBar* Toolbar = nullptr;
  TGlSceneView* SceneView = nullptr;
};

}  // namespace vorlan

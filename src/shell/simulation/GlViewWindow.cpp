/*
 * Builds the 3D window: a toolbar of camera commands above a scene widget that paints the
 * simulated path with a QPainter. The window owns the camera and the path and passes both by
 * reference to the scene view, so each toolbar button changes the camera and then asks the view to
 * repaint. While following, each paint compares the scene box with the box last fitted and fits
 * the camera again only when they differ. Zoom, pan and wheel turn following off, and Zoom all or
 * closing the window turn it on again. The path's change callback repaints the view and keeps the
 * title in step with whether the path was cut short.
 */
#include "shell/simulation/GlViewWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "shell/main/Icons.h"

namespace vorlan {

namespace {

constexpr int WindowWidth = 600;
constexpr int WindowHeight = 450;
// One notch of a common wheel.
constexpr double WheelNotch = 120;

}  // namespace

TGlSceneView::TGlSceneView(TCamera3D& camera, TSimPath3D& path, QWidget* parent)
    : QWidget(parent), Camera(camera), Path(path) {
  setObjectName("GLSceneViewer1");
  // Qt does not erase the widget before each paint; the painter is given the background colour to
  // draw with.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::WheelFocus);
  setMinimumSize(100, 80);
}

void TGlSceneView::SetBackground(const QColor& colour) {
  // ApplyConfiguration runs on every show, so an unchanged colour skips the repaint.
  if (colour == BackgroundColour) return;
  BackgroundColour = colour;
  update();
}

void TGlSceneView::SetFollowing(bool on) {
  Follow = on;
  // Clearing Fitted here as well means that turning following on later fits again instead of
  // comparing against an old box.
  Fitted = {};
  update();
}

TBox3D TGlSceneView::SceneBox() const {
  TBox3D box = Path.Bounds();
  if (Path.BoxShown()) box.Add(Path.Box());
  return box;
}

void TGlSceneView::paintEvent(QPaintEvent*) {
  // The viewport is set first so that a fit below uses the widget's current size.
  Camera.SetViewport(width(), height());
  if (Follow) {
    const TBox3D box = SceneBox();
    // The comparison is exact and field by field: any growth of the path or box triggers a fit,
    // and an unchanged box keeps the user's orbit.
    const auto same = [](const TBox3D& a, const TBox3D& b) {
      return a.Min.X == b.Min.X && a.Min.Y == b.Min.Y && a.Min.Z == b.Min.Z && a.Max.X == b.Max.X &&
             a.Max.Y == b.Max.Y && a.Max.Z == b.Max.Z;
    };
    // An empty box (nothing played yet) leaves the camera where it is.
    if (!box.Empty() && !same(box, Fitted)) {
      Camera.Fit(box);
      Fitted = box;
    }
  }
  QPainter painter(this);
  Painter.Paint(painter, Camera, Path, BackgroundColour);
}

void TGlSceneView::resizeEvent(QResizeEvent* event) {
  Camera.SetViewport(width(), height());
  Fitted = {};  // a new size: fitted again when following
  QWidget::resizeEvent(event);
}

void TGlSceneView::mousePressEvent(QMouseEvent* event) {
  // Only a left press starts a drag, and the press point is where the first move measures from.
  Last = event->position().toPoint();
  Dragging = event->button() == Qt::LeftButton;
}

void TGlSceneView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint moved = at - Last;
  Last = at;
  // Last is updated before this return, so moves without a drag do not pile up into a jump when a
  // drag begins.
  if (!Dragging || !(event->buttons() & Qt::LeftButton) || moved.isNull()) return;
  // Ctrl is tested before Shift, so with both held the drag zooms; zoom and pan end following,
  // orbit keeps it.
  if (event->modifiers() & Qt::ControlModifier) {
    Camera.DragZoom(moved.y());
    Follow = false;
  } else if (event->modifiers() & Qt::ShiftModifier) {
    Camera.Pan(moved.x(), moved.y());
    Follow = false;
  } else {
    Camera.Orbit(moved.x(), moved.y());
  }
  update();
}

void TGlSceneView::mouseReleaseEvent(QMouseEvent* event) {
  Last = event->position().toPoint();
  if (event->button() == Qt::LeftButton) Dragging = false;
}

void TGlSceneView::wheelEvent(QWheelEvent* event) {
  // angleDelta counts eighths of a degree, so one common notch of 120 gives 1 step and a touchpad
  // delta of 30 gives 0.25; a horizontal-only scroll gives 0 and changes nothing.
  const double steps = event->angleDelta().y() / WheelNotch;
  if (steps != 0) {
    Camera.WheelZoom(steps);
    Follow = false;
    update();
  }
  // The wheel is accepted even when it gives no steps, so it is not passed on to the parent.
  event->accept();
}

TGlViewWindow::TGlViewWindow(TAppContext& context, QWidget* parent) : QWidget(parent, Qt::Tool), Context(context) {
  setObjectName("frmGlView");
  setWindowTitle("3D view");
  resize(WindowWidth, WindowHeight);

  Toolbar = new QToolBar("3D view", this);
  Toolbar->setObjectName("tbrGLView");
  Toolbar->setIconSize(QSize(20, 20));
  // Each button is bound to a window method through a member pointer, so every button runs the
  // same code path as a direct call.
  auto add = [this](const char* name, const char* icon, const char* text, void (TGlViewWindow::*run)()) {
    auto* action = new QAction(CommandIcon(icon), text, this);
    action->setObjectName(name);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    Toolbar->addAction(action);
  };
  add("sbtGlZoomIn", "zoom-in", "Zoom in", &TGlViewWindow::ZoomIn);
  add("sbtGlZoomBack", "zoom-back", "Zoom back", &TGlViewWindow::ZoomBack);
  add("sbtGlAutoZoom", "zoom-all", "Zoom all", &TGlViewWindow::AutoZoom);
  Toolbar->addSeparator();
  add("sbtGlFront", "view-front", "Front", &TGlViewWindow::ViewFront);
  add("sbtGlTop", "view-top", "Top", &TGlViewWindow::ViewTop);
  add("sbtGlSide", "view-side", "Side", &TGlViewWindow::ViewSide);
  add("sbtGlIso", "view-iso", "Iso", &TGlViewWindow::ViewIso);

  // The camera and path members are already constructed here, so the view can hold references to
  // them.
  SceneView = new TGlSceneView(CameraValue, PathValue, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Toolbar);
  layout->addWidget(SceneView, 1);

  // The callback is set only after SceneView exists, because the callback dereferences it.
  PathValue.OnChanged = [this] {
    SceneView->update();
    // A path too long to keep shows its beginning, and the title says so.
    if (PathValue.CutShort() != TitleSaysCut) {
      TitleSaysCut = PathValue.CutShort();
      setWindowTitle(TitleSaysCut ? QStringLiteral("3D view (the path's first %1 points)").arg(TSimPath3D::MaxNodes)
                                  : QStringLiteral("3D view"));
    }
  };
  // This must come after SceneView is created, since it sets the view's background.
  ApplyConfiguration();
}

void TGlViewWindow::ApplyConfiguration() {
  const TColorRef c = Context.Config().BackgroundColor;
  SceneView->SetBackground(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
}

void TGlViewWindow::CameraMoved() {
  SceneView->update();
}

void TGlViewWindow::ZoomIn() {
  SceneView->SetFollowing(false);
  CameraValue.ZoomIn();
  CameraMoved();
}

void TGlViewWindow::ZoomBack() {
  SceneView->SetFollowing(false);
  CameraValue.ZoomBack();
  CameraMoved();
}

void TGlViewWindow::AutoZoom() {
  TBox3D box = SceneView->SceneBox();
  if (box.Empty()) {
    // Nothing played: the axis marker at the origin.
    const double m = PathValue.MarkerScale();
    // A box from the origin to (m, m, m) fits the marker; with a scale of 10 the view fits a cube
    // with sides of 10.
    box.Add(TVector3D{0, 0, 0});
    box.Add(TVector3D{m, m, m});
  }
  // The viewport is set here because the view may not have painted at its current size yet.
  CameraValue.SetViewport(SceneView->width(), SceneView->height());
  CameraValue.Fit(box);
  // And the view follows the path again as it grows.
  SceneView->SetFollowing(true);
  CameraMoved();
}

void TGlViewWindow::ViewFront() {
  CameraValue.ViewFront();
  CameraMoved();
}

void TGlViewWindow::ViewTop() {
  CameraValue.ViewTop();
  CameraMoved();
}

void TGlViewWindow::ViewSide() {
  CameraValue.ViewSide();
  CameraMoved();
}

void TGlViewWindow::ViewIso() {
  CameraValue.ViewIso();
  CameraMoved();
}

void TGlViewWindow::showEvent(QShowEvent* event) {
  // The captions are read each time the window shows, as the other small windows do.
  if (Context.Language().File()) ApplyLanguage(*this, Context.Language(), Context.Services());
  ApplyConfiguration();
  QWidget::showEvent(event);
}

void TGlViewWindow::closeEvent(QCloseEvent* event) {
  // The path is emptied before Closed is emitted, and following is turned on again so a reopened
  // window fits the next path.
  PathValue.HideBox();
  PathValue.Clear();
  SceneView->SetFollowing(true);
  QWidget::closeEvent(event);
  emit Closed();
}

}  // namespace vorlan

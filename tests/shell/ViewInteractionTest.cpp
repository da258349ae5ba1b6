// The view of the main window driven as a user would: keys and mouse on the real widget.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "interaction/QZViewport2D.h"
#include "interaction/ViewTasks.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Each test builds its own 800 by 600 main window holding one line from (0, 0) to (100, 100),
// zoomed to that square, so world points map to known pixels before any key or mouse event is
// sent.
struct ViewInteraction : ::testing::Test {
  ViewInteraction() {
    window.resize(800, 600);
    window.show();
    // Waiting for exposure means the events and the zoom below act on a shown widget with its real
    // size.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Document().AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(100, 100)));
    window.Viewport().ZoomWindow(MakeRect2D(0, 0, 100, 100));
  }
  // Rounds the world point's screen position to the nearest pixel, so a screen x of 120.6 becomes
  // pixel 121.
  QPoint Pixel(double x, double y) {
    const TPoint2D p = window.Viewport().WorldToScreen(MakePoint2D(x, y));
    return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
  // The pixel goes in with a third coordinate of 1 and the result is normalized back to a plain
  // point.
  TPoint2D World(QPoint p) {
    return NormalizePoint2D(window.Viewport().ScreenToWorld({double(p.x()), double(p.y()), 1}));
  }
  // The members are built in the order they are declared: context takes the services and the
  // temporary directory, and window takes context.
  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TMainWindow window{context};
};

// Ctrl+F1 starts zoom by window; two clicks at world (20, 20) and (40, 30) pick the corners, after
// which the command returns to idle.
TEST_F(ViewInteraction, ZoomByWindowWithTwoClicks) {
  QTest::keyClick(&window, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(window.Program().CurrentOperation(), &TCADPrgZoomArea::StaticClass());
  TGraphicView& view = window.GraphicView();
  const QPoint a = Pixel(20, 20), b = Pixel(40, 30);
  QTest::mouseClick(&view, Qt::LeftButton, {}, a);
  QTest::mouseMove(&view, b);
  QTest::mouseClick(&view, Qt::LeftButton, {}, b);
  const TRect2D v = window.Viewport().VisualRect();
  // Half a unit allows for pixel rounding, and the right edge gets only a lower bound because the
  // shown area may be larger than the picked one.
  EXPECT_NEAR(v.Left(), 20, 0.5);
  EXPECT_NEAR(v.Bottom(), 20, 0.5);
  EXPECT_GE(v.Right(), 39.5);
  EXPECT_EQ(window.Program().CurrentOperation(), &TCADIdleState::StaticClass());
}

TEST_F(ViewInteraction, WheelShiftDragAndCtrlDragZoomAndPan) {
  TGraphicView& view = window.GraphicView();
  const QPoint at = Pixel(30, 60);
  const TPoint2D under = World(at);
  const double width = window.Viewport().VisualRect().Right() - window.Viewport().VisualRect().Left();
  // A wheel delta of 240 zooms in about the cursor: the view narrows while the world point under
  // the cursor stays within half a unit.
  QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_LT(window.Viewport().VisualRect().Right() - window.Viewport().VisualRect().Left(), width);
  EXPECT_NEAR(World(at).X, under.X, 0.5);  // about the cursor

  const TRect2D before = window.Viewport().VisualRect();
  // Shift with the left button pans: dragging 40 pixels to the right lowers the world X of the
  // visible rectangle's left edge.
  QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, Pixel(50, 50));
  QTest::mouseMove(&view, Pixel(50, 50) + QPoint(40, 0));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::ShiftModifier, Pixel(50, 50) + QPoint(40, 0));
  EXPECT_LT(window.Viewport().VisualRect().Left(), before.Left());  // dragged right: the drawing moved right

  const double w1 = window.Viewport().VisualRect().Right() - window.Viewport().VisualRect().Left();
  const QPoint start = Pixel(50, 50);
  // Ctrl with the left button zooms: dragging 60 pixels up makes the visible width smaller.
  QTest::mousePress(&view, Qt::LeftButton, Qt::ControlModifier, start);
  QTest::mouseMove(&view, start + QPoint(0, -60));  // up: magnify
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, start + QPoint(0, -60));
  EXPECT_LT(window.Viewport().VisualRect().Right() - window.Viewport().VisualRect().Left(), w1);
}

TEST_F(ViewInteraction, PanFromTheToolbarEndsWhenTheButtonComesUpAndEscapeCancels) {
  // The toolbar pan starts a real-time pan; a 50-pixel drag to the left raises the left edge, and
  // releasing the button ends the command.
  window.PanCommand();
  EXPECT_EQ(window.Program().CurrentOperation(), &TCADPrgRealTimePan::StaticClass());
  TGraphicView& view = window.GraphicView();
  const TRect2D before = window.Viewport().VisualRect();
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 200));
  QTest::mouseMove(&view, QPoint(150, 200));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 200));
  EXPECT_GT(window.Viewport().VisualRect().Left(), before.Left());
  EXPECT_EQ(window.Program().CurrentOperation(), &TCADIdleState::StaticClass());

  // Escape right after Ctrl+F1 leaves zoom by window with no clicks made.
  QTest::keyClick(&window, Qt::Key_F1, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(window.Program().CurrentOperation(), &TCADIdleState::StaticClass());
}

TEST_F(ViewInteraction, CoordinatesAndSnapModesInTheStatusBar) {
  TGraphicView& view = window.GraphicView();
  QTest::mouseMove(&view, Pixel(25, 75));
  auto* coord = window.findChild<QLabel*>("statusBarCoord");
  ASSERT_NE(coord, nullptr);
  // Only the start of the label is checked, so the number's decimals do not matter.
  EXPECT_TRUE(coord->text().startsWith("X: 2"));
  // SetSnapMode takes an index: here 5 gives Auto and 0 gives None.
  window.SetSnapMode(5);
  EXPECT_EQ(window.Program().ObjectSnapMode, SnapMode::Auto);
  window.SetSnapMode(0);
  EXPECT_EQ(window.Program().ObjectSnapMode, SnapMode::None);
  window.SetGridSnap(true);
  EXPECT_TRUE(window.Program().UseSnap);
}

}  // namespace
}  // namespace vorlan

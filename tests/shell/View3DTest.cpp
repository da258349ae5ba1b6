// The 3D view of the simulation: the "3D" box of the simulation page opens the window, the moves played
// while it shows become its path, its limits show the extents box, closing it unchecks every "3D" box and
// empties the path; its view buttons and the mouse move the camera.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SimulationWindow.h"
#include "nc/Camera3D.h"
#include "nc/SimPath3D.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/GlViewWindow.h"
#include "shell/simulation/SimulatePanel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Up, down, a contour line and an arc at Z -1, up again, then a drilled hole at (20, 20) from R 2 to -3.
const char* const View3DProgram =
    "%\n(TLDIA=2)\nG0 Z2.000\nG0 X0.000 Y0.000\nG1 Z-1.000 F25\nG1 X0.000 Y5.000 F50\n"
    "G3 X5.000 Y10.000 I5.000 J5.000\nG0 Z2.000\nG81 X20 Y20 Z-3 R2\nG80\n%\n";

struct View3D : test::TSimulationWindow {
  View3D() : TSimulationWindow(View3DProgram) { EXPECT_TRUE(window.SimulateProgram(program)); }
  TSimulatePanel& Panel() { return window.SimulatePanel(); }
  QCheckBox* Box() { return window.ToolWindow().findChild<QCheckBox*>("chkSim3d"); }
  TGlViewWindow& Glv() { return window.View3D(); }
  TCamera3D& Camera() { return window.View3D().Camera(); }
  void PlayToTheEnd() {
    window.ToolWindow().findChild<QPushButton*>("sbtPlay")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Panel().Playing(); }, 10000));
  }
  void Trigger(const char* action) {
    auto* a = Glv().findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  // Pixels of the scene close to a colour (the lines are antialiased).
  int PixelsNear(QRgb colour) {
    const QImage image = Glv().Scene().grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        count += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                         std::abs(qBlue(p) - qBlue(colour)) < 60
                     ? 1
                     : 0;
      }
    return count;
  }
};

TEST_F(View3D, TheBoxOpensTheWindowWhichTakesThePlayedMoves) {
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->text(), "3D");
  EXPECT_FALSE(Box()->isChecked());
  EXPECT_FALSE(window.View3DShown());
  // Played while the view is hidden: nothing is kept for it.
  PlayToTheEnd();
  EXPECT_EQ(Glv().Path().Count(), 0u);

  Box()->click();
  ASSERT_TRUE(window.View3DShown());
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&Glv()));
  // The extents of that play scale the marker at once.
  EXPECT_NEAR(Glv().Path().MarkerScale(), std::hypot(20, 20) / 10, 1e-5);
  EXPECT_TRUE(Glv().isWindow());
  EXPECT_EQ(Glv().size(), QSize(600, 450));
  // Its texts come from the language file as it shows.
  EXPECT_EQ(Glv().windowTitle(), "3D view");
  EXPECT_EQ(Glv().findChild<QAction*>("sbtGlIso")->toolTip(), "Isometric view");
  EXPECT_EQ(Glv().findChild<QToolBar*>("tbrGLView")->actions().size(), 8);  // seven buttons and a separator
  EXPECT_TRUE(Panel().Simulator().Feeds(Glv().Path()));

  PlayToTheEnd();
  const TSimPath3D& path = Glv().Path();
  // The start, two rapids up and across, the plunge and the line, fifty along the arc, the rapid up, and
  // the hole: across, down at feed, back up.
  ASSERT_EQ(path.Count(), 1u + 4 + 50 + 1 + 3);
  EXPECT_EQ(path.Nodes()[3].Colour, PathFeedColor);
  EXPECT_FLOAT_EQ(path.Nodes()[3].Z, -1);
  EXPECT_EQ(path.Nodes()[56].Colour, PathRapidColor);
  EXPECT_FLOAT_EQ(path.Nodes()[58].Z, 2);
  EXPECT_FLOAT_EQ(path.Nodes()[57].Z, -3);
  // The view follows the path: both colours show.
  EXPECT_GT(PixelsNear(qRgb(255, 255, 0)), 20);
  EXPECT_GT(PixelsNear(qRgb(0, 255, 255)), 200);

  // To start clears the path with the drawing.
  window.ToolWindow().findChild<QPushButton*>("sbtToStart")->click();
  EXPECT_EQ(path.Count(), 0u);
  PlayToTheEnd();
  EXPECT_EQ(path.Count(), 59u);
}

TEST_F(View3D, ClosingUnchecksEveryBoxAndEmptiesThePath) {
  // A second "3D" box with a simulator of its own, as the G-code editor's dock has.
  QCheckBox other("3D");
  TLeggeGCode reader;
  TSimulatore2D otherSim(reader);
  window.Attach3DBox(other, otherSim);
  EXPECT_FALSE(otherSim.Feeds(Glv().Path()));  // the view is hidden

  other.click();  // either box shows the view, and both follow
  ASSERT_TRUE(window.View3DShown());
  EXPECT_TRUE(Box()->isChecked());
  EXPECT_TRUE(Panel().Simulator().Feeds(Glv().Path()));
  EXPECT_TRUE(otherSim.Feeds(Glv().Path()));
  PlayToTheEnd();
  window.ToolWindow().findChild<QPushButton*>("sbtIsoLimits")->click();
  ASSERT_TRUE(Glv().Path().BoxShown());
  EXPECT_GT(Glv().Path().Count(), 0u);

  // The window's own close button.
  Glv().close();
  EXPECT_FALSE(window.View3DShown());
  EXPECT_FALSE(Box()->isChecked());
  EXPECT_FALSE(other.isChecked());
  EXPECT_FALSE(Panel().Simulator().Feeds(Glv().Path()));
  EXPECT_FALSE(otherSim.Feeds(Glv().Path()));
  EXPECT_EQ(Glv().Path().Count(), 0u);
  EXPECT_FALSE(Glv().Path().BoxShown());

  // Unchecking a box closes it the same way.
  Box()->click();
  ASSERT_TRUE(window.View3DShown());
  EXPECT_TRUE(other.isChecked());
  window.ToolWindow().findChild<QPushButton*>("sbtToStart")->click();
  PlayToTheEnd();
  EXPECT_GT(Glv().Path().Count(), 0u);
  Box()->click();
  EXPECT_FALSE(window.View3DShown());
  EXPECT_FALSE(other.isChecked());
  EXPECT_EQ(Glv().Path().Count(), 0u);
}

TEST_F(View3D, TheLimitsShowTheExtentsBox) {
  Box()->click();
  PlayToTheEnd();
  auto* limits = window.ToolWindow().findChild<QPushButton*>("sbtIsoLimits");
  limits->click();
  const TSimPath3D& path = Glv().Path();
  ASSERT_TRUE(path.BoxShown());
  EXPECT_DOUBLE_EQ(path.Box().Min.X, 0);
  EXPECT_DOUBLE_EQ(path.Box().Max.X, 20);
  EXPECT_DOUBLE_EQ(path.Box().Max.Y, 20);
  EXPECT_DOUBLE_EQ(path.Box().Min.Z, -3);
  EXPECT_DOUBLE_EQ(path.Box().Max.Z, 2);
  limits->click();
  EXPECT_FALSE(path.BoxShown());
  // The page going takes the limits and the box with it.
  limits->click();
  ASSERT_TRUE(path.BoxShown());
  window.ToolWindow().HideNow();
  EXPECT_FALSE(path.BoxShown());
  // So does the main window's call, for any limits button.
  window.ShowExtentsBox(true, Panel().Simulator().Extents());
  EXPECT_TRUE(path.BoxShown());
  window.ShowExtentsBox(false, Panel().Simulator().Extents());
  EXPECT_FALSE(path.BoxShown());
}

TEST_F(View3D, ViewButtonsMoveTheCameraAtItsDistance) {
  window.SetView3DShown(true);
  const double d = Camera().Distance();
  const TVector3D target = Camera().Target();
  struct TCase {
    const char* Action;
    TVector3D Offset;
  };
  const double k = 0.57735 * d;
  const TCase cases[] = {
      {"sbtGlFront", {0, -d, 0}}, {"sbtGlTop", {0, -0.00001, d}}, {"sbtGlSide", {d, 0, 0}}, {"sbtGlIso", {k, -k, k}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    Trigger(c.Action);
    const TVector3D offset = Camera().Position() - Camera().Target();
    EXPECT_NEAR(offset.X, c.Offset.X, 1e-9);
    EXPECT_NEAR(offset.Y, c.Offset.Y, 1e-9);
    EXPECT_NEAR(offset.Z, c.Offset.Z, 1e-9);
    EXPECT_NEAR(Camera().Target().X, target.X, 1e-12);
  }
  const double scale = Camera().SceneScale();
  Trigger("sbtGlZoomIn");
  EXPECT_DOUBLE_EQ(Camera().SceneScale(), scale * 1.25);
  Trigger("sbtGlZoomBack");
  EXPECT_DOUBLE_EQ(Camera().SceneScale(), scale * 1.25 * 0.75);
  EXPECT_FALSE(Glv().Scene().Following());
  // Zoom all puts every node of the path into the view.
  Box()->setChecked(true);
  PlayToTheEnd();
  Trigger("sbtGlAutoZoom");
  EXPECT_TRUE(Glv().Scene().Following());
  const TProjection3D projection = Camera().Projection();
  for (const TPathNode3D& n : Glv().Path().Nodes()) {
    const TPointXY p = projection.Apply(n.Point());
    EXPECT_GE(p.X, 0);
    EXPECT_LE(p.X, Glv().Scene().width());
    EXPECT_GE(p.Y, 0);
    EXPECT_LE(p.Y, Glv().Scene().height());
  }
}

TEST_F(View3D, MouseTurnsPansAndZooms) {
  window.SetView3DShown(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Glv()));
  QWidget* scene = &Glv().Scene();
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), scene->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(scene, &event);
  };
  auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
  };
  Trigger("sbtGlFront");
  const double d = Camera().Distance();
  // Left drag: a quarter turn for ninety pixels, around the target.
  drag({100, 100}, {190, 100}, Qt::NoModifier);
  TVector3D offset = Camera().Position() - Camera().Target();
  EXPECT_NEAR(offset.X, -d, 1e-6);
  EXPECT_NEAR(offset.Y, 0, 1e-6);
  EXPECT_TRUE(Glv().Scene().Following());  // turning keeps following the path
  // Shift: the target follows the mouse.
  const TVector3D target = Camera().Target();
  const TPointXY before = Camera().Project({1, 2, 3});
  drag({100, 100}, {130, 80}, Qt::ShiftModifier);
  const TPointXY after = Camera().Project({1, 2, 3});
  EXPECT_NEAR(after.X - before.X, 30, 1e-6);
  EXPECT_NEAR(after.Y - before.Y, -20, 1e-6);
  EXPECT_GT(Length3D(Camera().Target() - target), 0);
  EXPECT_FALSE(Glv().Scene().Following());
  // The wheel: one notch forward 1.25, one back 0.8.
  const double scale = Camera().SceneScale();
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(100, 100), scene->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scene, &event);
  };
  wheel(120);
  EXPECT_DOUBLE_EQ(Camera().SceneScale(), scale * 1.25);
  wheel(-120);
  wheel(-120);
  EXPECT_NEAR(Camera().SceneScale(), scale * 0.8, 1e-12);
  // Ctrl: upwards zooms in, by a step for twenty pixels.
  drag({100, 100}, {100, 60}, Qt::ControlModifier);
  EXPECT_NEAR(Camera().SceneScale(), scale * 0.8 * 1.25 * 1.25, 1e-12);
  // Moves without the button held move nothing.
  const TVector3D position = Camera().Position();
  send(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_NEAR(Length3D(Camera().Position() - position), 0, 1e-12);
}

}  // namespace
}  // namespace vorlan

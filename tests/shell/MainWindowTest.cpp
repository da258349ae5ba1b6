#include "shell/MainWindow.h"

#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(MainWindow, OpensWithTitleDrawingAreaAndStatusBarAndCloses) {
  auto* window = new TMainWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<TMainWindow> guard(window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), "Vorlan");
  ASSERT_NE(window->DrawingArea(), nullptr);
  EXPECT_TRUE(window->DrawingArea()->isVisible());
  EXPECT_GT(window->DrawingArea()->width(), 0);
  EXPECT_TRUE(window->statusBar()->isVisible());
  EXPECT_TRUE(window->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

}  // namespace
}  // namespace vorlan

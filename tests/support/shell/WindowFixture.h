#pragma once
// The main window of a widget test and the small acts such tests share: a click at a point of the
// drawing, a widget found by its object name, the drawing's saved bytes, text typed into a field.

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QTest>

#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "support/DocumentBytes.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan::test {

// The pixel of the drawing view that shows the world point (x, y).
inline QPoint ViewPixel(TMainWindow& window, double x, double y) {
  const TPoint2D p = window.Viewport().WorldToScreen(MakePoint2D(x, y));
  return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
}

// A left click at the world point (x, y), the mouse moved there first as a hand would. Events still
// waiting are delivered before, so the view has taken the size a panel that just showed left it.
inline void ClickAt(TMainWindow& window, double x, double y) {
  QCoreApplication::processEvents();
  const QPoint pixel = ViewPixel(window, x, y);
  QTest::mouseMove(&window.GraphicView(), pixel);
  QTest::mouseClick(&window.GraphicView(), Qt::LeftButton, {}, pixel);
}

// The descendant of root with this object name; a missing one fails the test.
template <typename T = QAction>
T* Find(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The class name of the interaction program's current state.
inline std::string StateName(TMainWindow& window) {
  return std::string(window.Program().CurrentState()->Class().Name);
}

// Replaces the text of a field as a user selecting it all and typing would.
inline void TypeInto(QLineEdit* box, const char* text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

// A fresh user folder, scripted answers to every question, a program folder (the built one unless a
// test names another) and the window, not shown yet.
struct TWindowTest : ::testing::Test {
  explicit TWindowTest(std::string folder = VORLAN_PROGRAM_DIR) : programFolder(std::move(folder)) {}
  // Shows the window at 900 x 700, as most widget tests see it.
  void ShowWindow() {
    window.resize(900, 700);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // ... with the drawing view zoomed to the box.
  void ShowWindow(const TRect2D& view) {
    ShowWindow();
    window.Viewport().ZoomWindow(view);
  }
  QPoint Pixel(double x, double y) { return ViewPixel(window, x, y); }
  void ClickAt(double x, double y) { test::ClickAt(window, x, y); }
  template <typename T = QAction>
  T* Find(const char* name) {
    return test::Find<T>(window, name);
  }
  // A widget of the tool window's pages (the main window may hold another of the same name).
  template <typename T>
  T* InTools(const char* name) {
    return test::Find<T>(window.ToolWindow(), name);
  }
  std::string State() { return StateName(window); }
  std::string Bytes() { return SavedBytes(window.Document()); }
  void Type(const char* field, const char* text) { TypeInto(Find<QLineEdit>(field), text); }

  std::string programFolder;
  TTempDir user;
  TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), programFolder};
  TMainWindow window{context};
};

}  // namespace vorlan::test

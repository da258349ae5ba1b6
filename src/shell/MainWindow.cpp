#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>

#include "shell/AppContext.h"
#include "shell/ApplyLanguage.h"

namespace vorlan {

TMainWindow::TMainWindow(TAppContext& appContext, QWidget* parent) : QMainWindow(parent), context(appContext) {
  setObjectName("frmMain");
  setWindowTitle("Vorlan");
  resize(1024, 720);

  drawingArea = new QWidget(this);
  drawingArea->setObjectName("GraphicView");
  drawingArea->setAutoFillBackground(true);
  QPalette palette = drawingArea->palette();
  palette.setColor(QPalette::Window, Qt::black);
  drawingArea->setPalette(palette);
  drawingArea->setMinimumSize(200, 150);
  setCentralWidget(drawingArea);

  statusText = new QLabel(this);
  statusText->setObjectName("StatusBarMess");
  statusBar()->addWidget(statusText, 1);
  statusBar()->setObjectName("StatusBar");

  ApplyLanguage(*this, context.Language(), context.Services());
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::closeEvent(QCloseEvent* event) {
  // A failed save is reported by the context; the window closes all the same, since the user can do
  // nothing about it here and the settings of this run are lost either way.
  context.SaveConfig();
  QMainWindow::closeEvent(event);
}

}  // namespace vorlan

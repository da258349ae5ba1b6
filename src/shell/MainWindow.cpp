#include "shell/MainWindow.h"

#include <QLabel>
#include <QPalette>
#include <QStatusBar>

namespace vorlan {

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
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
  statusBar()->addWidget(statusText, 1);
  statusBar()->setObjectName("StatusBar");
}

TMainWindow::~TMainWindow() = default;

}  // namespace vorlan

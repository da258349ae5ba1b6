#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>

#include <exception>
#include <filesystem>

#include "platform/Stream.h"
#include "platform/UserServices.h"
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

  LocalCad = std::make_unique<TQZCmp2D>();
  LocalCad->OnMessage = [this](const std::string& message) {
    context.Services().MessageBox(message, "Vorlan", TMessageIcon::Warning, TMessageButtons::Ok);
  };
  LocalCad->SetDefaultLayersColor(context.Config().DefLayersColor);
  LoadBlockLibrary();

  ApplyLanguage(*this, context.Language(), context.Services());
}

void TMainWindow::LoadBlockLibrary() {
  const std::string file = (std::filesystem::path(context.ProgramFolder()) / "Library.blk").string();
  if (!std::filesystem::exists(file)) return;  // an installation without a library has no blocks to offer
  try {
    TFileStream stream(file, TFileStream::TMode::Read);
    LocalCad->LoadLibrary(stream);
  } catch (const std::exception& e) {
    context.Services().MessageBox(file + ": " + e.what(), "Vorlan", TMessageIcon::Warning, TMessageButtons::Ok);
  }
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::closeEvent(QCloseEvent* event) {
  // A failed save is reported by the context; the window closes all the same, since the user can do
  // nothing about it here and the settings of this run are lost either way.
  context.SaveConfig();
  QMainWindow::closeEvent(event);
}

}  // namespace vorlan

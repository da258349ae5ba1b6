#pragma once
// The main window: the drawing area in the middle, the status bar below. It takes its texts from the
// language file when it is built and writes the configuration back when it closes.

#include <QMainWindow>

#include <memory>

#include "model/QZCmp2D.h"

class QCloseEvent;
class QLabel;

namespace vorlan {

class TAppContext;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWindow(TAppContext& context, QWidget* parent = nullptr);
  ~TMainWindow() override;

  QWidget* DrawingArea() const { return drawingArea; }
  // The drawing of this window (LocalCad), for the whole life of the program.
  TQZCmp2D& Document() { return *LocalCad; }
  QLabel* StatusLabel() const { return statusText; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadBlockLibrary();

  TAppContext& context;
  std::unique_ptr<TQZCmp2D> LocalCad;
  QWidget* drawingArea = nullptr;
  QLabel* statusText = nullptr;
};

}  // namespace vorlan

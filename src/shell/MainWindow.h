#pragma once
// The main window: the drawing area in the middle, the status bar below.

#include <QMainWindow>

class QLabel;

namespace vorlan {

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  QWidget* DrawingArea() const { return drawingArea; }

 private:
  QWidget* drawingArea = nullptr;
  QLabel* statusText = nullptr;
};

}  // namespace vorlan

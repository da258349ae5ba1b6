#pragma once
// The main window: the drawing area in the middle, the status bar below. It takes its texts from the
// language file when it is built and writes the configuration back when it closes.

#include <QMainWindow>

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
  QLabel* StatusLabel() const { return statusText; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TAppContext& context;
  QWidget* drawingArea = nullptr;
  QLabel* statusText = nullptr;
};

}  // namespace vorlan

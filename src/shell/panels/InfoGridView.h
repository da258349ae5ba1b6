#pragma once
// The command parameter panel on screen: the group box "grpInfoEdit" with the string grid "SGInfoEdit"
// (row titles in the vertical header, one or two data columns) and the polyline and spline buttons. It
// only mirrors the TInfoEdit model and hands cell edits and button clicks back to it.

#include <QGroupBox>

#include <vector>

class QPushButton;
class QTableWidget;

namespace vorlan {

class TInfoEdit;

class TInfoGridView : public QGroupBox {
  Q_OBJECT

 public:
  TInfoGridView(TInfoEdit& model, QWidget* parent = nullptr);
  ~TInfoGridView() override;

  QTableWidget* Grid() const { return GridWidget; }
  const std::vector<QPushButton*>& Buttons() const { return ButtonWidgets; }
  // Copies the model into the widgets.
  void Refresh();
  // The model is going: an edit still open (committed when the window closes) no longer reaches it.
  void Detach() { Detached = true; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static constexpr int RowHeight = 24;
  int GridWidth() const;

  TInfoEdit& Model;
  QTableWidget* GridWidget = nullptr;
  std::vector<QPushButton*> ButtonWidgets;
  bool Refreshing = false;
  bool Detached = false;
};

}  // namespace vorlan

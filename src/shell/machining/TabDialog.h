#pragma once
// The tab dialog ("frmCncTab") of a contour operation, opened from the contour page and shown on top:
// the tab shape (full height; the thickness box shows the configured tab height), the common tab width,
// the button that starts placing tabs with the mouse and the list of the tabs with its menu (delete one,
// delete all). Partial tabs and automatic placement have no behaviour and stay disabled. What the
// dialog asks for, the main window does through the callbacks.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vorlan {

class TTabDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTabDialog(QWidget* parent = nullptr);

  // Shows the tab lines, the width and the tab height.
  void Fill(const std::vector<std::string>& lines, double width, double tabHeight);
  void AddLine(const std::string& line);

  std::function<void()> OnPlace;
  std::function<void(double width)> OnWidthChanged;
  std::function<void(double height)> OnHeightChanged;
  std::function<void(int index)> OnSelect;
  std::function<void(int index)> OnDelete;
  std::function<void()> OnDeleteAll;
  // OK and Cancel: the running task ends and the dialog goes.
  std::function<void()> OnClose;

  QListWidget* List() const { return TabList; }
  QLineEdit* WidthBox() const { return Width; }
  QLineEdit* HeightBox() const { return Thickness; }
  QPushButton* PlaceButton() const { return Place; }
  void DeleteSelected();
  void DeleteAll();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void WidthEdited();
  QLineEdit* Width = nullptr;
  QLineEdit* Thickness = nullptr;
  QListWidget* TabList = nullptr;
  QPushButton* Place = nullptr;
  bool Filling = false;
};

}  // namespace vorlan

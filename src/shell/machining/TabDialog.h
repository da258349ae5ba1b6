#pragma once
// The tab dialog ("frmCncTab") of a contour operation, opened from the contour page and shown on top:
// the tab shape (full or partial height, with its picture), the common tab width, applied to the tabs
// as it is typed, the button that starts placing tabs with the mouse and the list of the tabs with its
// menu (delete one, delete all). Partial tabs (and so their thickness) and automatic placement have no
// behaviour and stay disabled. How high the tabs of a contour stand above its depth is a setting, shown
// in a row of its own. What the dialog asks for, the main window does through the callbacks.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vorlan {

class TTabDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTabDialog(QWidget* parent = nullptr);

  // Shows the tab lines, the width (as the window formats it: a blank before the number) and the tab
  // height, without telling the callbacks.
  void Fill(const std::vector<std::string>& lines, const std::string& widthText, double tabHeight);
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
  QLineEdit* HeightBox() const { return TabHeight; }
  QLineEdit* ThicknessBox() const { return Thickness; }
  // The image of the tool window's list the shape picture shows: 9 full, 10 partial.
  int ShapeImage() const { return ShownImage; }
  QPushButton* PlaceButton() const { return Place; }
  void DeleteSelected();
  void DeleteAll();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void WidthEdited();
  void ShapeChanged(bool partial);
  QLineEdit* Width = nullptr;
  QLineEdit* Thickness = nullptr;
  QLineEdit* TabHeight = nullptr;
  QLabel* Picture = nullptr;
  QLabel* ThicknessLabel = nullptr;
  int ShownImage = 9;
  QListWidget* TabList = nullptr;
  QPushButton* Place = nullptr;
  bool Filling = false;
};

}  // namespace vorlan

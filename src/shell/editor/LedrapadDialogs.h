#pragma once
// The small windows of the G-code editor: find and replace, go to line, the number converter and the
// list of keyboard shortcuts.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vorlan {

struct TFindOptions;

// Find (and, in replace mode, replace): the text, match case, whole words, upward. It acts through the
// hooks; it stays open until closed.
class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* parent = nullptr);
  void SetReplaceMode(bool on);
  QString FindText() const;
  QString ReplaceText() const;
  TFindOptions Options() const;
  QLineEdit* FindBox() const { return FindEdit; }

  std::function<void()> OnFindNext;
  std::function<void()> OnReplace;
  std::function<void()> OnReplaceAll;

 private:
  QLineEdit* FindEdit = nullptr;
  QLineEdit* ReplaceEdit = nullptr;
  QCheckBox* MatchCase = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* Upward = nullptr;
  QPushButton* ReplaceButton = nullptr;
  QPushButton* ReplaceAllButton = nullptr;
  QWidget* ReplaceLabel = nullptr;
};

// Go to line: a box that takes digits only; OK is enabled only while it holds some.
class TGoToLineDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TGoToLineDialog(QWidget* parent = nullptr);
  QLineEdit* LineBox() const { return Box; }
  QPushButton* OkButton() const { return Ok; }
  // The line asked for (1-based), 0 when the box is empty.
  int Line() const;

 private:
  QLineEdit* Box = nullptr;
  QPushButton* Ok = nullptr;
};

// "Base convert": Dec, Bin and Hex boxes, each with a Convert button that fills the other two.
class TBaseConvertDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TBaseConvertDialog(QWidget* parent = nullptr);
  QLineEdit* DecBox() const { return Dec; }
  QLineEdit* BinBox() const { return Bin; }
  QLineEdit* HexBox() const { return Hex; }
  // Converts from the box of base 10, 2 or 16; false (the boxes unchanged) when it holds no number.
  bool Convert(int base);

 private:
  QLineEdit* Dec = nullptr;
  QLineEdit* Bin = nullptr;
  QLineEdit* Hex = nullptr;
};

// The keyboard shortcuts, as a fixed text.
class TShortcutsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShortcutsDialog(QWidget* parent = nullptr);
};

}  // namespace vorlan

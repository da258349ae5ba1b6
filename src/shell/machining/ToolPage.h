#pragma once
// The tool page of the tool window ("tabTool"): the fields of one tool with a picture of its type, and
// the tool list "lsvTools" beside them, in which the user collects tools, reorders them by dragging,
// deletes them and keeps them in tool library files (.tlb). The page is one sheet for the tool window;
// the machining panels take the page's tool for an operation through ReadToolPanel and show an
// operation's tool with ShowTool.
//
// The page starts with the library the configuration names (ToolsLib, a plain name meaning the user's
// "tools" folder) when that file exists. Texts come from the frmToolWin section of the language file
// when the tool window translates itself; the list captions use String/752.

#include <QListWidget>
#include <QPoint>
#include <QWidget>

#include <string>

#include "machining/ToolLibrary.h"
#include "platform/LanguageKeys.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace vorlan {

class TAppContext;

// The tool list: each item owns its tool. A tool is dragged within the list only; dropped on another
// item it takes that item's place.
class TToolListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit TToolListWidget(QWidget* parent = nullptr);

  // The drop itself: the item under the last mouse press moves to the index of the item under
  // position (viewport coordinates). Nothing happens when either place holds no item.
  void DropAt(const QPoint& position);

 signals:
  void ToolMoved(int from, int to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QPoint PressPosition;
};

class TToolPage : public QWidget {
  Q_OBJECT

 public:
  explicit TToolPage(TAppContext& context, QWidget* parent = nullptr);
  ~TToolPage() override;

  // Reads every field into target, in the record's order, the name cut to its limit. A field that is
  // not a number stops the reading with a warning (String/450, String/465) and gives false; the fields
  // read before it keep their new values.
  bool ReadToolPanel(TDatiUtensile& target);
  // Shows every field of tool, lengths as FormatLength gives them, then applies the tool-type rule.
  void ShowTool(const TDatiUtensile& tool);

  // The buttons and the list's popup menu.
  bool AddTool();
  bool ModifyTool();
  void DeleteTool();
  void OpenLibrary();
  void SaveLibrary();

  // Replaces the list by the library in fileName; a file that cannot be read or is damaged is reported
  // and leaves the list as it was. Returns whether the library was loaded.
  bool LoadLibrary(const std::string& fileName);
  // Writes the list to fileName through a temporary file; a failure is reported and the previous file
  // stays. Returns whether it was written.
  bool SaveLibraryTo(const std::string& fileName);

  // The tools of the list, in its order.
  TToolList Tools() const;
  // The tool an operation is given: ReadToolPanel fills it when an operation takes the page's tool.
  TDatiUtensile& CurrentTool() { return Current; }

  // The chain panel's tool button: the diameter box gets the focus (the tool window shows the page).
  void FocusDiameter();

  TToolListWidget* ToolList() const { return List; }

 signals:
  // The diameter changed: the chain panel's compensation offset (txtCCOffset) becomes this text, half
  // the diameter as FormatLength gives it.
  void CompensationOffsetChanged(const QString& offset);

 private:
  void ApplyToolType();
  void DiameterChanged(const QString& text);
  void RefreshItem(QListWidgetItem& item);
  std::string Message(LangKey key) const;
  void Warn(const std::string& text);
  QString Length(double value) const;

  TAppContext& Context;
  TDatiUtensile Current;

  QSpinBox* ToolNumber = nullptr;
  QLineEdit* Speed = nullptr;
  QComboBox* Spindle = nullptr;
  QLineEdit* FeedRate = nullptr;
  QLineEdit* PlungeRate = nullptr;
  QCheckBox* Coolant = nullptr;
  QLineEdit* Name = nullptr;
  QComboBox* Type = nullptr;
  QLineEdit* Diameter = nullptr;
  QLabel* CornerRadiusLabel = nullptr;
  QLineEdit* CornerRadius = nullptr;
  QLabel* AngleLabel = nullptr;
  QLineEdit* Angle = nullptr;
  QLabel* FlatDiameterLabel = nullptr;
  QLineEdit* FlatDiameter = nullptr;
  QLineEdit* PassZ = nullptr;
  QLabel* Picture = nullptr;
  TToolListWidget* List = nullptr;
  QMenu* ListMenu = nullptr;
};

}  // namespace vorlan

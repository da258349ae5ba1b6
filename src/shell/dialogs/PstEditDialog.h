#pragma once
// The post-processor editor ("frmPstEdit"): the configured definition section by section. A tab per
// section of the file (then the template sections it lacks), the section's keys and values in a
// one-column grid whose gutter shows the key names (or the line numbers of a template section, whose
// rows can be inserted and deleted from the grid's menu), the section's description, the template
// variables, and the buttons: test (the saved definition posts a sample contour, or a drilling sample
// for the cycle sections, shown in the description box), save, save as and close.
//
// Save as into the user's pst folder makes the new file the configured definition; saved anywhere else
// it is a copy, and the editor goes on with the definition the configuration names, so posting never
// looks for a file that is not in the pst folder. Close asks about edits that are not saved.

#include <QDialog>

#include <string>

#include "nc/PstEdit.h"

class QAction;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace vorlan {

class TAppContext;

class TPstEditDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPstEditDialog(TAppContext& context, QWidget* parent = nullptr);

  // The buttons and the grid's menu, as a click on them does.
  void ShowSection(int tab);
  void TestClick();
  bool SaveClick();
  bool SaveAsClick();
  void InsertRow();
  void DeleteRow();
  // Close: false when the user chose to stay (Cancel on the question about unsaved edits).
  bool OkClick();

  const TPstEdit& Model() const { return Edit; }
  bool Dirty() const { return GridDirty; }
  QTabBar* Tabs() const { return TabBar; }
  QTableWidget* Grid() const { return SectionGrid; }
  QPlainTextEdit* Memo() const { return MemoBox; }
  QListWidget* Variables() const { return VariableList; }
  QPushButton* TestButton() const { return Test; }
  QPushButton* SaveButton() const { return Save; }
  QPushButton* SaveAsButton() const { return SaveAs; }

  void reject() override;

 private:
  std::string Text(const char* key, const char* fallback) const;
  void StoreSection();  // the grid written back into the definition (SalvaSezione)
  void GridEdited();
  void Message(const std::string& text);

  TAppContext& Context;
  TPstEdit Edit;
  std::string Section;  // the section in the grid
  bool GridDirty = false;
  bool TestCycle = false;
  bool Filling = false;

  QTabBar* TabBar = nullptr;
  QTableWidget* SectionGrid = nullptr;
  QPlainTextEdit* MemoBox = nullptr;
  QListWidget* VariableList = nullptr;
  QGroupBox* ButtonsGroup = nullptr;
  QPushButton* Test = nullptr;
  QPushButton* Save = nullptr;
  QPushButton* SaveAs = nullptr;
  QPushButton* Ok = nullptr;
  QAction* InsertAction = nullptr;
  QAction* DeleteAction = nullptr;
};

}  // namespace vorlan

#pragma once
// The main window's machining part: the machining tab of the dock with the tree of operations and the
// post-processor buttons, the tree's context menu, the operation pages of the tool window, the
// machining menu, and the switch that shows or hides the whole part at once. It makes operations from
// the working chains, calculates their toolpaths, accepts them into the manager (a step of the undo
// history), posts them, and keeps the contour tabs of the operation on the pages. The main window owns
// it.

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/LanguageKeys.h"

class QPoint;
class QAction;
class QToolBar;
class QTreeWidgetItem;

namespace vorlan {

class TAppContext;
class TMainWindow;
class TMachiningTreeView;
class TOperationPages;
class TToolPage;
class TPostRunner;
class TPostSelectPanel;
class TTabDialog;
struct TOpManagerField;

class TMachiningController {
 public:
  TMachiningController(TMainWindow& window, TAppContext& context);
  ~TMachiningController();

  TMachiningController(const TMachiningController&) = delete;
  TMachiningController& operator=(const TMachiningController&) = delete;

  // The machining tab of the dock, the pages of the tool window, the machining button's menu.
  void BuildMachiningTab();
  void BuildMachiningPages();
  void BuildMachiningMenu(QToolBar* toolbar);

  TMachiningTreeView& MachiningTree() const { return *TreeCnc; }
  // Null until the tree, or the pages, are built.
  TMachiningTreeView* MachiningTreeIfBuilt() const { return TreeCnc; }
  TOperationPages* OperationPagesIfBuilt() const { return OpPages; }
  TOperationPages& OperationPages() const { return *OpPages; }
  TToolPage& ToolPage() const { return *ToolPg; }
  void SetMachiningOn(bool on);
  bool MachiningOn() const { return MachiningShown; }
  void MachiningTreeMenu(const QPoint& position);
  QStringList MachiningMenuEntries(QTreeWidgetItem* item) const;
  void EditOperation(QTreeWidgetItem* item);
  void DeleteOperation(QTreeWidgetItem* item);
  void SwitchOperation(QTreeWidgetItem* item);
  void NewMachining();
  void ChoosePostProcessor();
  bool AskForPostChoice();
  bool PostAll();
  void EditPostProcessor();
  bool PostThis(QTreeWidgetItem* item);
  // Finds the pictures of the image engravings to be posted; a missing one is said and nothing is posted.
  bool PlacePictures(TOpManager& ops, const TOpManagerField* onlyThis);
  TPostRunner& PostRunner() const { return *PostRun; }
  // Null until the machining tab is built.
  TPostRunner* PostRunnerIfBuilt() const { return PostRun.get(); }
  // With engrave, a contour on the line of every chain, open or closed.
  void CreateOperation(std::uint8_t kind, bool engrave = false);
  bool CalculateOperation();
  bool AcceptOperation();
  TOpManagerField* EditedOperation() const { return EditedOp; }
  void ShowToolpath(QTreeWidgetItem* item);
  TOpManagerField* PendingOperation() const { return PendingOp.get(); }
  void ShowTabDialog();
  TTabDialog* TabDialog() const { return TabDlg; }
  // mnuSimulate plays an operation's toolpath in the simulator; the entry stays disabled while this is
  // not set.
  std::function<void(const TOpManagerField&)> SimulateOperation;

 private:
  std::string Lang(LangKey key) const;
  // The markers of the tabs of the operation on the pages: drawn when its pages open (the tabs projected
  // again onto the chains as they are), gone with the pages.
  void ShowOperationTabs(TOpManagerField& op);
  void HideOperationTabs();
  // The undo steps of the operations: the list as it was before a change, a delete or an add.
  void RecordOperationsStep();
  // The tabs of the shown operation on chains the working chains no longer hold go, markers and all.
  void DropTabsOfMissingChains();

  TMainWindow& Window;
  TAppContext& Context;
  TMachiningTreeView* TreeCnc = nullptr;
  TOperationPages* OpPages = nullptr;
  TToolPage* ToolPg = nullptr;
  TPostSelectPanel* PostSelect = nullptr;
  TTabDialog* TabDlg = nullptr;
  std::unique_ptr<TPostRunner> PostRun;
  std::unique_ptr<TOpManagerField> PendingOp;
  std::unique_ptr<TOpManagerField> EditCopy;
  TOpManagerField* EditedOp = nullptr;
  QAction* CncMenuAction = nullptr;
  bool MachiningShown = false;
};

}  // namespace vorlan

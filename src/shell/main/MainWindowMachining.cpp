// The machining part of the main window: the machining tab of the dock with the tree of operations and
// the post-processor buttons, the tree's context menu, the operation pages of the tool window, the
// machining menu, and the switch that shows or hides the whole part at once.

#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editing/ChainCommands.h"
#include "editing/CommandTable.h"
#include "interaction/QZViewport2D.h"
#include "machining/OpManager.h"
#include "platform/UserServices.h"
#include "shell/dialogs/PstEditDialog.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/PostRunner.h"
#include "shell/machining/PostSelectPanel.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/main/Icons.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// Appended to the machining tab's caption while the part is switched off; SetMachiningOn strips it
// before deciding whether to add it back, so the suffix never appears twice.
constexpr const char* OffSuffix = " (Off)";

// The context menu's entries in their order.
constexpr const char* MenuEntries[] = {"mnuSelPost", "mnuEditParam", "mnuShowNci",  "mnuSimulate",
                                       "mnuOpOnOff", "mnuPostThis",  "mnuDeleteOp", "mnuNew",
                                       "mnuContour", "mnuPocket",    "mnuDrill"};

}  // namespace

// Expects the dock's tab widget named pgCtrGeoCnc to exist already. The new page is named tabCnc,
// and SetMachiningOn finds it by that name to enable or disable it.
void TMainWindow::BuildMachiningTab() {
  auto* tabs = findChild<QTabWidget*>("pgCtrGeoCnc");
  auto* page = new QWidget(tabs);
  page->setObjectName("tabCnc");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* buttons = new QHBoxLayout;
  auto* changePst = new QPushButton("Post-processor", page);
  changePst->setObjectName("sbtChangePst");
  auto* runPst = new QPushButton("Post", page);
  runPst->setObjectName("sbtRunPst");
  buttons->addWidget(changePst);
  buttons->addWidget(runPst);
  layout->addLayout(buttons);
  TreeCnc = new TMachiningTreeView(context.Language(), context.Config(), page);
  // Stretch factor 1 gives the tree all the height left under the row of post-processor buttons.
  layout->addWidget(TreeCnc, 1);
  tabs->addTab(page, "Machining");

  TOpManager& ops = context.Operations();
  // The manager is given the tree before the loop below, so the tree exists before the nodes of
  // any operations already held are added to it.
  ops.SetTree(TreeCnc);
  // Operations already in the manager (a window built again in the same run) get their nodes.
  for (std::size_t i = 0; i < ops.Count(); ++i) TreeCnc->AddOperationNode(ops.Operation(i));
  // The CAD program object is handed the same operation manager that the tree shows.
  LocalCad->SetMachiningHook(&ops);
  connect(TreeCnc, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { MachiningTreeMenu(p); });
  connect(changePst, &QPushButton::clicked, this, [this] { ChoosePostProcessor(); });
  connect(runPst, &QPushButton::clicked, this, [this] { PostAll(); });
  PostRun = std::make_unique<TPostRunner>(context);
  // The runner hands the file it produced to the G-code editor and passes on the editor's result.
  PostRun->OpenInEditor = [this](const std::string& file) { return OpenInGCodeEditor(file); };
  // A double click opens the operation for editing, as mnuEditParam does.
  connect(TreeCnc, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    // Only nodes that map to an operation open the pages; the root and other nodes ignore a double
    // click.
    if (TMachiningTreeView::OperationOf(item)) EditOperation(item);
  });
  connect(TreeCnc, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int) {
    // An operation's text is the user's to change; nothing else follows from it.
    (void)item;
  });
}

// Must run after BuildMachiningTab, because the callbacks below use TreeCnc. The operation pages
// keep references to ToolWin and ToolPg, so both must stay alive as long as OpPages does.
void TMainWindow::BuildMachiningPages() {
  ToolPg = new TToolPage(context);
  ToolWin->AddSheet(ToolPg, "Tool");
  OpPages = new TOperationPages(context, *ToolWin, *ToolPg);
  ToolWin->AddSheet(OpPages->ChainPage, "Chains");
  ToolWin->AddSheet(OpPages->ChainPointPage, "Points");
  ToolWin->AddSheet(OpPages->ContourPage, "Contour");
  ToolWin->AddSheet(OpPages->PocketPage, "Pocket");
  ToolWin->AddSheet(OpPages->DrillPage, "Drill");
  ToolWin->AddSheet(OpPages->CammaPage, "Four-axis");
  PostSelect = new TPostSelectPanel(context);
  ToolWin->AddSheet(PostSelect, "Post-processor");
  PostSelect->OnClose = [this] { ToolWin->HidePanel(); };
  // The tree's root names the definition in use.
  PostSelect->OnPostChosen = [this](const std::string&) { TreeCnc->Retranslate(); };
  PostSelect->OnEdit = [this] { EditPostProcessor(); };
  // Whether cuts go in one pass is answered by the post-processor currently configured, not by the
  // pages.
  OpPages->CutsInOnePass = [this] { return ConfiguredPostCutsInOnePass(context); };
  // After the table command starts, the chain info and the start scroll are refreshed so the pages
  // match whatever chains the command left.
  OpPages->RunCommand = [this](int id) {
    StartTableCommand(id);
    // The commands that need no picks are done already; tabs on chains they took away go with them.
    DropTabsOfMissingChains();
    OpPages->UpdateChainInfo();
    OpPages->SyncStartScroll();
  };
  OpPages->RefreshChains = [this](const TChainDisplayOptions& display) {
    // Redraws the manager's working chains with the display options the pages pass in.
    DrawChains(Viewport(), context.Chains().WorkingChains, display);
  };
  OpPages->OnStartScroll = [this](int position) {
    // The start scroll uses the display options of Display(false), while the drill order below
    // uses Display(true).
    ChainStartScrollCommand(context.Chains(), Viewport(), position, OpPages->Display(false));
  };
  OpPages->OnDrillOrder = [this](int button, bool on) {
    DrillOrderCommand(context.Chains(), Viewport(), button, on, OpPages->Display(true));
  };
  OpPages->OnCalculate = [this] { CalculateOperation(); };
  OpPages->OnAccept = [this] { AcceptOperation(); };
  OpPages->OnTabs = [this] { ShowTabDialog(); };
  // The pages of an operation go with the panel, and so does an operation that was never accepted.
  ToolWin->AddCleanUp([this] {
    HideOperationTabs();
    if (PendingOp) {
      OpPages->Forget(PendingOp.get());
      if (context.Operations().CurrentOperation == PendingOp.get()) context.Operations().CurrentOperation = nullptr;
      PendingOp.reset();
    }
    // The working copy of an operation of the manager goes unapplied: closing the pages is Cancel.
    if (EditCopy) {
      OpPages->Forget(EditCopy.get());
      EditCopy.reset();
    }
    EditedOp = nullptr;
  });
  // Registered after the first clean-up, so the repaint comes once the markers and pending objects
  // are gone.
  ToolWin->AddCleanUp([this] { Viewport().Repaint(); });
}

// The popCnc menu built here is copied action by action into the bar's Machining menu by
// BuildMenuBar, so this must run first.
void TMainWindow::BuildMachiningMenu(QToolBar* toolbar) {
  auto* menu = new QMenu(this);
  menu->setObjectName("popCnc");
  auto add = [this, menu](const char* name, const char* text, std::function<void()> run) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    // A null run leaves the action unconnected; the callable is moved into the slot lambda.
    if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
  };
  add("mnuCncNew", "Delete all operations", [this] { NewMachining(); });
  menu->addSeparator();
  add("mnuCncContour", "Contour", [this] { CreateOperation(OpKind::Contour); });
  add("mnuCncPocket", "Pocket", [this] { CreateOperation(OpKind::Pocket); });
  add("mnuCncDrill", "Drill", [this] { CreateOperation(OpKind::Drill); });
  menu->addSeparator();
  add("mnuEditNc", "Edit G-code file...", [this] { EditNcFile(); });
  CncMenuAction = new QAction(CommandIcon("machining"), "Machining", this);
  CncMenuAction->setObjectName("sbtCnc");
  CncMenuAction->setMenu(menu);
  toolbar->addAction(CncMenuAction);
  // InstantPopup opens the menu on any click of the toolbar button. If the toolbar has no widget
  // for the action, the cast yields null and the mode is left as it is.
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(CncMenuAction)))
    button->setPopupMode(QToolButton::InstantPopup);
}

// Every step is guarded by a lookup, so the switch can be called before the menu, the tabs or the
// tool window exist.
void TMainWindow::SetMachiningOn(bool on) {
  MachiningShown = on;
  if (CncMenuAction) CncMenuAction->setVisible(on);
  if (auto* menu = findChild<QMenu*>("mnuBarMachining")) menu->menuAction()->setVisible(on);
  if (auto* tabs = findChild<QTabWidget*>("pgCtrGeoCnc")) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->widget(i)->objectName() != "tabCnc") continue;
      tabs->setTabEnabled(i, on);
      QString caption = tabs->tabText(i);
      // With "Machining (Off)", chop removes the six characters of the suffix, giving "Machining".
      // Switching off then appends the suffix once more, and switching on leaves the caption bare.
      if (caption.endsWith(OffSuffix)) caption.chop(int(std::strlen(OffSuffix)));
      tabs->setTabText(i, on ? caption : caption + OffSuffix);
      // A hidden tab that was current hands over to the first tab, so a disabled page is never
      // left on show.
      if (!on && tabs->currentIndex() == i) tabs->setCurrentIndex(0);
    }
  }
  for (const char* name : {"sbtChangePst", "sbtRunPst", "txtSimulTol"})
    if (auto* widget = findChild<QWidget*>(name)) widget->setEnabled(on);
  // The tool window is searched separately for the same box, in addition to the main window's own
  // children.
  if (ToolWin)
    if (auto* box = ToolWin->findChild<QWidget*>("txtSimulTol")) box->setEnabled(on);
}

// A null item (a click on empty space) counts as level -1 and offers choosing the post-processor
// plus the new and create entries. Level 0 (the root) offers only choosing the post-processor, and
// level 1 (an operation) offers six entries. Deeper levels offer edit, toolpath and simulate. The
// result keeps the order of MenuEntries.
QStringList TMainWindow::MachiningMenuEntries(QTreeWidgetItem* item) const {
  QStringList shown;
  const int level = item ? TMachiningTreeView::Level(item) : -1;
  for (const char* name : MenuEntries) {
    const std::string entry = name;
    bool show = false;
    if (level < 0)
      show = entry == "mnuSelPost" || entry == "mnuNew" || entry == "mnuContour" || entry == "mnuPocket" ||
             entry == "mnuDrill";
    else if (level == 0)
      show = entry == "mnuSelPost";
    else if (level == 1)
      show = entry == "mnuDeleteOp" || entry == "mnuEditParam" || entry == "mnuShowNci" || entry == "mnuSimulate" ||
             entry == "mnuOpOnOff" || entry == "mnuPostThis";
    else
      show = entry == "mnuEditParam" || entry == "mnuShowNci" || entry == "mnuSimulate";
    if (show) shown << QString::fromLatin1(name);
  }
  return shown;
}

// The menu is built anew on each request and runs modally through exec. The lambdas capture the
// item pointer, which is used only while the menu is open.
void TMainWindow::MachiningTreeMenu(const QPoint& position) {
  QTreeWidgetItem* item = TreeCnc->itemAt(position);
  if (item) TreeCnc->setCurrentItem(item);
  const QStringList shown = MachiningMenuEntries(item);
  QMenu menu(this);
  auto caption = [this](const char* name) {
    const std::string text = context.Language().LangMain(std::string(name) + ".Caption");
    // With no translated caption, the entry falls back to its object name as its text.
    return QString::fromStdString(text.empty() ? name : text);
  };
  for (const char* name : MenuEntries) {
    if (!shown.contains(QString::fromLatin1(name))) continue;
    QAction* action = menu.addAction(caption(name));
    action->setObjectName(name);
    const std::string entry = name;
    if (entry == "mnuEditParam")
      connect(action, &QAction::triggered, this, [this, item] { EditOperation(item); });
    else if (entry == "mnuDeleteOp")
      connect(action, &QAction::triggered, this, [this, item] { DeleteOperation(item); });
    else if (entry == "mnuOpOnOff")
      connect(action, &QAction::triggered, this, [this, item] { SwitchOperation(item); });
    else if (entry == "mnuNew")
      connect(action, &QAction::triggered, this, [this] { NewMachining(); });
    else if (entry == "mnuSelPost")
      connect(action, &QAction::triggered, this, [this] { ChoosePostProcessor(); });
    else if (entry == "mnuPostThis") {
      const TOpManagerField* op = TMachiningTreeView::OperationOf(item);
      // Posting a single operation is offered only for an operation that is switched on.
      action->setEnabled(op && !op->Off);
      connect(action, &QAction::triggered, this, [this, item] { PostThis(item); });
    } else if (entry == "mnuContour" || entry == "mnuPocket" || entry == "mnuDrill") {
      const std::uint8_t kind = entry == "mnuContour"  ? OpKind::Contour
                                : entry == "mnuPocket" ? OpKind::Pocket
                                                       : OpKind::Drill;
      // The create entries map onto the same OpKind values that the machining button's menu uses.
      connect(action, &QAction::triggered, this, [this, kind] { CreateOperation(kind); });
    } else if (entry == "mnuShowNci") {
      connect(action, &QAction::triggered, this, [this, item] { ShowToolpath(item); });
    } else if (entry == "mnuSimulate") {
      // The simulation page installs SimulateOperation; an operation that is off has no program to play.
      const TOpManagerField* playable = TMachiningTreeView::OperationOf(item);
      // The entry is enabled only when a simulation hook has been installed and the operation is
      // on. The trigger checks both again before calling the hook.
      action->setEnabled(SimulateOperation && playable && !playable->Off);
      connect(action, &QAction::triggered, this, [this, item] {
        if (const TOpManagerField* op = TMachiningTreeView::OperationOf(item); op && SimulateOperation)
          SimulateOperation(*op);
      });
    } else {
      // An entry added to MenuEntries without a branch here still shows, but stays disabled.
      action->setEnabled(false);
    }
  }
  // The request position is in the tree viewport's coordinates, so it is mapped from the viewport
  // to place the menu under the mouse.
  menu.exec(TreeCnc->viewport()->mapToGlobal(position));
}

// The pages edit a copy, and EditedOp remembers the original. DeleteOperation uses EditedOp to
// tell that the operation's pages are open, and the panel's clean-up clears it.
void TMainWindow::EditOperation(QTreeWidgetItem* item) {
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  StopInteraction();
  // The pages on screen (maybe another operation's) close first, taking their markers with them.
  if (ToolWin->PanelShowing()) ToolWin->HideNow();
  TOpManager& ops = context.Operations();
  ops.CurrentOperation = op;
  op->TreeNode = TreeCnc->ItemOf(*op);
  // The pages work on a copy; the operation changes only when the copy is accepted.
  EditCopy = CopyOperation(*op);
  EditedOp = op;
  OpPages->EditParams(*EditCopy);
  ShowOperationTabs(*EditCopy);
}

void TMainWindow::DeleteOperation(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  TOpManager& ops = context.Operations();
  const int index = ops.IndexOf(op);
  // A negative index covers a null operation and one the manager no longer holds; nothing is
  // deleted then.
  if (index < 0) return;
  StopInteraction();
  // Its pages go first (with their markers): they must not keep showing an operation that is gone.
  if (EditedOp == op || OpPages->Shown() == op) ToolWin->HideNow();
  // The step is recorded before the deletion, so undo can bring the operation back.
  RecordOperationsStep();
  ops.DeleteOperation(std::size_t(index));
  ops.CurrentOperation = nullptr;
  Viewport().Repaint();
}

void TMainWindow::SwitchOperation(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  // The state is recorded before Off is flipped, so undo restores the former switch.
  RecordOperationsStep();
  op->Off = !op->Off;
  TreeCnc->ShowOnOff(*op);
}

void TMainWindow::NewMachining() {
  TOpManager& ops = context.Operations();
  // With no operations there is nothing to confirm, and no question is asked.
  if (ops.Empty()) return;
  const TMessageResult answer =
      context.Services().MessageBox(Lang(LangKey::DeleteAllOperationsQuestion), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::YesNo);
  // Any answer other than Yes leaves everything as it was.
  if (answer != TMessageResult::Yes) return;
  StopInteraction();
  // The pages close as they always do, so that their tab markers go with them.
  if (OpPages->Shown()) ToolWin->HideNow();
  RecordOperationsStep();
  ops.DeleteAllOperations();
  Viewport().Repaint();
}

void TMainWindow::ChoosePostProcessor() {
  StopInteraction();
  if (ToolWin->PanelShowing()) ToolWin->HideNow();
  SetStatus(Lang(LangKey::ChoosePostHint));
  // The panel is filled before it is shown, so it lists the definitions as they stand now.
  PostSelect->Fill();
  ToolWin->ShowPanel({"tabPostSel"}, "twPostSel", 254, 352);
}

void TMainWindow::EditPostProcessor() {
  TPstEditDialog editor(context, this);
  editor.exec();
  // Save as may have made another definition the configured one.
  PostSelect->Fill();
  TreeCnc->Retranslate();
}

// Returns true when no post-processor has been chosen yet; the chooser is then opened and the
// caller must stop. Returns false when posting may go on.
bool TMainWindow::AskForPostChoice() {
  if (context.Config().PstChosen) return false;
  ChoosePostProcessor();
  SetStatus(Lang(LangKey::ChoosePostFirst));
  return true;
}

bool TMainWindow::PostAll() {
  StopInteraction();
  if (AskForPostChoice()) return false;
  // Passes nullptr where PostThis passes a single operation.
  return PostRun->Run(context.Operations(), nullptr);
}

bool TMainWindow::PostThis(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return false;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op || op->Off) return false;
  StopInteraction();
  if (AskForPostChoice()) return false;
  TOpManager& ops = context.Operations();
  // The manager's current operation and the node's pointer are set before the run, so the runner
  // finds this operation and its tree item.
  ops.CurrentOperation = op;
  op->TreeNode = item;
  return PostRun->Run(ops, op);
}

}  // namespace vorlan

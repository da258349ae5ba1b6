// The machining part of the main window: the machining tab of the dock with the tree of operations and
// the post-processor buttons, the tree's context menu, the operation pages of the tool window, the
// machining menu, and the switch that shows or hides the whole part at once.
//
// Making machining operations from the window: a new operation from the working chains and the tool
// page's tool, its pages shown; the calculate button computes its toolpath and draws it over the
// drawing, the accept button adds the operation to the manager and the tree. An operation that is never
// accepted goes when the tool window hides.
//
// The main window's contour tabs: the tab dialog of the operation on the pages, placing tabs with the
// mouse, and the markers of the tabs while the operation's pages are open.

#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "display/NcCurveDisplay.h"
#include "editing/ChainCommands.h"
#include "editing/CommandTable.h"
#include "editing/TabPlaceTask.h"
#include "editing/UndoRedo.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "machining/Engrave.h"
#include "machining/OpManager.h"
#include "machining/OperationDefaults.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"
#include "nc/ToolShape.h"
#include "platform/AppConfig.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/dialogs/PstEditDialog.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/PostRunner.h"
#include "shell/machining/PostSelectPanel.h"
#include "shell/machining/TabDialog.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "shell/main/BackgroundWork.h"
#include "shell/main/CommandController.h"
#include "shell/main/Icons.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

constexpr const char* OffSuffix = " (Off)";

std::string CalculatingCaption() {
  return "Calculating the toolpath...";
}
std::string CalculationCancelledText() {
  return "The calculation was cancelled; the operation is as it was.";
}

// The context menu's entries in their order.
constexpr const char* MenuEntries[] = {"mnuSelPost",  "mnuEditParam", "mnuShowNci",  "mnuSimulate",  "mnuOpOnOff",
                                       "mnuPostThis", "mnuDeleteOp",  "mnuNew",      "mnuContour",   "mnuPocket",
                                       "mnuDrill",    "mnuVCarve",    "mnuLaserCut", "mnuLaserFill", "mnuLaserImage"};

}  // namespace

TMachiningController::TMachiningController(TMainWindow& window, TAppContext& context)
    : Window(window), Context(context) {}

TMachiningController::~TMachiningController() = default;

std::string TMachiningController::Lang(LangKey key) const {
  return Context.Language().LangString(key);
}

void TMachiningController::BuildMachiningTab() {
  auto* tabs = Window.findChild<QTabWidget*>("pgCtrGeoCnc");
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
  TreeCnc = new TMachiningTreeView(Context.Language(), Context.Config(), page);
  layout->addWidget(TreeCnc, 1);
  tabs->addTab(page, "Machining");

  TOpManager& ops = Context.Operations();
  ops.SetTree(TreeCnc);
  // Operations already in the manager (a window built again in the same run) get their nodes.
  for (std::size_t i = 0; i < ops.Count(); ++i) TreeCnc->AddOperationNode(ops.Operation(i));
  Window.LocalCad->SetMachiningHook(&ops);
  QObject::connect(TreeCnc, &QWidget::customContextMenuRequested, &Window,
                   [this](const QPoint& p) { MachiningTreeMenu(p); });
  QObject::connect(changePst, &QPushButton::clicked, &Window, [this] { ChoosePostProcessor(); });
  QObject::connect(runPst, &QPushButton::clicked, &Window, [this] { PostAll(); });
  PostRun = std::make_unique<TPostRunner>(Context);
  PostRun->OpenInEditor = [this](const std::string& file) { return Window.OpenInGCodeEditor(file); };
  PostRun->ProjectFileName = [this] { return Window.CurrentFileName(); };
  PostRun->DialogParent = &Window;
  // A double click opens the operation for editing, as mnuEditParam does.
  QObject::connect(TreeCnc, &QTreeWidget::itemDoubleClicked, &Window, [this](QTreeWidgetItem* item, int) {
    if (TMachiningTreeView::OperationOf(item)) EditOperation(item);
  });
  QObject::connect(TreeCnc, &QTreeWidget::itemChanged, &Window, [](QTreeWidgetItem* item, int) {
    // An operation's text is the user's to change; nothing else follows from it.
    (void)item;
  });
}

void TMachiningController::BuildMachiningPages() {
  ToolPg = new TToolPage(Context);
  Window.ToolWin->AddSheet(ToolPg, "Tool");
  OpPages = new TOperationPages(Context, *Window.ToolWin, *ToolPg);
  Window.ToolWin->AddSheet(OpPages->ChainPage, "Chains");
  Window.ToolWin->AddSheet(OpPages->ChainPointPage, "Points");
  Window.ToolWin->AddSheet(OpPages->ContourPage, "Contour");
  Window.ToolWin->AddSheet(OpPages->PocketPage, "Pocket");
  Window.ToolWin->AddSheet(OpPages->DrillPage, "Drill");
  Window.ToolWin->AddSheet(OpPages->VCarvePage, "V-carve");
  Window.ToolWin->AddSheet(OpPages->LaserPage, "Laser");
  Window.ToolWin->AddSheet(OpPages->CammaPage, "Four-axis");
  PostSelect = new TPostSelectPanel(Context);
  Window.ToolWin->AddSheet(PostSelect, "Post-processor");
  PostSelect->OnClose = [this] { Window.ToolWin->HidePanel(); };
  // The tree's root names the definition in use.
  PostSelect->OnPostChosen = [this](const std::string&) { TreeCnc->Retranslate(); };
  PostSelect->OnEdit = [this] { EditPostProcessor(); };
  OpPages->CutsInOnePass = [this] { return ConfiguredPostCutsInOnePass(Context); };
  OpPages->RunCommand = [this](CommandId id) {
    Window.Commands->StartTableCommand(id);
    // The commands that need no picks are done already; tabs on chains they took away go with them.
    DropTabsOfMissingChains();
    OpPages->UpdateChainInfo();
    OpPages->SyncStartScroll();
  };
  OpPages->RefreshChains = [this](const TChainDisplayOptions& display) {
    DrawChains(Window.Viewport(), Context.Chains().WorkingChains, display);
  };
  OpPages->OnStartScroll = [this](int position) {
    ChainStartScrollCommand(Context.Chains(), Window.Viewport(), position, OpPages->Display(false));
  };
  OpPages->OnDrillOrder = [this](int button, bool on) {
    DrillOrderCommand(Context.Chains(), Window.Viewport(), button, on, OpPages->Display(true));
  };
  OpPages->OnCalculate = [this] { CalculateOperation(); };
  OpPages->OnAccept = [this] { AcceptOperation(); };
  OpPages->OnTabs = [this] { ShowTabDialog(); };
  // The pages of an operation go with the panel, and so does an operation that was never accepted.
  Window.ToolWin->AddCleanUp([this] {
    HideOperationTabs();
    if (PendingOp) {
      OpPages->Forget(PendingOp.get());
      if (Context.Operations().CurrentOperation == PendingOp.get()) Context.Operations().CurrentOperation = nullptr;
      PendingOp.reset();
    }
    // The working copy of an operation of the manager goes unapplied: closing the pages is Cancel.
    if (EditCopy) {
      OpPages->Forget(EditCopy.get());
      EditCopy.reset();
    }
    EditedOp = nullptr;
  });
  Window.ToolWin->AddCleanUp([this] { Window.Viewport().Repaint(); });
}

void TMachiningController::BuildMachiningMenu(QToolBar* toolbar) {
  auto* menu = new QMenu(&Window);
  menu->setObjectName("popCnc");
  auto add = [this, menu](const char* name, const char* text, std::function<void()> run) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    if (run) QObject::connect(action, &QAction::triggered, &Window, [run = std::move(run)] { run(); });
    return action;
  };
  add("mnuCncNew", "Delete all operations", [this] { NewMachining(); });
  menu->addSeparator();
  add("mnuCncContour", "Contour", [this] { CreateOperation(OpKind::Contour); });
  // Engraving is a contour on the line of every chain, open or closed.
  add("mnuCncEngrave", "Engrave", [this] { CreateOperation(OpKind::Contour, true); });
  add("mnuCncPocket", "Pocket", [this] { CreateOperation(OpKind::Pocket); });
  add("mnuCncDrill", "Drill", [this] { CreateOperation(OpKind::Drill); });
  add("mnuCncVCarve", "V-carve", [this] { CreateOperation(OpKind::VCarve); });
  menu->addSeparator();
  add("mnuCncLaserCut", "Laser cut", [this] { CreateOperation(OpKind::LaserCut); });
  add("mnuCncLaserFill", "Laser fill", [this] { CreateOperation(OpKind::LaserFill); });
  add("mnuCncLaserImage", "Laser picture engraving", [this] { CreateOperation(OpKind::LaserImage); });
  menu->addSeparator();
  add("mnuEditNc", "Edit G-code file...", [this] { Window.EditNcFile(); });
  CncMenuAction = new QAction(CommandIcon("machining"), "Machining", &Window);
  CncMenuAction->setObjectName("sbtCnc");
  CncMenuAction->setMenu(menu);
  toolbar->addAction(CncMenuAction);
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(CncMenuAction)))
    button->setPopupMode(QToolButton::InstantPopup);
}

void TMachiningController::SetMachiningOn(bool on) {
  MachiningShown = on;
  if (CncMenuAction) CncMenuAction->setVisible(on);
  if (auto* menu = Window.findChild<QMenu*>("mnuBarMachining")) menu->menuAction()->setVisible(on);
  if (auto* tabs = Window.findChild<QTabWidget*>("pgCtrGeoCnc")) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->widget(i)->objectName() != "tabCnc") continue;
      tabs->setTabEnabled(i, on);
      QString caption = tabs->tabText(i);
      if (caption.endsWith(OffSuffix)) caption.chop(int(std::strlen(OffSuffix)));
      tabs->setTabText(i, on ? caption : caption + OffSuffix);
      if (!on && tabs->currentIndex() == i) tabs->setCurrentIndex(0);
    }
  }
  for (const char* name : {"sbtChangePst", "sbtRunPst", "txtSimulTol"})
    if (auto* widget = Window.findChild<QWidget*>(name)) widget->setEnabled(on);
  if (Window.ToolWin)
    if (auto* box = Window.ToolWin->findChild<QWidget*>("txtSimulTol")) box->setEnabled(on);
}

QStringList TMachiningController::MachiningMenuEntries(QTreeWidgetItem* item) const {
  QStringList shown;
  const int level = item ? TMachiningTreeView::Level(item) : -1;
  for (const char* name : MenuEntries) {
    const std::string entry = name;
    bool show = false;
    if (level < 0)
      show = entry == "mnuSelPost" || entry == "mnuNew" || entry == "mnuContour" || entry == "mnuPocket" ||
             entry == "mnuDrill" || entry == "mnuVCarve" || entry == "mnuLaserCut" || entry == "mnuLaserFill" ||
             entry == "mnuLaserImage";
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

void TMachiningController::MachiningTreeMenu(const QPoint& position) {
  QTreeWidgetItem* item = TreeCnc->itemAt(position);
  if (item) TreeCnc->setCurrentItem(item);
  const QStringList shown = MachiningMenuEntries(item);
  QMenu menu(&Window);
  auto caption = [this](const char* name) {
    const std::string text = Context.Language().LangMain(std::string(name) + ".Caption");
    return QString::fromStdString(text.empty() ? name : text);
  };
  for (const char* name : MenuEntries) {
    if (!shown.contains(QString::fromLatin1(name))) continue;
    QAction* action = menu.addAction(caption(name));
    action->setObjectName(name);
    const std::string entry = name;
    if (entry == "mnuEditParam")
      QObject::connect(action, &QAction::triggered, &Window, [this, item] { EditOperation(item); });
    else if (entry == "mnuDeleteOp")
      QObject::connect(action, &QAction::triggered, &Window, [this, item] { DeleteOperation(item); });
    else if (entry == "mnuOpOnOff")
      QObject::connect(action, &QAction::triggered, &Window, [this, item] { SwitchOperation(item); });
    else if (entry == "mnuNew")
      QObject::connect(action, &QAction::triggered, &Window, [this] { NewMachining(); });
    else if (entry == "mnuSelPost")
      QObject::connect(action, &QAction::triggered, &Window, [this] { ChoosePostProcessor(); });
    else if (entry == "mnuPostThis") {
      const TOpManagerField* op = TMachiningTreeView::OperationOf(item);
      action->setEnabled(op && !op->Off);
      QObject::connect(action, &QAction::triggered, &Window, [this, item] { PostThis(item); });
    } else if (entry == "mnuContour" || entry == "mnuPocket" || entry == "mnuDrill" || entry == "mnuVCarve" ||
               entry == "mnuLaserCut" || entry == "mnuLaserFill" || entry == "mnuLaserImage") {
      const std::uint8_t kind = entry == "mnuContour"      ? OpKind::Contour
                                : entry == "mnuPocket"     ? OpKind::Pocket
                                : entry == "mnuVCarve"     ? OpKind::VCarve
                                : entry == "mnuLaserCut"   ? OpKind::LaserCut
                                : entry == "mnuLaserFill"  ? OpKind::LaserFill
                                : entry == "mnuLaserImage" ? OpKind::LaserImage
                                                           : OpKind::Drill;
      QObject::connect(action, &QAction::triggered, &Window, [this, kind] { CreateOperation(kind); });
    } else if (entry == "mnuShowNci") {
      QObject::connect(action, &QAction::triggered, &Window, [this, item] { ShowToolpath(item); });
    } else if (entry == "mnuSimulate") {
      // The simulation page installs SimulateOperation; an operation that is off has no program to play.
      const TOpManagerField* playable = TMachiningTreeView::OperationOf(item);
      action->setEnabled(SimulateOperation && playable && !playable->Off);
      QObject::connect(action, &QAction::triggered, &Window, [this, item] {
        if (const TOpManagerField* op = TMachiningTreeView::OperationOf(item); op && SimulateOperation)
          SimulateOperation(*op);
      });
    } else {
      action->setEnabled(false);
    }
  }
  menu.exec(TreeCnc->viewport()->mapToGlobal(position));
}

void TMachiningController::EditOperation(QTreeWidgetItem* item) {
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  Window.StopInteraction();
  // The pages on screen (maybe another operation's) close first, taking their markers with them.
  if (Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  TOpManager& ops = Context.Operations();
  ops.CurrentOperation = op;
  op->TreeNode = TreeCnc->ItemOf(*op);
  // The pages work on a copy; the operation changes only when the copy is accepted.
  EditCopy = CopyOperation(*op);
  EditedOp = op;
  OpPages->EditParams(*EditCopy);
  ShowOperationTabs(*EditCopy);
}

void TMachiningController::DeleteOperation(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  TOpManager& ops = Context.Operations();
  const int index = ops.IndexOf(op);
  if (index < 0) return;
  Window.StopInteraction();
  // Its pages go first (with their markers): they must not keep showing an operation that is gone.
  if (EditedOp == op || OpPages->Shown() == op) Window.ToolWin->HideNow();
  RecordOperationsStep();
  ops.DeleteOperation(std::size_t(index));
  ops.CurrentOperation = nullptr;
  Window.Viewport().Repaint();
}

void TMachiningController::SwitchOperation(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  RecordOperationsStep();
  op->Off = !op->Off;
  TreeCnc->ShowOnOff(*op);
}

void TMachiningController::NewMachining() {
  TOpManager& ops = Context.Operations();
  if (ops.Empty()) return;
  const TMessageResult answer =
      Context.Services().MessageBox(Lang(LangKey::DeleteAllOperationsQuestion), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::YesNo);
  if (answer != TMessageResult::Yes) return;
  Window.StopInteraction();
  // The pages close as they always do, so that their tab markers go with them.
  if (OpPages->Shown()) Window.ToolWin->HideNow();
  RecordOperationsStep();
  ops.DeleteAllOperations();
  Window.Viewport().Repaint();
}

void TMachiningController::ChoosePostProcessor() {
  Window.StopInteraction();
  if (Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  Window.SetStatus(Lang(LangKey::ChoosePostHint));
  PostSelect->Fill();
  Window.ToolWin->ShowPanel({"tabPostSel"}, "twPostSel", 254, 352);
}

void TMachiningController::EditPostProcessor() {
  TPstEditDialog editor(Context, &Window);
  editor.exec();
  // Save as may have made another definition the configured one.
  PostSelect->Fill();
  TreeCnc->Retranslate();
}

bool TMachiningController::AskForPostChoice() {
  if (Context.Config().PstChosen) return false;
  ChoosePostProcessor();
  Window.SetStatus(Lang(LangKey::ChoosePostFirst));
  return true;
}

bool TMachiningController::PlacePictures(TOpManager& ops, const TOpManagerField* onlyThis) {
  for (std::size_t i = 0; i < ops.Count(); ++i) {
    TOpManagerField& op = ops.Operation(i);
    if (op.OpKind != OpKind::LaserImage || op.Off || (onlyThis && &op != onlyThis)) continue;
    if (const std::string missing = PlaceLaserPicture(op, Window.Document()); !missing.empty()) {
      Context.Services().MessageBox("Operation " + std::to_string(i + 1) + ": " + missing,
                                    Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
      return false;
    }
  }
  return true;
}

bool TMachiningController::PostAll() {
  Window.StopInteraction();
  if (AskForPostChoice()) return false;
  if (!PlacePictures(Context.Operations(), nullptr)) return false;
  return PostRun->Run(Context.Operations(), nullptr);
}

bool TMachiningController::PostThis(QTreeWidgetItem* item) {
  if (TMachiningTreeView::Level(item) != 1) return false;
  TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op || op->Off) return false;
  Window.StopInteraction();
  if (AskForPostChoice()) return false;
  TOpManager& ops = Context.Operations();
  ops.CurrentOperation = op;
  op->TreeNode = item;
  if (!PlacePictures(ops, op)) return false;
  return PostRun->Run(ops, op);
}

namespace {

// "Collect the chains to machine first" and "the operation gives no toolpath".

double HoleRadius(const TOpManagerField& op) {
  return op.Params.Tool.Diameter > 0 ? op.Params.Tool.Diameter / 2 : 1;
}

}  // namespace

void TMachiningController::CreateOperation(std::uint8_t kind, bool engrave) {
  Window.StopInteraction();
  TChainContext& chains = Context.Chains();
  // A picture engraving works on a picture of the drawing, not on chains.
  if (chains.WorkingChains.Empty() && kind != OpKind::LaserImage) {
    Context.Services().MessageBox(Lang(LangKey::CollectChainsFirst), Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  TDatiUtensile tool = ToolPg->CurrentTool();
  if (!ToolPg->ReadToolPanel(tool)) return;
  // The panel showing now (maybe another operation being made) goes first.
  if (Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  auto op = std::make_unique<TOpManagerField>(kind);
  NewOperationParams(op->Params, kind, ToolForNewOperation(kind, tool, ToolPg->Tools()));
  SideForChains(op->Params, kind, chains.WorkingChains);
  if (engrave) EngraveParams(op->Params);
  CopyChains(op->Chains, chains.WorkingChains);
  PendingOp = std::move(op);
  Context.Operations().CurrentOperation = PendingOp.get();
  OpPages->EditParams(*PendingOp);
}

bool TMachiningController::CalculateOperation() {
  TOpManagerField* op = OpPages->Shown();
  if (!op) return false;
  const TParametriOperazione before = op->Params;
  const TVCarveSettings vcarveBefore = op->VCarve;
  if (!OpPages->ReadParams(op->Params, op->OpKind)) return false;
  if (op->OpKind == OpKind::VCarve && !OpPages->ReadVCarve(*op)) {
    op->Params = before;
    return false;
  }
  const TLaserSettings laserBefore = op->Laser;
  if (IsLaserKind(op->OpKind) && !OpPages->ReadLaser(*op)) {
    op->Params = before;
    return false;
  }
  if (op->OpKind == OpKind::LaserImage) {
    if (const std::string missing = PlaceLaserPicture(*op, Window.Document()); !missing.empty()) {
      op->Params = before;
      op->Laser = laserBefore;
      Context.Services().MessageBox(missing, Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
      return false;
    }
  }
  OpPages->RunPassCalculator();
  TListaCatene chainsBefore;
  CopyChains(chainsBefore, op->Chains);
  // The operation takes a copy of the working chains, as storing it does.
  CopyChains(op->Chains, Context.Chains().WorkingChains);
  TToolpathTolerances settings;
  settings.TabHeight = Context.Config().TabHeight;
  TProgress progress;
  settings.Progress = &progress;
  TEntryNotes entries;
  std::vector<std::string> skipped;
  // The worker computes on a copy of the operation: the operation shown, the drawing and the working
  // chains stay as they are until it has finished, and a cancelled calculation leaves no trace.
  const std::unique_ptr<TOpManagerField> work = CopyOperation(*op);
  try {
    const bool finished = RunInBackground(&Window, QString::fromStdString(CalculatingCaption()), progress,
                                          [&] { ComputeToolpath(*work, settings, &entries, &skipped); });
    if (!finished) {
      op->Params = before;
      op->VCarve = vcarveBefore;
      CopyChains(op->Chains, chainsBefore);
      Window.SetStatus(CalculationCancelledText());
      return false;
    }
    op->NcCurves.Clear();
    for (auto& curve : work->NcCurves) op->NcCurves.Add(std::move(curve));
  } catch (const EChainsCross& e) {
    // Crossing chains cannot be sorted into parts and holes: the operation stays as it was.
    op->Params = before;
    CopyChains(op->Chains, chainsBefore);
    Context.Services().MessageBox(e.what(), Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  } catch (const EEntryParams& e) {
    // Entry values the operation cannot use (a project may hold them), or a V-carve's tools: nothing is
    // computed.
    op->Params = before;
    op->VCarve = vcarveBefore;
    op->Laser = laserBefore;
    CopyChains(op->Chains, chainsBefore);
    Context.Services().MessageBox(e.what(), Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  // Chains the operation cannot use (a V-carve's open chains) are named.
  if (!skipped.empty()) {
    std::string text = "Some chains were skipped:";
    for (const std::string& line : skipped) text += "\n" + line;
    Context.Services().MessageBox(text, Lang(LangKey::WarningCaption), TMessageIcon::Information, TMessageButtons::Ok);
  }
  // Entries that fell back (no room for a helix, no path for a ramp) are named.
  std::string fallbacks;
  for (const TEntryNote& note : entries)
    if (!note.Reason.empty()) fallbacks += "\n" + note.Feature + ": " + EntryName(note.Kind) + ", " + note.Reason;
  if (!fallbacks.empty())
    Context.Services().MessageBox("Some cuts do not enter the material as asked:" + fallbacks,
                                  Lang(LangKey::WarningCaption), TMessageIcon::Information, TMessageButtons::Ok);
  DrawNcCurves(Window.Viewport(), op->NcCurves, HoleRadius(*op), ToolShapeOf(op->Params.Tool, op->Params.TopStock));
  // A picture engraving's moves are made as its program is written.
  if (op->NcCurves.Empty() && op->OpKind != OpKind::LaserImage)
    Context.Services().MessageBox(Lang(LangKey::OperationNoToolpath), Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
  return true;
}

bool TMachiningController::AcceptOperation() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || !CalculateOperation()) return false;
  TOpManager& ops = Context.Operations();
  TOpManagerField* accepted = nullptr;
  if (PendingOp && PendingOp.get() == op) {
    RecordOperationsStep();
    accepted = &ops.AddOperation(std::move(PendingOp));
    ops.CurrentOperation = accepted;
  } else if (EditCopy && EditCopy.get() == op && EditedOp && ops.IndexOf(EditedOp) >= 0) {
    RecordOperationsStep();
    AssignOperation(*EditedOp, *EditCopy);
    accepted = EditedOp;
  }
  // The tool or its number may have changed the caption.
  TreeCnc->Retranslate();
  // The pages go, with their markers and the working copy.
  Window.ToolWin->HideNow();
  if (accepted)
    DrawNcCurves(Window.Viewport(), accepted->NcCurves, HoleRadius(*accepted),
                 ToolShapeOf(accepted->Params.Tool, accepted->Params.TopStock));
  return true;
}

void TMachiningController::RecordOperationsStep() {
  TMemoryStream bytes;
  Context.Operations().SaveToStream(bytes);
  // Undo and redo both swap the list with the one the step holds: each leaves the other behind for the
  // way back.
  auto held = std::make_shared<std::string>(bytes.TakeBytes());
  auto swap = [this, held] {
    // Pages that show an operation must not outlive it.
    if (OpPages->Shown()) Window.ToolWin->HideNow();
    TOpManager& ops = Context.Operations();
    TMemoryStream current;
    ops.SaveToStream(current);
    ops.DeleteAllOperations();
    TMemoryStream in(*held);
    try {
      ops.LoadFromStream(in, TQZCmp2D::CurrentVersion);
    } catch (const std::exception&) {
      // The list was written by this run; it reads back.
    }
    *held = current.TakeBytes();
    Window.UpdateCommandStates();
  };
  Window.UndoManager().RecordAction(swap, swap);
}

void TMachiningController::ShowToolpath(QTreeWidgetItem* item) {
  const TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  Window.StopInteraction();
  DrawNcCurves(Window.Viewport(), op->NcCurves, HoleRadius(*op), ToolShapeOf(op->Params.Tool, op->Params.TopStock));
}

namespace {

std::vector<std::string> TabLines(const TListaTab& tabs, const TAppConfig& config) {
  std::vector<std::string> lines;
  for (const TDatiTab& tab : tabs.Tabs) lines.push_back(TabListLine(tab, config));
  return lines;
}

}  // namespace

void TMachiningController::ShowOperationTabs(TOpManagerField& op) {
  if (op.OpKind != OpKind::Contour || op.Params.Tabs.Empty()) return;
  TListaTab& tabs = op.Params.Tabs;
  RemoveTabMarkers(*Window.LocalCad, tabs);
  ReprojectTabs(tabs, Context.Chains().WorkingChains);
  DrawTabs(*Window.LocalCad, tabs, Context.Chains().WorkingChains, &Context.Fonts());
  Window.Viewport().Repaint();
}

void TMachiningController::HideOperationTabs() {
  // Placing tabs holds the operation's list: the task ends before the operation may go.
  if (dynamic_cast<TMuoveDinamico*>(Window.LocalPrg->CurrentState())) Window.StopInteraction();
  if (TabDlg) {
    TabDlg->OnClose = nullptr;
    TabDlg->hide();
  }
  if (TOpManagerField* op = OpPages->Shown()) RemoveTabMarkers(*Window.LocalCad, op->Params.Tabs);
}

void TMachiningController::DropTabsOfMissingChains() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || op->Params.Tabs.Empty()) return;
  TListaTab& tabs = op->Params.Tabs;
  bool dropped = false;
  for (std::size_t i = tabs.Count(); i-- > 0;) {
    if (ChainByID(Context.Chains().WorkingChains, tabs.Tabs[i].ChainID)) continue;
    DeleteTab(*Window.LocalCad, tabs, i);
    dropped = true;
  }
  if (!dropped) return;
  if (TabDlg && TabDlg->isVisible())
    TabDlg->Fill(TabLines(tabs, Context.Config()), Context.Config().FormatLengthPadded(tabs.TabWidth),
                 Context.Config().TabHeight);
  Window.Viewport().Repaint();
}

void TMachiningController::ShowTabDialog() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || op->OpKind != OpKind::Contour) return;
  if (!TabDlg) TabDlg = new TTabDialog(&Window);
  ApplyLanguage(*TabDlg, Context.Language(), Context.Services());
  TabDlg->setWindowTitle(TabDlg->windowTitle() + " in development...");
  TListaTab& tabs = op->Params.Tabs;
  if (tabs.TabWidth <= 0) tabs.TabWidth = 1;
  TabDlg->Fill(TabLines(tabs, Context.Config()), Context.Config().FormatLengthPadded(tabs.TabWidth),
               Context.Config().TabHeight);

  TabDlg->OnPlace = [this, op] {
    Window.StopInteraction();
    TChainContext& chains = Context.Chains();
    if (chains.WorkingChains.Empty()) {
      Context.Services().MessageBox(Lang(LangKey::SelectChainForTabs), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::Ok);
      return;
    }
    auto param = std::make_unique<TMuoveDinamicoParam>();
    param->Width = op->Params.Tabs.TabWidth;
    param->Tabs = &op->Params.Tabs;
    param->Chains = &chains.WorkingChains;
    param->Fonts = &Context.Fonts();
    param->OnTabAdded = [this](const TDatiTab& tab) {
      if (TabDlg) TabDlg->AddLine(TabListLine(tab, Context.Config()));
    };
    StartTabPlacement(Window.Program(), std::move(param));
  };
  TabDlg->OnWidthChanged = [this, op](double width) {
    Window.StopInteraction();
    TListaTab& list = op->Params.Tabs;
    list.TabWidth = width;
    RemoveTabMarkers(*Window.LocalCad, list);
    DrawTabs(*Window.LocalCad, list, Context.Chains().WorkingChains, &Context.Fonts());
    Window.Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  TabDlg->OnHeightChanged = [this](double height) { Context.Config().TabHeight = height; };
  TabDlg->OnSelect = [this, op](int index) {
    Window.StopInteraction();
    const TListaTab& list = op->Params.Tabs;
    if (index < 0 || static_cast<std::size_t>(index) >= list.Count()) return;
    if (TObject2D* marker = Window.LocalCad->GetObject(list.Tabs[static_cast<std::size_t>(index)].Marker))
      Window.Viewport().DrawObjectNow(*marker, true);
  };
  TabDlg->OnDelete = [this, op](int index) {
    if (index < 0) return;
    DeleteTab(*Window.LocalCad, op->Params.Tabs, static_cast<std::size_t>(index));
    Window.Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  TabDlg->OnDeleteAll = [this, op] {
    DeleteAllTabs(*Window.LocalCad, op->Params.Tabs);
    Window.Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  TabDlg->OnClose = [this] { Window.StopInteraction(); };

  // Beside the tool window, 16 pixels in from its left edge.
  const QPoint corner = Window.ToolWin->mapToGlobal(QPoint(16, 0));
  TabDlg->move(corner);
  TabDlg->show();
  TabDlg->raise();
}

}  // namespace vorlan

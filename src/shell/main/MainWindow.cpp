// The main window: the constructor that builds and wires its parts, the view settings, the file
// toolbar, the title, and closing.

#include "shell/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <filesystem>
#include <functional>

#include "editing/UndoRedo.h"
#include "interaction/QZViewport2D.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/dialogs/CoordDialog.h"
#include "shell/dialogs/GridDialog.h"
#include "shell/dialogs/LayerDialog.h"
#include "shell/editor/Ledrapad.h"
#include "shell/machine/MachineDock.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "shell/main/CommandController.h"
#include "shell/main/EditorController.h"
#include "shell/main/FileController.h"
#include "shell/main/GraphicView.h"
#include "shell/main/Icons.h"
#include "shell/main/MachiningController.h"
#include "shell/main/SimulationController.h"
#include "shell/main/Theme.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/GlViewWindow.h"
#include "shell/simulation/SimulatePanel.h"

namespace vorlan {

TMainWindow::TMainWindow(TAppContext& appContext, QWidget* parent) : QMainWindow(parent), context(appContext) {
  // Before anything changes the palette: the desktop's is the one "System" means.
  Theme = std::make_unique<TTheme>();
  EditorCtl = std::make_unique<TEditorController>(*this, context);
  Files = std::make_unique<TFileController>(*this, context);
  Commands = std::make_unique<TCommandController>(*this, context);
  MachiningCtl = std::make_unique<TMachiningController>(*this, context);
  SimulationCtl = std::make_unique<TSimulationController>(*this, context);
  setObjectName("frmMain");
  setWindowTitle(QString::fromStdString(ProgramTitle));
  resize(1100, 760);

  context.Step("window");
  LocalCad = std::make_unique<TQZCmp2D>();
  LocalCad->OnMessage = [this](const std::string& message) {
    context.Services().MessageBox(message, "Vorlan", TMessageIcon::Warning, TMessageButtons::Ok);
  };
  LocalCad->SetDefaultLayersColor(context.Config().DefLayersColor);
  LoadBlockLibrary();
  context.Step("block library");

  View = new TGraphicView(this);
  View->setObjectName("GraphicView");
  View->setMinimumSize(200, 150);
  setCentralWidget(View);
  ApplyViewSettings();
  Viewport().SetCADCmp2D(LocalCad.get());

  BuildStatusBar();
  BuildCommands();
  BuildInteraction();
  BuildDock();
  // The 3D view is made before the tool window, whose simulation page it serves.
  SimulationCtl->BuildView3D();
  MachiningCtl->BuildMachiningTab();
  BuildPanels();
  MachiningCtl->BuildMachiningPages();
  Files->Build();
  SimulationCtl->BuildSimulate();
  MachineDockWin = new TMachineDock(context, this);
  addDockWidget(Qt::RightDockWidgetArea, MachineDockWin);
  MachineDockWin->hide();
  MachineDockWin->PostedProgram = [this] { return MachiningCtl->PostRunner().Writer().OutputFile(); };
  MachineDockWin->PostedDefinition = [this](const std::string& fileName) -> const TPostProcessor* {
    const TScriveGCode& writer = MachiningCtl->PostRunner().Writer();
    std::error_code error;
    const bool posted =
        !writer.OutputFile().empty() && std::filesystem::equivalent(writer.OutputFile(), fileName, error);
    return posted ? &writer.Definition() : nullptr;
  };
  SimulationCtl->FollowMachine(*MachineDockWin);
  BuildMenuBar();
  context.Step("commands");
  ApplyLanguage(*this, context.Language(), context.Services());
  // A missing language file has been reported for the main window; the other windows keep their texts.
  if (context.Language().File())
    ApplyLanguage({ToolWin, LayerDlg, &LayerDlg->AttrDialog(), GridDlg, CoordDlg}, context.Language(),
                  context.Services());
  context.Step("language");
  ApplyTheme();
  UpdateLayerIndicator();
  SetSnapMode(SnapModeIndex());  // the snap button says what snaps, not only its caption
  // The machining part starts as the configuration has it: off unless the user switched it on.
  SetMachiningOn(context.Config().Machining);
  Settings->OnMachining = [this](bool on) {
    SetMachiningOn(on);
    // Switched on for the first time: the machine's definition is the user's to pick, not a default's.
    // The settings panel goes first, so the page comes after the box has finished toggling.
    if (on && !context.Config().PstChosen)
      QTimer::singleShot(0, this, [this] {
        if (MachiningOn() && !context.Config().PstChosen) ChoosePostProcessor();
      });
  };
  context.Step(context.Config().Machining ? "machining on" : "machining off");
  // The toolbars and docks where the user left them (a layout of another version is ignored by Qt).
  if (!context.Config().ToolbarLayout.empty())
    restoreState(QByteArray::fromBase64(QByteArray::fromStdString(context.Config().ToolbarLayout)));
  context.Step("toolbar layout");
  UndoManager().OnChanged = [this] { UpdateCommandStates(); };
  View->OnContextMenu = [this](const QPoint& global) { ShowViewPopup(global); };
  // The G-code editor's changed texts are asked about; Cancel there keeps the program running.
  CloseEditor = [this] { return EditorCtl->Close(); };
  // The block library is no work of the user's.
  Files->MarkDrawingSaved();
  UpdateCommandStates();
  context.Step("shown");
}

TMainWindow::~TMainWindow() {
  // The desktop's palette comes back for whatever the application shows next.
  if (Theme && Theme->ForcedPalette()) QApplication::setPalette(Theme->SystemPalette());
  // The simulators that feed the 3D view may outlive its path by a moment; they stop feeding it first.
  emit View3DShownChanged(false);
  if (SimulationCtl->SimulateBuilt()) SimulatePanel().OnLimitsShown = nullptr;
  // The machine dock goes after the controllers: it tells the simulation nothing more.
  MachineDockWin->FollowStart = nullptr;
  MachineDockWin->FollowMove = nullptr;
  MachineDockWin->FollowEnd = nullptr;
  SimulationCtl->EndSimulations();
  // The operations outlive the window; their tree goes with it.
  context.Operations().SetTree(nullptr);
  for (std::size_t i = 0; i < context.Operations().Count(); ++i) context.Operations().Operation(i).TreeNode = nullptr;
  // The program and the view go before the document they work on.
  View->SetProgram(nullptr);
  LocalPrg.reset();
  Viewport().SetCADCmp2D(nullptr);
}

QWidget* TMainWindow::DrawingArea() const {
  return View;
}
TQZViewport2D& TMainWindow::Viewport() const {
  return View->Viewport();
}

void TMainWindow::LoadBlockLibrary() {
  const std::string file = (std::filesystem::path(context.ProgramFolder()) / "Library.blk").string();
  if (!std::filesystem::exists(file)) return;  // an installation without a library has no blocks to offer
  try {
    TFileStream stream(file, TFileStream::TMode::Read);
    LocalCad->LoadLibrary(stream);
  } catch (const std::exception& e) {
    context.Services().MessageBox(file + ": " + e.what(), "Vorlan", TMessageIcon::Warning, TMessageButtons::Ok);
  }
}

void TMainWindow::ApplyViewSettings() {
  const TAppConfig& config = context.Config();
  TQZViewport2D& view = Viewport();
  view.BeginUpdate();
  view.ShowGrid = config.ShowGrid;
  view.GridDeltaX = config.GridX;
  view.GridDeltaY = config.GridY;
  view.ShowAssi = config.ShowAxis;
  view.IsMM = config.UnitIsMM;
  view.AspectRatio = 1;
  view.ZoomWindow(MakeRect2D(-10, -10, 290, 290));
  view.EndUpdate();
}

QAction* TMainWindow::AddCommand(QToolBar* toolbar, const char* name, const char* icon, const char* text,
                                 const QKeySequence& key, std::function<void()> run) {
  auto* action = new QAction(CommandIcon(icon), QString::fromUtf8(text), this);
  action->setObjectName(name);
  if (!key.isEmpty()) {
    // The shortcuts belong to this window: the G-code editor, a window of its own, has its own.
    action->setShortcut(key);
    addAction(action);
  }
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  toolbar->addAction(action);
  return action;
}

void TMainWindow::BuildCommands() {
  QToolBar* file = addToolBar("File");
  file->setObjectName("tbrFile");
  AddCommand(file, "sbtNew", "new", "New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewDrawing(); });
  AddCommand(file, "sbtOpen", "open", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenGeo(""); });
  AddCommand(file, "sbtSave", "save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveProject(); });
  AddCommand(file, "sbtVect", "vectorize", "Vectorize", QKeySequence(), [this] { VectorizeCommand(); });
  AddCommand(file, "sbtSetting", "settings", "Settings", QKeySequence(), [this] { ShowSettings(); });
  MachiningCtl->BuildMachiningMenu(file);

  // The toolbars of the command table, in this order; a row may name a toolbar of its own.
  addToolBar("View")->setObjectName("tbrView");
  addToolBar("Create")->setObjectName("tbrCreate");
  auto* mruToolbar = new QToolBar("Recent commands", this);
  mruToolbar->setObjectName("tbrMRU");
  addToolBar(Qt::LeftToolBarArea, mruToolbar);
  Commands->SetRecentToolbar(mruToolbar);
  Commands->ReserveRecentCommandsRoom();

  QToolBar* edit = addToolBar("Edit");
  edit->setObjectName("tbrEdit");
  auto* undo = new QAction(CommandIcon("undo"), "Undo", this);
  undo->setObjectName("sbtUndo");
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  addAction(undo);
  connect(undo, &QAction::triggered, this, [this] { UndoClick(); });
  edit->addAction(undo);
  auto* redo = new QAction(CommandIcon("redo"), "Redo", this);
  redo->setObjectName("sbtRedo");
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(redo, &QAction::triggered, this, [this] { RedoClick(); });
  edit->addAction(redo);
  addAction(redo);
  auto* info = new QAction("Drawing statistics", this);
  info->setObjectName("mnuInfoEntities");
  connect(info, &QAction::triggered, this, [this] { ShowStatistics(); });
  edit->addAction(info);

  Commands->BuildTableCommands();
}

TLedrapad& TMainWindow::GCodeEditor() {
  return EditorCtl->Editor();
}

bool TMainWindow::HasGCodeEditor() const {
  return EditorCtl->HasEditor();
}

bool TMainWindow::OpenInGCodeEditor(const std::string& fileName) {
  return EditorCtl->Open(fileName);
}

void TMainWindow::EditNcFile() {
  EditorCtl->EditNcFile();
}

// The files.
const std::string& TMainWindow::CurrentFileName() const {
  return Files->FileName();
}
TFileKind TMainWindow::CurrentFileKind() const {
  return Files->FileKind();
}
TOpenedFile& TMainWindow::OpenedFile() const {
  return Files->OpenedFile();
}
TOpenPanel& TMainWindow::OpenPanel() const {
  return Files->OpenPanel();
}
TVectorizePanel& TMainWindow::VectorizePanel() const {
  return Files->VectorizePanel();
}
std::vector<std::string> TMainWindow::RecentFiles() const {
  return Files->RecentFiles();
}
void TMainWindow::OpenGeo(const std::string& fileName) {
  Files->OpenGeo(fileName);
}
void TMainWindow::VectorizeCommand() {
  Files->VectorizeCommand();
}
bool TMainWindow::SaveProject() {
  return Files->SaveProject();
}
void TMainWindow::NewDrawing() {
  Files->NewDrawing();
}
bool TMainWindow::DrawingModified() const {
  return Files->DrawingModified();
}
bool TMainWindow::AskToSaveChanges() {
  return Files->AskToSaveChanges();
}

// The commands of the command table.
void TMainWindow::RunCommand(CommandId id) {
  Commands->RunCommand(id);
}
void TMainWindow::MRUAdd(CommandId id, const QIcon& image, const QString& hint, std::function<void()> command) {
  Commands->MRUAdd(id, image, hint, std::move(command));
}
std::vector<CommandId> TMainWindow::RecentCommands() const {
  return Commands->RecentCommands();
}
void TMainWindow::RepeatLastCommand() {
  Commands->RepeatLastCommand();
}

// The machining part.
TMachiningTreeView& TMainWindow::MachiningTree() const {
  return MachiningCtl->MachiningTree();
}
TOperationPages& TMainWindow::OperationPages() const {
  return MachiningCtl->OperationPages();
}
TToolPage& TMainWindow::ToolPage() const {
  return MachiningCtl->ToolPage();
}
void TMainWindow::SetMachiningOn(bool on) {
  MachiningCtl->SetMachiningOn(on);
}
bool TMainWindow::MachiningOn() const {
  return MachiningCtl->MachiningOn();
}
void TMainWindow::MachiningTreeMenu(const QPoint& position) {
  MachiningCtl->MachiningTreeMenu(position);
}
QStringList TMainWindow::MachiningMenuEntries(QTreeWidgetItem* item) const {
  return MachiningCtl->MachiningMenuEntries(item);
}
void TMainWindow::EditOperation(QTreeWidgetItem* item) {
  MachiningCtl->EditOperation(item);
}
void TMainWindow::DeleteOperation(QTreeWidgetItem* item) {
  MachiningCtl->DeleteOperation(item);
}
void TMainWindow::SwitchOperation(QTreeWidgetItem* item) {
  MachiningCtl->SwitchOperation(item);
}
void TMainWindow::NewMachining() {
  MachiningCtl->NewMachining();
}
void TMainWindow::ChoosePostProcessor() {
  MachiningCtl->ChoosePostProcessor();
}
bool TMainWindow::AskForPostChoice() {
  return MachiningCtl->AskForPostChoice();
}
bool TMainWindow::PostAll() {
  return MachiningCtl->PostAll();
}
void TMainWindow::EditPostProcessor() {
  MachiningCtl->EditPostProcessor();
}
bool TMainWindow::PostThis(QTreeWidgetItem* item) {
  return MachiningCtl->PostThis(item);
}
TPostRunner& TMainWindow::PostRunner() const {
  return MachiningCtl->PostRunner();
}
void TMainWindow::CreateOperation(std::uint8_t kind) {
  MachiningCtl->CreateOperation(kind);
}
bool TMainWindow::CalculateOperation() {
  return MachiningCtl->CalculateOperation();
}
bool TMainWindow::AcceptOperation() {
  return MachiningCtl->AcceptOperation();
}
TOpManagerField* TMainWindow::EditedOperation() const {
  return MachiningCtl->EditedOperation();
}
void TMainWindow::ShowToolpath(QTreeWidgetItem* item) {
  MachiningCtl->ShowToolpath(item);
}
TOpManagerField* TMainWindow::PendingOperation() const {
  return MachiningCtl->PendingOperation();
}
void TMainWindow::ShowTabDialog() {
  MachiningCtl->ShowTabDialog();
}
TTabDialog* TMainWindow::TabDialog() const {
  return MachiningCtl->TabDialog();
}

// The simulation and the 3D view.
bool TMainWindow::SimulateProgram(const std::string& fileName) {
  return SimulationCtl->SimulateProgram(fileName);
}
bool TMainWindow::SimulateProgramLines(std::vector<std::string> lines, const std::string& name) {
  return SimulationCtl->SimulateProgramLines(std::move(lines), name);
}
TSimulatePanel& TMainWindow::SimulatePanel() const {
  return SimulationCtl->SimulatePanel();
}
TSimPlayer& TMainWindow::SimulationPlayer() const {
  return SimulationCtl->SimulationPlayer();
}
TGlViewWindow& TMainWindow::View3D() const {
  return SimulationCtl->View3D();
}
void TMainWindow::SetView3DShown(bool shown) {
  SimulationCtl->SetView3DShown(shown);
}
bool TMainWindow::View3DShown() const {
  return SimulationCtl->View3DShown();
}
void TMainWindow::ShowExtentsBox(bool on, const TSimExtents& extents) {
  SimulationCtl->ShowExtentsBox(on, extents);
}
void TMainWindow::Attach3DBox(QCheckBox& box, TSimulatore2D& simulator) {
  SimulationCtl->Attach3DBox(box, simulator);
}

std::string TMainWindow::Lang(LangKey key) const {
  return context.Language().LangString(key);
}

void TMainWindow::SetStatus(const std::string& text) {
  statusText->setText(QString::fromStdString(text));
}

void TMainWindow::UpdateTitle() {
  const std::string& fileName = Files->FileName();
  std::string title = fileName.empty() ? ProgramTitle : ProgramTitle + " - " + fileName;
  if (Dock && DrawingModified()) title += " *";
  const QString text = QString::fromStdString(title);
  if (windowTitle() != text) setWindowTitle(text);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  StopInteraction();
  // Unsaved work is asked about (Save, Discard, Cancel); nothing to lose, nothing to ask.
  if (!AskToSaveChanges()) {
    event->ignore();
    return;
  }
  context.Step("close confirmed");
  // The G-code editor first: it may ask about unsaved programs (and keep everything open), and it
  // reads the configuration that is written and released below.
  if (CloseEditor && !CloseEditor()) {
    event->ignore();
    return;
  }
  context.Step("editor closed");
  // A machine that runs is stopped, after asking; No keeps everything as it is.
  if (!MachineDockWin->ConfirmClose()) {
    event->ignore();
    return;
  }
  if (ToolWin) ToolWin->HideNow();
  if (AboutBox) AboutBox->close();
  if (SimulationCtl->View3DIfBuilt()) SetView3DShown(false);
  context.Config().ToolbarLayout = saveState().toBase64().toStdString();
  // A failed save is reported by the context; the window closes all the same, since the user can do
  // nothing about it here and the settings of this run are lost either way.
  context.SaveConfig();
  context.Step("configuration saved");
  QMainWindow::closeEvent(event);
}

}  // namespace vorlan

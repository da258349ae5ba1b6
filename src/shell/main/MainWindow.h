#pragma once
// The main window: the drawing view in the middle, the command toolbars, the status bar below. It
// owns the drawing document and the view for the life of the program, takes its texts from the
// language file, and writes the configuration back when it closes.

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/CommandIds.h"
#include "files/DocumentFiles.h"
#include "interaction/QZPrg2D.h"
#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "platform/LanguageKeys.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QIcon;
class QString;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QMenu;
class QPoint;
class QDialog;
class QUrl;

namespace vorlan {

class TAppContext;
class TEditorController;
class TFileController;
class TCommandController;
class TMachiningController;
class TSimulationController;
class TMachineDock;
class TCoordDialog;
class TGridDialog;
class TLayerDialog;
class TSettingsPanel;
class TToolWindow;
class TGeometryTreeView;
class TGraphicView;
class TOpenPanel;
class TVectorizePanel;
struct TOpenedFile;
class TInfoEdit;
class TInfoGridView;
class TQZViewport2D;
class TStatisticsView;
class TUndoRedo;
class TMachiningTreeView;
class TOperationPages;
class TToolPage;
class TPostRunner;
class TSimulatePanel;
class TTheme;
class TSimulatore2D;
struct TSimExtents;
class TGlViewWindow;
class TSimPlayer;
class TLedrapad;
class TTabDialog;
struct TMainWindowDock;

class TMainWindow : public QMainWindow {
  Q_OBJECT
  friend class TEditorController;
  friend class TFileController;
  friend class TCommandController;
  friend class TMachiningController;
  friend class TSimulationController;

 public:
  explicit TMainWindow(TAppContext& context, QWidget* parent = nullptr);
  ~TMainWindow() override;

  QWidget* DrawingArea() const;
  TGraphicView& GraphicView() const { return *View; }
  TQZViewport2D& Viewport() const;
  QLabel* StatusLabel() const { return statusText; }
  // The drawing of this window (LocalCad), for the whole life of the program.
  TQZCmp2D& Document() { return *LocalCad; }
  // The interaction program of the view (LocalPrg).
  TQZPrg2D& Program() { return *LocalPrg; }

  // The opened-file state.
  const std::string& CurrentFileName() const;
  TFileKind CurrentFileKind() const;

  // The files (their controller, FileController.cpp), also reachable from tests.
  void OpenGeo(const std::string& fileName);
  // The opened file with its placement and images, the open and vectorize panels.
  TOpenedFile& OpenedFile() const;
  TOpenPanel& OpenPanel() const;
  TVectorizePanel& VectorizePanel() const;
  void VectorizeCommand();
  // Opens a G-code program into the simulation page (SimulationController.cpp); an empty name asks for
  // the file. False when nothing was opened.
  bool SimulateProgram(const std::string& fileName);
  // Plays lines (a program named name) on the simulation page; false when there are none.
  bool SimulateProgramLines(std::vector<std::string> lines, const std::string& name);
  TSimulatePanel& SimulatePanel() const;
  // The 3D view of the simulation (SimulationController.cpp): one window for the life of the program, shown
  // and hidden by the "3D" check boxes. Hiding it (also by its close button) unchecks every box, hides the
  // extents box and empties the path.
  TGlViewWindow& View3D() const;
  void SetView3DShown(bool shown);
  bool View3DShown() const;
  // The extents box of the 3D view, at the extents given (a limits button).
  void ShowExtentsBox(bool on, const TSimExtents& extents);
  // Wires a "3D" check box and the simulator it belongs to: the box shows and hides the 3D view and
  // follows it; the simulator feeds the view's path while it is shown. The simulator must live as long
  // as the box.
  void Attach3DBox(QCheckBox& box, TSimulatore2D& simulator);
  TSimPlayer& SimulationPlayer() const;
  // The G-code editor (its controller, EditorController.cpp), made when first asked for; a file opened
  // into it from here.
  TLedrapad& GCodeEditor();
  bool HasGCodeEditor() const;
  bool OpenInGCodeEditor(const std::string& fileName);
  // mnuEditNc: asks for a program and opens it as posted programs are opened.
  void EditNcFile();
  // The recent files, newest first.
  std::vector<std::string> RecentFiles() const;
  // Saves through the save dialog; true when the drawing was written as a project or a DXF file.
  bool SaveProject();
  // A new, empty drawing without operations, after asking about unsaved changes.
  void NewDrawing();
  // Whether the work has changed since it was last saved or opened (the title then ends in " *").
  bool DrawingModified() const;
  // When the work has changed, asks "Save the changes to NAME?": Save saves it, Discard lets it go, and
  // Cancel (or a save that did not happen) keeps it. True: the caller may go on and replace it.
  bool AskToSaveChanges();
  void ZoomWindowCommand();
  void PanCommand();
  // Escape: cancel the running interaction (a zoom window over a command gives the command back).
  // Enter: accept it.
  void CancelInteraction();
  // Everything that changes the drawing behind the running command's back (undo, open, new, the
  // tree's delete) stops the command first through here; the panel is reset as at every end.
  void StopInteraction();
  void AcceptInteraction();
  // The object-snap mode of the status bar: 0 none, 1 end point, 2 mid point, 3 centre, 4 point, 5 auto.
  void SetSnapMode(int mode);
  int SnapModeIndex() const { return SnapModeValue; }
  // Snapping to the grid, kept the same in every place that shows it (the program, the configuration,
  // the snap menu's Grid entry, the grid dialog, the snap button's image); re-entry from those places'
  // own handlers is ignored.
  void SetSnapToGrid(bool on);
  void SetGridSnap(bool on) { SetSnapToGrid(on); }
  // The image of the snap button: the snap mode, plus 6 while snapping to the grid.
  int SnapButtonImage() const { return SnapImage; }

  // The tool window and the dialogs (MainWindowPanels.cpp).
  TToolWindow& ToolWindow() const { return *ToolWin; }
  TSettingsPanel& SettingsPanel() const { return *Settings; }
  TLayerDialog& LayerDialog() const { return *LayerDlg; }
  TGridDialog& GridDialog() const { return *GridDlg; }
  TCoordDialog& CoordDialog() const { return *CoordDlg; }
  void ShowSettings();
  void OpenLayerDialog();
  void OpenGridDialog();
  void OpenCoordDialog();
  // The current layer's name and colour on the status bar.
  void UpdateLayerIndicator();
  // Loads the named language file and puts its texts on every window at once.
  bool SwitchLanguage(const std::string& name);

  // The dock with the geometry tree and the parameter panel, undo, statistics (MainWindowDock.cpp).
  TUndoRedo& UndoManager() const;
  TInfoEdit& InfoPanel() const;
  TGeometryTreeView& GeometryTree() const;
  TInfoGridView& InfoGrid() const;
  TStatisticsView& Statistics() const;
  void UndoClick();
  void RedoClick();

 protected:
  // Escape that no box or dialog took (a number box of a panel lets it through) cancels the command.
  void keyPressEvent(QKeyEvent* event) override;

 public:
  void ShowStatistics();

  // A command of the command table by id (its controller, CommandController.cpp): the drawing and editing commands
  // join the recent-commands toolbar; all are started as the table says. Other ids do nothing.
  void RunCommand(CommandId id);
  // Puts a button at the front of the recent-commands toolbar: one with the same id goes, and the
  // last when more than nine remain.
  void MRUAdd(CommandId id, const QIcon& image, const QString& hint, std::function<void()> command);
  // The ids on the recent-commands toolbar, newest first.
  std::vector<CommandId> RecentCommands() const;
  // Enter while nothing runs: the first recent command again.
  void RepeatLastCommand();
  // The machining part (MachiningController.cpp): the tree of operations, the operation pages, the
  // machining menu, and the switch that shows or hides all of it.
  TMachiningTreeView& MachiningTree() const;
  TOperationPages& OperationPages() const;
  TToolPage& ToolPage() const;
  // The palette the "Theme" setting asks for, and the view's colours in its form; whether it is dark.
  void ApplyTheme();
  bool DarkTheme() const;
  void SetMachiningOn(bool on);
  bool MachiningOn() const;
  // The context menu of the machining tree at a point of its viewport; the entries a node offers.
  void MachiningTreeMenu(const QPoint& position);
  QStringList MachiningMenuEntries(QTreeWidgetItem* item) const;
  // mnuEditParam, mnuDeleteOp, mnuOpOnOff for a node of the tree.
  void EditOperation(QTreeWidgetItem* item);
  void DeleteOperation(QTreeWidgetItem* item);
  void SwitchOperation(QTreeWidgetItem* item);
  // mnuNew and mnuCncNew: asks, then removes every operation.
  void NewMachining();
  // sbtChangePst and mnuSelPost: the post-processor page; sbtRunPst: posts every operation;
  // mnuPostThis: posts the node's operation alone (not when it is off).
  void ChoosePostProcessor();
  // While no definition has been picked, shows the post-processor page to pick one and says so: true
  // then, and nothing is posted.
  bool AskForPostChoice();
  bool PostAll();
  // sbtPstEdit: the post-processor editor on the configured definition, modal.
  void EditPostProcessor();
  bool PostThis(QTreeWidgetItem* item);
  TPostRunner& PostRunner() const;
  // Creating operations and their toolpaths (MachiningController.cpp). mnuContour, mnuPocket, mnuDrill and
  // their machining-menu twins: a new operation of the kind from the working chains with the tool
  // page's tool, shown on its pages; it joins the manager only when accepted.
  void CreateOperation(std::uint8_t kind);
  // The calculate button: the pages into the shown operation, its toolpath computed and drawn. The pages
  // of an operation of the manager show a working copy of it: nothing of the operation changes before
  // Accept.
  bool CalculateOperation();
  // The accept button: calculates, then adds a new operation to the manager and the tree, or gives the
  // operation on the pages what the copy holds. Either is a step of the undo history.
  bool AcceptOperation();
  // The operation of the manager whose pages are open (its working copy is on the pages), or none.
  TOpManagerField* EditedOperation() const;
  // mnuShowNci: the node's toolpath over the drawing.
  void ShowToolpath(QTreeWidgetItem* item);
  // The operation being made, until it is accepted or the tool window hides.
  TOpManagerField* PendingOperation() const;
  // sbtCncTab: the tab dialog of the contour operation on the pages, on top of the window.
  void ShowTabDialog();
  TTabDialog* TabDialog() const;
  // The controllers of the machining part and of the simulation (the methods above hand over to them).
  TMachiningController& Machining() const { return *MachiningCtl; }
  TSimulationController& Simulation() const { return *SimulationCtl; }
  // The "Machine" dock: the GRBL sender (shell/machine), hidden until the Machine command shows it.
  TMachineDock& MachineDock() const { return *MachineDockWin; }

  // The menu bar and the rest of the window's menus (MainWindowMenus.cpp).
  // F1: the user guide of the program folder (help/index.html) in the desktop's browser, or in a help
  // window of its own when no browser opens it; a missing guide is reported. False when nothing was
  // opened.
  bool OpenUserGuide();
  std::string UserGuidePath() const;
  // How a page is handed to the desktop; tests replace it.
  std::function<bool(const QUrl&)> OpenUrl;
  void ShowAbout();
  QDialog* AboutDialog() const { return AboutBox; }
  // The view's popup menu (PopupDestro), made on first use, and showing it with its entries' states.
  QMenu* ViewPopup();
  void ShowViewPopup(const QPoint& globalPosition);
  // Enables the commands that can run now and disables the others (undo without steps, done and cancel
  // while nothing runs, posting without operations). Save stays on: on an empty drawing it says why
  // there is nothing to save.
  void UpdateCommandStates();
  // Closing asks first; then the G-code editor goes (it may ask about its programs and keep the window
  // open) before the configuration is written. The editor sets this when it opens; false: stay open.
  std::function<bool()> CloseEditor;

  // A click on an object node of the geometry tree: its information in the grid, highlighted in the view.
  void GeometryObjectClicked(std::int32_t id);
  // The Delete entry of an object node's context menu.
  void DeleteFromTree(std::int32_t id);

 signals:
  // The 3D view was shown or hidden.
  void View3DShownChanged(bool shown);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadBlockLibrary();
  void BuildMenuBar();
  void UpdateViewPopup();
  QAction* NamedAction(const char* name) const;
  void ApplyViewSettings();
  void BuildCommands();
  // The buttons and drop-downs of the command table's rows.
  // The statistics page follows the drawing while it is shown.
  void RefreshStatistics();
  QAction* AddCommand(QToolBar* toolbar, const char* name, const char* icon, const char* text, const QKeySequence& key,
                      std::function<void()> run);
  void SetStatus(const std::string& text);
  std::string Lang(LangKey key) const;
  void UpdateTitle();
  // The interaction program, the view's input and the status bar (MainWindowInteraction.cpp).
  void BuildInteraction();
  void BuildStatusBar();
  void ShowCoordinates(double x, double y);
  void ApplyCursor(int cursor);
  // The dock with the geometry tree, the information grid and the statistics (MainWindowDock.cpp).
  void BuildDock();
  // The drawing was discarded: its undo steps and the panel's contents go with it.
  void ForgetDrawingHistory();
  void GeometryTreeMenu(const QPoint& position);
  void BuildPanels();
  void ApplyConfiguredView();

  TAppContext& context;
  std::unique_ptr<TQZCmp2D> LocalCad;
  TGraphicView* View = nullptr;
  std::unique_ptr<TQZPrg2D> LocalPrg;
  QLabel* statusText = nullptr;
  QLabel* statusCoord = nullptr;
  std::vector<QAction*> snapActions;
  QAction* gridSnapAction = nullptr;
  int SnapModeValue = 0;
  int SnapImage = 0;
  bool SetGridReady = true;
  TToolWindow* ToolWin = nullptr;
  TSettingsPanel* Settings = nullptr;
  TLayerDialog* LayerDlg = nullptr;
  TGridDialog* GridDlg = nullptr;
  TCoordDialog* CoordDlg = nullptr;
  QToolButton* layerButton = nullptr;
  QToolButton* snapButton = nullptr;
  QToolButton* coordButton = nullptr;
  std::unique_ptr<TMachiningController> MachiningCtl;
  QDialog* AboutBox = nullptr;
  TMachineDock* MachineDockWin = nullptr;
  QMenu* PopupDestro = nullptr;
  std::string ProgramTitle = "Vorlan";
  std::unique_ptr<TEditorController> EditorCtl;
  // Last, so that they go before the document they refer to.
  std::unique_ptr<TMainWindowDock, void (*)(TMainWindowDock*)> Dock{nullptr, nullptr};
  std::unique_ptr<TTheme> Theme;
  std::unique_ptr<TFileController> Files;
  std::unique_ptr<TCommandController> Commands;
  std::unique_ptr<TSimulationController> SimulationCtl;
};

}  // namespace vorlan

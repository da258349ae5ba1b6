// The main window's dock on the left ("toolWin"): the geometry tab with the tree of the drawing and the
// command parameter panel under it; the undo command; the drawing statistics page.

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "editing/DrawCommands.h"
#include "editing/DrawingStatistics.h"
#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "interaction/QZViewport2D.h"
#include "shell/main/AppContext.h"
#include "shell/main/GeometryTreeView.h"
#include "shell/main/Icons.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/InfoGridView.h"
#include "shell/panels/StatisticsView.h"

namespace vorlan {

// The dock's state: the drawing's undo manager, the command parameter panel, and pointers to the
// Qt widgets made in BuildDock. The Qt parents hold those widgets, so this struct only points at
// them.
struct TMainWindowDock {
  TMainWindowDock(TQZCmp2D& drawing, const TAppContext& context)
      : Drawing(drawing),
        Undo(drawing),
        Panel(context.Config().UnitIsMM, context.Language(),
              [&config = context.Config()](double v) { return config.FormatLength(v); }) {
    // SetPanel runs in the body because Undo is declared before Panel and is built first. Panel
    // exists only once both initialisers have run.
    Undo.SetPanel(&Panel);
  }
  ~TMainWindowDock() {
    // The widgets outlive this; they must not reach the document or the panel any more.
    Drawing.SetTreeGeo(nullptr);
    // The panel's callbacks capture the window. They are emptied so nothing fires into a window
    // that is being torn down.
    Panel.OnChanged = nullptr;
    Panel.OnUserEvent = nullptr;
    Panel.OnParameterEdited = nullptr;
    Tree->OnObjectClicked = nullptr;
    Tree->OnLayerClicked = nullptr;
    Grid->Detach();
  }

  TQZCmp2D& Drawing;
  TUndoRedo Undo;
  TInfoEdit Panel;
  QDockWidget* ToolWin = nullptr;
  QTabWidget* Tabs = nullptr;
  TGeometryTreeView* Tree = nullptr;
  TInfoGridView* Grid = nullptr;
  QDockWidget* InfoWin = nullptr;
  TStatisticsView* StatisticsPage = nullptr;
  // -1 until a layer node is clicked in the tree, after which it holds that layer's index.
  int ChosenLayer = -1;
};

TUndoRedo& TMainWindow::UndoManager() const {
  return Dock->Undo;
}
TInfoEdit& TMainWindow::InfoPanel() const {
  return Dock->Panel;
}
// Tree, Grid and StatisticsPage stay null until BuildDock has run, so these accessors need it
// first.
TGeometryTreeView& TMainWindow::GeometryTree() const {
  return *Dock->Tree;
}
TInfoGridView& TMainWindow::InfoGrid() const {
  return *Dock->Grid;
}
TStatisticsView& TMainWindow::Statistics() const {
  return *Dock->StatisticsPage;
}

void TMainWindow::BuildDock() {
  // The deleter is built here, where TMainWindowDock is a complete type, so deleting through Dock
  // runs its destructor.
  Dock = {new TMainWindowDock(*LocalCad, context), [](TMainWindowDock* dock) { delete dock; }};
  TMainWindowDock& d = *Dock;

  d.ToolWin = new QDockWidget(this);
  d.ToolWin->setObjectName("toolWin");
  d.ToolWin->setFeatures(QDockWidget::DockWidgetMovable);
  d.ToolWin->setMinimumWidth(236);
  d.Tabs = new QTabWidget(d.ToolWin);
  d.Tabs->setObjectName("pgCtrGeoCnc");
  auto* geometryTab = new QWidget(d.Tabs);
  geometryTab->setObjectName("tabGeo");
  auto* layout = new QVBoxLayout(geometryTab);
  layout->setContentsMargins(2, 2, 2, 2);
  d.Tree = new TGeometryTreeView(context.Language(), geometryTab);
  d.Grid = new TInfoGridView(d.Panel, geometryTab);
  layout->addWidget(d.Tree, 1);
  layout->addWidget(d.Grid);
  d.Tabs->addTab(geometryTab, "Geometry");
  d.ToolWin->setWidget(d.Tabs);
  addDockWidget(Qt::LeftDockWidgetArea, d.ToolWin);
  // The panel learns the active tab. OnIdle only resets the panel's mode while the geometry tab is
  // active.
  connect(d.Tabs, &QTabWidget::currentChanged, this, [this](int index) { Dock->Panel.SetActiveTab(index); });

  // From now on the drawing reports to this tree. The dock's destructor sets this back to null.
  LocalCad->SetTreeGeo(d.Tree);
  d.Tree->OnObjectClicked = [this](std::int32_t id) { GeometryObjectClicked(id); };
  // Picking a layer stops live info and remembers the layer in ChosenLayer.
  d.Tree->OnLayerClicked = [this](int layer) {
    Dock->Panel.SetLiveInfo(false);
    Dock->ChosenLayer = layer;
  };
  connect(d.Tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { GeometryTreeMenu(p); });

  // The statistics page, shown when the command runs.
  d.InfoWin = new QDockWidget(QString::fromStdString(context.Language().LangToolWin("twInfo")), this);
  d.InfoWin->setObjectName("twInfo");
  d.StatisticsPage = new TStatisticsView(d.InfoWin);
  d.InfoWin->setWidget(d.StatisticsPage);
  d.InfoWin->resize(336, 311);
  addDockWidget(Qt::RightDockWidgetArea, d.InfoWin);
  // The page stays hidden until ShowStatistics. While it is hidden, RefreshStatistics computes
  // nothing.
  d.InfoWin->hide();

  // The program records its steps with this undo manager; the panel's buttons and cell edits reach
  // the running command.
  LocalPrg->Undo = &d.Undo;
  d.Panel.OnUserEvent = [this](UserCode code) { LocalPrg->SendUserEvent(code); };
  d.Panel.OnParameterEdited = [this](PanelMode mode) {
    // Editing a cell reruns the command tied to the panel's mode. A mode with no such command does
    // nothing.
    if (const std::optional<CommandId> command = CommandRerunByMode(mode)) RunCommand(*command);
  };
}

// Drops every undo step and turns the panel's live info and visibility off.
void TMainWindow::ForgetDrawingHistory() {
  Dock->Undo.Clear();
  Dock->Panel.SetLiveInfo(false);
  Dock->Panel.SetPanelVisible(false);
}

void TMainWindow::UndoClick() {
  StopInteraction();  // a running command may hold entities the undo takes away
  Dock->Undo.Undo();
  // An undo changes the drawing, so the statistics are rebuilt. This does nothing while the page
  // is hidden.
  RefreshStatistics();
}

void TMainWindow::RedoClick() {
  StopInteraction();
  Dock->Undo.Redo();
  RefreshStatistics();
}

void TMainWindow::ShowStatistics() {
  Dock->InfoWin->show();
  Dock->InfoWin->raise();
  RefreshStatistics();
}

void TMainWindow::RefreshStatistics() {
  // Dock is null before BuildDock. A hidden page skips the statistics pass over the drawing.
  if (!Dock || !Dock->InfoWin->isVisible()) return;
  const TInfoTreeNode tree = StatisticsTree(ComputeDrawingStatistics(*LocalCad), context.Language(),
                                            [&config = context.Config()](double v) { return config.FormatLength(v); });
  Dock->StatisticsPage->Show(tree);
}

void TMainWindow::GeometryObjectClicked(std::int32_t id) {
  TInfoEdit& panel = Dock->Panel;
  panel.SetLiveInfo(false);
  TObject2D* object = LocalCad->GetObject(id);
  // An id the drawing no longer has leaves the panel hidden state untouched, with live info
  // already off.
  if (!object) return;
  panel.SetPanelVisible(true);
  panel.ResetModeWithoutBuilding();
  panel.ShowObjectInfo(*object);
  // A repaint wipes the earlier highlight; the chosen object is then drawn over in the XOR pen.
  Viewport().Repaint();
  Viewport().DrawObjectXor(*object, true);
}

void TMainWindow::DeleteFromTree(std::int32_t id) {
  // A running command may hold the entity in its picks: it stops before the entity goes.
  StopInteraction();
  Dock->Panel.SetLiveInfo(false);
  TEditResult result;
  result.Kind = UndoKind::Delete;
  result.Removed = {id};
  // The removal goes through the undo manager, so it can be undone like any other delete.
  ApplyEditResult(*LocalCad, &Dock->Undo, std::move(result));
  RefreshStatistics();
}

void TMainWindow::GeometryTreeMenu(const QPoint& position) {
  QTreeWidgetItem* item = Dock->Tree->itemAt(position);
  if (!item) return;
  // Level 1 items are layers and level 2 items are objects. A layer item's value is its index plus
  // one, so a value of 1 means layer 0.
  const int level = item->data(0, TGeometryTreeView::LevelRole).toInt();
  const int value = item->data(0, Qt::UserRole).toInt();
  auto text = [this](const char* key) { return QString::fromStdString(context.Language().LangMain(key)); };
  QMenu menu(this);
  if (level == 1) {
    const int layer = value - 1;
    // Keeps the drawing's visibility flag and the tree's mark for a layer in step.
    auto setShown = [this](int index, bool shown) {
      LocalCad->Layers.Item(index).Visible = shown;
      Dock->Tree->SetLayerShown(index, shown);
    };
    menu.addAction(text("popGeoOnOff.Caption"), this, [this, layer, setShown] {
      setShown(layer, !LocalCad->Layers.Item(layer).Visible);
      Viewport().Repaint();
    });
    menu.addAction(text("popGeoHideOthers.Caption"), this, [this, layer, setShown] {
      // Walks all TLayers::Count layers and leaves only the clicked one shown.
      for (int i = 0; i < TLayers::Count; ++i) setShown(i, i == layer);
      Viewport().Repaint();
    });
    menu.addAction(text("popGeoShowAll.Caption"), this, [this, setShown] {
      for (int i = 0; i < TLayers::Count; ++i) setShown(i, true);
      Viewport().Repaint();
    });
    menu.addSeparator();
    menu.addAction(text("popGeoLayerDialog.Caption"), this, [this] { OpenLayerDialog(); });
  } else if (level == 2) {
    menu.addAction(text("popGeoDelete.Caption"), this, [this, value] { DeleteFromTree(value); });
  } else {
    // Items at any other level (the root) get no menu.
    return;
  }
  // The menu runs modally; the click point is mapped from the tree's viewport to screen
  // coordinates.
  menu.exec(Dock->Tree->viewport()->mapToGlobal(position));
}

}  // namespace vorlan

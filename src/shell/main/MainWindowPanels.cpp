// The main window's tool window with its panels, the layer, grid and coordinate dialogs, the settings
// that apply at once, and switching the language while the program runs.

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QPainter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "editing/InfoEdit.h"
#include "interaction/QZViewport2D.h"
#include "platform/UserServices.h"
#include "shell/dialogs/CoordDialog.h"
#include "shell/dialogs/GridDialog.h"
#include "shell/dialogs/LayerDialog.h"
#include "shell/machining/MachiningTree.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "shell/main/GeometryTreeView.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/main/SimulationController.h"
#include "shell/panels/CleanUpPanels.h"
#include "shell/panels/ConstructionPanels.h"
#include "shell/panels/OffsetPanel.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/TextPanels.h"
#include "shell/panels/ToolWindow.h"
#include "shell/panels/TransformPanels.h"
#include "shell/simulation/GlViewWindow.h"

namespace vorlan {

namespace {

// Hints off: tool tips are swallowed before they show.
class THintFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true stops a ToolTip event here, so no hint window opens; every other event passes
  // on. The filter is installed on the application, so it sees the events of every widget.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

// A right click on the status bar opens the grid dialog at its left end (x < 23) and between x = 92 and 115.
class TStatusBarClicks : public QObject {
 public:
  // Open is the callback a matching right click runs; BuildPanels passes one that opens the grid
  // dialog.
  TStatusBarClicks(QObject* parent, std::function<void()> open) : QObject(parent), Open(std::move(open)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Every context-menu event is consumed, even one outside both ranges, so the status bar never
    // shows a menu of its own. Both bounds are exclusive: x = 100 opens the dialog, while x = 92,
    // x = 115 and x = 50 do nothing.
    if (event->type() == QEvent::ContextMenu) {
      const int x = static_cast<QContextMenuEvent*>(event)->pos().x();
      if (x < 23 || (x > 92 && x < 115)) Open();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> Open;
};

// The command toolbars that go off while a panel shows.
constexpr const char* CommandToolbars[] = {"tbrFile", "tbrCreate", "tbrEdit", "tbrMRU", "tbrChains"};

}  // namespace

// ToolWin is created first because the settings page and every panel object below add their sheets
// to it. LocalCad and LocalPrg are dereferenced here, so both must exist before this runs.
void TMainWindow::BuildPanels() {
  ToolWin = new TToolWindow(context.Language(), this);
  // findChild returns null for a toolbar that is not there, and that name is skipped.
  ToolWin->OnShown = [this] {
    for (const char* name : CommandToolbars)
      if (auto* toolbar = findChild<QToolBar*>(name)) toolbar->setEnabled(false);
  };
  // Escape in a panel cancels its command, as Escape in the view does.
  ToolWin->OnEscape = [this] { CancelInteraction(); };
  ToolWin->OnHidden = [this] {
    for (const char* name : CommandToolbars)
      if (auto* toolbar = findChild<QToolBar*>(name)) toolbar->setEnabled(true);
    // A command still running when the panel hides is cancelled, so it does not go on without its
    // panel.
    if (LocalPrg && LocalPrg->IsBusy()) LocalPrg->SendUserEvent(UserCode::Cancel);
    SetStatus("");
  };

  Settings = new TSettingsPanel(context);
  ToolWin->AddSheet(Settings, "Settings");
  Settings->OnViewChanged = [this] { ApplyConfiguredView(); };
  Settings->OnLanguage = [this](const std::string& name) { SwitchLanguage(name); };
  // The index picks an entry of names: 5 gives "tbrMRU". Index 4 has no toolbar and shows or hides
  // the "toolWin" dock instead.
  Settings->OnToolbarShown = [this](int index, bool shown) {
    static const char* names[6] = {"tbrFile", "tbrView", "tbrCreate", "tbrEdit", "", "tbrMRU"};
    if (index == 4) {
      if (auto* trees = findChild<QDockWidget*>("toolWin")) trees->setVisible(shown);
    } else if (auto* toolbar = findChild<QToolBar*>(names[index])) {
      toolbar->setVisible(shown);
    }
  };
  // This changes every toolbar of the window, not only the command toolbars.
  Settings->OnToolbarStyle = [this](bool imagesOnly) {
    for (QToolBar* toolbar : findChildren<QToolBar*>())
      toolbar->setToolButtonStyle(imagesOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
  };
  // A skin name that QStyleFactory does not list is ignored, and the current style stays.
  Settings->OnSkin = [](const std::string& skin) {
    if (QStyleFactory::keys().contains(QString::fromStdString(skin)))
      QApplication::setStyle(QString::fromStdString(skin));
  };
  // One filter is made, parented to the window; turning hints on or off only adds it to the
  // application or takes it off.
  auto* hints = new THintFilter(this);
  Settings->OnHints = [hints](bool shown) {
    if (shown)
      qApp->removeEventFilter(hints);
    else
      qApp->installEventFilter(hints);
  };
  Settings->OnClose = [this] { ToolWin->HidePanel(); };

  LayerDlg = new TLayerDialog(*LocalCad, Viewport(), context.Language(), this);
  LayerDlg->SetTree(&GeometryTree());
  LayerDlg->OnLayersChanged = [this] { UpdateLayerIndicator(); };
  GridDlg = new TGridDialog(context.Config(), Viewport(), *LocalPrg, context.Services(), this);
  // Keeps the status bar's grid button in step with the dialog's grid setting.
  GridDlg->OnShowGrid = [this](bool on) {
    if (auto* button = findChild<QToolButton*>("sbtGridOnOff")) button->setChecked(on);
  };
  GridDlg->OnSnapToGrid = [this](bool on) { SetSnapToGrid(on); };
  CoordDlg = new TCoordDialog(*LocalPrg, context.Config(), context.Services(), this);
  // The panel objects are kept in no member; the window, as their Qt parent, owns them.
  new TTransformPanels(context.Transforms(), *ToolWin, *LocalPrg, *DrawingArea(), context.Config(), this);
  new TPointsAlongPanel(context.PointsAlong(), context.Chains(), *ToolWin, *LocalPrg, context.Config(), this);
  new TTextPanels(context, *ToolWin, *LocalPrg, this);
  new TCleanUpPanels(context.CleanUp(), *ToolWin, *LocalPrg, *LocalCad, UndoManager(), context.Language(), this);
  new TOffsetPanel(context.Offset(), *ToolWin, *LocalPrg, this);

  statusBar()->installEventFilter(new TStatusBarClicks(this, [this] { OpenGridDialog(); }));
  UpdateLayerIndicator();
}

void TMainWindow::ShowSettings() {
  Settings->Fill();
  // Fill loads the current settings into the page before it shows; 332 and 345 are the page's
  // width and height.
  ToolWin->ShowPanel({"tabSettings"}, "twSettings", 332, 345);
}

void TMainWindow::OpenLayerDialog() {
  SetStatus(Lang(LangKey::LayerPanelHint));
  LayerDlg->exec();
  // exec is modal, so the indicator is redrawn only after the dialog closes, when the layers may
  // have changed.
  UpdateLayerIndicator();
}

void TMainWindow::OpenGridDialog() {
  SetStatus(Lang(LangKey::GridPanelHint));
  GridDlg->exec();
  SetStatus("");
}

void TMainWindow::OpenCoordDialog() {
  // The dialog opens only while the program is busy with a command; otherwise nothing happens.
  if (!LocalPrg->IsBusy()) return;
  CoordDlg->exec();
}

void TMainWindow::UpdateLayerIndicator() {
  // Until the layer button exists there is nothing to update.
  if (!layerButton) return;
  const TLayer& layer = LocalCad->Layers.Item(LocalCad->CurrentLayer);
  QPixmap swatch(16, 16);
  swatch.fill(QColor(RedOf(layer.Pen.Color), GreenOf(layer.Pen.Color), BlueOf(layer.Pen.Color)));
  QPainter painter(&swatch);
  painter.setPen(Qt::black);
  // A 1-pixel black frame drawn around the 16x16 swatch of the current layer's pen colour.
  painter.drawRect(0, 0, 15, 15);
  painter.end();
  layerButton->setIcon(QIcon(swatch));
  // Layer 3 named "Holes", for example, shows as "3 Holes".
  layerButton->setText(QString::fromStdString(std::to_string(LocalCad->CurrentLayer) + " " + layer.Name()));
}

void TMainWindow::ApplyConfiguredView() {
  const TAppConfig& config = context.Config();
  TQZViewport2D& view = Viewport();
  view.SetBackGroundColor(config.BackgroundColor);
  view.GridColor = config.GridColor;
  view.IsMM = config.UnitIsMM;
  LocalCad->SetDefaultLayersColor(config.DefLayersColor);
  view.Repaint();
  // The 3D window is configured only if it has already been built.
  if (TGlViewWindow* view3D = SimulationCtl->View3DIfBuilt()) view3D->ApplyConfiguration();
  UpdateLayerIndicator();
}

// The result reports whether the context found the language, but the main window is retranslated
// either way. The other windows are retranslated only while a language file is loaded.
bool TMainWindow::SwitchLanguage(const std::string& name) {
  const bool found = context.SwitchLanguage(name);
  // Every window takes the new texts at once; texts the new file lacks keep what they showed.
  ApplyLanguage(*this, context.Language(), context.Services());
  if (context.Language().File())
    ApplyLanguage({ToolWin, LayerDlg, &LayerDlg->AttrDialog(), GridDlg, CoordDlg, SimulationCtl->View3DIfBuilt()},
                  context.Language(), context.Services());
  SetSnapMode(SnapModeIndex());
  if (auto* tabs = findChild<QTabWidget*>("pgCtrGeoCnc")) {
    // The machining tab says that it is switched off.
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == "tabCnc" && !tabs->isTabEnabled(i) && !tabs->tabText(i).endsWith(" (Off)"))
        tabs->setTabText(i, tabs->tabText(i) + " (Off)");
  }
  // The machining tree is retranslated only if it has been built.
  if (TMachiningTreeView* tree = MachiningCtl->MachiningTreeIfBuilt()) tree->Retranslate();
  UpdateLayerIndicator();
  return found;
}

}  // namespace vorlan

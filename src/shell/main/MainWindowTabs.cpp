// The main window's contour tabs: the tab dialog of the operation on the pages, placing tabs with the
// mouse, and the markers of the tabs while the operation's pages are open.

#include <QListWidget>

#include "editing/TabPlaceTask.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/UserServices.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/TabDialog.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// One line per tab, in list order, so row n of the dialog is tabs.Tabs[n]; OnSelect and OnDelete
// rely on this.
std::vector<std::string> TabLines(const TListaTab& tabs, const TAppConfig& config) {
  std::vector<std::string> lines;
  for (const TDatiTab& tab : tabs.Tabs) lines.push_back(TabListLine(tab, config));
  return lines;
}

}  // namespace

void TMainWindow::ShowOperationTabs(TOpManagerField& op) {
  // Only a contour operation that has tabs gets markers.
  if (op.OpKind != OpKind::Contour || op.Params.Tabs.Empty()) return;
  TListaTab& tabs = op.Params.Tabs;
  // The old markers go before the tabs are reprojected onto the current working chains and drawn
  // again, so the markers are never doubled.
  RemoveTabMarkers(*LocalCad, tabs);
  ReprojectTabs(tabs, context.Chains().WorkingChains);
  DrawTabs(*LocalCad, tabs, context.Chains().WorkingChains, &context.Fonts());
  Viewport().Repaint();
}

void TMainWindow::HideOperationTabs() {
  // Placing tabs holds the operation's list: the task ends before the operation may go.
  if (dynamic_cast<TMuoveDinamico*>(LocalPrg->CurrentState())) StopInteraction();
  if (TabDlg) {
    // OnClose is cleared first, so hiding the dialog from here does not run its close callback.
    TabDlg->OnClose = nullptr;
    TabDlg->hide();
  }
  if (TOpManagerField* op = OpPages->Shown()) RemoveTabMarkers(*LocalCad, op->Params.Tabs);
}

void TMainWindow::DropTabsOfMissingChains() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || op->Params.Tabs.Empty()) return;
  TListaTab& tabs = op->Params.Tabs;
  bool dropped = false;
  // The loop counts down, so deleting tab i does not shift the tabs still to be checked: with 3
  // tabs, i runs 2, 1, 0.
  for (std::size_t i = tabs.Count(); i-- > 0;) {
    if (ChainByID(context.Chains().WorkingChains, tabs.Tabs[i].ChainID)) continue;
    DeleteTab(*LocalCad, tabs, i);
    dropped = true;
  }
  if (!dropped) return;
  // The dialog is refilled only when a tab was dropped and the dialog is showing.
  if (TabDlg && TabDlg->isVisible())
    TabDlg->Fill(TabLines(tabs, context.Config()), tabs.TabWidth, context.Config().TabHeight);
  Viewport().Repaint();
}

void TMainWindow::ShowTabDialog() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || op->OpKind != OpKind::Contour) return;
  // The dialog is made once and reused; each call binds its callbacks again to the operation shown
  // now.
  if (!TabDlg) TabDlg = new TTabDialog(this);
  ApplyLanguage(*TabDlg, context.Language(), context.Services());
  TabDlg->setWindowTitle(TabDlg->windowTitle() + " in development...");
  TListaTab& tabs = op->Params.Tabs;
  // A width of zero or less is set to 1 before the dialog shows it.
  if (tabs.TabWidth <= 0) tabs.TabWidth = 1;
  TabDlg->Fill(TabLines(tabs, context.Config()), tabs.TabWidth, context.Config().TabHeight);

  // The task gets pointers into op's tab list and the working chains, so it must not outlive the
  // operation.
  TabDlg->OnPlace = [this, op] {
    StopInteraction();
    TChainContext& chains = context.Chains();
    if (chains.WorkingChains.Empty()) {
      context.Services().MessageBox(Lang(LangKey::SelectChainForTabs), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::Ok);
      return;
    }
    auto param = std::make_unique<TMuoveDinamicoParam>();
    param->Width = op->Params.Tabs.TabWidth;
    param->Tabs = &op->Params.Tabs;
    param->Chains = &chains.WorkingChains;
    param->Fonts = &context.Fonts();
    param->OnTabAdded = [this](const TDatiTab& tab) {
      // Each tab placed with the mouse adds its line to the dialog at once.
      if (TabDlg) TabDlg->AddLine(TabListLine(tab, context.Config()));
    };
    StartTabPlacement(Program(), std::move(param));
  };
  // A new width redraws every marker at that width and refreshes the chains shown on the
  // operation's pages.
  TabDlg->OnWidthChanged = [this, op](double width) {
    StopInteraction();
    TListaTab& list = op->Params.Tabs;
    list.TabWidth = width;
    RemoveTabMarkers(*LocalCad, list);
    DrawTabs(*LocalCad, list, context.Chains().WorkingChains, &context.Fonts());
    Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  // The height goes to the configuration, not to the operation.
  TabDlg->OnHeightChanged = [this](double height) { context.Config().TabHeight = height; };
  // An index outside the list is ignored, and so is a tab whose marker object is no longer found.
  TabDlg->OnSelect = [this, op](int index) {
    StopInteraction();
    const TListaTab& list = op->Params.Tabs;
    if (index < 0 || static_cast<std::size_t>(index) >= list.Count()) return;
    if (TObject2D* marker = LocalCad->GetObject(list.Tabs[static_cast<std::size_t>(index)].Marker))
      Viewport().DrawObjectNow(*marker, true);
  };
  TabDlg->OnDelete = [this, op](int index) {
    // A negative index means no row, and nothing is deleted.
    if (index < 0) return;
    DeleteTab(*LocalCad, op->Params.Tabs, static_cast<std::size_t>(index));
    Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  TabDlg->OnDeleteAll = [this, op] {
    DeleteAllTabs(*LocalCad, op->Params.Tabs);
    Viewport().Repaint();
    OpPages->RefreshChains(OpPages->Display(false));
  };
  TabDlg->OnClose = [this] { StopInteraction(); };

  // Beside the tool window, 16 pixels in from its left edge.
  const QPoint corner = ToolWin->mapToGlobal(QPoint(16, 0));
  TabDlg->move(corner);
  TabDlg->show();
  TabDlg->raise();
}

}  // namespace vorlan

// Making machining operations from the window: a new operation from the working chains and the tool
// page's tool, its pages shown; the calculate button computes its toolpath and draws it over the
// drawing, the accept button adds the operation to the manager and the tree. An operation that is never
// accepted goes when the tool window hides.

#include <QTreeWidgetItem>

#include "display/NcCurveDisplay.h"
#include "editing/UndoRedo.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// "Collect the chains to machine first" and "the operation gives no toolpath".

double HoleRadius(const TOpManagerField& op) {
  return op.Params.Tool.Diameter > 0 ? op.Params.Tool.Diameter / 2 : 1;
}

}  // namespace

void TMainWindow::CreateOperation(std::uint8_t kind) {
  StopInteraction();
  TChainContext& chains = context.Chains();
  if (chains.WorkingChains.Empty()) {
    context.Services().MessageBox(Lang(LangKey::CollectChainsFirst), Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  TDatiUtensile tool = ToolPg->CurrentTool();
  if (!ToolPg->ReadToolPanel(tool)) return;
  // The panel showing now (maybe another operation being made) goes first.
  if (ToolWin->PanelShowing()) ToolWin->HideNow();
  auto op = std::make_unique<TOpManagerField>(kind);
  NewOperationParams(op->Params, kind, tool);
  CopyChains(op->Chains, chains.WorkingChains);
  PendingOp = std::move(op);
  context.Operations().CurrentOperation = PendingOp.get();
  OpPages->EditParams(*PendingOp);
}

bool TMainWindow::CalculateOperation() {
  TOpManagerField* op = OpPages->Shown();
  if (!op) return false;
  const TParametriOperazione before = op->Params;
  if (!OpPages->ReadParams(op->Params, op->OpKind)) return false;
  OpPages->RunPassCalculator();
  TListaCatene chainsBefore;
  CopyChains(chainsBefore, op->Chains);
  // The operation takes a copy of the working chains, as storing it does.
  CopyChains(op->Chains, context.Chains().WorkingChains);
  TToolpathTolerances settings;
  settings.TabHeight = context.Config().TabHeight;
  TEntryNotes entries;
  try {
    ComputeToolpath(*op, settings, &entries);
  } catch (const EChainsCross& e) {
    // Crossing chains cannot be sorted into parts and holes: the operation stays as it was.
    op->Params = before;
    CopyChains(op->Chains, chainsBefore);
    context.Services().MessageBox(e.what(), Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  } catch (const EEntryParams& e) {
    // Entry values the operation cannot use (a project may hold them): nothing is computed.
    op->Params = before;
    CopyChains(op->Chains, chainsBefore);
    context.Services().MessageBox(e.what(), Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  // Entries that fell back (no room for a helix, no path for a ramp) are named.
  std::string fallbacks;
  for (const TEntryNote& note : entries)
    if (!note.Reason.empty()) fallbacks += "\n" + note.Feature + ": " + EntryName(note.Kind) + ", " + note.Reason;
  if (!fallbacks.empty())
    context.Services().MessageBox("Some cuts do not enter the material as asked:" + fallbacks,
                                  Lang(LangKey::WarningCaption), TMessageIcon::Information, TMessageButtons::Ok);
  DrawNcCurves(Viewport(), op->NcCurves, HoleRadius(*op));
  if (op->NcCurves.Empty())
    context.Services().MessageBox(Lang(LangKey::OperationNoToolpath), Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
  return true;
}

bool TMainWindow::AcceptOperation() {
  TOpManagerField* op = OpPages->Shown();
  if (!op || !CalculateOperation()) return false;
  TOpManager& ops = context.Operations();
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
  ToolWin->HideNow();
  if (accepted) DrawNcCurves(Viewport(), accepted->NcCurves, HoleRadius(*accepted));
  return true;
}

void TMainWindow::RecordOperationsStep() {
  TMemoryStream bytes;
  context.Operations().SaveToStream(bytes);
  UndoManager().RecordAction([this, saved = bytes.TakeBytes()] {
    // Pages that show an operation must not outlive it.
    if (OpPages->Shown()) ToolWin->HideNow();
    TOpManager& ops = context.Operations();
    ops.DeleteAllOperations();
    TMemoryStream in(saved);
    try {
      ops.LoadFromStream(in, TQZCmp2D::CurrentVersion);
    } catch (const std::exception&) {
      // The list was written by this run; it reads back.
    }
    UpdateCommandStates();
  });
}

void TMainWindow::ShowToolpath(QTreeWidgetItem* item) {
  const TOpManagerField* op = TMachiningTreeView::OperationOf(item);
  if (!op) return;
  StopInteraction();
  DrawNcCurves(Viewport(), op->NcCurves, HoleRadius(*op));
}

}  // namespace vorlan

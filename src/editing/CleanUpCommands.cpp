/*
 * Builds the Edit toolbar rows for explode, simplify, move to layer and small entities, and starts
 * the first three. Each start first sets up or hides the parameter panel and, through the settings
 * callbacks, lets the tool window show its page. It then starts a selection operation that leads
 * to the command's own state, with the follow-up object (the explode or layer settings, or the
 * panel) linked to it. The WindowSelect switch of the transform settings picks window or
 * single-pick selection. The small entities row only shows its page.
 */
#include "editing/CleanUpCommands.h"

#include "editing/InfoEdit.h"
#include "editing/Simplify.h"
#include "editing/Transforms.h"
#include "interaction/QZViewport2D.h"

namespace vorlan {

namespace {

// The first argument of a single-pick selection; the window selection passes 0 instead.
constexpr std::uint16_t PickAperture = 5;

template <class T>
void StartSelection(TQZPrg2D& program, const TCADStateClass& after, T* followUp, bool window,
                    bool waitsForDone = false) {
  // A selection made before is taken by single picks, which can wait for Done while a page is filled in.
  if (waitsForDone && !program.Selection().empty()) window = false;
  // Held through the base type so that either the window or the pick parameter can be moved into
  // StartOperation.
  std::unique_ptr<TQZD2D_SelectObjectsParam> param;
  if (window) {
    param = std::make_unique<TCAD2DSelectObjectsInAreaParam>(0, &after);
  } else {
    param = std::make_unique<TQZD2D_SelectObjectsParam>(PickAperture, &after);
    // A picked object is drawn once more with the rubber pen, which shows it inverted; picking it
    // again restores it.
    param->OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
      if (object) program.Viewport2D()->DrawObjectXor(*object, false);
    };
  }
  // The follow-up can be null when the caller has no clean-up settings.
  param->Link.Set(followUp);
  param->TakesSelection = true;
  param->WaitsForDone = waitsForDone;
  // The state follows window as it stands after the Done rule above, so a selection made earlier
  // always goes to single picks there.
  program.StartOperation(window ? TQZ2D_SelectObjectsInArea::StaticClass() : TCAD2DSelectObjects::StaticClass(),
                         std::move(param));
}

// Without transform settings, objects are picked one by one.
bool WindowSelect(const TCommandContext& c) {
  return c.Transforms && c.Transforms->WindowSelect;
}

TCommandRow Row(CommandId id, const char* name, const char* icon, std::string_view hint, std::optional<PanelMode> mode,
                std::function<void(TCommandContext&)> start) {
  // Small entities joins the delete drop-down (which MenuOf puts under Edit); the other clean-up
  // rows join the modify drop-down.
  const bool deleting = id == CommandId::DeleteSmall;
  TCommandRow row = MakeCommandRow(id, name, icon, TCommandKind::Edit, "tbrEdit", deleting ? "sbtDelete" : "sbtModify",
                                   deleting ? "Delete" : "Modify", std::move(start));
  row.HintKey = std::string(hint);
  row.Mode = mode;
  return row;
}

}  // namespace

void StartExplodeCommand(TQZPrg2D& program, TInfoEdit& panel, TCleanUpSettings* settings, bool window) {
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
  if (settings && settings->OnShowExplodePage) settings->OnShowExplodePage();
  StartSelection(program, TQZ2D_Esplode::StaticClass(), settings ? &settings->Explode : nullptr, window);
}

void StartSimplifyCommand(TQZPrg2D& program, TInfoEdit& panel, bool window) {
  // The panel itself is the follow-up of the simplify state, so it starts with both counts at
  // zero.
  if (panel.Mode() != PanelMode::Simplify) panel.SetMode(PanelMode::Simplify);
  panel.ShowCounts(0, 0);
  StartSelection(program, TMyRiducePoly::StaticClass(), &panel, window);
}

void StartMoveToLayerCommand(TQZPrg2D& program, TInfoEdit& panel, TCleanUpSettings* settings, bool window) {
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
  if (settings && settings->OnShowLayerPage) settings->OnShowLayerPage();
  // Only move to layer passes waitsForDone, so an existing selection waits for Done while the
  // layer page is filled in.
  StartSelection(program, TQZ2d_MuoveInLayer::StaticClass(), settings ? &settings->MoveToLayer : nullptr, window, true);
}

std::vector<TCommandRow> CleanUpCommandRows() {
  using C = TCommandContext;
  std::vector<TCommandRow> rows;
  rows.push_back(Row(CommandId::Explode, "mnuExplode", "explode", MainHint::Explode, std::nullopt,
                     [](C& c) { StartExplodeCommand(c.Program, c.Panel, c.CleanUp, WindowSelect(c)); }));
  rows.push_back(Row(CommandId::Simplify, "mnuPolySemplify", "simplify", MainHint::Simplify, PanelMode::Simplify,
                     [](C& c) { StartSimplifyCommand(c.Program, c.Panel, WindowSelect(c)); }));
  rows.push_back(Row(CommandId::MoveToLayer, "mnuChangeLayer", "layer-move", MainHint::MoveToLayer, std::nullopt,
                     [](C& c) { StartMoveToLayerCommand(c.Program, c.Panel, c.CleanUp, WindowSelect(c)); }));
  rows.push_back(
      Row(CommandId::DeleteSmall, "mnuDeleteSmall", "small-entities", MainHint::DeleteSmall, std::nullopt, [](C& c) {
        // No selection starts here: the row only hides the live read-outs and asks the window for
        // its page.
        c.Panel.SetLiveInfo(false);
        if (c.CleanUp && c.CleanUp->OnShowSmallEntitiesPage) c.CleanUp->OnShowSmallEntitiesPage();
      }));
  return rows;
}

}  // namespace vorlan

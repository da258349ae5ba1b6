#pragma once
// The clean-up commands of the Edit toolbar: explode, simplify polylines, move to layer and the small
// entities page. Explode, simplify and move to layer select by window when the window-select switch is
// on and one by one otherwise, then run their state on what was selected.

#include <functional>
#include <vector>

#include "editing/CommandTable.h"
#include "editing/Explode.h"
#include "editing/MoveToLayer.h"

namespace vorlan {

class TInfoEdit;
class TQZPrg2D;

// What the window keeps for these commands while the program runs.
struct TCleanUpSettings {
  TExplodeSettings Explode;
  TMoveToLayerSettings MoveToLayer;
  // A command starts that has a page of the tool window: the window shows it (the layer list with the
  // current layer chosen, the small entities page with an empty report, the explode report).
  std::function<void()> OnShowLayerPage;
  std::function<void()> OnShowSmallEntitiesPage;
  std::function<void()> OnShowExplodePage;
};

void StartExplodeCommand(TQZPrg2D& program, TInfoEdit& panel, TCleanUpSettings* settings, bool window);
void StartSimplifyCommand(TQZPrg2D& program, TInfoEdit& panel, bool window);
void StartMoveToLayerCommand(TQZPrg2D& program, TInfoEdit& panel, TCleanUpSettings* settings, bool window);

std::vector<TCommandRow> CleanUpCommandRows();

}  // namespace vorlan

#pragma once
// Moving the selected entities to another layer, with one undo step that puts each back on its own.

#include <cstdint>
#include <vector>

#include "editing/EditResult.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

// The layer the move command puts entities on; the window's layer list sets it.
struct TMoveToLayerSettings {
  std::uint8_t TargetLayer = 0;
};

// The moves of the entities to the layer (kind MoveToLayer); entities already on it are left alone.
TEditResult PlanLayerMove(const std::vector<TObject2D*>& objects, std::uint8_t layer);

class TQZ2d_MuoveInLayer : public TCADState {
  VORLAN_CAD_STATE(TQZ2d_MuoveInLayer)
 public:
  // Does its work at once and ends the operation. The selection's link holds a TMoveToLayerSettings;
  // none moves to the drawing's current layer.
  TQZ2d_MuoveInLayer(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

}  // namespace vorlan

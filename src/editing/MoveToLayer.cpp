/*
 * Moves the selected entities to a layer as one undoable edit. PlanLayerMove lists the moves, and
 * TQZ2d_MuoveInLayer applies them and returns to the default state.
 */
#include "editing/MoveToLayer.h"

#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

TEditResult PlanLayerMove(const std::vector<TObject2D*>& objects, std::uint8_t layer) {
  TEditResult result;
  result.Kind = UndoKind::MoveToLayer;
  for (TObject2D* object : objects)
    if (object && object->Layer != layer) result.LayerMoves.push_back({object->ID, layer});
  return result;
}

TQZ2d_MuoveInLayer::TQZ2d_MuoveInLayer(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
  if (!select) throw ETesrakException("TQZ2d_MuoveInLayer: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  auto* settings = select->Link.Get<TMoveToLayerSettings>();
  TQZCmp2D* drawing = prg.Viewport2D() ? prg.Viewport2D()->CADCmp2D() : nullptr;
  const std::vector<TObject2D*> objects = TakeSelectedObjects(*select, drawing);
  if (!objects.empty()) {
    TEditResult result = PlanLayerMove(objects, settings ? settings->TargetLayer : drawing->CurrentLayer);
    // When every entity is already on the layer nothing is applied, so no empty undo step is
    // recorded.
    if (!result.LayerMoves.empty()) ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(prg.Undo), std::move(result));
  }
  FreeParam();
  next = program.DefaultState;
}

}  // namespace vorlan

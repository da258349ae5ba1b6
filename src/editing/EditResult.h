#pragma once
// The one place where the result of an editing command reaches the drawing. A command's geometry is a
// pure function that returns a TEditResult (new entities with their layers, IDs to delete, new geometry
// for entities changed in place, layer moves); ApplyEditResult records the undo step first and only
// then changes the drawing, so no command can change the drawing without its step.

#include <cstdint>
#include <memory>
#include <vector>

#include "editing/UndoRedo.h"
#include "model/Object2D.h"

namespace vorlan {

struct TNewObject {
  std::unique_ptr<TObject2D> Object;
  std::uint8_t Layer = 0;
};

struct TChangedObject {
  std::int32_t ID = -1;
  // Its control points and transform; of another class than the entity, it takes the entity's place
  // (keeping its ID, layer and place in the drawing).
  std::unique_ptr<TObject2D> Geometry;
};

struct TLayerMove {
  std::int32_t ID = -1;
  std::uint8_t Layer = 0;
};

struct TEditResult {
  // The undo step kind (UndoKind); it decides the order in which the IDs are recorded:
  //   Delete: Removed.  Trim, Extend, NodeEdit, TransformMove: Changed.  Fillet, Divide: Changed, then
  //   Added.  Break, Explode: Removed, then Added.  Join: Changed, then Removed.  TransformReplace and
  //   Simplify: pairs (Removed[k], Added[k]).  OffsetMove: Added, then Removed.  TransformCopy,
  //   OffsetCopy, Create: Added.  MoveToLayer: LayerMoves.
  std::uint8_t Kind = UndoKind::Create;
  std::vector<TChangedObject> Changed;
  std::vector<std::int32_t> Removed;
  std::vector<TNewObject> Added;
  std::vector<TLayerMove> LayerMoves;
};

// Records the step on undo (when given), then changes the drawing: entities changed in place, layer
// moves, deletions, additions (the geometry tree updates once for all of them), and repaints. Gives
// the IDs the new entities received, in the order of Added. IDs with no entity are skipped.
std::vector<std::int32_t> ApplyEditResult(TQZCmp2D& drawing, TUndoRedo* undo, TEditResult result);

// The IDs a step of the result's kind is recorded with, given the IDs of the new entities.
std::vector<std::int32_t> UndoIdsOf(const TEditResult& result, const std::vector<std::int32_t>& newIds,
                                    TQZCmp2D& drawing);

}  // namespace vorlan

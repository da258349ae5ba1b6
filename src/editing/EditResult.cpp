/*
 * Two steps bring an edit result into the drawing. UndoIdsOf flattens the result into the ID list
 * its undo kind expects. ApplyEditResult gives new objects their IDs, records that list, then
 * applies changes, layer moves, deletions and additions inside one geometry-tree update, and
 * repaints.
 */
#include "editing/EditResult.h"

#include "model/QZCmp2D.h"

namespace vorlan {

// Runs before the drawing changes, so every ID and layer it reads is the state before the step.
std::vector<std::int32_t> UndoIdsOf(const TEditResult& result, const std::vector<std::int32_t>& newIds,
                                    TQZCmp2D& drawing) {
  using namespace UndoKind;
  std::vector<std::int32_t> ids;
  auto changed = [&] {
    for (const TChangedObject& c : result.Changed) ids.push_back(c.ID);
  };
  auto removed = [&] { ids.insert(ids.end(), result.Removed.begin(), result.Removed.end()); };
  auto added = [&] { ids.insert(ids.end(), newIds.begin(), newIds.end()); };
  switch (result.Kind) {
    case Delete:
      removed();
      break;
    case FilletLines:
    case FilletLineArc:
    case FilletArcs:
    case Divide:
      changed();
      added();
      break;
    case Break:
    case Explode:
      removed();
      added();
      break;
    case Join:
      changed();
      removed();
      break;
    case TransformReplace:
    case Simplify:
      // Pairs run to the shorter list: Removed {7,9} with new IDs {20,21} gives {7,20,9,21}.
      for (std::size_t k = 0; k < result.Removed.size() && k < newIds.size(); ++k) {
        ids.push_back(result.Removed[k]);
        ids.push_back(newIds[k]);
      }
      break;
    case OffsetMove:
      added();
      removed();
      break;
    case TransformCopy:
    case OffsetCopy:
    case Create:
      added();
      break;
    case MoveToLayer:
      for (const TLayerMove& move : result.LayerMoves) {
        const TObject2D* object = drawing.GetObject(move.ID);
        if (!object) continue;
        ids.push_back(move.ID);
        // The layer recorded is the current one, before ApplyEditResult moves the object; missing
        // IDs are skipped.
        ids.push_back(object->Layer);
      }
      break;
    default:  // trim, extend, node editing, moves
      changed();
      break;
  }
  return ids;
}

std::vector<std::int32_t> ApplyEditResult(TQZCmp2D& drawing, TUndoRedo* undo, TEditResult result) {
  // The new entities get their IDs now, so that the step can name (and snapshot) them before they exist.
  std::vector<std::int32_t> newIds;
  std::vector<TObject2D*> pending;
  newIds.reserve(result.Added.size());
  pending.reserve(result.Added.size());
  // New IDs are consecutive from NextObjectID: with 40 and three added objects they are 40, 41 and
  // 42.
  std::int32_t next = drawing.NextObjectID();
  for (TNewObject& added : result.Added) {
    added.Object->ID = next;
    added.Object->Layer = added.Layer;
    newIds.push_back(next++);
    pending.push_back(added.Object.get());
  }
  // pending holds raw pointers to objects still owned by result, so the step sees them before they
  // are added.
  if (undo) undo->Record(result.Kind, UndoIdsOf(result, newIds, drawing), pending);

  TGeometryTree* tree = drawing.TreeGeoSink();
  // BeginUpdate is matched by EndUpdate on both the normal and the exception path.
  if (tree) tree->BeginUpdate();
  try {
    for (TChangedObject& c : result.Changed)
      if (TObject2D* live = drawing.GetObject(c.ID); live && c.Geometry)
        PutGeometry(drawing, *live, std::move(c.Geometry));
    for (const TLayerMove& move : result.LayerMoves) {
      if (TObject2D* object = drawing.GetObject(move.ID)) {
        object->Layer = move.Layer;
        drawing.UpdateTreeNode(*object);
      }
    }
    // Deletions come before additions.
    drawing.DeleteObjects(result.Removed);
    for (std::size_t k = 0; k < result.Added.size(); ++k)
      drawing.AddObjectOnLayer(newIds[k], result.Added[k].Layer, std::move(result.Added[k].Object));
  } catch (...) {
    if (tree) tree->EndUpdate();
    throw;
  }
  if (tree) tree->EndUpdate();
  // The repaint happens only when every change succeeded.
  drawing.RepaintViewports();
  return newIds;
}

}  // namespace vorlan

/*
 * Finds entities whose extent is smaller than a threshold in both width and height, skipping point
 * entities and those not marked to be saved. It can delete them all as one Delete result, and
 * returns a report that starts with the count.
 */
#include "editing/SmallEntities.h"

#include "editing/EditResult.h"
#include "model/Punto2D.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"

namespace vorlan {

std::vector<TSmallEntity> FindSmallEntities(TQZCmp2D& drawing, double threshold) {
  std::vector<TSmallEntity> small;
  for (TObject2D* object : drawing.ObjectsInOrder()) {
    if (!object->ToBeSaved || object->Is<TPunto2D>()) continue;
    const TRect2D& box = object->Box();
    const double w = box.Corner2.X - box.Corner1.X;
    const double h = box.Corner2.Y - box.Corner1.Y;
    // Both sides must be strictly below the threshold: with threshold 1, a box 0.5 by 2 is not
    // found and one 0.5 by 0.9 is.
    if (threshold > w && threshold > h) small.push_back({object->ID, box.Corner1});
  }
  return small;
}

std::string IdentifySmallEntities(TQZCmp2D& drawing, TUndoRedo* undo, bool remove, double threshold,
                                  const TLanguage* language, std::vector<TSmallEntity>* found) {
  std::vector<TSmallEntity> small = FindSmallEntities(drawing, threshold);
  const std::size_t count = small.size();
  if (remove && count > 0) {
    TEditResult result;
    result.Kind = UndoKind::Delete;
    result.Removed.reserve(count);
    for (const TSmallEntity& entity : small) result.Removed.push_back(entity.ID);
    ApplyEditResult(drawing, undo, std::move(result));
  }
  // found receives the list whether or not the entities were deleted.
  if (found) *found = std::move(small);
  const std::string text =
      language ? language->LangString(remove ? LangKey::SmallEntitiesDeleted : LangKey::SmallEntitiesFound)
               : std::string();
  // Without a language the report is the count followed by a blank, e.g. "3 ".
  return std::to_string(count) + " " + text;
}

}  // namespace vorlan

#pragma once
// Small-entity removal, the clean-up after tracing an image: every entity whose extent is smaller than
// a threshold both across and up (specks the tracer made of dirt) is found, or deleted with one undo
// step so that a removal that went too far can be taken back.

#include <cstdint>
#include <string>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TLanguage;
class TQZCmp2D;
class TUndoRedo;

struct TSmallEntity {
  std::int32_t ID = -1;
  TPoint2D Corner;  // the lower-left corner of its extent, where the mark goes
};

// The entities of the drawing, in drawing order, narrower and lower than the threshold (point entities
// never count).
std::vector<TSmallEntity> FindSmallEntities(TQZCmp2D& drawing, double threshold);

// Finds the small entities and deletes them (remove) with one undo step on undo (when given); found is
// given what was found. The report is the count, a blank and the text of String 411 (deleted) or 409
// (found).
std::string IdentifySmallEntities(TQZCmp2D& drawing, TUndoRedo* undo, bool remove, double threshold,
                                  const TLanguage* language, std::vector<TSmallEntity>* found = nullptr);

}  // namespace vorlan

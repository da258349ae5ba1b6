// Lookups by ID through the document's index answer as a search of the list would, whatever changed
// the list: adds, deletions by ID, batches, removals through an iterator behind the document's back,
// duplicate IDs.

#include <gtest/gtest.h>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {
namespace {

TGraphicObject* Searched(TQZCmp2D& drawing, std::int32_t id) {
  auto it = drawing.ObjectsIterator();
  return it.Search(id);
}

void ExpectIndexAgreesWithSearch(TQZCmp2D& drawing, std::int32_t upTo) {
  for (std::int32_t id = -1; id <= upTo; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(drawing.GetObject(id), Searched(drawing, id));
  }
}

TEST(DocumentIndex, AgreesWithASearchAfterEveryKindOfChange) {
  TQZCmp2D drawing;
  for (int k = 0; k < 20; ++k) drawing.AddObject(-1, std::make_unique<TPunto2D>(0, MakePoint2D(k, 0)));
  ExpectIndexAgreesWithSearch(drawing, 21);

  drawing.DeleteObject(3);
  EXPECT_EQ(drawing.DeleteObjects({5, 6, 42, 5}), 2);
  ExpectIndexAgreesWithSearch(drawing, 21);

  {
    // Behind the document's back: every other object goes through an exclusive iterator.
    auto it = drawing.ObjectsExclusiveIterator();
    for (TGraphicObject* object = it.First(); object;) {
      if (object->ID % 2 == 0 && object != drawing.ObjectList().LastObject()) {
        it.DeleteCurrent();
        object = it.CurrentObject();
      } else {
        object = it.Next();
      }
    }
  }
  ExpectIndexAgreesWithSearch(drawing, 21);

  // Duplicate IDs: the first in list order answers, and after it goes, the next one.
  ASSERT_EQ(drawing.GetObject(8), nullptr);
  auto* first = drawing.AddObject(8, std::make_unique<TPunto2D>(0, MakePoint2D(100, 0)));
  auto* second = drawing.AddObject(8, std::make_unique<TPunto2D>(0, MakePoint2D(200, 0)));
  EXPECT_EQ(drawing.GetObject(8), first);
  drawing.DeleteObject(8);
  EXPECT_EQ(drawing.GetObject(8), second);
  drawing.DeleteObject(8);
  ExpectIndexAgreesWithSearch(drawing, 21);
  EXPECT_THROW(drawing.DeleteObject(8), ECADListObjNotFound);
}

TEST(DocumentIndex, ARemovedObjectIsHandedOverAndItsIDIsFree) {
  TQZCmp2D drawing;
  for (int k = 0; k < 5; ++k) drawing.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(k, 0), MakePoint2D(k, 1)));
  std::unique_ptr<TObject2D> taken = drawing.RemoveObject(2);
  EXPECT_EQ(taken->ID, 2);
  EXPECT_EQ(drawing.GetObject(2), nullptr);
  EXPECT_EQ(drawing.ObjectsCount(), 4);
  drawing.AddObjectOnLayer(2, 3, std::move(taken));
  EXPECT_EQ(drawing.GetObject(2)->Layer, 3);
  EXPECT_EQ(drawing.ObjectList().LastObject(), drawing.GetObject(2));
  ExpectIndexAgreesWithSearch(drawing, 6);
}

}  // namespace
}  // namespace vorlan

/*
 * Tests the 2D drawing document: object ID allocation, lookup through an ID index, layers and
 * their pens, source block management, the freeing of blocks that reference one another, and the
 * geometry tree kept in step with the object list. The document takes objects passed in as unique
 * pointers and sets their OwnerCAD and layer. Lookups go by ID. An iterator over the object list
 * blocks deletion and replacement while it is alive. A recording tree attached through SetTreeGeo
 * logs each node the document adds or deletes.
 */
#include "model/QZCmp2D.h"

#include <gtest/gtest.h>

#include "RecordingTree.h"

#include "model/Entities.h"
#include "model/TesrakException.h"
#include "model/Text2D.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

// Builds a line with ID 0; the ID passed to AddObject replaces it.
std::unique_ptr<TLine2D> Line(double x0, double y0, double x1, double y1) {
  return std::make_unique<TLine2D>(0, MakePoint2D(x0, y0), MakePoint2D(x1, y1));
}

using test::TRecordingTree;

// An explicit ID is kept as given, while -1 asks for one more than the largest so far: 10 leads to
// 11, the smaller explicit 3 does not lower it, and the next is 12.
TEST(Document, IdsGrowFromTheLargestGiven) {
  TQZCmp2D doc;
  EXPECT_EQ(doc.AddObject(10, Line(0, 0, 1, 1))->ID, 10);
  EXPECT_EQ(doc.AddObject(-1, Line(0, 0, 1, 1))->ID, 11);
  EXPECT_EQ(doc.AddObject(3, Line(0, 0, 1, 1))->ID, 3);
  EXPECT_EQ(doc.AddObject(-1, Line(0, 0, 1, 1))->ID, 12);
  EXPECT_EQ(doc.GetObject(3)->ID, 3);
  EXPECT_EQ(doc.GetObject(3)->OwnerCAD, &doc);
  EXPECT_EQ(doc.GetObject(99), nullptr);
  // Deleting frees the object and drops it from the ID index, and deleting the same ID again
  // throws ECADListObjNotFound.
  doc.DeleteObject(11);
  EXPECT_EQ(doc.GetObject(11), nullptr);
  EXPECT_EQ(doc.ObjectsCount(), 3);
  try {
    doc.DeleteObject(11);
    FAIL();
  } catch (const ECADListObjNotFound& e) {
    EXPECT_STREQ(e.what(), "TCADCmp.DeleteObject: No object found");
  }
  {
    // While any iterator over the objects is alive, DeleteObject throws ECADListBlocked; the block
    // lasts only for the iterator's scope.
    auto it = doc.ObjectsIterator();
    EXPECT_THROW(doc.DeleteObject(10), ECADListBlocked);
  }
  // After DeleteAllObjects, ID allocation starts again from 0.
  doc.DeleteAllObjects();
  EXPECT_EQ(doc.AddObject(-1, Line(0, 0, 1, 1))->ID, 0);
}

TEST(Document, TheIdIndexFollowsChangesMadeThroughIterators) {
  TQZCmp2D doc;
  for (int i = 0; i < 5; ++i) doc.AddObject(-1, Line(i, 0, i, 1));
  EXPECT_NE(doc.GetObject(2), nullptr);
  std::unique_ptr<TGraphicObject> taken;
  {
    // The exclusive iterator removes object 2 straight from the list, and the ID index must no
    // longer find it afterwards.
    auto it = doc.ObjectsExclusiveIterator();
    it.Search(2);
    taken.reset(it.RemoveCurrent());  // behind the document's back, as area selection does
  }
  EXPECT_EQ(doc.GetObject(2), nullptr);
  EXPECT_EQ(doc.GetObject(4)->ID, 4);
  // RemoveObject hands the object back without freeing it, and re-adding it under its own ID makes
  // it findable again.
  auto removed = doc.RemoveObject(4);
  EXPECT_EQ(removed->ID, 4);
  EXPECT_EQ(doc.GetObject(4), nullptr);
  doc.AddObject(4, std::move(removed));  // undo puts it back with its ID
  EXPECT_EQ(doc.GetObject(4)->ID, 4);
}

TEST(Document, ObjectsTakeTheCurrentLayer) {
  TQZCmp2D doc;
  doc.CurrentLayer = 7;
  EXPECT_EQ(doc.AddObject(-1, Line(0, 0, 1, 1))->Layer, 7);
  // AddObjectOnLayer uses the given layer without changing CurrentLayer.
  EXPECT_EQ(doc.AddObjectOnLayer(-1, 9, Line(0, 0, 1, 1))->Layer, 9);
  EXPECT_EQ(doc.CurrentLayer, 7);
  // An auxiliary object is marked neither regular nor to be saved, and it takes the next ID, 2,
  // from the same counter.
  auto* aux = doc.AddAuxiliaryObject(std::make_unique<TContainer2D>(0, std::vector<std::unique_ptr<TObject2D>>{}));
  EXPECT_FALSE(aux->Regular);
  EXPECT_FALSE(aux->ToBeSaved);
  EXPECT_EQ(aux->ID, 2);
}

TEST(Document, ExtentSkipsHiddenObjectsAndLayers) {
  TQZCmp2D doc;
  TRect2D box = MakeRect2D(1, 2, 3, 4);
  doc.GetExtent(box);
  EXPECT_EQ(box.Left(), 1);  // no objects: unchanged
  doc.AddObjectOnLayer(-1, 5, Line(0, 0, 10, 10));
  doc.Layers.Item(5).Visible = false;
  doc.GetExtent(box);
  // With the only object on a hidden layer, the box is reset to an inverted empty extent, left 1e8
  // and right -1e8.
  EXPECT_EQ(box.Left(), 1e8);
  EXPECT_EQ(box.Right(), -1e8);
  doc.Layers.Item(5).Visible = true;
  // The hidden object is skipped, so the box is that of the line from (0,0) to (10,10).
  doc.AddObject(-1, Line(-5, 3, 2, 20))->Visible = false;
  doc.GetExtent(box);
  EXPECT_EQ(box.Left(), 0);
  EXPECT_EQ(box.Top(), 10);
}

TEST(Document, DefaultLayerColourLeavesChangedLayers) {
  TQZCmp2D doc;
  // A layer that has not been named answers Layer_ followed by its index.
  EXPECT_EQ(doc.Layers.Item(12).Name(), "Layer_12");
  doc.Layers.Item(3).SetPen({ColorRed, TPenStyle::Solid, TPenMode::Copy, 2});
  // The default colour recolours only unmodified layers: layer 3, whose pen was set, stays red,
  // and layer 4 is recoloured but stays unmodified.
  doc.SetDefaultLayersColor(ColorLime);
  EXPECT_EQ(doc.Layers.Item(3).Pen.Color, ColorRed);
  EXPECT_EQ(doc.Layers.Item(4).Pen.Color, ColorLime);
  EXPECT_FALSE(doc.Layers.Item(4).Modified);
  EXPECT_EQ(doc.GetDefaultLayersColor(), ColorLime);
  // SetName cuts a 40-character name to 31 characters and marks the layer modified.
  doc.Layers.Item(4).SetName(std::string(40, 'x'));
  EXPECT_EQ(doc.Layers.Item(4).Name().size(), 31u);
  EXPECT_TRUE(doc.Layers.Item(4).Modified);

  test::TRecordingCanvas canvas;
  doc.Layers.Item(3).Pattern = {true, false};
  // ApplyLayer copies the layer's pen width, its colour (also into the font) and its dash pattern
  // onto the canvas, and answers true.
  EXPECT_TRUE(doc.Layers.ApplyLayer(canvas, 3));
  EXPECT_EQ(canvas.Pen().Width, 2);
  EXPECT_EQ(canvas.Font().Color, ColorRed);
  EXPECT_EQ(canvas.Pattern().size(), 2u);
  doc.Layers.Item(3).Visible = false;
  canvas.SetPenWidth(1);
  // For a hidden layer it answers false and leaves the canvas pen as it was.
  EXPECT_FALSE(doc.Layers.ApplyLayer(canvas, 3));
  EXPECT_EQ(canvas.Pen().Width, 1);
}

TEST(Document, SourceBlocksByNameAndTheirReferences) {
  TQZCmp2D doc;
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(Line(0, 0, 1, 0));
  // FindSourceBlock matches by name and throws ECADListObjNotFound, naming the block, when none
  // matches.
  auto* block = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "BOLT"));
  EXPECT_EQ(doc.FindSourceBlock("BOLT"), block);
  try {
    doc.FindSourceBlock("NUT");
    FAIL();
  } catch (const ECADListObjNotFound& e) {
    EXPECT_STREQ(e.what(), "TCADCmp2D.FindSourceBlock: Source block NUT not found");
  }
  doc.AddObject(-1, std::make_unique<TBlock2D>(0, block));
  try {
    // While a placement references BOLT, deleting by name throws, but deleting by ID below returns
    // without throwing and keeps the block.
    doc.DeleteSourceBlockByName("BOLT");
    FAIL();
  } catch (const ETesrakException& e) {
    EXPECT_STREQ(e.what(), "TCADCmp2D.DeleteSourceBlock: Remove the references before the source");
  }
  doc.DeleteSourceBlock(block->ID);  // refused quietly
  EXPECT_EQ(doc.SourceBlocksCount(), 1);
  // An unknown source block ID still throws.
  EXPECT_THROW(doc.DeleteSourceBlock(77), ECADListObjNotFound);
  // Deleting the placement first lets the source go.
  doc.DeleteAllObjects();
  doc.DeleteSourceBlockByName("BOLT");
  EXPECT_EQ(doc.SourceBlocksCount(), 0);
}

TEST(Document, CircularBlocksAreReportedAndStillFreed) {
  std::vector<std::string> messages;
  {
    TQZCmp2D doc;
    doc.OnMessage = [&](const std::string& m) { messages.push_back(m); };
    auto* a =
        doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "A"));
    auto* b =
        doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "B"));
    a->Objects.Add(std::make_unique<TBlock2D>(0, b));
    b->Objects.Add(std::make_unique<TBlock2D>(0, a));
    try {
      // The A-B cycle makes FreeSourceBlocks throw ECADSourceBlockIsReferenced with this fixed
      // text.
      doc.FreeSourceBlocks();
      FAIL();
    } catch (const ECADSourceBlockIsReferenced& e) {
      EXPECT_STREQ(e.what(),
                   "TCADCmp.FreeSourceBlocks: Tesrak 4.0 Severe error\n\rThe drawing contains circular reference of "
                   "source blocks. They will be not deleted !");
    }
  }
  ASSERT_EQ(messages.size(), 1u);  // from the destructor, which frees them all the same
}

TEST(Document, FreeingBlocksRepeatsUntilNothingIsLeft) {
  TQZCmp2D doc;
  // C uses B, B uses A: in list order A cannot go before B, nor B before C.
  auto* a = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "A"));
  auto* b = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "B"));
  auto* c = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "C"));
  b->Objects.Add(std::make_unique<TBlock2D>(0, a));
  c->Objects.Add(std::make_unique<TBlock2D>(0, b));
  // DeleteSavedSourceBlocks keeps passing over the list while blocks remain, so A and B, refused
  // at first, go once C and then B are gone.
  doc.DeleteSavedSourceBlocks();
  EXPECT_EQ(doc.SourceBlocksCount(), 0);
}

TEST(Document, TheGeometryTreeFollowsAddsAndDeletes) {
  TQZCmp2D doc;
  TRecordingTree tree;
  doc.SetTreeGeo(&tree);
  doc.CurrentLayer = 2;
  doc.AddObject(-1, Line(0, 0, 1, 1));
  doc.AddObject(-1, std::make_unique<TArco2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 1));
  doc.AddObject(-1, std::make_unique<TFilledEllipse2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  doc.AddObject(-1, std::make_unique<TPolygon2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(1, 1)}));
  doc.AddObject(-1, std::make_unique<TText2D>(0, MakeRect2D(0, 0, 1, 1), 1, "x"));  // no node
  doc.DeleteObject(0);
  // The first object on layer 2 also creates that layer's node, the text object adds none, and
  // deleting object 0 logs a single delete.
  EXPECT_EQ(tree.Log, (std::vector<std::string>{"layer 2 twGeo10 Layer_2", "object 0 twGeo30 3", "object 1 twGeo50 5",
                                                "object 2 twGeo70 7", "object 3 twGeo80 8", "delete 1"}));
}

TEST(Document, AReplacedObjectKeepsItsPlaceIdAndLayer) {
  TQZCmp2D doc;
  TRecordingTree tree;
  doc.SetTreeGeo(&tree);
  doc.AddObject(-1, Line(0, 0, 1, 1));
  doc.AddObjectOnLayer(-1, 5, std::make_unique<TCerchio2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 0)));
  doc.AddObject(-1, Line(0, 0, 2, 2));
  tree.Log.clear();
  // The arc takes the old object's list position, ID 1 and layer 5 despite being built with -1,
  // while the tree drops the old node and adds one for the arc.
  std::unique_ptr<TObject2D> old =
      doc.ReplaceObject(1, std::make_unique<TArco2D>(-1, MakePoint2D(0, 0), MakePoint2D(2, 0), 0, 1));
  EXPECT_TRUE(old->Is<TCerchio2D>());
  TObject2D* placed = doc.GetObject(1);
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(placed->Is<TArco2D>());
  EXPECT_EQ(placed->Layer, 5);
  EXPECT_EQ(placed->OwnerCAD, &doc);
  EXPECT_EQ(doc.ObjectsInOrder()[1], placed);
  EXPECT_EQ(doc.ObjectsCount(), 3);
  EXPECT_EQ(tree.Log, (std::vector<std::string>{"delete 2", "object 1 twGeo50 5"}));

  // An unknown ID throws ECADListObjNotFound, and a live iterator blocks replacement, leaving the
  // placed object where it was.
  EXPECT_THROW(doc.ReplaceObject(7, Line(0, 0, 1, 1)), ECADListObjNotFound);
  {
    auto it = doc.ObjectsIterator();
    EXPECT_THROW(doc.ReplaceObject(1, Line(0, 0, 1, 1)), ECADListBlocked);
  }
  EXPECT_EQ(doc.GetObject(1), placed);
}

}  // namespace
}  // namespace vorlan

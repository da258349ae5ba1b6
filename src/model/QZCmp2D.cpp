/*
 * Implements the drawing document, which owns its objects and source blocks in two graphic object
 * lists and gives out IDs. It also tells views and the geometry tree about changes. Objects enter
 * through AddObject, RestoreObjects or ReplaceObject, which set ID, owner and layer, notify the
 * object, update the index and add a tree node; removal runs the other way. The ID index, the
 * ordered array and the saved-objects signature are caches tied to the list's generation counter.
 * Each is rebuilt only when its stored generation differs, and storing the complement of the
 * generation forces a rebuild. Source blocks that use each other are freed in repeated passes.
 */
#include "model/QZCmp2D.h"

#include <algorithm>

#include <fmt/format.h>

#include "model/Entities.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "platform/VectorState.h"

namespace vorlan {

void TKeptMachiningSection::SaveToStream(TStream& stream) {
  // An empty kept section still writes -1, the empty list, so the stream always holds a section
  // here.
  if (Kept.empty())
    stream.WriteI32(-1);
  else
    stream.WriteBytes(Kept);
}

void TKeptMachiningSection::LoadFromStream(TStream& stream, const std::string& version) {
  // Every remaining byte of the stream becomes the section. The version is stored with the bytes
  // so VersionNeeded reports the layout they were written in.
  Kept = stream.ReadBytes(static_cast<std::size_t>(stream.Remaining()));
  KeptVersion = version;
}

TQZCmp2D::TQZCmp2D() = default;

TQZCmp2D::~TQZCmp2D() {
  // Views are told first, while the document is still whole.
  for (TDocumentView* view : Viewports) view->DocumentGone();
  // Block definitions that use each other cannot be released one by one; they are reported and freed.
  try {
    // Objects are cleared before blocks because objects may use blocks. A circular block
    // definition is reported through Message, and any other error is swallowed, since a destructor
    // must not throw.
    Objects.Clear();
    FreeSourceBlocks();
  } catch (const ECADSourceBlockIsReferenced& e) {
    Message(e.what());
  } catch (...) {
  }
  // Whatever is left in either list, including blocks that refused to go, is freed here.
  FreeLists(Objects, SourceBlocks);
}

void TQZCmp2D::Message(const std::string& text) {
  if (OnMessage) {
    // A failing handler is ignored, so reporting a message can never break the destructor or the
    // caller.
    try {
      OnMessage(text);
    } catch (...) {
    }
  }
}

void TQZCmp2D::FreeLists(TGraphicObjList& objects, TGraphicObjList& blocks) noexcept {
  // Objects go first, since they may use the blocks; the lists free blocks that use each other last.
  TGraphicObjList all;
  // Objects are moved into all ahead of blocks, and both are freed when all goes out of scope; a
  // failing move is swallowed to keep the function noexcept.
  try {
    objects.MoveAllTo(all);
    blocks.MoveAllTo(all);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------- views

void TQZCmp2D::AddViewport(TDocumentView* view) {
  // Null and already attached views are ignored, so each view is notified once per call.
  if (view && std::find(Viewports.begin(), Viewports.end(), view) == Viewports.end()) Viewports.push_back(view);
}

void TQZCmp2D::RemoveViewport(TDocumentView* view) {
  // Erase-remove drops every copy of the view; a view that is not attached changes nothing.
  Viewports.erase(std::remove(Viewports.begin(), Viewports.end(), view), Viewports.end());
}

void TQZCmp2D::RepaintViewports() {
  for (TDocumentView* view : Viewports) view->RepaintDocument();
}

void TQZCmp2D::RefreshViewports() {
  for (TDocumentView* view : Viewports) view->RefreshDocument();
}

void TQZCmp2D::DrawObject(TObject2D& object) {
  for (TDocumentView* view : Viewports) view->DrawObjectNow(object);
}

// -------------------------------------------------------------------------------------------- objects

namespace {

// Caption key and image of an object's node in the geometry tree; none for texts, containers, blocks.
bool TreeCaption(const TGraphicObject& object, std::string& key, int& image) {
  // The first matching test wins, so the two spline classes are tested before TCurve2D. The bitmap
  // is recognised by its class name alone.
  if (object.Is<TPunto2D>())
    key = "twGeo20", image = 2;
  else if (object.Is<TLine2D>())
    key = "twGeo30", image = 3;
  else if (object.Is<TFrame2D>())
    key = "twGeo40", image = 4;
  else if (object.Is<TArco2D>())
    key = "twGeo50", image = 5;
  else if (object.Is<TCerchio2D>())
    key = "twGeo60", image = 6;
  else if (object.Is<TPolyline2D>())
    key = "twGeo80", image = 8;
  else if (object.Is<TBSpline2D>() || object.Is<TQZBSpline2D>())
    key = "twGeo90", image = 9;
  else if (object.Is<TCurve2D>())
    key = "twGeo70", image = 7;
  else if (object.ClassName() == "TBitmap2D")
    key = "twGeoA0", image = 10;
  else
    return false;
  return true;
}

}  // namespace

void TQZCmp2D::AddTreeNode(TObject2D& object) {
  // Without a tree, or for an object that gets no caption, TreeNode is left as it was.
  if (!TreeGeo) return;
  std::string key;
  int image = 0;
  if (!TreeCaption(object, key, image)) return;
  TLayer& layer = Layers.Item(object.Layer);
  // A layer's node is created with its first object; DeleteAllObjects resets these handles after
  // clearing the tree.
  if (!layer.TreeNode) layer.TreeNode = TreeGeo->AddLayerNode(object.Layer, "twGeo10", layer.Name());
  object.TreeNode = TreeGeo->AddObjectNode(layer.TreeNode, object.ID, key, image);
}

void TQZCmp2D::RemoveTreeNode(TGraphicObject& object) {
  if (TreeGeo && object.TreeNode) TreeGeo->DeleteNode(object.TreeNode);
  // TreeNode is cleared even without a tree, so a later AddTreeNode starts from nothing.
  object.TreeNode = nullptr;
}

void TQZCmp2D::UpdateTreeNode(TObject2D& object) {
  RemoveTreeNode(object);
  AddTreeNode(object);
}

void TQZCmp2D::RebuildIndexIfStale() {
  // A matching generation means the index is current. Otherwise the list is walked, and emplace
  // keeps the first node of each ID, so with duplicates the first object in list order wins and
  // IndexHasDuplicates is set.
  if (IndexedGeneration == Objects.Generation()) return;
  ObjectIndex.clear();
  ObjectIndex.reserve(static_cast<std::size_t>(Objects.Count()));
  IndexHasDuplicates = false;
  auto it = Objects.GetIterator();
  for (it.First(); it.CurrentNode(); it.Next())
    if (!ObjectIndex.emplace(it.CurrentObject()->ID, it.CurrentNode()).second) IndexHasDuplicates = true;
  IndexedGeneration = Objects.Generation();
}

const std::vector<TObject2D*>& TQZCmp2D::ObjectsInOrder() {
  // The flat array is rebuilt only when the list's generation has moved since the last build.
  if (OrderedGeneration != Objects.Generation()) {
    Ordered.clear();
    Ordered.reserve(static_cast<std::size_t>(Objects.Count()));
    auto it = Objects.GetIterator();
    for (TGraphicObject* object : it) Ordered.push_back(static_cast<TObject2D*>(object));
    OrderedGeneration = Objects.Generation();
  }
  return Ordered;
}

TObject2D* TQZCmp2D::AddObject(std::int32_t id, std::unique_ptr<TObject2D> object) {
  // Example: with NextObjectId 5, id -1 gets 5 and the counter becomes 6; id 9 is kept and the
  // counter becomes 10; id 3 is then kept and the counter stays 10.
  if (id < 0) {
    id = NextObjectId++;
  } else if (id >= NextObjectId) {
    NextObjectId = id + 1;
  }
  object->ID = id;
  object->OwnerCAD = this;
  // The object always lands on CurrentLayer; AddObjectOnLayer switches that layer around the call.
  object->Layer = CurrentLayer;
  object->UpdateAndNotify();
  // This is read before Add, because Add moves the generation. Only an index that was current is
  // updated in place; a stale or deferred one stays stale until the next lookup.
  const bool indexCurrent = IndexedGeneration == Objects.Generation();
  TObject2D* added = Objects.Add(std::move(object));
  if (indexCurrent) {
    // A duplicate ID keeps the first object, as a search would.
    if (!ObjectIndex.emplace(id, Objects.LastNodeHandle()).second) IndexHasDuplicates = true;
    // The index is stamped with the generation after Add, so it still counts as current.
    IndexedGeneration = Objects.Generation();
  }
  if (DrawOnAdd) DrawObject(*added);
  if (OnAddObject) OnAddObject(*added);
  AddTreeNode(*added);
  return added;
}

TObject2D* TQZCmp2D::AddObjectOnLayer(std::int32_t id, std::uint8_t layer, std::unique_ptr<TObject2D> object) {
  // CurrentLayer is restored on both the normal and the throwing path.
  const std::uint8_t saved = CurrentLayer;
  CurrentLayer = layer;
  try {
    TObject2D* added = AddObject(id, std::move(object));
    CurrentLayer = saved;
    return added;
  } catch (...) {
    CurrentLayer = saved;
    throw;
  }
}

TContainer2D* TQZCmp2D::AddAuxiliaryObject(std::unique_ptr<TContainer2D> container) {
  // Auxiliary containers are not saved, are not regular, get a fresh ID and no tree node. The
  // index is not stamped, so if it was current it becomes stale and is rebuilt at the next lookup.
  container->OwnerCAD = this;
  container->Layer = CurrentLayer;
  container->ToBeSaved = false;
  container->Regular = false;
  container->ID = NextObjectId++;
  container->UpdateAndNotify();
  TContainer2D* added = Objects.Add(std::move(container));
  if (DrawOnAdd) DrawObject(*added);
  if (OnAddObject) OnAddObject(*added);
  return added;
}

void TQZCmp2D::DeferObjectIndex() {
  // Assigning an empty map also drops its storage. The complement of the generation differs from
  // the current one, so AddObject skips the index and the next lookup rebuilds it.
  ObjectIndex = {};
  IndexedGeneration = ~Objects.Generation();
}

TObject2D* TQZCmp2D::GetObject(std::int32_t id) {
  RebuildIndexIfStale();
  const auto it = ObjectIndex.find(id);
  // An unknown ID gives nullptr.
  return it == ObjectIndex.end() ? nullptr : static_cast<TObject2D*>(it->second->Object);
}

std::unique_ptr<TObject2D> TQZCmp2D::RemoveObject(std::int32_t id) {
  RebuildIndexIfStale();
  const auto found = ObjectIndex.find(id);
  // An unknown ID raises before anything changes.
  if (found == ObjectIndex.end()) throw ECADListObjNotFound("TCADCmp.DeleteObject: No object found");
  auto it = Objects.GetExclusiveIterator();
  // The index hands over the node directly, so the exclusive iterator seeks it without searching.
  auto* object = static_cast<TObject2D*>(it.SeekNode(found->second));
  // The tree node goes while the object is still in the list.
  RemoveTreeNode(*object);
  std::unique_ptr<TObject2D> removed(static_cast<TObject2D*>(it.RemoveCurrent()));
  ObjectIndex.erase(found);
  // Another object may carry the same ID: then the index is rebuilt at the next lookup.
  IndexedGeneration = IndexHasDuplicates ? ~Objects.Generation() : Objects.Generation();
  return removed;
}

std::unique_ptr<TObject2D> TQZCmp2D::ReplaceObject(std::int32_t id, std::unique_ptr<TObject2D> object) {
  RebuildIndexIfStale();
  const auto found = ObjectIndex.find(id);
  if (found == ObjectIndex.end()) throw ECADListObjNotFound("TCADCmp.ReplaceObject: No object found");
  // This is read before the list changes, because the replacement moves the generation.
  const bool indexCurrent = IndexedGeneration == Objects.Generation();
  std::unique_ptr<TObject2D> replaced;
  TObject2D* placed = object.get();
  {
    auto it = Objects.GetExclusiveIterator();  // raises, with nothing changed, while the list is walked
    auto* old = static_cast<TObject2D*>(it.SeekNode(found->second));
    object->ID = id;
    object->OwnerCAD = this;
    // The newcomer takes the old object's layer, not CurrentLayer.
    object->Layer = old->Layer;
    object->UpdateAndNotify();
    RemoveTreeNode(*old);
    // ReplaceCurrent puts the new object in the same node and hands back the old one. placed was
    // taken before release, since object is empty after this line.
    replaced.reset(static_cast<TObject2D*>(it.ReplaceCurrent(object.release())));
  }
  // The node stays where it was: the index still points to it.
  if (indexCurrent) IndexedGeneration = Objects.Generation();
  // The tree node is added after the exclusive iterator's scope has ended.
  AddTreeNode(*placed);
  return replaced;
}

std::int32_t TQZCmp2D::DeleteObjects(const std::vector<std::int32_t>& ids) {
  // The check runs before any object is removed.
  if (Objects.HasIterators()) throw ECADListBlocked("TGraphicObjList.Delete: The list has active iterators.");
  std::int32_t deleted = 0;
  // BeginUpdate is paired with EndUpdate on both the normal and the throwing path.
  if (TreeGeo) TreeGeo->BeginUpdate();
  try {
    for (const std::int32_t id : ids) {
      TObject2D* object = GetObject(id);
      // Unknown IDs and objects that CanBeFreed refuses are skipped without counting. Example: ids
      // {4, 4} with one object 4 deletes 1, because the second lookup finds nothing.
      if (!object || !object->CanBeFreed()) continue;
      RemoveObject(id);
      ++deleted;
    }
  } catch (...) {
    if (TreeGeo) TreeGeo->EndUpdate();
    throw;
  }
  if (TreeGeo) TreeGeo->EndUpdate();
  return deleted;
}

void TQZCmp2D::RestoreObjects(std::vector<std::unique_ptr<TObject2D>> objects) {
  if (Objects.HasIterators()) throw ECADListBlocked("TGraphicObjList.Add: The list has active iterators.");
  // The stable sort keeps the given order among equal IDs.
  std::stable_sort(
      objects.begin(), objects.end(),
      [](const std::unique_ptr<TObject2D>& a, const std::unique_ptr<TObject2D>& b) { return a->ID < b->ID; });
  // One walk finds the place of each: the first object with a larger ID (none: the end).
  std::vector<const TGraphicObjNode*> places(objects.size(), nullptr);
  {
    auto it = Objects.GetIterator();
    std::size_t k = 0;
    // Example: list IDs 2, 5, 9 and restored IDs 3, 7, 12 give places 5, 9 and none, which means
    // the end. An ID equal to one in the list goes after it, because the test is strict.
    for (it.First(); it.CurrentNode() && k < objects.size(); it.Next())
      while (k < objects.size() && objects[k]->ID < it.CurrentObject()->ID) places[k++] = it.CurrentNode();
  }
  if (TreeGeo) TreeGeo->BeginUpdate();
  try {
    for (std::size_t k = 0; k < objects.size(); ++k) {
      if (!objects[k]) continue;
      // NextObjectId is raised past every restored ID, as in AddObject.
      if (objects[k]->ID >= NextObjectId) NextObjectId = objects[k]->ID + 1;
      objects[k]->OwnerCAD = this;
      // The object keeps its own layer, and no view is drawn.
      objects[k]->UpdateAndNotify();
      TObject2D* added = objects[k].get();
      Objects.InsertBefore(objects[k].release(), places[k]);
      if (OnAddObject) OnAddObject(*added);
      AddTreeNode(*added);
    }
  } catch (...) {
    if (TreeGeo) TreeGeo->EndUpdate();
    throw;
  }
  if (TreeGeo) TreeGeo->EndUpdate();
}

void TQZCmp2D::DeleteObject(std::int32_t id) {
  if (Objects.HasIterators()) throw ECADListBlocked("TGraphicObjList.Delete: The list has active iterators.");
  TObject2D* object = GetObject(id);
  if (!object) throw ECADListObjNotFound("TCADCmp.DeleteObject: No object found");
  // CheckCanBeFreed is called before anything is removed; unlike DeleteObjects, an unknown ID
  // raises.
  object->CheckCanBeFreed();
  RemoveObject(id);
}

std::uint64_t TQZCmp2D::SavedObjectsSignature() {
  // A walk that holds the list keeps it as it was: the last summary still holds.
  if (SignatureGeneration == Objects.Generation() || Objects.HasExclusiveIterator()) return Signature;
  // mix scrambles one 64-bit value so that nearby IDs give unrelated results.
  const auto mix = [](std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  };
  std::uint64_t sum = 0, count = 0;
  auto it = Objects.GetIterator();
  // Adding the per-ID values makes the result independent of list order, so the same objects in
  // another order give the same signature. Objects with ToBeSaved off are left out.
  for (TGraphicObject* object : it) {
    if (!object->ToBeSaved) continue;
    sum += mix(static_cast<std::uint32_t>(object->ID));
    ++count;
  }
  // The count is mixed in separately from the sum.
  Signature = sum ^ mix(count ^ 0x5A5A5A5Aull);
  SignatureGeneration = Objects.Generation();
  return Signature;
}

void TQZCmp2D::DeleteAllObjects() {
  try {
    // Errors from Clear are swallowed; the tree, the layer handles and the index are reset in any
    // case.
    Objects.Clear();
  } catch (...) {
  }
  if (TreeGeo) TreeGeo->Clear();
  for (int i = 0; i < TLayers::Count; ++i) Layers.Item(i).TreeNode = nullptr;
  ObjectIndex.clear();
  // The complement forces a rebuild at the next lookup.
  IndexedGeneration = ~Objects.Generation();
  // Object IDs restart at 0; NextBlockId is left as it is.
  NextObjectId = 0;
}

void TQZCmp2D::GetExtent(TRect2D& box) {
  // With no objects, box keeps its incoming value.
  if (Objects.Count() == 0) return;
  ClearUpperVectorState();
  // If every object is hidden, these bounds come back inverted.
  double left = 1e8, bottom = 1e8, right = -1e8, top = -1e8;
  auto it = Objects.GetIterator();
  for (TGraphicObject* object : it) {
    if (!object->Visible || !Layers.Item(object->Layer).Visible) continue;
    auto* o = static_cast<TObject2D*>(object);
    // Each object is updated before its box is read, and SortRect2D orders the corners before they
    // are compared.
    o->UpdateAndNotify();
    const TRect2D b = SortRect2D(o->Box());
    left = std::min(left, b.Left());
    bottom = std::min(bottom, b.Bottom());
    right = std::max(right, b.Right());
    top = std::max(top, b.Top());
  }
  box = MakeRect2D(left, bottom, right, top);
}

// -------------------------------------------------------------------------------------- source blocks

TSourceBlock2D* TQZCmp2D::AddSourceBlock(std::int32_t id, std::unique_ptr<TSourceBlock2D> block) {
  // Same scheme as AddObject, with its own counter.
  if (id < 0) {
    id = NextBlockId++;
  } else if (id >= NextBlockId) {
    NextBlockId = id + 1;
  }
  block->ID = id;
  block->Layer = CurrentLayer;
  block->UpdateAndNotify();
  return SourceBlocks.Add(std::move(block));
}

TSourceBlock2D* TQZCmp2D::GetSourceBlock(std::int32_t id) {
  auto it = SourceBlocks.GetIterator();
  // The block is found by an iterator search by ID; there is no index for blocks.
  return static_cast<TSourceBlock2D*>(it.Search(id));
}

TSourceBlock2D* TQZCmp2D::FindSourceBlock(const std::string& name) {
  // The name is compared as a TBlockName; the first match in list order wins, and no match raises.
  const TBlockName wanted(name);
  auto it = SourceBlocks.GetIterator();
  for (TGraphicObject* object : it) {
    auto* block = static_cast<TSourceBlock2D*>(object);
    if (block->Name == wanted) return block;
  }
  throw ECADListObjNotFound(fmt::format("TCADCmp2D.FindSourceBlock: Source block {} not found", name));
}

void TQZCmp2D::DeleteSourceBlock(std::int32_t id) {
  auto it = SourceBlocks.GetExclusiveIterator();
  // An unknown ID raises; a block that is still referenced makes DeleteCurrent raise, and that
  // error is swallowed.
  if (!it.Search(id)) throw ECADListObjNotFound("TCADCmp.DeleteSourceBlock: No source block found");
  try {
    it.DeleteCurrent();
  } catch (const ECADSourceBlockIsReferenced&) {
    // A block still in use stays.
  }
}

void TQZCmp2D::DeleteSourceBlockByName(const std::string& name) {
  TSourceBlock2D* block = FindSourceBlock(name);
  // Unlike DeleteSourceBlock, a referenced block raises here instead of silently staying.
  if (block->References != 0)
    throw ETesrakException("TCADCmp2D.DeleteSourceBlock: Remove the references before the source");
  DeleteSourceBlock(block->ID);
}

namespace {

// Deletes, in repeated passes, every source block the predicate selects and that can go. Returns
// whether selected blocks are left that refuse (they use each other).
template <typename Predicate>
bool DeleteBlocksInPasses(TGraphicObjList& blocks, Predicate selected) {
  // Passes repeat until one deletes nothing. Example: A uses B and the list runs B, A. Pass 1
  // skips B and deletes A, pass 2 deletes B, and pass 3 deletes nothing and returns false. When A
  // and B use each other, pass 1 deletes nothing and the function returns true.
  for (;;) {
    bool deleted = false;
    bool remaining = false;
    auto it = blocks.GetExclusiveIterator();
    for (TGraphicObject* object = it.First(); object;) {
      auto* block = static_cast<TSourceBlock2D*>(object);
      if (selected(*block) && block->CanBeFreed()) {
        // The next block becomes current (the previous one at the end of the list, which may have
        // become free just now: looking at it again is harmless).
        it.DeleteCurrent();
        deleted = true;
        object = it.CurrentObject();
        continue;
      }
      // Only selected blocks that stay set remaining.
      if (selected(*block)) remaining = true;
      object = it.Next();
    }
    if (!deleted) return remaining;
  }
}

}  // namespace

void TQZCmp2D::FreeSourceBlocks() {
  // Every block is selected, and any block left over raises.
  if (DeleteBlocksInPasses(SourceBlocks, [](const TSourceBlock2D&) { return true; }))
    throw ECADSourceBlockIsReferenced(
        "TCADCmp.FreeSourceBlocks: Tesrak 4.0 Severe error\n\rThe drawing contains circular reference of source "
        "blocks. They will be not deleted !");
}

void TQZCmp2D::DeleteSavedSourceBlocks() {
  // Only saved, non-library blocks are selected; those that refuse stay without notice.
  DeleteBlocksInPasses(SourceBlocks, [](const TSourceBlock2D& b) { return b.ToBeSaved && !b.IsLibraryBlock; });
}

void TQZCmp2D::DeleteLibraryBlocks() {
  DeleteBlocksInPasses(SourceBlocks, [](const TSourceBlock2D& b) { return b.IsLibraryBlock; });
}

std::vector<std::string> TQZCmp2D::SourceBlockNames() {
  std::vector<std::string> names;
  auto it = SourceBlocks.GetIterator();
  // Names come in list order.
  for (TGraphicObject* object : it) names.push_back(static_cast<TSourceBlock2D*>(object)->Name.Text());
  return names;
}

}  // namespace vorlan

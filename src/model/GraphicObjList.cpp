/*
 * Implements the doubly linked object list and its two kinds of walk. Every iterator, shared or
 * exclusive, raises IteratorsCount while it lives, and an exclusive one also sets
 * ExclusiveIterator. Add, InsertBefore, Delete, Clear and MoveAllTo refuse while the count is
 * above zero, and GetIterator refuses while an exclusive iterator exists. Each change to the chain
 * goes through the append or insert code, the private Unlink, MoveAllTo or Touch, and each of
 * these bumps the generation. FreeAll tears the list down, freeing owned objects in an order their
 * references allow.
 */
#include "model/GraphicObjList.h"

#include "model/TesrakException.h"

namespace vorlan {

TGraphicObjIterator::TGraphicObjIterator(TGraphicObjList& list, bool exclusive) : List(&list), Exclusive(exclusive) {
  TSynchroLock lock(list.Lock);
  // Exclusive iterators are counted too, so Add and the other free-state checks also refuse while
  // one is alive.
  ++list.IteratorsCount;
  if (exclusive) list.ExclusiveIterator = true;
  Current = list.FirstNode;
}

TGraphicObjIterator::TGraphicObjIterator(TGraphicObjIterator&& other) noexcept
    : List(other.List), Current(other.Current), Exclusive(other.Exclusive) {
  // A moved-from iterator has no list, so its destructor does nothing and the count drops only
  // once, when this iterator dies.
  other.List = nullptr;
}

TGraphicObjIterator::~TGraphicObjIterator() {
  if (!List) return;
  TSynchroLock lock(List->Lock);
  // The guard keeps the count from going below zero.
  if (List->IteratorsCount > 0) --List->IteratorsCount;
  if (Exclusive) List->ExclusiveIterator = false;
}

TGraphicObject* TGraphicObjIterator::First() {
  Current = List->FirstNode;
  return CurrentObject();
}

TGraphicObject* TGraphicObjIterator::Next() {
  // The walk stops at LastNode rather than at a null Next. Once it is past the end, Current stays
  // none and every later call returns none.
  if (!Current || Current == List->LastNode) {
    Current = nullptr;
    return nullptr;
  }
  Current = Current->Next;
  return CurrentObject();
}

TGraphicObject* TGraphicObjIterator::Search(std::int32_t id) {
  // The search always starts at the head, not at the current object, and the first object with a
  // matching ID wins.
  for (TGraphicObjNode* node = List->FirstNode; node; node = node->Next) {
    if (node->Object->ID == id) {
      Current = node;
      return node->Object;
    }
  }
  return nullptr;
}

std::int32_t TGraphicObjIterator::Count() const {
  return List->CountValue;
}

void TExclusiveGraphicObjIterator::Unlink(bool freeObject) {
  TGraphicObjNode* node = Current;
  if (!node) return;
  // The refusal is raised before anything is unlinked, so an object that may not be freed stays in
  // the list and the walk's position is unchanged.
  if (freeObject) node->Object->CheckCanBeFreed();
  // Example: deleting B from A, B, C makes C current. Deleting C from A, C makes A current.
  // Deleting the only object leaves no current object.
  Current = node->Next ? node->Next : node->Prev;
  // The object pointer is saved first because List->Unlink deletes the node.
  TGraphicObject* object = node->Object;
  List->Unlink(node);
  if (freeObject) delete object;
}

void TExclusiveGraphicObjIterator::DeleteCurrent() {
  // A list that does not own its objects only unlinks them here.
  Unlink(List->FreeOnClear);
}

TGraphicObject* TExclusiveGraphicObjIterator::RemoveCurrent() {
  // This is read before the unlink moves Current. With no current object it returns none.
  TGraphicObject* object = CurrentObject();
  Unlink(false);
  return object;
}

TGraphicObject* TExclusiveGraphicObjIterator::ReplaceCurrent(TGraphicObject* object) {
  if (!Current) return nullptr;
  TGraphicObject* old = Current->Object;
  Current->Object = object;
  // The node stays, so handles to it stay valid, but the generation still moves because the
  // content changed.
  List->Touch();
  return old;
}

TGraphicObject* TExclusiveGraphicObjIterator::SeekNode(const TGraphicObjNode* node) {
  Current = const_cast<TGraphicObjNode*>(node);
  return CurrentObject();
}

TGraphicObjList::~TGraphicObjList() {
  FreeAll();
}

TGraphicObjIterator TGraphicObjList::GetIterator() {
  if (ExclusiveIterator) throw ECADListBlocked("TGraphicObjList.GetIterator: The list has exclusive iterator.");
  return TGraphicObjIterator(*this, false);
}

TExclusiveGraphicObjIterator TGraphicObjList::GetExclusiveIterator() {
  // Because exclusive iterators are counted too, this also refuses a second exclusive iterator.
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.GetExclusiveIterator: The list has active iterators.");
  return TExclusiveGraphicObjIterator(*this);
}

TExclusiveGraphicObjIterator TGraphicObjList::GetPrivilegedIterator() {
  // The iterator still counts and sets ExclusiveIterator, so other walks and Add refuse while it
  // lives.
  return TExclusiveGraphicObjIterator(*this);
}

void TGraphicObjList::Add(TGraphicObject* object) {
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Add: The list has active iterators.");
  TSynchroLock lock(Lock);
  // The new node's Prev is the old tail. In an empty list it also becomes the head.
  auto* node = new TGraphicObjNode{object, nullptr, LastNode};
  if (LastNode)
    LastNode->Next = node;
  else
    FirstNode = node;
  LastNode = node;
  ++CountValue;
  ++GenerationValue;
}

void TGraphicObjList::InsertBefore(TGraphicObject* object, const TGraphicObjNode* before) {
  if (!before) {
    Add(object);
    return;
  }
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Add: The list has active iterators.");
  TSynchroLock lock(Lock);
  // The list owns its nodes: the handle it gave out is one of them.
  auto* next = const_cast<TGraphicObjNode*>(before);
  // The new node goes between before and before's old Prev. When before was the head, the new node
  // becomes the head.
  auto* node = new TGraphicObjNode{object, next, next->Prev};
  if (next->Prev)
    next->Prev->Next = node;
  else
    FirstNode = node;
  next->Prev = node;
  ++CountValue;
  ++GenerationValue;
}

bool TGraphicObjList::Delete(std::int32_t id) {
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Delete: The list has active iterators.");
  auto iterator = GetExclusiveIterator();
  // A missing ID raises instead of returning false, so the result is always true. The iterator is
  // released on both paths.
  if (!iterator.Search(id)) throw ECADListObjNotFound("TGraphicObjList.Delete: Object not found");
  iterator.DeleteCurrent();
  return true;
}

void TGraphicObjList::Clear() {
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Clear: The list has active iterators.");
  FreeAll();
}

void TGraphicObjList::Unlink(TGraphicObjNode* node) {
  TSynchroLock lock(Lock);
  (node->Prev ? node->Prev->Next : FirstNode) = node->Next;
  (node->Next ? node->Next->Prev : LastNode) = node->Prev;
  delete node;
  --CountValue;
  ++GenerationValue;
}

void TGraphicObjList::MoveAllTo(TGraphicObjList& other) {
  if (IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Clear: The list has active iterators.");
  if (other.IteratorsCount > 0) throw ECADListBlocked("TGraphicObjList.Add: The list has active iterators.");
  // An empty source changes neither list, and neither generation moves.
  if (!FirstNode) return;
  TSynchroLock lock(Lock);
  TSynchroLock otherLock(other.Lock);
  // The whole chain is spliced onto other's tail in one step, whatever its length. When other is
  // empty, the chain simply becomes its chain.
  FirstNode->Prev = other.LastNode;
  (other.LastNode ? other.LastNode->Next : other.FirstNode) = FirstNode;
  other.LastNode = LastNode;
  other.CountValue += CountValue;
  ++other.GenerationValue;
  FirstNode = LastNode = nullptr;
  CountValue = 0;
  ++GenerationValue;
}

void TGraphicObjList::FreeAll() noexcept {
  TSynchroLock lock(Lock);
  if (FreeOnClear) {
    // Objects that refuse to go now (source blocks still referenced by blocks later in the list) go in a
    // later pass, once what references them is gone. What still refuses when a pass frees nothing holds
    // references in a circle: those drop their references first and are freed all the same.
    bool progress = true;
    // Example: if A is referenced by B later in the list, the first pass skips A and frees B, and
    // the second pass frees A.
    while (FirstNode && progress) {
      progress = false;
      for (TGraphicObjNode* node = FirstNode; node;) {
        // Next is read first because Unlink deletes this node.
        TGraphicObjNode* next = node->Next;
        if (node->Object->CanBeFreed()) {
          TGraphicObject* object = node->Object;
          Unlink(node);
          delete object;
          progress = true;
        }
        node = next;
      }
    }
    // The only objects left here are those that refused during the last pass.
    for (TGraphicObjNode* node = FirstNode; node; node = node->Next) node->Object->ReleaseReferences();
  }
  // Without FreeOnClear the objects are only unlinked. With it, whatever remains is freed
  // regardless of CanBeFreed.
  while (FirstNode) {
    TGraphicObject* object = FirstNode->Object;
    Unlink(FirstNode);
    if (FreeOnClear) delete object;
  }
}

}  // namespace vorlan

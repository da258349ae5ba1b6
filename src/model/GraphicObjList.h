#pragma once
// The owned object list of the drawing and its iterators. A list is free (no iterators), shared (one or
// more shared iterators) or exclusive (one exclusive iterator). Add, Delete and Clear need the free
// state, so a walk can never see the list change under it. Iterators are values: a walk releases its
// iterator on every path, exceptions included.

#include <cstdint>
#include <memory>

#include "model/GraphicObject.h"
#include "model/SynchroObject.h"

namespace vorlan {

class TGraphicObjList;

struct TGraphicObjNode {
  TGraphicObject* Object = nullptr;
  TGraphicObjNode* Next = nullptr;
  TGraphicObjNode* Prev = nullptr;
};

// A shared, forward-only walk.
class TGraphicObjIterator {
 public:
  ~TGraphicObjIterator();
  TGraphicObjIterator(TGraphicObjIterator&& other) noexcept;
  TGraphicObjIterator(const TGraphicObjIterator&) = delete;
  TGraphicObjIterator& operator=(const TGraphicObjIterator&) = delete;
  TGraphicObjIterator& operator=(TGraphicObjIterator&&) = delete;

  TGraphicObject* First();
  TGraphicObject* Next();
  TGraphicObject* CurrentObject() const { return Current ? Current->Object : nullptr; }
  // Makes the object with this ID current and returns it; none leaves the position unchanged.
  TGraphicObject* Search(std::int32_t id);
  std::int32_t Count() const;

  // Range-for over the rest of the walk, starting at the current object.
  class TRange {
   public:
    explicit TRange(TGraphicObjNode* node) : Node(node) {}
    TGraphicObject* operator*() const { return Node->Object; }
    TRange& operator++() {
      Node = Node->Next;
      return *this;
    }
    bool operator!=(const TRange& other) const { return Node != other.Node; }

   private:
    TGraphicObjNode* Node;
  };
  TRange begin() const { return TRange(Current); }
  // The node of the current object, for walks that look ahead (a redraw prefetches the next objects).
  const TGraphicObjNode* CurrentNode() const { return Current; }
  TRange end() const { return TRange(nullptr); }

 protected:
  friend class TGraphicObjList;
  TGraphicObjIterator(TGraphicObjList& list, bool exclusive);

  TGraphicObjList* List;
  TGraphicObjNode* Current = nullptr;
  bool Exclusive;
};

// The one walk allowed to take objects out of the list.
class TExclusiveGraphicObjIterator : public TGraphicObjIterator {
 public:
  TExclusiveGraphicObjIterator(TExclusiveGraphicObjIterator&& other) noexcept = default;

  // Removes the current object and frees it when the list owns its objects. The next object becomes
  // current, or the previous one at the end of the list. An object that refuses to be freed (a
  // referenced source block) raises and stays in the list.
  void DeleteCurrent();
  // Removes the current object without freeing it; the caller takes it over.
  TGraphicObject* RemoveCurrent();
  // Puts the object in the current object's place, which it keeps in the list's order, and hands the
  // current object to the caller, who takes it over. The list owns the new object as it owned the old.
  TGraphicObject* ReplaceCurrent(TGraphicObject* object);
  // Makes the node current without a search. The node must be one of this list's, as an index kept
  // beside the list (and rebuilt whenever the list's generation moved) hands it out.
  TGraphicObject* SeekNode(const TGraphicObjNode* node);

 private:
  friend class TGraphicObjList;
  explicit TExclusiveGraphicObjIterator(TGraphicObjList& list) : TGraphicObjIterator(list, true) {}
  void Unlink(bool freeObject);
};

class TGraphicObjList {
 public:
  TGraphicObjList() = default;
  ~TGraphicObjList();
  TGraphicObjList(const TGraphicObjList&) = delete;
  TGraphicObjList& operator=(const TGraphicObjList&) = delete;

  TGraphicObjIterator GetIterator();
  TExclusiveGraphicObjIterator GetExclusiveIterator();
  // An exclusive iterator without the check, for the drawing writer only.
  TExclusiveGraphicObjIterator GetPrivilegedIterator();

  // Appends the object; the list owns it when FreeOnClear is set.
  void Add(TGraphicObject* object);
  template <typename T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    Add(static_cast<TGraphicObject*>(raw));
    object.release();
    return raw;
  }
  // Puts the object in front of the node (one of this list's; none appends).
  void InsertBefore(TGraphicObject* object, const TGraphicObjNode* before);
  // Removes and (when owning) frees the object with this ID.
  bool Delete(std::int32_t id);
  void Clear();

  // Moves every object, in order, to the end of another list (both must be free of iterators). The
  // objects change owner; nothing is freed.
  void MoveAllTo(TGraphicObjList& other);
  // Counts every change of the list's content, so that an index kept beside it can tell it is stale.
  std::uint64_t Generation() const { return GenerationValue; }

  bool HasIterators() const { return IteratorsCount > 0; }
  bool HasExclusiveIterator() const { return ExclusiveIterator; }
  std::int32_t Count() const { return CountValue; }
  TGraphicObject* FirstObject() const { return FirstNode ? FirstNode->Object : nullptr; }
  TGraphicObject* LastObject() const { return LastNode ? LastNode->Object : nullptr; }
  // The node of the last object, for an index kept beside the list.
  const TGraphicObjNode* LastNodeHandle() const { return LastNode; }

  bool FreeOnClear = true;

 private:
  friend class TGraphicObjIterator;
  friend class TExclusiveGraphicObjIterator;

  void Unlink(TGraphicObjNode* node);
  void FreeAll() noexcept;
  void Touch() { ++GenerationValue; }

  TGraphicObjNode* FirstNode = nullptr;
  TGraphicObjNode* LastNode = nullptr;
  bool ExclusiveIterator = false;
  std::int32_t IteratorsCount = 0;
  std::int32_t CountValue = 0;
  std::uint64_t GenerationValue = 0;
  TTesrakCriticalSection Lock;
};

}  // namespace vorlan

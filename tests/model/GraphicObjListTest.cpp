/*
 * Tests the owning graphic object list through a probe object that records its own destruction and
 * can be held, and so marked referenced, by another probe. Shared iterators from GetIterator may
 * coexist but block Add, Delete, Clear and exclusive iterators, while an exclusive iterator blocks
 * shared ones and may remove or delete its current object. Iterators give up their hold when they
 * leave scope, so the tests use inner scopes to end them before the next list call. An owning list
 * frees objects on Delete and Clear and refuses to delete a referenced one, while a list with
 * FreeOnClear false leaves its objects alive.
 */
#include "model/GraphicObjList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// A graphic object that counts its destructions and can refuse to be freed, like a referenced block.
class TProbe : public TGraphicObject {
  VORLAN_GRAPHIC_CLASS(TProbe)
 public:
  TProbe() = default;
  // ID is a base class field, so it is set in the body; with a null Freed the destruction is
  // simply not recorded.
  TProbe(int id, std::set<int>* freed = nullptr) : Freed(freed) { ID = id; }
  // The decrement reads the held probe, so that probe must still be alive here unless
  // ReleaseReferences has already cleared Holds.
  ~TProbe() override {
    if (Freed) Freed->insert(ID);
    if (Holds) --Holds->References;
  }
  void UpdateExtent() override {}
  bool CanBeFreed() const override { return References == 0; }
  // Throws with the exact message that the refused-delete tests compare.
  void CheckCanBeFreed() const override {
    if (References) throw ECADSourceBlockIsReferenced("probe is referenced");
  }
  // Clearing Holds after the decrement keeps the destructor from decrementing a second time, and
  // it lets a circle of holds be broken before either probe is freed.
  void ReleaseReferences() override {
    if (Holds) --Holds->References;
    Holds = nullptr;
  }
  // The held probe cannot be freed until this probe releases it or is destroyed.
  void Hold(TProbe* other) {
    Holds = other;
    ++other->References;
  }

  std::set<int>* Freed = nullptr;
  // Number of probes currently holding this one.
  int References = 0;
  TProbe* Holds = nullptr;
};
VORLAN_DEFINE_GRAPHIC_CLASS(TProbe, TGraphicObject)

template <typename E, typename F>
void ExpectError(F&& f, const char* text) {
  try {
    f();
    FAIL() << "expected " << text;
  } catch (const E& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

// The shared iterator is released when this returns, so callers may change the list right after.
std::vector<int> Ids(TGraphicObjList& list) {
  std::vector<int> ids;
  auto it = list.GetIterator();
  for (TGraphicObject* o = it.First(); o; o = it.Next()) ids.push_back(o->ID);
  return ids;
}

TEST(GraphicObjList, EmptyListIteration) {
  TGraphicObjList list;
  auto it = list.GetIterator();
  EXPECT_EQ(it.First(), nullptr);
  EXPECT_EQ(it.CurrentObject(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Count(), 0);
}

TEST(GraphicObjList, WalksInInsertionOrder) {
  TGraphicObjList list;
  for (int id : {3, 1, 2}) list.Add(std::make_unique<TProbe>(id));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1, 2}));
  auto it = list.GetIterator();
  std::vector<int> ranged;
  for (TGraphicObject* o : it) ranged.push_back(o->ID);
  EXPECT_EQ(ranged, (std::vector<int>{3, 1, 2}));
  // Search moves the iterator onto the match, so Next continues from ID 1 to ID 2.
  EXPECT_EQ(it.Search(1)->ID, 1);
  EXPECT_EQ(it.Next()->ID, 2);
  EXPECT_EQ(it.Search(99), nullptr);
  EXPECT_EQ(it.CurrentObject()->ID, 2);  // a failed search leaves the position
}

TEST(GraphicObjList, IteratorStatesAndTheirMessages) {
  TGraphicObjList list;
  list.Add(std::make_unique<TProbe>(1));
  {
    auto a = list.GetIterator();
    auto b = list.GetIterator();  // shared iterators coexist
    EXPECT_TRUE(list.HasIterators());
    // Each blocked call throws ECADListBlocked with a message naming the method that was refused.
    ExpectError<ECADListBlocked>([&] { list.GetExclusiveIterator(); },
                                 "TGraphicObjList.GetExclusiveIterator: The list has active iterators.");
    ExpectError<ECADListBlocked>([&] { list.Add(std::make_unique<TProbe>(2)); },
                                 "TGraphicObjList.Add: The list has active iterators.");
    ExpectError<ECADListBlocked>([&] { list.Delete(1); }, "TGraphicObjList.Delete: The list has active iterators.");
    ExpectError<ECADListBlocked>([&] { list.Clear(); }, "TGraphicObjList.Clear: The list has active iterators.");
  }
  EXPECT_FALSE(list.HasIterators());
  {
    auto x = list.GetExclusiveIterator();
    ExpectError<ECADListBlocked>([&] { list.GetIterator(); },
                                 "TGraphicObjList.GetIterator: The list has exclusive iterator.");
  }
  EXPECT_NO_THROW(list.GetIterator());
  EXPECT_EQ(list.Count(), 1);
}

TEST(GraphicObjList, IteratorIsReleasedWhenAWalkThrows) {
  TGraphicObjList list;
  list.Add(std::make_unique<TProbe>(1));
  // The iterator's destructor runs during unwinding, so the list is unlocked once the catch is
  // reached.
  try {
    auto it = list.GetIterator();
    throw std::runtime_error("walk failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(list.HasIterators());
  EXPECT_NO_THROW(list.Add(std::make_unique<TProbe>(2)));
}

TEST(GraphicObjList, DeleteFreesOwnedObjectsAndReportsMissingOnes) {
  std::set<int> freed;
  TGraphicObjList list;
  for (int id : {1, 2, 3}) list.Add(std::make_unique<TProbe>(id, &freed));
  EXPECT_TRUE(list.Delete(2));
  EXPECT_EQ(freed, (std::set<int>{2}));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
  ExpectError<ECADListObjNotFound>([&] { list.Delete(7); }, "TGraphicObjList.Delete: Object not found");
  // A failed Delete leaves no iterator registered.
  EXPECT_FALSE(list.HasIterators());
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(freed, (std::set<int>{1, 2, 3}));
}

TEST(GraphicObjList, ExclusiveIteratorRemovesAndDeletes) {
  std::set<int> freed;
  TGraphicObjList list;
  for (int id : {1, 2, 3}) list.Add(std::make_unique<TProbe>(id, &freed));
  std::unique_ptr<TGraphicObject> taken;
  {
    auto it = list.GetExclusiveIterator();
    // Search(3) makes the last node current, and DeleteCurrent frees it, which puts 3 into freed.
    it.Search(3);
    it.DeleteCurrent();  // the last node: the previous one becomes current
    ASSERT_NE(it.CurrentObject(), nullptr);
    EXPECT_EQ(it.CurrentObject()->ID, 2);
    it.First();
    // RemoveCurrent hands ownership out without freeing, so 1 is absent from freed until taken is
    // destroyed.
    taken.reset(it.RemoveCurrent());  // the next one becomes current
    EXPECT_EQ(it.CurrentObject()->ID, 2);
  }
  EXPECT_EQ(freed, (std::set<int>{3}));
  EXPECT_EQ(taken->ID, 1);
  EXPECT_EQ(Ids(list), (std::vector<int>{2}));
  {
    auto it = list.GetExclusiveIterator();
    // A fresh exclusive iterator starts on the first object, here the only one, and deleting it
    // leaves nothing current.
    it.DeleteCurrent();
    EXPECT_EQ(it.CurrentObject(), nullptr);
  }
  EXPECT_EQ(list.Count(), 0);
}

TEST(GraphicObjList, ARefusedDeleteLeavesTheListUnchanged) {
  std::set<int> freed;
  TGraphicObjList list;
  auto* block = list.Add(std::make_unique<TProbe>(1, &freed));
  auto* user = list.Add(std::make_unique<TProbe>(2, &freed));
  user->Hold(block);
  // The user probe holds the block, so the delete is refused and both objects stay in the list.
  ExpectError<ECADSourceBlockIsReferenced>([&] { list.Delete(1); }, "probe is referenced");
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
  {
    auto it = list.GetExclusiveIterator();
    EXPECT_THROW(it.DeleteCurrent(), ECADSourceBlockIsReferenced);
    EXPECT_EQ(it.CurrentObject()->ID, 1);
  }
  EXPECT_FALSE(list.HasIterators());
  // Destroying the user probe drops the block's count to zero, so the block can then be deleted.
  list.Delete(2);
  EXPECT_TRUE(list.Delete(1));
  EXPECT_EQ(freed, (std::set<int>{1, 2}));
}

TEST(GraphicObjList, ClearFreesReferencedAndCircularObjects) {
  std::set<int> freed;
  {
    TGraphicObjList list;
    auto* a = list.Add(std::make_unique<TProbe>(1, &freed));
    auto* b = list.Add(std::make_unique<TProbe>(2, &freed));
    auto* c = list.Add(std::make_unique<TProbe>(3, &freed));
    c->Hold(a);  // a must go after c
    a->Hold(b);  // b must go after a
    // Clear frees all three despite the holds, in whatever order the references need.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(freed.size(), 3u);

    auto* d = list.Add(std::make_unique<TProbe>(4, &freed));
    auto* e = list.Add(std::make_unique<TProbe>(5, &freed));
    d->Hold(e);
    e->Hold(d);  // a circle: freed all the same, without touching freed memory
  }
  EXPECT_EQ(freed, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(GraphicObjList, NonOwningListLeavesObjectsAlive) {
  std::set<int> freed;
  TProbe a(1, &freed), b(2, &freed);
  {
    TGraphicObjList selection;
    // With FreeOnClear false the list does not own its objects: these are stack objects, and
    // Delete and Clear only unlink them.
    selection.FreeOnClear = false;
    selection.Add(&a);
    selection.Add(&b);
    selection.Delete(1);
    selection.Clear();
    selection.Add(&a);
  }
  EXPECT_TRUE(freed.empty());
}

// Both threads take shared iterators 2000 times at once, and the iterator count must return to
// zero, as checked after join.
TEST(GraphicObjList, IteratorsMayComeAndGoOnAnotherThread) {
  TGraphicObjList list;
  for (int i = 0; i < 10; ++i) list.Add(std::make_unique<TProbe>(i));
  std::thread painter([&] {
    for (int i = 0; i < 2000; ++i) {
      auto it = list.GetIterator();
      int n = 0;
      for (TGraphicObject* o = it.First(); o; o = it.Next()) ++n;
      EXPECT_EQ(n, 10);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    auto it = list.GetIterator();
    EXPECT_EQ(it.Count(), 10);
  }
  painter.join();
  EXPECT_FALSE(list.HasIterators());
}

TEST(GraphicObject, BaseFieldsRoundTripThroughAStream) {
  TProbe a(-17);
  a.Layer = 200;
  a.Visible = false;
  a.ToBeSaved = false;
  TMemoryStream stream;
  a.SaveToStream(stream);
  // -17 is 0xFFFFFFEF, written low byte first, and layer 200 takes one byte, 0xC8.
  EXPECT_EQ(stream.Bytes(), std::string("\xEF\xFF\xFF\xFF\xC8\x06", 6));  // ID, layer, flags 2 | 4
  stream.Seek(0);
  TProbe b;
  b.LoadFromStream(stream, "QZ-001");
  EXPECT_EQ(b.ID, -17);
  EXPECT_EQ(b.Layer, 200);
  EXPECT_FALSE(b.Visible);
  EXPECT_TRUE(b.Enabled);
  EXPECT_FALSE(b.ToBeSaved);
}

TEST(GraphicObject, AssignCopiesFlagsButNotIdentity) {
  TProbe a(1), b(2);
  a.Layer = 3;
  a.Visible = false;
  a.Enabled = false;
  a.ToBeSaved = false;
  // Assign copies Visible, Enabled and ToBeSaved but neither ID nor Layer, so b keeps its Layer 0.
  b.Assign(a);
  EXPECT_EQ(b.ID, 2);
  EXPECT_EQ(b.Layer, 0);
  EXPECT_FALSE(b.Visible);
  EXPECT_FALSE(b.Enabled);
  EXPECT_FALSE(b.ToBeSaved);
  // Assigning an object to itself leaves its flags as they were.
  b.Assign(b);
  EXPECT_FALSE(b.Visible);
}

}  // namespace
}  // namespace vorlan

/*
 * Checks that the graphic class registry maps numeric indices and class names in both directions,
 * builds objects from an index, and reports each failure with a fixed message text. It then checks
 * the slot and ownership rules of the indexed object list. Two small test classes, one derived
 * from the other, are registered through macros so that their static class descriptors exist
 * before any test runs. The tests compare those descriptors by address. A shared helper runs a
 * callable and insists that it throws a given exception type with an exact text.
 */
#include "model/ClassRegistry.h"

#include <gtest/gtest.h>

#include "model/IndexedObjectList.h"
#include "model/TesrakException.h"

namespace vorlan {
namespace {

// A minimal concrete graphic class; UpdateExtent is overridden empty so the class can be
// instantiated both directly and through the registry.
class TShapeA : public TGraphicObject {
  VORLAN_GRAPHIC_CLASS(TShapeA)
 public:
  void UpdateExtent() override {}
};
VORLAN_DEFINE_GRAPHIC_CLASS(TShapeA, TGraphicObject)

class TShapeB : public TShapeA {
  VORLAN_GRAPHIC_CLASS(TShapeB)
};
// TShapeB is declared a child of TShapeA here, which the Is<TShapeA> check on a created TShapeB
// relies on.
VORLAN_DEFINE_GRAPHIC_CLASS(TShapeB, TShapeA)

template <typename E, typename F>
void ExpectError(F&& f, const std::string& text) {
  // If the callable returns normally the test fails; an exception of a type other than E is not
  // caught by this helper and leaves the test.
  try {
    f();
    FAIL() << "expected " << text;
  } catch (const E& e) {
    EXPECT_EQ(e.what(), text);
  }
}

// 511 is the highest index used anywhere in these tests, while 512 is refused as out of bound
// further down, so this exercises the top valid slot.
TEST(ClassRegistry, RegistersAndFindsByIndexAndName) {
  TClassRegistry registry;
  TesrakRegisterClass(registry, 3, TShapeA::StaticClass());
  TesrakRegisterClass(registry, 511, TShapeB::StaticClass());
  EXPECT_EQ(&TesrakFindClassByIndex(registry, 3), &TShapeA::StaticClass());
  EXPECT_EQ(TesrakFindClassIndex(registry, "TShapeB"), 511);
  EXPECT_EQ(&TesrakFindClassByName(registry, "TShapeA"), &TShapeA::StaticClass());
  // CreateObject builds a fresh TShapeB from index 511, and its class name and its Is<TShapeA>
  // answer both follow the registered parent chain.
  auto object = registry.CreateObject(511);
  EXPECT_EQ(object->ClassName(), "TShapeB");
  EXPECT_TRUE(object->Is<TShapeA>());
  EXPECT_FALSE(TShapeA().Is<TShapeB>());
}

// The same class sits under two indices; the name lookup answers the smaller index 4 although 9
// was registered first, so the lookup goes by index order, not registration order.
TEST(ClassRegistry, TheFirstIndexOfANameWins) {
  TClassRegistry registry;
  TesrakRegisterClass(registry, 9, TShapeA::StaticClass());
  TesrakRegisterClass(registry, 4, TShapeA::StaticClass());
  EXPECT_EQ(TesrakFindClassIndex(registry, "TShapeA"), 4);
}

TEST(ClassRegistry, ErrorsCarryTheirTexts) {
  TClassRegistry registry;
  TesrakRegisterClass(registry, 7, TShapeA::StaticClass());
  // Re-registering an occupied index is refused with ECADObjClassNotFound, and the text names the
  // class already in that slot.
  ExpectError<ECADObjClassNotFound>([&] { TesrakRegisterClass(registry, 7, TShapeB::StaticClass()); },
                                    "TesrakRegisterClass: Index 7 already allocated by TShapeA");
  // 512 is just past the valid range, 70000 far beyond it and -1 below zero; FindClassByIndex
  // reports all of these with the same text as registration.
  for (int bad : {512, 70000, -1}) {
    SCOPED_TRACE(bad);
    ExpectError<ECADOutOfBound>([&] { TesrakRegisterClass(registry, bad, TShapeB::StaticClass()); },
                                "TesrakRegisterClass: Out of bound registration index");
    ExpectError<ECADOutOfBound>([&] { TesrakFindClassByIndex(registry, bad); },
                                "TesrakRegisterClass: Out of bound registration index");
  }
  // Index 8 is in range but empty, which gives a different error from out of bound.
  ExpectError<ECADObjClassNotFound>([&] { TesrakFindClassByIndex(registry, 8); },
                                    "TesrakFindClassByIndex: Index not registered");
  // Name lookup is case sensitive: the lowercase spelling of a registered name is not found.
  ExpectError<ECADObjClassNotFound>([&] { TesrakFindClassIndex(registry, "tshapea"); },
                                    "TesrakFindClassIndex: tshapea graphic class not found");
  // Creating from an empty slot throws rather than returning null.
  EXPECT_THROW(registry.CreateObject(8), ECADObjClassNotFound);
}

// The first two exception types are caught through ETesrakException, and the third shows that at
// least ECADSourceBlockIsReferenced is a std::runtime_error.
TEST(ClassRegistry, ExceptionsShareTheFamilyBase) {
  EXPECT_THROW(throw ECADListBlocked("x"), ETesrakException);
  EXPECT_THROW(throw ECADFileNotValid("x"), ETesrakException);
  EXPECT_THROW(throw ECADSourceBlockIsReferenced("x"), std::runtime_error);
}

// Counts its own destructions through a shared counter, so the test can see exactly when the list
// frees an object it owns.
struct TCounted {
  explicit TCounted(int* counter) : Counter(counter) {}
  ~TCounted() { ++*Counter; }
  int* Counter;
};

TEST(IndexedObjectList, SlotsAndBounds) {
  int freed = 0;
  TIndexedObjectList<TCounted> list;
  EXPECT_EQ(list.GetObject(5), nullptr);  // an empty array answers none
  list.SetObject(0, std::make_unique<TCounted>(&freed));
  EXPECT_EQ(freed, 1);  // ignored while empty, and not leaked
  // Growing to three slots leaves each new slot null.
  list.SetCount(3);
  list.SetObject(2, std::make_unique<TCounted>(&freed));
  EXPECT_NE(list.GetObject(2), nullptr);
  EXPECT_EQ(list.GetObject(0), nullptr);
  ExpectError<ECADOutOfBound>([&] { list.GetObject(3); }, "TIndexedObjectList.GetObject: Index out of bounds.");
  ExpectError<ECADOutOfBound>([&] { list.GetObject(-1); }, "TIndexedObjectList.GetObject: Index out of bounds.");
  // The refused out-of-bound SetObject still destroys the object it was handed, so freed goes from
  // 1 to 2.
  ExpectError<ECADOutOfBound>([&] { list.SetObject(3, std::make_unique<TCounted>(&freed)); },
                              "TIndexedObjectList.SetObject: Index out of bounds.");
  EXPECT_EQ(freed, 2);
  list.SetCount(2);  // shrinking an owning list frees what falls off
  EXPECT_EQ(freed, 3);
  list.SetObject(1, std::make_unique<TCounted>(&freed));
  // Clear frees the stored objects but keeps the slot count at 2, leaving every slot null.
  list.Clear();
  EXPECT_EQ(freed, 4);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetObject(1), nullptr);
}

}  // namespace
}  // namespace vorlan

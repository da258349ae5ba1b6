/*
 * Checks the growable point container used for geometry. Writing past the capacity fills the gap
 * with fresh points of weight 1. Capacity grows up to a hard limit of 65535 points, and indices
 * outside the set raise ECADOutOfBound with a text naming the method. The change notification
 * fires once per public change and never re-enters itself. The cached extent must match a fresh
 * scan after every kind of change. Each test builds its own sets, so no state is shared between
 * tests.
 */
#include "model/PointsSet2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "model/TesrakException.h"

namespace vorlan {
namespace {

// Runs the callable and passes only if it throws ECADOutOfBound with exactly this text. A normal
// return fails the test; any other exception leaves the function and fails the test as an error.
template <typename F>
void ExpectOutOfBound(F&& f, const char* text) {
  try {
    f();
    FAIL() << "expected ECADOutOfBound: " << text;
  } catch (const ECADOutOfBound& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

TEST(PointsSet2D, PutBeyondCapacityGrowsWithFreshSlots) {
  TPointsSet2D set(2);
  set.Put(0, {1, 1, 1});
  set.Put(1, {2, 2, 1});
  // Index 5 needs six slots, while doubling capacity 2 gives only 2 * 2 + 1 = 5. The expected
  // capacity of 6 is therefore the larger of index + 1 and the doubled size.
  set.Put(5, {5, 5, 1});
  EXPECT_EQ(set.Capacity(), 6);
  EXPECT_EQ(set.Count(), 6);
  for (int i = 2; i <= 4; ++i) {
    const TPoint2D p = set.Get(i);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.W, 1);
  }
  set.Put(6, {6, 6, 1});  // doubling: 2 * 6 + 1
  EXPECT_EQ(set.Capacity(), 13);
}

TEST(PointsSet2D, IndexErrorsCarryTheirTexts) {
  TPointsSet2D set(1);
  // With growing off, capacity 1 makes index 1 invalid for every indexed operation.
  set.GrowingEnabled = false;
  set.Put(0, {1, 1, 1});
  ExpectOutOfBound([&] { set.Get(1); }, "TPointsSet2D.Get: Index out of bound");
  ExpectOutOfBound([&] { set.Put(1, {}); }, "TPointsSet2D.Put: Vector out of bound");
  ExpectOutOfBound([&] { set.Delete(1); }, "TPointsSet2D.Delete: Vector out of bound");
  ExpectOutOfBound([&] { set.Insert(1, {}); }, "TPointsSet2D.Insert: Vector out of bound");
  ExpectOutOfBound([&] { set.AddPoints({{1, 1, 1}, {2, 2, 1}}); }, "TPointsSet2D.AddPoints: Vector out of bound");
  // The count stays 1, so none of the refused calls left a partial change behind.
  EXPECT_EQ(set.Count(), 1);
}

TEST(PointsSet2D, TheSixteenBitLimitIsEnforcedNotWrapped) {
  TPointsSet2D set(0);
  // From capacity 0, index 65534 gives count and capacity 65535, the largest count a 16-bit length
  // can hold.
  set.Put(65534, {1, 2, 1});
  EXPECT_EQ(set.Count(), 65535);
  EXPECT_EQ(set.Capacity(), 65535);
  ExpectOutOfBound([&] { set.Put(65535, {}); }, "TPointsSet2D.Put: Vector out of bound");
  // Add reports with Put's text, so Add ends up in Put.
  ExpectOutOfBound([&] { set.Add({}); }, "TPointsSet2D.Put: Vector out of bound");
  // 100000 would be 34464 if cut to 16 bits, which is a valid index; it must be refused instead.
  ExpectOutOfBound([&] { set.Put(100000, {}); }, "TPointsSet2D.Put: Vector out of bound");
  EXPECT_EQ(set.Get(65534).Y, 2);

  TPointsSet2D big(40000);
  big.Put(39999, {});
  // Capacity 40000 doubled is 80001, past the limit, so growth stops at 65535.
  big.Put(40000, {});  // doubling would pass 65535: capped instead of wrapping
  EXPECT_EQ(big.Capacity(), 65535);
  // 40001 + 30000 = 70001 points would pass the limit; the whole batch is refused and the count is
  // unchanged.
  ExpectOutOfBound([&] { big.AddPoints(std::vector<TPoint2D>(30000)); }, "TPointsSet2D.AddPoints: Vector out of bound");
  EXPECT_EQ(big.Count(), 40001);
}

TEST(PointsSet2D, InsertAndDeleteShiftPoints) {
  TPointsSet2D set(0);
  set.Add({1, 0, 1});
  set.Insert(0, {2, 0, 1});
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set[0].X, 2);
  EXPECT_EQ(set[1].X, 1);
  set.Add({3, 0, 1});
  set.Insert(1, {4, 0, 1});
  EXPECT_EQ(set[0].X, 2);
  EXPECT_EQ(set[1].X, 4);
  EXPECT_EQ(set[2].X, 1);
  EXPECT_EQ(set[3].X, 3);
  set.Delete(0);
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set[0].X, 4);
  EXPECT_EQ(set[2].X, 3);
}

TEST(PointsSet2D, NotificationsFireOncePerChangeAndNeverRecurse) {
  TPointsSet2D set(0);
  int calls = 0;
  set.OnChange = [&] {
    ++calls;
    // The nested Add runs, which is why Count is 2 after one outer Add, but it does not call the
    // handler again.
    set.Add({9, 9, 1});  // a handler that changes the set must not re-enter itself
  };
  set.Add({1, 1, 1});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(set.Count(), 2);
  set.Put(5, {});  // Put alone does not notify
  EXPECT_EQ(calls, 1);
  set.AddPoints({{1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
  EXPECT_EQ(calls, 2);
  set.Clear();
  EXPECT_EQ(calls, 2);
  set.DisableNotifications(true);
  set.Add({});
  EXPECT_EQ(calls, 2);
  set.DisableNotifications(false);
  set.Delete(0);
  EXPECT_EQ(calls, 3);
}

TEST(PointsSet2D, CopyFromStopsAtTheFirstMissingPoint) {
  TPointsSet2D source(0);
  for (int i = 0; i < 3; ++i) source.Add({double(i), 0, 1});
  TPointsSet2D target(0);
  // Only source indices 1 and 2 exist, so copying stops after two points; they land at the same
  // indices and slot 0 is fresh. The expected capacity of 6 equals start 1 plus the requested 5.
  target.CopyFrom(source, 1, 5);
  EXPECT_EQ(target.Count(), 3);
  EXPECT_EQ(target[1].X, 1);
  EXPECT_EQ(target[2].X, 2);
  EXPECT_EQ(target.Capacity(), 6);
}

TEST(PointsSet2D, ExtentOfNormalisedPoints) {
  TPointsSet2D set(0);
  const TRect2D empty = set.Extent();
  EXPECT_EQ(empty.Left(), 0);
  EXPECT_EQ(empty.Top(), 0);
  // Coordinates are divided by W, so (4, 2, 2) counts as (2, 1); with (-1, 5) this gives left -1,
  // bottom 1, right 2, top 5.
  set.Add({4, 2, 2});
  set.Add({-1, 5, 1});
  const TRect2D r = set.Extent();
  EXPECT_EQ(r.Left(), -1);
  EXPECT_EQ(r.Bottom(), 1);
  EXPECT_EQ(r.Right(), 2);
  EXPECT_EQ(r.Top(), 5);
}

// The extent is kept between changes; every way of changing the points must renew it.
TEST(PointsSet2D, ExtentFollowsEveryChange) {
  // Reference extent: rebuilds the points into a new set point by point and measures that set from
  // scratch.
  auto scanned = [](const TPointsSet2D& set) {
    TPointsSet2D copy(0);
    for (std::uint32_t i = 0; i < set.Count(); ++i) copy.Put(i, set.Data()[i]);
    return copy.Extent();
  };
  TPointsSet2D source(0);
  for (int i = 0; i < 6; ++i) source.Add({double(40 + i), double(-40 - i), 1});
  const TPoint2D far[] = {{100, 100, 1}, {-100, 3, 1}, {5, -300, 1}};
  TPointsSet2D set(0);
  set.Add({1, 1, 1});
  set.Add({2, 3, 1});
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"Put",
       [&] {
         set.Put(1, {9, 9, 1});
       }},
      {"SetPoint",
       [&] {
         set.SetPoint(0, {-5, 2, 1});
       }},
      {"Add",
       [&] {
         set.Add({0, 20, 1});
       }},
      {"Insert",
       [&] {
         set.Insert(0, {30, 0, 1});
       }},
      {"Delete", [&] { set.Delete(0); }},
      {"AddPoints", [&] { set.AddPoints(far, 3); }},
      {"CopyFrom", [&] { set.CopyFrom(source, 1, 4); }},
      {"Assign", [&] { set.Assign(far + 1, 2); }},
      {"Assign from itself", [&] { set.Assign(set.Data() + 1, 1); }},
      {"Overwrite",
       [&] {
         TPoint2D* points = set.Overwrite(2);
         points[0] = {7, 7, 1};
         // With W = 2 this point counts as (4, -4) in the extent.
         points[1] = {8, -8, 2};
       }},
      {"Clear and Put",
       [&] {
         set.Clear();
         set.Put(0, {3, 3, 1});
       }},
  };
  for (const auto& [name, change] : changes) {
    // Reading the extent first makes a cached value exist, so the check after the change tests
    // renewal and not a first computation.
    set.Extent();  // kept from here on
    change();
    const TRect2D kept = set.Extent(), fresh = scanned(set);
    EXPECT_TRUE(kept.Left() == fresh.Left() && kept.Bottom() == fresh.Bottom() && kept.Right() == fresh.Right() &&
                kept.Top() == fresh.Top())
        << name;
  }
}

TEST(PointsSet2D, BulkCopiesKeepThePointLimitAndTakeEmptyRanges) {
  TPointsSet2D set(0);
  std::vector<TPoint2D> many(TPointsSet2D::MaxPoints + 1, TPoint2D{1, 2, 1});
  ExpectOutOfBound([&] { set.Assign(many.data(), many.size()); }, "TPointsSet2D.Put: Vector out of bound");
  ExpectOutOfBound([&] { set.Overwrite(TPointsSet2D::MaxPoints + 1); }, "TPointsSet2D.Put: Vector out of bound");
  set.Assign(many.data(), TPointsSet2D::MaxPoints);
  EXPECT_EQ(set.Count(), TPointsSet2D::MaxPoints);
  EXPECT_EQ(set.Capacity(), TPointsSet2D::MaxPoints);
  EXPECT_EQ(set.Get(65534).Y, 2);
  // Assigning zero points from possibly null storage must still empty the set.
  const std::vector<TPoint2D> none;  // an empty vector may hand out no storage at all
  set.Assign(none.data(), none.size());
  EXPECT_EQ(set.Count(), 0);
}

}  // namespace
}  // namespace vorlan

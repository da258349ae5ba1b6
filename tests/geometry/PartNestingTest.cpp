// Nesting decides which outlines are parts, holes and islands, and the cut order keeps everything inside
// an outline before it while keeping the rapids short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "geometry/CutOrder.h"
#include "geometry/PartNesting.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TNestOutline Square(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, true};
}

TNestOutline Open(std::vector<TPointXY> points) {
  return {std::move(points), false};
}

TEST(NestOutlines, DepthAndParentByEvenOddContainmentInAnyListOrder) {
  // An island inside a hole inside a part, a second hole, an open engraving on the part, a second part
  // and a hole of a hole's island's island (four levels).
  const std::vector<TNestOutline> outlines{
      Square(20, 20, 60, 60),             // 0: hole of part 2
      Square(30, 30, 50, 50),             // 1: island in hole 0
      Square(0, 0, 100, 100),             // 2: part
      Square(70, 70, 90, 90),             // 3: hole of part 2
      Open({{5, 5}, {15, 5}, {15, 10}}),  // 4: engraving on part 2
      Square(200, 0, 250, 50),            // 5: another part
      Square(35, 35, 45, 45),             // 6: hole in island 1
      Open({{300, 300}, {310, 310}}),     // 7: open chain on no part
  };
  const TNesting nesting = NestOutlines(outlines);
  EXPECT_TRUE(nesting.Clean());
  EXPECT_EQ(nesting.Depth, (std::vector<int>{1, 2, 0, 1, 1, 0, 3, 0}));
  EXPECT_EQ(nesting.Parent, (std::vector<int>{2, 0, -1, 2, 2, -1, 1, -1}));
  const TNestCounts counts = CountNesting(nesting, outlines);
  EXPECT_EQ(counts.Parts, 2);
  EXPECT_EQ(counts.Holes, 3);
  EXPECT_EQ(counts.Islands, 1);
  EXPECT_EQ(counts.Open, 2);
}

TEST(NestOutlines, ListsOutlinesThatCrossTouchOrCrossThemselves) {
  struct TCase {
    const char* Name;
    std::vector<TNestOutline> Outlines;
    std::vector<std::pair<int, int>> Crossings;
  };
  const std::vector<TCase> cases{
      {"overlapping squares", {Square(0, 0, 10, 10), Square(5, 5, 15, 15), Square(20, 0, 30, 10)}, {{0, 1}}},
      {"a shared edge", {Square(0, 0, 10, 10), Square(10, 0, 20, 10)}, {{0, 1}}},
      {"a corner touching from inside", {Square(0, 0, 10, 10), {{{0, 0}, {5, 2}, {2, 5}, {0, 0}}, true}}, {{0, 1}}},
      {"a figure eight", {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true}, Square(20, 20, 30, 30)}, {{0, 0}}},
      {"an open chain across an outline", {Square(0, 0, 10, 10), Open({{-5, 5}, {5, 5}})}, {{0, 1}}},
      {"open chains that cross themselves and each other",
       {Open({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), Open({{-5, 5}, {15, 5}})},
       {}},
      {"nested apart", {Square(0, 0, 10, 10), Square(1, 1, 9, 9), Open({{2, 2}, {8, 2}})}, {}},
      // The corner a rounding above the chain's line: the chain still runs through it into the outline.
      {"an open chain through a corner a rounding off its line",
       {{{{-12, 1.5e-15}, {0, -12}, {12, 0}, {0, 12}, {-12, 1.5e-15}}, true}, Open({{-50, 0}, {0, 0}})},
       {{0, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TNesting nesting = NestOutlines(c.Outlines);
    EXPECT_EQ(nesting.Crossings, c.Crossings);
    // Crossing outlines still get a parent tree: holders are always larger.
    for (std::size_t i = 0; i < nesting.Count(); ++i)
      for (int p = nesting.Parent[i], guard = 0; p >= 0; p = nesting.Parent[static_cast<std::size_t>(p)])
        ASSERT_LT(++guard, 10);
  }
}

// A sheet as big as a traced scan's, whose cells are shared out among the threads in runs: 900 wavy
// rings of 160 corners in rows 30 apart, every 50th ring pushed into its right-hand neighbour, every 77th
// a figure eight, and an open chain from outside into ring 0. Each crossing is found once, on one thread
// or several.
TEST(NestOutlines, ABigSheetGivesEveryCrossingOnceOnAnyNumberOfThreads) {
  std::vector<TNestOutline> outlines;
  std::vector<std::pair<int, int>> expected;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 900; ++k) {
    const bool pushed = k % 50 == 1;
    const bool eight = k % 77 == 5;
    const double cx = (k % 30) * 30.0 + (pushed ? 20 : 0), cy = (k / 30) * 30.0;
    TNestOutline ring;
    ring.Closed = true;
    for (int i = 0; i < 160; ++i) {
      const double a = 2 * pi * i / 160, r = 12 + std::sin(5 * a + k);
      // A figure eight runs through its middle twice (at a quarter and three quarters of the turn).
      ring.Points.push_back(eight ? TPointXY{cx + 12 * std::cos(a), cy + 12 * std::sin(a) * std::cos(a)}
                                  : TPointXY{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    outlines.push_back(std::move(ring));
    if (pushed) expected.emplace_back(k, k + 1);
    if (eight) expected.emplace_back(k, k);
  }
  outlines.push_back(Open({{-50, 0}, {0, 0}}));
  expected.emplace_back(0, 900);
  std::sort(expected.begin(), expected.end());
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    setenv("VORLAN_THREADS", threads, 1);
    EXPECT_EQ(NestOutlines(outlines).Crossings, expected);
  }
  unsetenv("VORLAN_THREADS");
}

TEST(OrderCuts, EntersNearestFirstAtTheNearestPointAndRunsOpenCutsFromTheNearerEnd) {
  std::vector<TCutItem> items(3);
  // A fixed-start cut far away, a ring nearer, an open cut that may run either way.
  items[0].Start = items[0].End = {100, 100};
  items[1].Ring = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  items[1].Start = items[1].End = {20, 20};
  items[2].Start = {60, 0};
  items[2].End = {30, 10};
  items[2].Reversible = true;
  const std::vector<TCutStep> steps = OrderCuts(items, {0, 0});
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].Item, 1);
  EXPECT_NEAR(steps[0].Entry.X, 10, 1e-12);
  EXPECT_NEAR(steps[0].Entry.Y, 10, 1e-12);
  EXPECT_EQ(steps[1].Item, 2);
  EXPECT_TRUE(steps[1].Reversed);
  EXPECT_NEAR(steps[1].Exit.X, 60, 1e-12);
  EXPECT_EQ(steps[2].Item, 0);
  EXPECT_NEAR(RapidLength(steps, {0, 0}), std::hypot(10, 10) + std::hypot(20, 0) + std::hypot(40, 100), 1e-9);
}

TEST(OrderCuts, AParentListWithACycleStillCutsEveryItemOnce) {
  std::vector<TCutItem> items(3);
  items[0].Parent = 1;
  items[1].Parent = 0;
  items[2].Start = items[2].End = {5, 5};
  const std::vector<TCutStep> steps = OrderCuts(items, {0, 0});
  ASSERT_EQ(steps.size(), 3u);
  std::vector<int> seen;
  for (const TCutStep& s : steps) seen.push_back(s.Item);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// A random sheet: parts placed on a grid, each with nested holes and islands down to four levels, as rings
// whose start may move, and open cuts on the parts.
std::vector<TCutItem> RandomSheet(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TCutItem> items;
  auto ring = [&](double x0, double y0, double x1, double y1, int parent) {
    TCutItem item;
    item.Ring = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    item.Start = item.End = item.Ring[static_cast<std::size_t>(unit(rng) * 3.99)];
    item.Parent = parent;
    items.push_back(item);
    return static_cast<int>(items.size() - 1);
  };
  // Children before or after their holders in the list, as drawings come.
  auto nest = [&](auto&& self, double x0, double y0, double x1, double y1, int level, int parent) -> void {
    const int me = ring(x0, y0, x1, y1, parent);
    if (level >= 4 || unit(rng) < 0.2) return;
    const double m = 3 + 2 * unit(rng);
    const double w = x1 - x0 - 2 * m;
    if (w < 8 || y1 - y0 - 2 * m < 8) return;
    const int k = 1 + static_cast<int>(unit(rng) * 2.99);
    const double cw = (w - (k - 1) * m) / k;
    for (int i = 0; i < k; ++i) {
      const double cx = x0 + m + i * (cw + m);
      self(self, cx, y0 + m, cx + cw, y1 - m, level + 1, me);
    }
    if (level % 2 == 0 && unit(rng) < 0.7) {
      TCutItem open;
      open.Start = {x0 + m / 2, y0 + m / 2};
      open.End = {x1 - m / 2, y0 + m / 2};
      open.Reversible = unit(rng) < 0.5;
      open.Parent = me;
      items.push_back(open);
    }
  };
  const int columns = 2 + static_cast<int>(unit(rng) * 3);
  for (int i = 0; i < columns * 2; ++i) {
    const double x = (i % columns) * 120 + 10 * unit(rng);
    const double y = (i / columns) * 120 + 10 * unit(rng);
    nest(nest, x, y, x + 60 + 40 * unit(rng), y + 60 + 40 * unit(rng), 1, -1);
  }
  std::shuffle(items.begin(), items.end(), rng);
  return items;
}

TEST(OrderCuts, OnRandomSheetsRespectsNestingAndBeatsTheNestingOrderAndRandomOrders) {
  // The shuffle above moves items, not their parent indices: rebuild those after it.
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<TCutItem> items = RandomSheet(rng);
    // Parents were indices before the shuffle: re-link by geometry (the smallest ring holding the item).
    for (TCutItem& item : items) {
      item.Parent = -1;
      double best = 1e300;
      const TPointXY probe = item.Ring.empty() ? item.Start : item.Ring[0];
      for (std::size_t j = 0; j < items.size(); ++j) {
        const TCutItem& holder = items[j];
        if (holder.Ring.empty() || &holder == &item) continue;
        const double x0 = holder.Ring[0].X, y0 = holder.Ring[0].Y, x1 = holder.Ring[2].X, y1 = holder.Ring[2].Y;
        if (!(probe.X > x0 && probe.X < x1 && probe.Y > y0 && probe.Y < y1)) continue;
        const double area = (x1 - x0) * (y1 - y0);
        if (area < best) {
          best = area;
          item.Parent = static_cast<int>(j);
        }
      }
    }
    const TPointXY from{0, 0};
    const std::vector<TCutStep> steps = OrderCuts(items, from);
    ASSERT_TRUE(RespectsNesting(items, steps));
    const double ours = RapidLength(steps, from);
    const double nestingOnly = RapidLength(PlaceCuts(items, NestingSequence(items), from), from);
    EXPECT_LE(ours, nestingOnly + 1e-9);

    double bestRandom = 1e300;
    for (int t = 0; t < 20; ++t) {
      // A random order that nesting allows: any free item next.
      std::vector<int> waiting(items.size(), 0), free, sequence;
      for (const TCutItem& item : items)
        if (item.Parent >= 0) ++waiting[static_cast<std::size_t>(item.Parent)];
      for (std::size_t i = 0; i < items.size(); ++i)
        if (waiting[i] == 0) free.push_back(static_cast<int>(i));
      while (!free.empty()) {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(rng);
        const int next = free[k];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(k));
        sequence.push_back(next);
        const int parent = items[static_cast<std::size_t>(next)].Parent;
        if (parent >= 0 && --waiting[static_cast<std::size_t>(parent)] == 0) free.push_back(parent);
      }
      const std::vector<TCutStep> random = PlaceCuts(items, sequence, from);
      ASSERT_TRUE(RespectsNesting(items, random));
      bestRandom = std::min(bestRandom, RapidLength(random, from));
    }
    EXPECT_LE(ours, 1.25 * bestRandom);
  }
}

}  // namespace
}  // namespace vorlan

/*
 * Orders cut items so that each item comes before its parent and the rapid travel stays short.
 * Greedy walks from the start point. It keeps a count of uncut children for each item and a pool
 * of items that have none. Each round it takes the pool item whose entry, found by Enter, lies
 * nearest the tool, then moves the tool to that step's exit. OrderCuts measures this walk and
 * PlaceCuts over NestingSequence with RapidLength and keeps the shorter.
 */
#include "geometry/CutOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

// A box around Start, End and every ring corner; any entry Enter picks lies inside it, so
// DistanceSqr is never more than the squared entry distance. On each axis the max of three terms
// is 0 inside the box; for x from 0 to 2 and p.X = 5, dx = 3.
struct TItemBox {
  double MinX, MinY, MaxX, MaxY;
  double DistanceSqr(const TPointXY& p) const {
    const double dx = std::max({MinX - p.X, 0.0, p.X - MaxX});
    const double dy = std::max({MinY - p.Y, 0.0, p.Y - MaxY});
    return dx * dx + dy * dy;
  }
};

TItemBox BoxOf(const TCutItem& item) {
  TItemBox box{item.Start.X, item.Start.Y, item.Start.X, item.Start.Y};
  auto add = [&](const TPointXY& p) {
    box.MinX = std::min(box.MinX, p.X);
    box.MinY = std::min(box.MinY, p.Y);
    box.MaxX = std::max(box.MaxX, p.X);
    box.MaxY = std::max(box.MaxY, p.Y);
  };
  add(item.End);
  for (const TPointXY& p : item.Ring) add(p);
  return box;
}

// The step that enters the item nearest to p, and its distance from p.
TCutStep Enter(const TCutItem& item, int index, const TPointXY& p, double& distance) {
  TCutStep step;
  step.Item = index;
  if (!item.Ring.empty()) {
    step.Entry = step.Exit = NearestOnRing(item.Ring, p);
  } else if (item.Reversible && DistanceSqrXY(item.End, p) < DistanceSqrXY(item.Start, p)) {
    step.Reversed = true;
    step.Entry = item.End;
    step.Exit = item.Start;
  } else {
    step.Entry = item.Start;
    step.Exit = item.End;
  }
  distance = DistanceXY(step.Entry, p);
  return step;
}

std::vector<TCutStep> Greedy(const std::vector<TCutItem>& items, const TPointXY& from) {
  const std::size_t n = items.size();
  // waiting[i] counts the children of i not yet cut, and i joins the free pool only at 0. A Parent
  // outside 0..n-1 is ignored.
  std::vector<int> waiting(n, 0);
  for (const TCutItem& item : items)
    if (item.Parent >= 0 && static_cast<std::size_t>(item.Parent) < n) ++waiting[static_cast<std::size_t>(item.Parent)];
  std::vector<TItemBox> boxes;
  boxes.reserve(n);
  for (const TCutItem& item : items) boxes.push_back(BoxOf(item));
  std::vector<int> free;
  for (std::size_t i = 0; i < n; ++i)
    if (waiting[i] == 0) free.push_back(static_cast<int>(i));

  std::vector<TCutStep> steps;
  steps.reserve(n);
  TPointXY at = from;
  std::vector<double> bounds;
  while (!free.empty()) {
    // Cheap box distances first; exact entries only for those that could still win, nearest box first.
    bounds.resize(free.size());
    for (std::size_t k = 0; k < free.size(); ++k) bounds[k] = boxes[static_cast<std::size_t>(free[k])].DistanceSqr(at);
    double best = std::numeric_limits<double>::max();
    int bestSlot = -1;
    TCutStep bestStep;
    // Try the smallest untried bound that does not exceed the best exact distance so far. A bound
    // equal to best is still tried, so a lower index can win the tie. Once every bound left is
    // larger, no untried item can beat best.
    for (;;) {
      std::size_t slot = bounds.size();
      for (std::size_t k = 0; k < bounds.size(); ++k)
        if (bounds[k] <= best && (slot == bounds.size() || bounds[k] < bounds[slot])) slot = k;
      if (slot == bounds.size()) break;
      bounds[slot] = std::numeric_limits<double>::infinity();
      const int index = free[slot];
      double d = 0;
      const TCutStep step = Enter(items[static_cast<std::size_t>(index)], index, at, d);
      d *= d;  // compared with the squared box distances
      // bestStep.Item starts at -1, so the first item tried wins through d < best alone.
      if (d < best || (d == best && index < bestStep.Item)) {
        best = d;
        bestSlot = static_cast<int>(slot);
        bestStep = step;
      }
    }
    steps.push_back(bestStep);
    at = bestStep.Exit;
    free[static_cast<std::size_t>(bestSlot)] = free.back();
    free.pop_back();
    const int parent = items[static_cast<std::size_t>(bestStep.Item)].Parent;
    // An item that is its own parent, or sits in a parent cycle, never reaches 0, so fewer than n
    // steps come back.
    if (parent >= 0 && static_cast<std::size_t>(parent) < n && --waiting[static_cast<std::size_t>(parent)] == 0)
      free.push_back(parent);
  }
  return steps;
}

}  // namespace

TPointXY NearestOnRing(const std::vector<TPointXY>& ring, const TPointXY& p) {
  if (ring.empty()) return p;
  TPointXY best = ring.front();
  double bestDistance = DistanceSqrXY(best, p);
  // The last corner pairs with the first, so the closing edge counts too, and a zero-length edge
  // gives its corner (t = 0). For the square (0,0),(2,0),(2,2),(0,2) and p = (1,-1), the first
  // edge gives t = 0.5, q = (1,0) and a squared distance of 1.
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TPointXY& a = ring[i];
    const TPointXY& b = ring[(i + 1) % ring.size()];
    const TPointXY ab = SubXY(b, a);
    const double length = DotXY(ab, ab);
    double t = length > 0 ? DotXY(SubXY(p, a), ab) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const TPointXY q = AddXY(a, ScaleXY(ab, t));
    const double d = DistanceSqrXY(q, p);
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

std::vector<TCutStep> PlaceCuts(const std::vector<TCutItem>& items, const std::vector<int>& sequence,
                                const TPointXY& from) {
  std::vector<TCutStep> steps;
  steps.reserve(sequence.size());
  TPointXY at = from;
  // Every index in sequence must name an item; each entry is chosen from the previous exit.
  for (int index : sequence) {
    double d = 0;
    steps.push_back(Enter(items[static_cast<std::size_t>(index)], index, at, d));
    at = steps.back().Exit;
  }
  return steps;
}

std::vector<int> NestingSequence(const std::vector<TCutItem>& items) {
  const std::size_t n = items.size();
  std::vector<int> depth(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Parents always hold larger outlines, so the chain ends; the bound guards a damaged list.
    for (int p = items[i].Parent; p >= 0 && static_cast<std::size_t>(p) < n && depth[i] <= static_cast<int>(n);
         p = items[static_cast<std::size_t>(p)].Parent)
      ++depth[i];
  }
  std::vector<int> sequence(n);
  for (std::size_t i = 0; i < n; ++i) sequence[i] = static_cast<int>(i);
  // Items chained 2 -> 1 -> 0 by Parent have depths 2, 1, 0 and come out 2, 1, 0; stable_sort
  // keeps list order within a depth.
  std::stable_sort(sequence.begin(), sequence.end(), [&](int a, int b) {
    return depth[static_cast<std::size_t>(a)] > depth[static_cast<std::size_t>(b)];
  });
  return sequence;
}

bool RespectsNesting(const std::vector<TCutItem>& items, const std::vector<TCutStep>& steps) {
  std::vector<int> position(items.size(), -1);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const auto item = static_cast<std::size_t>(steps[k].Item);
    // A negative Item becomes a huge size_t and fails the range check; a repeated item also fails.
    if (item >= items.size() || position[item] >= 0) return false;
    position[item] = static_cast<int>(k);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (position[i] < 0) return false;
    const int parent = items[i].Parent;
    if (parent >= 0 && position[i] > position[static_cast<std::size_t>(parent)]) return false;
  }
  return true;
}

double RapidLength(const std::vector<TCutStep>& steps, const TPointXY& from) {
  double length = 0;
  TPointXY at = from;
  for (const TCutStep& step : steps) {
    length += DistanceXY(at, step.Entry);
    at = step.Exit;
  }
  return length;
}

std::vector<TCutStep> OrderCuts(const std::vector<TCutItem>& items, const TPointXY& from) {
  std::vector<TCutStep> greedy = Greedy(items, from);
  std::vector<TCutStep> nested = PlaceCuts(items, NestingSequence(items), from);
  // A parent list with a cycle would leave items waiting for ever: those take the plain order.
  if (greedy.size() != items.size()) return nested;
  // On a tie the greedy order is kept.
  return RapidLength(nested, from) < RapidLength(greedy, from) ? nested : greedy;
}

}  // namespace vorlan

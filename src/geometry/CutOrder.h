#pragma once
// The order of the cuts of one operation: everything inside an outline before the outline, and among
// the cuts free to go next, the one that starts nearest to where the tool stands. A closed cut whose
// start is free may begin at its point nearest the tool; an open cut that may run either way may begin
// at either end. The nearest-next order is compared with the order that nesting alone demands (deepest
// first, list order within a depth), and the shorter of the two is kept.

#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

struct TCutItem {
  TPointXY Start;  // where the cut begins and ends as it stands
  TPointXY End;
  // The corners of a closed cut whose start may move along it (empty: the start is fixed).
  std::vector<TPointXY> Ring;
  bool Reversible = false;  // an open cut that may run from End to Start
  int Parent = -1;          // the item that must wait for this one (the outline holding it), or -1
};

struct TCutStep {
  int Item = -1;
  bool Reversed = false;  // an open cut run from its end
  TPointXY Entry;         // where the tool goes down
  TPointXY Exit;          // where it comes up
};

// The nearest-next order from the point from.
std::vector<TCutStep> OrderCuts(const std::vector<TCutItem>& items, const TPointXY& from);

// The steps of the items in the given sequence, each entered where it is nearest to the tool.
std::vector<TCutStep> PlaceCuts(const std::vector<TCutItem>& items, const std::vector<int>& sequence,
                                const TPointXY& from);

// The items deepest first (by their parent chains), list order within a depth.
std::vector<int> NestingSequence(const std::vector<TCutItem>& items);

// Whether every item comes once, and before its parent.
bool RespectsNesting(const std::vector<TCutItem>& items, const std::vector<TCutStep>& steps);

// The length of the rapid moves: from the point from to the first entry, and from each exit to the next
// entry.
double RapidLength(const std::vector<TCutStep>& steps, const TPointXY& from);

// The point of the closed ring of corners nearest to p.
TPointXY NearestOnRing(const std::vector<TPointXY>& ring, const TPointXY& p);

}  // namespace vorlan

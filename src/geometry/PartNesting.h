#pragma once
// Nesting of outlines into parts, holes and islands. A closed outline inside no other is the outline of a
// part; inside one it is a hole; inside two it is material again (an island), and so on (even-odd). Open
// outlines take the depth of the closed outlines around their first point. Outlines that cross another
// outline or themselves cannot be nested: they are listed, so that a caller can name them. Open outlines
// that cross only each other or themselves harm nothing (single-line lettering does) and are not listed.

#include <cstddef>
#include <utility>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

struct TNestOutline {
  std::vector<TPointXY> Points;  // a closed outline may repeat its first point at the end
  bool Closed = false;
};

struct TNesting {
  // The innermost closed outline holding each outline, or -1.
  std::vector<int> Parent;
  // How many closed outlines hold each outline: even is material (outline of a part or island), odd a hole.
  std::vector<int> Depth;
  // Pairs of outlines, at least one closed, that cross or touch (first < second), and closed outlines that
  // cross themselves (first == second), each pair once, sorted.
  std::vector<std::pair<int, int>> Crossings;

  bool Clean() const { return Crossings.empty(); }
  std::size_t Count() const { return Depth.size(); }
};

// Nests the outlines. Containment goes by area too (a holder is always larger than what it holds), so
// even crossing outlines give a parent tree without cycles.
TNesting NestOutlines(const std::vector<TNestOutline>& outlines);

// The closed outlines by their nesting: parts (depth 0), holes (odd depth) and islands (even depth > 0).
struct TNestCounts {
  int Parts = 0;
  int Holes = 0;
  int Islands = 0;
  int Open = 0;
};
TNestCounts CountNesting(const TNesting& nesting, const std::vector<TNestOutline>& outlines);

}  // namespace vorlan

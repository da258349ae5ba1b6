// Crossings are found on a uniform grid of the outlines' segments, so that a traced scan of thousands of
// outlines and hundreds of thousands of segments is checked in near-linear time (the cells on every
// core); containment is tested
// with one point of each outline against the closed outlines whose box holds its box.

#include "geometry/PartNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "geometry/Vector2D.h"
#include "platform/ParallelFor.h"

namespace vorlan {

namespace {

struct TBox {
  double MinX = std::numeric_limits<double>::max();
  double MinY = std::numeric_limits<double>::max();
  double MaxX = std::numeric_limits<double>::lowest();
  double MaxY = std::numeric_limits<double>::lowest();
  void Add(const TPointXY& p) {
    MinX = std::min(MinX, p.X);
    MinY = std::min(MinY, p.Y);
    MaxX = std::max(MaxX, p.X);
    MaxY = std::max(MaxY, p.Y);
  }
  bool Holds(const TBox& b) const { return MinX <= b.MinX && MinY <= b.MinY && MaxX >= b.MaxX && MaxY >= b.MaxY; }
  bool Empty() const { return MinX > MaxX; }
};

// The points of an outline without a closing repeat of the first.
std::vector<TPointXY> Corners(const TNestOutline& outline) {
  std::vector<TPointXY> points;
  points.reserve(outline.Points.size());
  for (const TPointXY& p : outline.Points)
    if (points.empty() || DistanceSqrXY(points.back(), p) > 0) points.push_back(p);
  if (outline.Closed && points.size() > 1 && DistanceSqrXY(points.front(), points.back()) == 0) points.pop_back();
  return points;
}

int Orientation(const TPointXY& a, const TPointXY& b, const TPointXY& c) {
  const TPointXY ab = SubXY(b, a);
  const TPointXY ac = SubXY(c, a);
  const double v = CrossXY(ab, ac);
  // In line when the sine of the angle at a is below 1e-12.
  if (v * v <= 1e-24 * DotXY(ab, ab) * DotXY(ac, ac)) return 0;
  return v > 0 ? 1 : -1;
}

// Whether p, in line with a and b, lies between them. In line means within the rounding Orientation
// allows, so p may stand that far beside the segment's box too (a corner a rounding above a line through
// it still touches the line).
bool Between(const TPointXY& a, const TPointXY& b, const TPointXY& p) {
  const double slack = 1e-12 * (std::abs(b.X - a.X) + std::abs(b.Y - a.Y) + std::abs(p.X - a.X) + std::abs(p.Y - a.Y));
  return std::min(a.X, b.X) - slack <= p.X && p.X <= std::max(a.X, b.X) + slack && std::min(a.Y, b.Y) - slack <= p.Y &&
         p.Y <= std::max(a.Y, b.Y) + slack;
}

// Whether the segments ab and cd have a point in common.
bool SegmentsMeet(const TPointXY& a, const TPointXY& b, const TPointXY& c, const TPointXY& d) {
  if (std::max(a.X, b.X) < std::min(c.X, d.X) || std::max(c.X, d.X) < std::min(a.X, b.X) ||
      std::max(a.Y, b.Y) < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
    return false;
  const int o1 = Orientation(a, b, c);
  const int o2 = Orientation(a, b, d);
  const int o3 = Orientation(c, d, a);
  const int o4 = Orientation(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  return (o1 == 0 && Between(a, b, c)) || (o2 == 0 && Between(a, b, d)) || (o3 == 0 && Between(c, d, a)) ||
         (o4 == 0 && Between(c, d, b));
}

double PolygonArea(const std::vector<TPointXY>& p) {
  double area = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].X * p[i].Y - p[i].X * p[j].Y;
  return std::abs(area) / 2;
}

bool InsidePolygon(const TPointXY& q, const std::vector<TPointXY>& p) {
  bool inside = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].Y > q.Y) != (p[j].Y > q.Y) && q.X < (p[j].X - p[i].X) * (q.Y - p[i].Y) / (p[j].Y - p[i].Y) + p[i].X)
      inside = !inside;
  }
  return inside;
}

struct TSegment {
  int Outline;
  int Index;  // the segment from corner Index to the next
};

std::vector<std::pair<int, int>> FindCrossings(const std::vector<std::vector<TPointXY>>& corners,
                                               const std::vector<bool>& closed) {
  std::vector<TSegment> segments;
  TBox all;
  for (std::size_t o = 0; o < corners.size(); ++o) {
    const std::size_t n = corners[o].size();
    const std::size_t count = closed[o] ? (n > 2 ? n : 0) : (n > 1 ? n - 1 : 0);
    for (std::size_t i = 0; i < count; ++i) segments.push_back({static_cast<int>(o), static_cast<int>(i)});
    for (const TPointXY& p : corners[o]) all.Add(p);
  }
  std::set<std::pair<int, int>> found;
  if (segments.empty()) return {};
  auto ends = [&](const TSegment& s, TPointXY& a, TPointXY& b) {
    const std::vector<TPointXY>& c = corners[static_cast<std::size_t>(s.Outline)];
    a = c[static_cast<std::size_t>(s.Index)];
    b = c[(static_cast<std::size_t>(s.Index) + 1) % c.size()];
  };
  // About two segments to a cell.
  const double width = std::max(all.MaxX - all.MinX, 1e-9);
  const double height = std::max(all.MaxY - all.MinY, 1e-9);
  double cell = std::sqrt(width * height / static_cast<double>(segments.size())) * 1.5;
  cell = std::max({cell, width / 4096, height / 4096, 1e-9});
  const auto cellsX = static_cast<std::int64_t>(width / cell) + 1;
  const auto cellsY = static_cast<std::int64_t>(height / cell) + 1;
  // Each segment goes into the cells its box covers; the cells are bucketed by counting.
  struct TCellRange {
    std::int64_t X0, X1, Y0, Y1;
  };
  std::vector<TCellRange> ranges(segments.size());
  std::size_t total = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    TPointXY a, b;
    ends(segments[s], a, b);
    TCellRange& r = ranges[s];
    r.X0 = static_cast<std::int64_t>((std::min(a.X, b.X) - all.MinX) / cell);
    r.X1 = static_cast<std::int64_t>((std::max(a.X, b.X) - all.MinX) / cell);
    r.Y0 = static_cast<std::int64_t>((std::min(a.Y, b.Y) - all.MinY) / cell);
    r.Y1 = static_cast<std::int64_t>((std::max(a.Y, b.Y) - all.MinY) / cell);
    total += static_cast<std::size_t>((r.X1 - r.X0 + 1) * (r.Y1 - r.Y0 + 1));
  }
  std::vector<std::pair<std::int64_t, int>> entries;
  entries.reserve(total);
  const std::int64_t cellCount = cellsX * cellsY;
  if (cellCount <= static_cast<std::int64_t>(4 * total + 1024)) {
    std::vector<std::uint32_t> start(static_cast<std::size_t>(cellCount) + 1, 0);
    for (const TCellRange& r : ranges)
      for (std::int64_t y = r.Y0; y <= r.Y1; ++y)
        for (std::int64_t x = r.X0; x <= r.X1; ++x) ++start[static_cast<std::size_t>(y * cellsX + x) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    entries.resize(total);
    for (std::size_t s = 0; s < ranges.size(); ++s) {
      const TCellRange& r = ranges[s];
      for (std::int64_t y = r.Y0; y <= r.Y1; ++y)
        for (std::int64_t x = r.X0; x <= r.X1; ++x) {
          const auto key = y * cellsX + x;
          entries[start[static_cast<std::size_t>(key)]++] = {key, static_cast<int>(s)};
        }
    }
  } else {
    for (std::size_t s = 0; s < ranges.size(); ++s) {
      const TCellRange& r = ranges[s];
      for (std::int64_t y = r.Y0; y <= r.Y1; ++y)
        for (std::int64_t x = r.X0; x <= r.X1; ++x) entries.emplace_back(y * cellsX + x, static_cast<int>(s));
    }
    std::sort(entries.begin(), entries.end());
  }
  auto adjacent = [&](const TSegment& s, const TSegment& t) {
    if (s.Outline != t.Outline) return false;
    const int n = static_cast<int>(corners[static_cast<std::size_t>(s.Outline)].size());
    const int d = std::abs(s.Index - t.Index);
    return d <= 1 || (closed[static_cast<std::size_t>(s.Outline)] && d == n - 1);
  };
  // In each cell the segments are swept from left to right, so only those whose boxes overlap are
  // compared (a cell on a traced outline holds a run of short segments, most of them far apart). The
  // cells are shared out among the cores in runs, each run finding its own pairs.
  struct TCellSegment {
    TBox Box;
    int Segment;
  };
  constexpr std::size_t RunEntries = 1 << 16;
  std::vector<std::size_t> runStarts{0};
  for (std::size_t at = RunEntries; at < entries.size(); at += RunEntries) {
    while (at < entries.size() && entries[at].first == entries[at - 1].first) ++at;
    if (at < entries.size()) runStarts.push_back(at);
  }
  runStarts.push_back(entries.size());
  std::vector<std::set<std::pair<int, int>>> runFound(runStarts.size() - 1);
  ParallelFor(runFound.size(), [&](std::size_t run) {
    std::set<std::pair<int, int>>& pairs = runFound[run];
    std::vector<TCellSegment> cellSegments;
    for (std::size_t begin = runStarts[run]; begin < runStarts[run + 1];) {
      std::size_t end = begin;
      while (end < entries.size() && entries[end].first == entries[begin].first) ++end;
      cellSegments.clear();
      for (std::size_t i = begin; i < end; ++i) {
        TPointXY a, b;
        ends(segments[static_cast<std::size_t>(entries[i].second)], a, b);
        TCellSegment& cs = cellSegments.emplace_back();
        cs.Box.Add(a);
        cs.Box.Add(b);
        cs.Segment = entries[i].second;
      }
      std::sort(cellSegments.begin(), cellSegments.end(),
                [](const TCellSegment& x, const TCellSegment& y) { return x.Box.MinX < y.Box.MinX; });
      for (std::size_t i = 0; i < cellSegments.size(); ++i) {
        const TBox& box = cellSegments[i].Box;
        const TSegment& s = segments[static_cast<std::size_t>(cellSegments[i].Segment)];
        for (std::size_t j = i + 1; j < cellSegments.size() && cellSegments[j].Box.MinX <= box.MaxX; ++j) {
          const TBox& other = cellSegments[j].Box;
          if (other.MaxY < box.MinY || box.MaxY < other.MinY) continue;
          const TSegment& t = segments[static_cast<std::size_t>(cellSegments[j].Segment)];
          if (adjacent(s, t)) continue;
          // Open outlines may cross each other and themselves: only closed ones are nested.
          if (!closed[static_cast<std::size_t>(s.Outline)] && !closed[static_cast<std::size_t>(t.Outline)]) continue;
          const std::pair<int, int> pair = std::minmax(s.Outline, t.Outline);
          if (pairs.count(pair)) continue;
          TPointXY a, b, c, d;
          ends(s, a, b);
          ends(t, c, d);
          if (SegmentsMeet(a, b, c, d)) pairs.insert(pair);
        }
      }
      begin = end;
    }
  });
  for (const auto& pairs : runFound) found.insert(pairs.begin(), pairs.end());
  return {found.begin(), found.end()};
}

}  // namespace

TNesting NestOutlines(const std::vector<TNestOutline>& outlines) {
  const std::size_t n = outlines.size();
  TNesting nesting;
  nesting.Parent.assign(n, -1);
  nesting.Depth.assign(n, 0);
  std::vector<std::vector<TPointXY>> corners(n);
  std::vector<bool> closed(n);
  std::vector<TBox> boxes(n);
  std::vector<double> areas(n, 0);
  std::vector<std::size_t> holders;  // closed outlines with an area, largest first
  for (std::size_t i = 0; i < n; ++i) {
    corners[i] = Corners(outlines[i]);
    closed[i] = outlines[i].Closed;
    for (const TPointXY& p : corners[i]) boxes[i].Add(p);
    if (closed[i] && corners[i].size() > 2) {
      areas[i] = PolygonArea(corners[i]);
      if (areas[i] > 0) holders.push_back(i);
    }
  }
  nesting.Crossings = FindCrossings(corners, closed);

  std::sort(holders.begin(), holders.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
  for (std::size_t i = 0; i < n; ++i) {
    if (corners[i].empty()) continue;
    const TPointXY probe = corners[i].front();
    double parentArea = std::numeric_limits<double>::max();
    for (std::size_t h : holders) {
      if (h == i || !(areas[h] > areas[i])) continue;
      if (!boxes[h].Holds(boxes[i]) || !InsidePolygon(probe, corners[h])) continue;
      ++nesting.Depth[i];
      if (areas[h] < parentArea) {
        parentArea = areas[h];
        nesting.Parent[i] = static_cast<int>(h);
      }
    }
  }
  return nesting;
}

TNestCounts CountNesting(const TNesting& nesting, const std::vector<TNestOutline>& outlines) {
  TNestCounts counts;
  for (std::size_t i = 0; i < outlines.size() && i < nesting.Count(); ++i) {
    if (!outlines[i].Closed) {
      ++counts.Open;
    } else if (nesting.Depth[i] == 0) {
      ++counts.Parts;
    } else if (nesting.Depth[i] % 2 == 1) {
      ++counts.Holes;
    } else {
      ++counts.Islands;
    }
  }
  return counts;
}

}  // namespace vorlan

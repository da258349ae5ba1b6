#include "CenterlineTracer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "PolylineFilter.h"

namespace vorlan::qztr {

namespace {

// Pixel states in the padded grid.
constexpr std::uint8_t On = 1;        // foreground / skeleton
constexpr std::uint8_t Queued = 2;    // in the thinning work list of the next round
constexpr std::uint8_t Visited = 4;   // taken into a traced path
constexpr std::uint8_t Junction = 8;  // part of a junction cluster

// Chamfer distances: 3 per straight step, 4 per diagonal step, so distance / 3 is close to pixels.
constexpr std::uint16_t Straight = 3, Diagonal = 4;

// Corner detection looks this many pixels along the chain, past the staircase of pixel steps.
constexpr int CornerWindow = 3;
// A branch from a junction to a free end is a spur when it reaches no farther than this beyond the
// stroke's half width at the junction: that is what a bump on the border of a thick stroke leaves.
constexpr double SpurMargin = 2.0;
constexpr int PruneRounds = 2;
// A skeleton pixel stands for its whole cell: the centre line may pass anywhere in it, so the error
// threshold is measured from the cell, not from its centre. Without this the staircase of a slanted
// stroke would survive any threshold below half a pixel.
constexpr double CellRadius = 0.5;

// Deletable[m]: a pixel with the 8-neighbourhood m (bit k = neighbour k, counter-clockwise from east)
// may be removed: it is simple (one 8-connected foreground component around it, Yokoi's number 1) and
// no stroke end (at least two neighbours).
constexpr std::array<bool, 256> MakeDeletable() {
  std::array<bool, 256> table{};
  for (int m = 0; m < 256; ++m) {
    auto x = [m](int k) { return (m >> (k % 8)) & 1; };
    int connectivity = 0;
    for (int k = 0; k < 8; k += 2) connectivity += (1 - x(k)) - (1 - x(k)) * (1 - x(k + 1)) * (1 - x(k + 2));
    table[static_cast<std::size_t>(m)] = connectivity == 1 && std::popcount(static_cast<unsigned>(m)) >= 2;
  }
  return table;
}
constexpr std::array<bool, 256> Deletable = MakeDeletable();

constexpr std::array<std::uint8_t, 256> MakeBitCount() {
  std::array<std::uint8_t, 256> table{};
  for (int m = 0; m < 256; ++m)
    table[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(m)));
  return table;
}
constexpr std::array<std::uint8_t, 256> BitCount = MakeBitCount();

// The foreground with a one-pixel background frame, so that neighbour lookups need no bounds checks.
class TGrid {
 public:
  explicit TGrid(const TBitImage& image)
      : W(image.Width),
        H(image.Height),
        Pitch(static_cast<std::int64_t>(image.Width) + 2),
        Cells(static_cast<std::size_t>(Pitch) * static_cast<std::size_t>(image.Height + 2), 0) {
    Offsets = {1, -Pitch + 1, -Pitch, -Pitch - 1, -1, Pitch - 1, Pitch, Pitch + 1};
    for (int y = 0; y < H; ++y) {
      const std::uint8_t* src = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
      std::uint8_t* dst = Cells.data() + Index(0, y);
      for (int x = 0; x < W; ++x) dst[x] = src[x] ? On : 0;
    }
  }

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(Pitch) + static_cast<std::size_t>(x + 1);
  }
  std::size_t Neighbour(std::size_t p, int k) const {
    return static_cast<std::size_t>(static_cast<std::int64_t>(p) + Offsets[static_cast<std::size_t>(k)]);
  }
  bool IsOn(std::size_t p) const { return Cells[p] & On; }
  unsigned Mask(std::size_t p) const {
    unsigned m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<unsigned>(Cells[Neighbour(p, k)] & On) << k;
    return m;
  }
  int Count(std::size_t p) const { return BitCount[Mask(p)]; }
  std::vector<std::uint32_t> OnPixels() const {
    std::vector<std::uint32_t> on;
    for (std::size_t p = 0; p < Cells.size(); ++p)
      if (Cells[p] & On) on.push_back(static_cast<std::uint32_t>(p));
    return on;
  }
  TPointXY Centre(std::size_t p) const {
    const std::int64_t col = static_cast<std::int64_t>(p) % Pitch - 1;
    const std::int64_t row = static_cast<std::int64_t>(p) / Pitch - 1;
    return {static_cast<double>(col) + 0.5, static_cast<double>(H - row) - 0.5};
  }

  // Thinning driven by a work list: the pixels whose neighbourhood changed.
  void Thin(std::vector<std::uint32_t> work) {
    std::vector<std::uint32_t> next, doomed;
    constexpr int Directions[4] = {2, 6, 0, 4};  // north, south, east, west borders in turn
    for (;;) {
      for (std::uint32_t p : work) Cells[p] &= static_cast<std::uint8_t>(~Queued);
      std::size_t removed = 0;
      for (int dir : Directions) {
        // All pixels of one border direction go at once, judged on the picture before any of them
        // goes: removing simple non-end pixels of one side in parallel keeps the topology, and unlike
        // removing them one by one it does not depend on the order of the list (which would let the
        // last pixels of a side become stroke ends and grow spurs).
        doomed.clear();
        for (std::uint32_t p : work)
          if (IsOn(p) && !IsOn(Neighbour(p, dir)) && Deletable[Mask(p)]) doomed.push_back(p);
        for (std::uint32_t p : doomed) Cells[p] &= static_cast<std::uint8_t>(~On);
        removed += doomed.size();
        for (std::uint32_t p : doomed) {
          for (int k = 0; k < 8; ++k) {
            const std::size_t q = Neighbour(p, k);
            if ((Cells[q] & (On | Queued)) == On) {
              Cells[q] |= Queued;
              next.push_back(static_cast<std::uint32_t>(q));
            }
          }
        }
      }
      if (removed == 0) break;
      work.swap(next);
      next.clear();
    }
    for (std::uint32_t p : work) Cells[p] &= static_cast<std::uint8_t>(~Queued);
    for (std::uint32_t p : next) Cells[p] &= static_cast<std::uint8_t>(~Queued);
  }

  std::vector<std::uint32_t> BorderPixels() const {
    std::vector<std::uint32_t> border;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const std::size_t p = Index(x, y);
        if (IsOn(p) &&
            (!IsOn(Neighbour(p, 0)) || !IsOn(Neighbour(p, 2)) || !IsOn(Neighbour(p, 4)) || !IsOn(Neighbour(p, 6))))
          border.push_back(static_cast<std::uint32_t>(p));
      }
    }
    return border;
  }

  // Chamfer distance of every foreground pixel to the background (0 on the background).
  std::vector<std::uint16_t> Distances() const {
    std::vector<std::uint16_t> d(Cells.size(), 0);
    auto relax = [&](std::size_t p, std::size_t q, std::uint16_t step) {
      const auto v = static_cast<std::uint16_t>(std::min<int>(d[q] + step, 0xFFFF));
      if (v < d[p]) d[p] = v;
    };
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const std::size_t p = Index(x, y);
        if (!IsOn(p)) continue;
        d[p] = 0xFFFF;
        relax(p, Neighbour(p, 4), Straight);
        relax(p, Neighbour(p, 2), Straight);
        relax(p, Neighbour(p, 3), Diagonal);
        relax(p, Neighbour(p, 1), Diagonal);
      }
    }
    for (int y = H - 1; y >= 0; --y) {
      for (int x = W - 1; x >= 0; --x) {
        const std::size_t p = Index(x, y);
        if (!IsOn(p)) continue;
        relax(p, Neighbour(p, 0), Straight);
        relax(p, Neighbour(p, 6), Straight);
        relax(p, Neighbour(p, 7), Diagonal);
        relax(p, Neighbour(p, 5), Diagonal);
      }
    }
    return d;
  }

  const int W;
  const int H;
  const std::int64_t Pitch;
  std::vector<std::uint8_t> Cells;

 private:
  std::array<std::int64_t, 8> Offsets{};
};

// A path of the skeleton between two nodes. A node is a junction cluster (id >= 0) or a free end
// (FreeEnd: the first or last pixel of the path); a closed loop has Loop at both ends. The pixels of
// all paths share one array (there are hundreds of thousands of paths in a noisy scan).
constexpr int FreeEnd = -1;
constexpr int Loop = -2;

struct TEdge {
  std::size_t Begin = 0;
  std::size_t End = 0;
  int From = FreeEnd;
  int To = FreeEnd;
};

struct TCluster {
  std::size_t Begin = 0;
  std::size_t End = 0;
  TPointXY Centre;
  std::uint16_t Depth = 0;  // the largest chamfer distance among its pixels
};

class TSkeletonGraph {
 public:
  TSkeletonGraph(TGrid& grid, const std::vector<std::uint16_t>& depth)
      : Grid(grid), Depth(depth), ClusterOf(grid.Cells.size(), -1) {}

  std::vector<TCluster> Clusters;
  std::vector<std::uint32_t> ClusterPixels;
  std::vector<TEdge> Edges;
  std::vector<std::uint32_t> EdgePixels;

  // Follows the skeleton whose pixels are listed (in any order) into paths.
  void Build(const std::vector<std::uint32_t>& skeleton) {
    for (std::uint32_t p : ClusterPixels) Grid.Cells[p] &= static_cast<std::uint8_t>(~Junction);
    Clusters.clear();
    ClusterPixels.clear();
    Edges.clear();
    EdgePixels.clear();
    std::vector<std::uint32_t> ends, normals;
    for (std::uint32_t p : skeleton) {
      const int n = Grid.Count(p);
      if (n == 1) ends.push_back(p);
      if (n == 2) normals.push_back(p);
      if (n >= 3 && !(Grid.Cells[p] & Junction)) CollectCluster(p);
    }
    for (std::uint32_t e : ends)
      if (!(Grid.Cells[e] & Visited)) Walk(e, SIZE_MAX, FreeEnd);
    for (std::size_t c = 0; c < Clusters.size(); ++c) {
      for (std::size_t i = Clusters[c].Begin; i < Clusters[c].End; ++i) {
        const std::uint32_t j = ClusterPixels[i];
        for (int k = 0; k < 8; ++k) {
          const std::size_t q = Grid.Neighbour(j, k);
          if ((Grid.Cells[q] & (On | Visited | Junction)) == On) Walk(q, j, static_cast<int>(c));
        }
      }
    }
    for (std::uint32_t p : normals)
      if (!(Grid.Cells[p] & Visited)) WalkLoop(p);
    for (std::uint32_t p : EdgePixels) Grid.Cells[p] &= static_cast<std::uint8_t>(~Visited);
  }

  TPointXY NodePoint(int node) const { return Clusters[static_cast<std::size_t>(node)].Centre; }

 private:
  void CollectCluster(std::size_t seed) {
    const int id = static_cast<int>(Clusters.size());
    TCluster cluster;
    cluster.Begin = ClusterPixels.size();
    Stack.assign(1, static_cast<std::uint32_t>(seed));
    ClusterOf[seed] = id;
    Grid.Cells[seed] |= Junction;
    double sx = 0, sy = 0;
    while (!Stack.empty()) {
      const std::uint32_t p = Stack.back();
      Stack.pop_back();
      ClusterPixels.push_back(p);
      const TPointXY c = Grid.Centre(p);
      sx += c.X;
      sy += c.Y;
      cluster.Depth = std::max(cluster.Depth, Depth[p]);
      for (int k = 0; k < 8; ++k) {
        const auto q = static_cast<std::uint32_t>(Grid.Neighbour(p, k));
        if ((Grid.Cells[q] & (On | Junction)) == On && Grid.Count(q) >= 3) {
          ClusterOf[q] = id;
          Grid.Cells[q] |= Junction;
          Stack.push_back(q);
        }
      }
    }
    cluster.End = ClusterPixels.size();
    const auto n = static_cast<double>(cluster.End - cluster.Begin);
    cluster.Centre = {sx / n, sy / n};
    Clusters.push_back(cluster);
  }

  // Follows the skeleton from `first` (a free end, or the pixel next to cluster `from` reached from
  // its pixel `prev`) to the next node.
  void Walk(std::size_t first, std::size_t prev, int from) {
    TEdge edge;
    edge.From = from;
    edge.Begin = EdgePixels.size();
    std::size_t cur = first;
    for (std::size_t guard = 0; guard < Grid.Cells.size(); ++guard) {
      if (Grid.Cells[cur] & Junction) {
        edge.To = ClusterOf[cur];
        break;
      }
      EdgePixels.push_back(static_cast<std::uint32_t>(cur));
      Grid.Cells[cur] |= Visited;
      if (cur != first && Grid.Count(cur) == 1) break;
      std::size_t next = SIZE_MAX;
      for (int k = 0; k < 8 && next == SIZE_MAX; ++k) {
        const std::size_t q = Grid.Neighbour(cur, k);
        if (q != prev && Grid.IsOn(q) && (!(Grid.Cells[q] & Visited) || (Grid.Cells[q] & Junction))) next = q;
      }
      if (next == SIZE_MAX) break;  // only where the skeleton is not what it should be; end the path here
      prev = cur;
      cur = next;
    }
    edge.End = EdgePixels.size();
    Edges.push_back(edge);
  }

  void WalkLoop(std::size_t first) {
    TEdge edge;
    edge.From = edge.To = Loop;
    edge.Begin = EdgePixels.size();
    std::size_t prev = SIZE_MAX, cur = first;
    for (std::size_t guard = 0; guard < Grid.Cells.size(); ++guard) {
      EdgePixels.push_back(static_cast<std::uint32_t>(cur));
      Grid.Cells[cur] |= Visited;
      std::size_t next = SIZE_MAX;
      bool closes = false;
      for (int k = 0; k < 8; ++k) {
        const std::size_t q = Grid.Neighbour(cur, k);
        if (q == prev || !Grid.IsOn(q)) continue;
        if (q == first && EdgePixels.size() - edge.Begin > 2) closes = true;
        if (!(Grid.Cells[q] & Visited) && next == SIZE_MAX) next = q;
      }
      if (next == SIZE_MAX) {
        if (!closes) edge.From = edge.To = FreeEnd;
        break;
      }
      prev = cur;
      cur = next;
    }
    edge.End = EdgePixels.size();
    Edges.push_back(edge);
  }

  TGrid& Grid;
  const std::vector<std::uint16_t>& Depth;
  std::vector<std::int32_t> ClusterOf;  // valid where a cell has the Junction mark
  std::vector<std::uint32_t> Stack;
};

double PathLength(const TGrid& grid, const TSkeletonGraph& graph, const TEdge& e) {
  double length = 0;
  TPointXY last = e.From >= 0 ? graph.NodePoint(e.From) : grid.Centre(graph.EdgePixels[e.Begin]);
  auto add = [&](const TPointXY& p) {
    length += std::hypot(p.X - last.X, p.Y - last.Y);
    last = p;
  };
  for (std::size_t i = e.Begin; i < e.End; ++i) add(grid.Centre(graph.EdgePixels[i]));
  if (e.To >= 0) add(graph.NodePoint(e.To));
  return length;
}

// Removes the spurs of one round; returns the pixels next to the removed ones (to thin again).
std::vector<std::uint32_t> PruneSpurs(TGrid& grid, const TSkeletonGraph& graph) {
  std::vector<int> degree(graph.Clusters.size(), 0);
  for (const TEdge& e : graph.Edges) {
    if (e.From >= 0) ++degree[static_cast<std::size_t>(e.From)];
    if (e.To >= 0) ++degree[static_cast<std::size_t>(e.To)];
  }
  struct TSpur {
    double Length;
    std::size_t Edge;
    int Cluster;
  };
  std::vector<TSpur> spurs;
  for (std::size_t i = 0; i < graph.Edges.size(); ++i) {
    const TEdge& e = graph.Edges[i];
    if ((e.From >= 0) == (e.To >= 0) || e.Begin == e.End) continue;
    const int cluster = e.From >= 0 ? e.From : e.To;
    const double length = PathLength(grid, graph, e);
    const double halfWidth = graph.Clusters[static_cast<std::size_t>(cluster)].Depth / double{Straight};
    if (length <= halfWidth + SpurMargin) spurs.push_back({length, i, cluster});
  }
  // Shortest first, and never so many at one junction that it would stop joining two paths.
  std::sort(spurs.begin(), spurs.end(), [](const TSpur& a, const TSpur& b) { return a.Length < b.Length; });
  std::vector<std::uint32_t> touched;
  for (const TSpur& s : spurs) {
    int& d = degree[static_cast<std::size_t>(s.Cluster)];
    if (d <= 2) continue;
    --d;
    const TEdge& e = graph.Edges[s.Edge];
    for (std::size_t i = e.Begin; i < e.End; ++i) grid.Cells[graph.EdgePixels[i]] &= static_cast<std::uint8_t>(~On);
    const TCluster& c = graph.Clusters[static_cast<std::size_t>(s.Cluster)];
    touched.insert(touched.end(), graph.ClusterPixels.begin() + static_cast<std::ptrdiff_t>(c.Begin),
                   graph.ClusterPixels.begin() + static_cast<std::ptrdiff_t>(c.End));
  }
  // Thinning again around the junctions removes the pixels that only the spur needed.
  std::vector<std::uint32_t> work;
  for (std::uint32_t p : touched) {
    if (grid.IsOn(p) && !(grid.Cells[p] & Queued)) {
      grid.Cells[p] |= Queued;
      work.push_back(p);
    }
    for (int k = 0; k < 8; ++k) {
      const std::size_t q = grid.Neighbour(p, k);
      if ((grid.Cells[q] & (On | Queued)) == On) {
        grid.Cells[q] |= Queued;
        work.push_back(static_cast<std::uint32_t>(q));
      }
    }
  }
  return work;
}

}  // namespace

TBitImage Thin(const TBitImage& image) {
  TGrid grid(image);
  grid.Thin(grid.BorderPixels());
  TBitImage out(image.Width, image.Height);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) out.Set(x, y, grid.IsOn(grid.Index(x, y)));
  return out;
}

std::vector<TPolyline> TraceCenterlines(const TBitImage& image, const TTraceOptions& options) {
  std::vector<TPolyline> result;
  if (image.Width <= 0 || image.Height <= 0) return result;
  TGrid grid(image);
  const std::vector<std::uint16_t> depth = grid.Distances();
  grid.Thin(grid.BorderPixels());

  TSkeletonGraph graph(grid, depth);
  std::vector<std::uint32_t> skeleton = grid.OnPixels();
  graph.Build(skeleton);
  for (int round = 0; round < PruneRounds; ++round) {
    std::vector<std::uint32_t> work = PruneSpurs(grid, graph);
    if (work.empty()) break;
    grid.Thin(std::move(work));
    std::erase_if(skeleton, [&](std::uint32_t p) { return !grid.IsOn(p); });
    graph.Build(skeleton);
  }

  for (const TEdge& e : graph.Edges) {
    TPolyline polyline;
    polyline.Closed = e.From == Loop || (e.From >= 0 && e.From == e.To);
    if (e.From >= 0) polyline.Points.push_back(graph.NodePoint(e.From));
    for (std::size_t i = e.Begin; i < e.End; ++i) polyline.Points.push_back(grid.Centre(graph.EdgePixels[i]));
    if (e.To >= 0 && e.To != e.From) polyline.Points.push_back(graph.NodePoint(e.To));
    // A loop at a junction of a pixel or two is a knot of the skeleton, not a shape.
    if (polyline.Closed && polyline.Points.size() < 4) continue;
    if (polyline.Points.size() < 2) continue;

    std::vector<bool> corners = FindCorners(polyline.Points, polyline.Closed, options.CornerThreshold, CornerWindow);
    if (e.From >= 0 && polyline.Closed) corners.front() = true;  // the junction stays where it is
    Smooth(polyline.Points, polyline.Closed, corners, options.FilterIterations);
    polyline.Points = Simplify(polyline.Points, polyline.Closed, corners, options.ErrorThreshold + CellRadius);
    // A loop smaller than the tolerance is a stroke there and back.
    if (polyline.Points.size() < 3) polyline.Closed = false;
    ClampToBox(polyline.Points, image.Width, image.Height);
    result.push_back(std::move(polyline));
  }
  return result;
}

}  // namespace vorlan::qztr

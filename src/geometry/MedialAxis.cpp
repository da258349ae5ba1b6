#include "geometry/MedialAxis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/Vector2D.h"
#include "geometry/VoronoiDiagram.h"

namespace vorlan {

namespace {

double DistanceToSegment(const TPointXY& p, const TPointXY& a, const TPointXY& b) {
  const TPointXY ab = SubXY(b, a);
  const double len2 = DotXY(ab, ab);
  double t = len2 > 0 ? DotXY(SubXY(p, a), ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return DistanceXY(p, AddXY(a, ScaleXY(ab, t)));
}

// The boundary as the diagram sees it: segments on the grid, and for each segment whether its start
// corner is reflex (the region turns away there, so the points nearest that corner lie inside).
struct TBoundary {
  std::vector<TVoronoiSegment> Segments;
  std::vector<bool> StartReflex;
  std::vector<bool> EndReflex;
};

TBoundary BoundaryOf(const TPolygonSetXY& region) {
  TBoundary boundary;
  for (const TPolygonXY& polygon : region) {
    std::vector<TPointXY> ring;
    for (const TPointXY& p : polygon) {
      const TPointXY g = VoronoiGridPoint(p);
      if (ring.empty() || !(g.X == ring.back().X && g.Y == ring.back().Y)) ring.push_back(g);
    }
    while (ring.size() > 1 && ring.front().X == ring.back().X && ring.front().Y == ring.back().Y) ring.pop_back();
    const std::size_t n = ring.size();
    if (n < 3) continue;
    // A corner is reflex when the boundary turns right there (the region lies on its left).
    std::vector<bool> reflex(n);
    for (std::size_t i = 0; i < n; ++i) {
      const TPointXY& before = ring[(i + n - 1) % n];
      const TPointXY& after = ring[(i + 1) % n];
      reflex[i] = CrossXY(SubXY(ring[i], before), SubXY(after, ring[i])) < 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
      boundary.Segments.push_back({ring[i], ring[(i + 1) % n]});
      boundary.StartReflex.push_back(reflex[i]);
      boundary.EndReflex.push_back(reflex[(i + 1) % n]);
    }
  }
  return boundary;
}

TPointXY SitePoint(const TBoundary& b, std::size_t segment, TVoronoiSite site) {
  return site == TVoronoiSite::End ? b.Segments[segment].B : b.Segments[segment].A;
}

double SiteDistance(const TBoundary& b, std::size_t segment, TVoronoiSite site, const TPointXY& p) {
  if (site == TVoronoiSite::Segment) return DistanceToSegment(p, b.Segments[segment].A, b.Segments[segment].B);
  return DistanceXY(p, SitePoint(b, segment, site));
}

// Whether an edge of the diagram lies inside the region.
bool EdgeInside(const TBoundary& b, const TVoronoiEdge& e, const TPointXY& p0, const TPointXY& p1) {
  for (int side = 0; side < 2; ++side) {
    if (e.Site[side] != TVoronoiSite::Segment) continue;
    const TVoronoiSegment& s = b.Segments[e.Segment[side]];
    // The chord's middle lies on the same side of the segment as the edge (a parabola bends away from
    // its directrix).
    const TPointXY mid = MidPointXY(p0, p1);
    return CrossXY(SubXY(s.B, s.A), SubXY(mid, s.A)) > 0;
  }
  // Between two corners: the points nearest a corner lie inside exactly when the corner is reflex.
  const std::size_t segment = e.Segment[0];
  return e.Site[0] == TVoronoiSite::Start ? b.StartReflex[segment] : b.EndReflex[segment];
}

// The points of a parabolic edge from p0 to p1 with focus f and directrix through a and b, within tol.
void ParabolaPoints(const TPointXY& f, const TPointXY& a, const TPointXY& b, const TPointXY& p0, const TPointXY& p1,
                    double tol, std::vector<TPointXY>& out) {
  const TPointXY u = UnitXY(SubXY(b, a));
  const TPointXY n = PerpLeftXY(u);
  // Local frame: x along the directrix from the focus's foot, y away from the directrix on the focus's side.
  double h = DotXY(SubXY(f, a), n);
  const double sign = h < 0 ? -1 : 1;
  h = std::fabs(h);
  const TPointXY foot = SubXY(f, ScaleXY(n, sign * h));
  auto world = [&](double x) {
    const double y = h > 0 ? (x * x + h * h) / (2 * h) : 0;
    return AddXY(AddXY(foot, ScaleXY(u, x)), ScaleXY(n, sign * y));
  };
  const double x0 = DotXY(SubXY(p0, foot), u);
  const double x1 = DotXY(SubXY(p1, foot), u);
  // The chord of a parabola strays from it by (dx)^2 / (8 h): split until that is within the tolerance.
  int pieces = 1;
  if (h > 0) {
    const double dx = std::fabs(x1 - x0);
    pieces = static_cast<int>(std::ceil(dx / std::sqrt(8 * h * std::max(tol, 1e-9))));
    pieces = std::clamp(pieces, 1, 10000);
  }
  for (int i = 1; i < pieces; ++i) out.push_back(world(x0 + (x1 - x0) * i / pieces));
}

// Between two corners the edge is straight but its radius is not linear along it (it grows as the
// hypotenuse from the corners' middle): the points from p0 to p1 that keep a linear radius within tol.
void TwoCornerPoints(const TPointXY& c0, const TPointXY& c1, const TPointXY& p0, const TPointXY& p1, double tol,
                     std::vector<TPointXY>& out) {
  const double half = DistanceXY(c0, c1) / 2;
  const double length = DistanceXY(p0, p1);
  // The radius's curvature is at most 1 / half, so a piece of length dx strays by dx^2 / (8 half).
  int pieces = 1;
  if (half > 0)
    pieces = std::clamp(static_cast<int>(std::ceil(length / std::sqrt(8 * half * std::max(tol, 1e-9)))), 1, 10000);
  for (int i = 1; i < pieces; ++i) out.push_back(AddXY(p0, ScaleXY(SubXY(p1, p0), double(i) / pieces)));
}

struct TAxisEdge {
  int A = -1;  // graph nodes at its ends
  int B = -1;
  std::vector<TPointXY> Points;  // from A to B
  std::vector<double> Radius;
  bool Alive = true;
};

struct TAxisGraph {
  std::vector<TAxisEdge> Edges;
  std::vector<std::vector<int>> NodeEdges;  // edge indices, dead ones included
  std::vector<int> Degree;

  int Other(int edge, int node) const { return Edges[edge].A == node ? Edges[edge].B : Edges[edge].A; }
  int NextAlive(int node, int besides) const {
    for (int e : NodeEdges[node])
      if (Edges[e].Alive && e != besides) return e;
    return -1;
  }
  void Kill(int edge) {
    Edges[edge].Alive = false;
    --Degree[Edges[edge].A];
    --Degree[Edges[edge].B];
  }
};

// Drops the branches from leaves to junctions that cut less than tolerance beyond the junction's circle,
// round after round, since a junction left with two runs joins them into a longer branch.
void Prune(TAxisGraph& g, double tolerance) {
  if (!(tolerance > 0)) return;
  const int nodes = static_cast<int>(g.Degree.size());
  for (int round = 0; round < 64; ++round) {
    bool pruned = false;
    for (int leaf = 0; leaf < nodes; ++leaf) {
      if (g.Degree[leaf] != 1) continue;
      std::vector<int> branch;
      int node = leaf;
      int edge = g.NextAlive(leaf, -1);
      while (edge >= 0) {
        branch.push_back(edge);
        node = g.Other(edge, node);
        if (g.Degree[node] != 2) break;
        edge = g.NextAlive(node, edge);
      }
      if (g.Degree[node] < 3) continue;  // a run from leaf to leaf is all there is of its piece
      const TAxisEdge& last = g.Edges[branch.back()];
      const TPointXY junction = last.A == node ? last.Points.front() : last.Points.back();
      const double junctionRadius = last.A == node ? last.Radius.front() : last.Radius.back();
      double reach = 0;
      for (int e : branch) {
        const TAxisEdge& ae = g.Edges[e];
        for (std::size_t i = 0; i < ae.Points.size(); ++i)
          reach = std::max(reach, DistanceXY(ae.Points[i], junction) + ae.Radius[i] - junctionRadius);
      }
      if (reach >= tolerance) continue;
      for (int e : branch) g.Kill(e);
      pruned = true;
    }
    if (!pruned) break;
  }
}

// Appends the edge's points walking from node (not repeating the point the path already ends with).
void AppendEdge(const TAxisGraph& g, int edge, int from, TAxisPath& path) {
  const TAxisEdge& e = g.Edges[edge];
  const std::size_t n = e.Points.size();
  for (std::size_t k = path.Points.empty() ? 0 : 1; k < n; ++k) {
    const std::size_t i = e.A == from ? k : n - 1 - k;
    path.Points.push_back(e.Points[i]);
    path.Radius.push_back(e.Radius[i]);
  }
}

std::vector<TAxisPath> Runs(const TAxisGraph& g) {
  std::vector<TAxisPath> runs;
  std::vector<bool> used(g.Edges.size(), false);
  auto walk = [&](int start, int edge) {
    TAxisPath path;
    int node = start;
    while (edge >= 0 && !used[edge]) {
      used[edge] = true;
      AppendEdge(g, edge, node, path);
      node = g.Other(edge, node);
      if (g.Degree[node] != 2) break;
      edge = g.NextAlive(node, edge);
    }
    if (path.Points.size() >= 2) runs.push_back(std::move(path));
  };
  const int nodes = static_cast<int>(g.Degree.size());
  for (int node = 0; node < nodes; ++node) {
    if (g.Degree[node] == 2 || g.Degree[node] == 0) continue;
    for (int e : g.NodeEdges[node])
      if (g.Edges[e].Alive && !used[e]) walk(node, e);
  }
  // What is left are loops (an axis around a hole).
  for (std::size_t e = 0; e < g.Edges.size(); ++e)
    if (g.Edges[e].Alive && !used[e]) walk(g.Edges[e].A, static_cast<int>(e));
  return runs;
}

}  // namespace

double DistanceToBoundary(const TPointXY& p, const TPolygonSetXY& region) {
  double best = 1e300;
  for (const TPolygonXY& polygon : region)
    for (std::size_t i = 0; i < polygon.size(); ++i)
      best = std::min(best, DistanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
  return best;
}

std::vector<TAxisPath> MedialAxis(const TPolygonSetXY& region, const TMedialAxisOptions& options) {
  // Long runs of nearly collinear segments (a finely flattened curve, a dense trace) are where the
  // Voronoi library falls back to its slow exact arithmetic; they are thinned within half the tolerance
  // first. The union keeps the thinned rings from crossing where they ran closer than that, and gives
  // rings that meet only at shared corners: the library takes segments that touch only at their ends.
  const double thin = options.Tolerance / 2;
  const TPolygonSetXY thinned = SimplePolygons(thin > 0 ? ThinPolygons(region, thin) : region);
  const TBoundary boundary = BoundaryOf(thinned);
  const TVoronoiDiagram diagram = SegmentVoronoi(boundary.Segments);

  TAxisGraph g;
  std::vector<int> nodeOf(diagram.Vertices.size(), -1);
  auto node = [&](int vertex) {
    if (nodeOf[vertex] < 0) {
      nodeOf[vertex] = static_cast<int>(g.Degree.size());
      g.Degree.push_back(0);
      g.NodeEdges.emplace_back();
    }
    return nodeOf[vertex];
  };
  for (const TVoronoiEdge& e : diagram.Edges) {
    if (!e.Primary || e.V0 < 0 || e.V1 < 0 || e.V0 == e.V1) continue;
    const TPointXY& p0 = diagram.Vertices[e.V0];
    const TPointXY& p1 = diagram.Vertices[e.V1];
    if (!EdgeInside(boundary, e, p0, p1)) continue;
    TAxisEdge ae;
    ae.Points.push_back(p0);
    if (e.Curved) {
      const int focusSide = e.Site[0] == TVoronoiSite::Segment ? 1 : 0;
      const TVoronoiSegment& directrix = boundary.Segments[e.Segment[1 - focusSide]];
      ParabolaPoints(SitePoint(boundary, e.Segment[focusSide], e.Site[focusSide]), directrix.A, directrix.B, p0, p1,
                     options.Tolerance, ae.Points);
    } else if (e.Site[0] != TVoronoiSite::Segment && e.Site[1] != TVoronoiSite::Segment) {
      TwoCornerPoints(SitePoint(boundary, e.Segment[0], e.Site[0]), SitePoint(boundary, e.Segment[1], e.Site[1]), p0,
                      p1, options.Tolerance, ae.Points);
    }
    ae.Points.push_back(p1);
    // The distance to either side's site is the same along the edge; the segment's is the steadier one.
    const int side = e.Site[0] == TVoronoiSite::Segment ? 0 : 1;
    for (const TPointXY& p : ae.Points) ae.Radius.push_back(SiteDistance(boundary, e.Segment[side], e.Site[side], p));
    ae.A = node(e.V0);
    ae.B = node(e.V1);
    const int index = static_cast<int>(g.Edges.size());
    g.NodeEdges[ae.A].push_back(index);
    g.NodeEdges[ae.B].push_back(index);
    ++g.Degree[ae.A];
    ++g.Degree[ae.B];
    g.Edges.push_back(std::move(ae));
  }
  Prune(g, options.PruneTolerance);
  return Runs(g);
}

}  // namespace vorlan

#include "geometry/VoronoiDiagram.h"

#include <algorithm>
#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <limits>
#include <numeric>

#include "geometry/PolygonClipper.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

namespace bp = boost::polygon;
using TGridSegment = bp::segment_data<std::int32_t>;
using TDiagram = bp::voronoi_diagram<double>;

std::int32_t GridCoordinate(double v) {
  const double scaled = std::nearbyint(v * ClipperScale);
  // Room is left for the library's own arithmetic around the extreme values.
  constexpr double Limit = static_cast<double>(std::numeric_limits<std::int32_t>::max() / 2);
  if (!(std::fabs(scaled) <= Limit))
    throw EVoronoiInput("a segment lies too far from the origin for the medial axis (more than " +
                        std::to_string(static_cast<long long>(Limit / ClipperScale)) + " units)");
  return static_cast<std::int32_t>(scaled);
}

TVoronoiSite SiteOf(const TDiagram::cell_type& cell) {
  switch (cell.source_category()) {
    case bp::SOURCE_CATEGORY_SEGMENT_START_POINT:
      return TVoronoiSite::Start;
    case bp::SOURCE_CATEGORY_SEGMENT_END_POINT:
      return TVoronoiSite::End;
    default:
      return TVoronoiSite::Segment;
  }
}

}  // namespace

TPointXY VoronoiGridPoint(const TPointXY& p) {
  return MakeXY(GridCoordinate(p.X) / ClipperScale, GridCoordinate(p.Y) / ClipperScale);
}

TVoronoiDiagram SegmentVoronoi(const std::vector<TVoronoiSegment>& segments) {
  std::vector<TGridSegment> grid;
  std::vector<std::size_t> original;
  grid.reserve(segments.size());
  original.reserve(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bp::point_data<std::int32_t> a(GridCoordinate(segments[i].A.X), GridCoordinate(segments[i].A.Y));
    const bp::point_data<std::int32_t> b(GridCoordinate(segments[i].B.X), GridCoordinate(segments[i].B.Y));
    if (a == b) continue;
    grid.emplace_back(a, b);
    original.push_back(i);
  }
  TVoronoiDiagram result;
  if (grid.empty()) return result;
  // The library's exact arithmetic, where its floating point is not sure enough, costs with the size of
  // the numbers: ends on a coarser grid (a traced picture's pixels, a drawing in round tenths) are
  // divided by their common step first. The diagram only scales with them.
  std::int32_t step = 0;
  for (const TGridSegment& s : grid)
    for (const std::int32_t v : {s.low().x(), s.low().y(), s.high().x(), s.high().y()})
      step = std::gcd(step, v < 0 ? -v : v);
  if (step > 1)
    for (TGridSegment& s : grid)
      s = TGridSegment(bp::point_data<std::int32_t>(s.low().x() / step, s.low().y() / step),
                       bp::point_data<std::int32_t>(s.high().x() / step, s.high().y() / step));
  const double scale = std::max(step, 1) / ClipperScale;
  TDiagram diagram;
  bp::construct_voronoi(grid.begin(), grid.end(), &diagram);

  result.Vertices.reserve(diagram.num_vertices());
  for (const auto& vertex : diagram.vertices())
    result.Vertices.push_back(MakeXY(vertex.x() * scale, vertex.y() * scale));
  // The vertices sit in one array: a vertex's index is its place there.
  const TDiagram::vertex_type* first = diagram.vertices().empty() ? nullptr : &diagram.vertices().front();
  auto index = [first](const TDiagram::vertex_type* v) { return v ? static_cast<int>(v - first) : -1; };
  result.Edges.reserve(diagram.num_edges() / 2);
  for (const auto& edge : diagram.edges()) {
    // Each edge comes as two half edges; the one at the lower address speaks for both.
    if (edge.twin() < &edge) continue;
    TVoronoiEdge out;
    out.V0 = index(edge.vertex0());
    out.V1 = index(edge.vertex1());
    const TDiagram::cell_type* cells[2] = {edge.cell(), edge.twin()->cell()};
    for (int side = 0; side < 2; ++side) {
      out.Segment[side] = original[cells[side]->source_index()];
      out.Site[side] = SiteOf(*cells[side]);
    }
    out.Primary = edge.is_primary();
    out.Curved = edge.is_curved();
    result.Edges.push_back(out);
  }
  return result;
}

}  // namespace vorlan

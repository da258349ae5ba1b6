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

using TCoordinateTraits = bp::detail::voronoi_ctype_traits<std::int32_t>;
using TLibraryPredicates = bp::detail::voronoi_predicates<TCoordinateTraits>;

// The circles of the sweep. The library's floating-point circle through a point and tangent to two
// segments almost never meets its own error bound, and the exact arithmetic it falls back to is where
// the time of a boundary with many corners goes. The commonest case, the point being an end of one of
// the segments, has a plain answer: the circle touches that segment at the point, so its centre lies on
// the segment's normal there, on the side the segment's cell lies (right of its direction), as far as
// makes it tangent to the other segment's line. That is computed from exact integer cross products with
// a few roundings; where the final sums could cancel (near the origin), or the lines are parallel, or the
// point lies on the other line, the library computes the circle as before.
template <typename Site, typename Circle>
class TCircleFormation {
  using TPoint = typename Site::point_type;
  typename TLibraryPredicates::template lazy_circle_formation_functor<Site, Circle> library_;

  static bool Same(const TPoint& p, const TPoint& q) { return p.x() == q.x() && p.y() == q.y(); }
  static bool IsEnd(const TPoint& p, const Site& s) { return Same(p, s.point0()) || Same(p, s.point1()); }
  // A sum whose parts are at most twice its size keeps the parts' relative error (within an ulp).
  static bool Steady(double part, double sum) { return std::fabs(part) <= 2 * std::fabs(sum); }

  static bool EndCircle(const TPoint& p, const Site& touched, const Site& other, Circle& circle) {
    __extension__ typedef __int128 TWide;  // products of two 33-bit differences, exact
    const std::int64_t dx = std::int64_t{touched.x1()} - touched.x0();
    const std::int64_t dy = std::int64_t{touched.y1()} - touched.y0();
    const std::int64_t ex = std::int64_t{other.x1()} - other.x0();
    const std::int64_t ey = std::int64_t{other.y1()} - other.y0();
    const TWide cross = TWide{ex} * dy - TWide{ey} * dx;
    // The point's side of the other line, times that segment's length.
    const TWide side = TWide{ex} * (std::int64_t{p.y()} - other.y0()) - TWide{ey} * (std::int64_t{p.x()} - other.x0());
    if (cross == 0 || side == 0) return false;
    const double le = std::sqrt(double(ex) * double(ex) + double(ey) * double(ey));
    const double ld = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    const double distance = std::fabs(double(side)) / le;
    // The radius is distance / (1 + cos), cos the cosine between the normals toward the centre; 1 + cos is
    // taken in whichever form does not cancel.
    const double dot = (side > 0 ? 1.0 : -1.0) * (double(ex) * double(dx) + double(ey) * double(dy));
    const double lengths = le * ld;
    const double onePlusCos =
        dot >= 0 ? (lengths + dot) / lengths : double(cross) * double(cross) / (lengths * (lengths - dot));
    const double radius = distance / onePlusCos;
    const double tx = radius * double(dy) / ld;
    const double ty = -radius * double(dx) / ld;
    const double x = p.x() + tx;
    const double y = p.y() + ty;
    const double lowerX = x + radius;
    if (!(std::isfinite(lowerX) && std::isfinite(y)) || !Steady(tx, x) || !Steady(ty, y) || !Steady(x, lowerX) ||
        !Steady(radius, lowerX))
      return false;
    circle.x(x);
    circle.y(y);
    circle.lower_x(lowerX);
    return true;
  }

 public:
  void ppp(const Site& s1, const Site& s2, const Site& s3, Circle& c) { library_.ppp(s1, s2, s3, c); }
  void pps(const Site& s1, const Site& s2, const Site& s3, int segmentIndex, Circle& c) {
    library_.pps(s1, s2, s3, segmentIndex, c);
  }
  void pss(const Site& s1, const Site& s2, const Site& s3, int pointIndex, Circle& c) {
    const TPoint& p = s1.point0();
    const bool on2 = IsEnd(p, s2);
    if (on2 != IsEnd(p, s3) && EndCircle(p, on2 ? s2 : s3, on2 ? s3 : s2, c)) return;
    library_.pss(s1, s2, s3, pointIndex, c);
  }
  void sss(const Site& s1, const Site& s2, const Site& s3, Circle& c) { library_.sss(s1, s2, s3, c); }
};

struct TPredicates : TLibraryPredicates {
  template <typename Site, typename Circle>
  using circle_formation_predicate =
      TLibraryPredicates::circle_formation_predicate<Site, Circle, TLibraryPredicates::circle_existence_predicate<Site>,
                                                     TCircleFormation<Site, Circle>>;
};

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
  bp::voronoi_builder<std::int32_t, TCoordinateTraits, TPredicates> builder;
  bp::insert(grid.begin(), grid.end(), &builder);
  builder.construct(&diagram);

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

#pragma once
// The one door to the polygon library: boolean operations and offsets of polygon sets. Coordinates are
// scaled to integers at a fixed resolution on the way in and back on the way out, so callers work in
// drawing units throughout.
//
// Orientation: with Y up, results give outer boundaries counter-clockwise (positive area) and holes
// clockwise. Offsets expect their input oriented the same way (a single outline counter-clockwise), as
// every boolean result already is.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/ACurva.h"
#include "model/Geometry2D.h"

namespace vorlan {

// A closed polygon: its corners, without repeating the first at the end.
using TPolygonXY = std::vector<TPointXY>;
using TPolygonSetXY = std::vector<TPolygonXY>;

// The integer grid the library works on: this many steps per drawing unit.
constexpr double ClipperScale = 10000.0;

// A point of the integer grid, and a path of them; a closed one does not repeat its first point.
struct TGridPoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  bool operator==(const TGridPoint&) const = default;
};
using TGridPath = std::vector<TGridPoint>;

// Drawing units to the grid, rounded to the nearest step (ties to even), and back.
TGridPoint ToGrid(const TPointXY& p);
TPointXY FromGrid(const TGridPoint& p);

enum class TFillRule { EvenOdd, NonZero };
enum class TBooleanOp { Union, Intersection, Difference, Xor };
enum class TJoinKind { Round, Miter, Square };

// The signed area, positive when the corners run counter-clockwise.
double PolygonArea(const TPolygonXY& polygon);

// Subject op clip, each set read with the fill rule; clip may be empty (then a union tidies the
// subject: overlaps merged, self-crossings resolved).
TPolygonSetXY BooleanPolygons(const TPolygonSetXY& subject, const TPolygonSetXY& clip, TBooleanOp op,
                              TFillRule fill = TFillRule::NonZero);

// The union of the polygons (read with the fill rule) as strictly simple rings: no ring touches itself
// or another except at shared corners (never a corner on another ring's side), as a Voronoi diagram of
// the sides needs them.
TPolygonSetXY SimplePolygons(const TPolygonSetXY& polygons, TFillRule fill = TFillRule::NonZero);

// Grows (delta > 0) or shrinks (delta < 0) the region the polygons bound. Round joins keep their
// corners within arcTolerance of the true circle. What shrinks away is dropped and what separates comes
// back as separate outlines; the result never crosses itself.
TPolygonSetXY OffsetPolygons(const TPolygonSetXY& polygons, double delta, TJoinKind join = TJoinKind::Round,
                             double arcTolerance = 0.001, double miterLimit = 2.0);

// The same on grid paths, offset by delta grid steps with miter joins, the input's orientation fixed
// first (so a positive delta always grows the outline). What comes back is on the grid as well.
std::vector<TGridPath> OffsetGridPolygons(const std::vector<TGridPath>& polygons, double delta, double miterLimit);

// Open polylines clipped to the region of the polygons (non-zero): the parts inside.
std::vector<std::vector<TPointXY>> ClipOpenPaths(const std::vector<std::vector<TPointXY>>& paths,
                                                 const TPolygonSetXY& region);

// An outline with the holes directly inside it.
struct TPolygonWithHoles {
  TPolygonXY Outer;
  TPolygonSetXY Holes;
};
// Groups a polygon set (any orientation, read with the fill rule) into outlines and their holes; an
// island inside a hole is an outline of its own.
std::vector<TPolygonWithHoles> GroupOutlines(const TPolygonSetXY& polygons, TFillRule fill = TFillRule::EvenOdd);

// Douglas-Peucker: the points of an open polyline that keep every dropped point within tolerance of
// the result; both ends stay.
std::vector<TPointXY> ThinPolyline(const std::vector<TPointXY>& points, double tolerance);
// The same for closed rings; a ring that would keep fewer than three corners is dropped.
TPolygonSetXY ThinPolygons(const TPolygonSetXY& polygons, double tolerance);

// The points of a contour's path, its arcs replaced by chords that stay within chordTolerance of them.
// A closed contour gives its corners without the repeated end point.
std::vector<TPointXY> FlattenContour(const TACurva& contour, double chordTolerance);

}  // namespace vorlan

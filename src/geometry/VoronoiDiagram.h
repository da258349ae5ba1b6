#pragma once
// The one door to the Voronoi library: the Voronoi diagram of a set of line segments that meet only at
// their ends. The library works on integer coordinates, so the segments' ends are put on the same grid
// the polygon wrapper uses (ClipperScale steps per drawing unit); what comes back is in drawing units.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

struct TVoronoiSegment {
  TPointXY A;
  TPointXY B;
};

// Which part of an input segment a Voronoi cell belongs to.
enum class TVoronoiSite : std::uint8_t { Segment, Start, End };

// One edge of the diagram, reported once (not once per side). Its two sides are the cells of the two
// sites it keeps equally far from.
struct TVoronoiEdge {
  int V0 = -1;  // vertex index, -1 for an end at infinity
  int V1 = -1;
  std::size_t Segment[2] = {0, 0};  // the input segment of each side's site
  TVoronoiSite Site[2] = {TVoronoiSite::Segment, TVoronoiSite::Segment};
  // A secondary edge separates a segment from one of its own ends; it runs into the segment's end.
  bool Primary = true;
  // A parabola (a point and a segment): the straight line from V0 to V1 is only its chord.
  bool Curved = false;
};

struct TVoronoiDiagram {
  std::vector<TPointXY> Vertices;
  std::vector<TVoronoiEdge> Edges;
};

// Segments that reach outside the grid the library can hold (about +-200 km in drawing units).
class EVoronoiInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The diagram of the segments. Segments that shrink to a point on the grid are dropped, and the indices
// in the edges are those of the input. The segments must not cross; touching at their ends is allowed.
TVoronoiDiagram SegmentVoronoi(const std::vector<TVoronoiSegment>& segments);

// The segment's end point as the diagram saw it (on the grid).
TPointXY VoronoiGridPoint(const TPointXY& p);

}  // namespace vorlan

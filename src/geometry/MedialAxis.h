#pragma once
// The medial axis of a region: the lines inside it that lie equally far from two or more places of its
// boundary, each point with that distance (the radius of the largest circle about it that stays
// inside). It comes from the Voronoi diagram of the boundary's segments: the edges inside the region,
// less those that run into the boundary at a reflex corner. Where the boundary turns outwards (a convex
// corner) the axis runs into the corner with the radius falling to 0, which is what makes a carved
// corner sharp.
//
// Traced outlines are jagged: every step of their staircase grows a short branch of the axis. A branch
// from a leaf to a junction is pruned when the circles along it reach less than pruneTolerance beyond
// the junction's circle: cutting it would change the shape by less than that.

#include <vector>

#include "geometry/PolygonClipper.h"

namespace vorlan {

// One run of the axis between two ends (a leaf at the boundary or a junction of three or more runs);
// a closed loop of the axis repeats its first point at the end.
struct TAxisPath {
  std::vector<TPointXY> Points;
  std::vector<double> Radius;  // the distance to the boundary at each point
};

struct TMedialAxisOptions {
  // The boundary is thinned within half of this before the diagram is made, and the axis's curved
  // pieces (between a corner and a side) are followed within it.
  double Tolerance = 0.002;
  // Branches that widen the cut by less than this are dropped; 0 keeps every branch.
  double PruneTolerance = 0;
};

// The axis of the region the polygons bound. The polygons must not cross one another or themselves and
// must run with the region on their left: outlines counter-clockwise, holes clockwise, as the polygon
// wrapper's boolean results do. Raises EVoronoiInput for coordinates beyond the Voronoi grid.
std::vector<TAxisPath> MedialAxis(const TPolygonSetXY& region, const TMedialAxisOptions& options = {});

// The distance from p to the nearest point of the polygons' edges.
double DistanceToBoundary(const TPointXY& p, const TPolygonSetXY& region);

}  // namespace vorlan

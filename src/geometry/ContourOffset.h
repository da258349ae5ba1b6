#pragma once
// Offsetting a contour as a polygon of the integer grid: closed contours through the polygon library's
// miter offset, open ones with our own one-sided offset. Arcs of the contour are flattened to chords
// first, so what comes back is always straight segments, in drawing units.
//
// Sides: for a closed contour a positive distance grows the region it bounds, whichever way the contour
// runs; for an open one a positive distance lies to the right of its direction.

#include <vector>

#include "geometry/ACurva.h"
#include "geometry/PolygonClipper.h"

namespace vorlan {

// The chord tolerance used when none has been set yet (the arc filter has not run): a hundredth of a
// drawing unit keeps arcs smooth at drawing scale without flooding a contour with points.
inline constexpr double DefaultArcChordTol = 0.01;

// The points of the contour's path on the grid: coincident points once, arcs as at most 200 chords that
// stay within chordTol of them (a tolerance of 0 or less, or not a number, takes DefaultArcChordTol), a
// closing point equal to the first dropped. Reverse stores the points the other way round. A contour
// that reaches beyond the grid's range gives no points.
TGridPath ContourToPolygon(const TACurva& contour, double chordTol, bool reverse = false);

// The closed contour offset by distance: each outline of the result as a closed path (its last point
// repeated in front). A contour shrunk past its size gives nothing, and so does a distance or a contour
// beyond the grid's range.
std::vector<std::vector<TPointXY>> OffsetClosedContour(const TACurva& contour, double distance, double chordTol);

// The open contour offset to one side by distance (positive: to the right of its direction) with miter
// joins (limit 20), the loops that inner corners cut off removed. A contour of a single point gives a
// circle about it.
std::vector<std::vector<TPointXY>> OffsetOpenContour(const TACurva& contour, double distance, double chordTol);

// The one-sided offset on the grid: delta in grid steps, miter limit as given (at most 1 counts as 1).
TGridPath OffsetOpenGridPath(const TGridPath& path, double delta, double miterLimit);
// Drops the loops a path makes: where a segment crosses a later one, the path jumps to the crossing and
// goes on from the later segment.
TGridPath RemovePathLoops(TGridPath path);

}  // namespace vorlan

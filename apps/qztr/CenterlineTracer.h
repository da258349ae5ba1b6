#pragma once
// Centre-line mode: strokes become single polylines along their middle instead of two outlines.
// The foreground is thinned to a one-pixel skeleton, the skeleton is followed into open polylines
// between end points and junctions and closed ones for loops, the tiny spurs that thinning leaves on
// thick strokes are pruned, and the polylines are smoothed and simplified like the outlines.

#include <vector>

#include "BitImage.h"
#include "TraceOptions.h"

namespace vorlan::qztr {

// The 8-connected one-pixel skeleton of the foreground. Thinning peels one layer per round from the
// north, south, east and west borders in turn and only ever removes pixels whose removal keeps the
// connectivity (simple points) and that are not stroke ends. Only border pixels whose neighbourhood
// changed are looked at again, so the work follows the pixels removed, not the image size.
TBitImage Thin(const TBitImage& image);

std::vector<TPolyline> TraceCenterlines(const TBitImage& image, const TTraceOptions& options);

}  // namespace vorlan::qztr

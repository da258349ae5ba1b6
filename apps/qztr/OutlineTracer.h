#pragma once
// Outline mode: the boundaries of the foreground regions and of their holes, as closed polylines.

#include <stdexcept>
#include <vector>

#include "BitImage.h"
#include "TraceOptions.h"

namespace vorlan::qztr {

// Tracing could not be completed (the tracing library ran out of memory).
class ETraceFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The tracing library's corner parameter for a corner threshold in degrees: 0 degrees gives 0 (every
// vertex a corner, a pure polygon), 180 gives 4/3 (above which the library makes no corners at all),
// linearly in between, so the default 90 degrees lands at 2/3.
double AlphaMaxFromCornerThreshold(double degrees);

// Traces with libpotrace (no speck removal: that is the user's step before tracing), flattens its
// Bezier segments within the error threshold, smooths FilterIterations times keeping its corners, and
// drops vertices that lie on a straight line between their neighbours.
std::vector<TPolyline> TraceOutlines(const TBitImage& image, const TTraceOptions& options);

}  // namespace vorlan::qztr

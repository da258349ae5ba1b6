#pragma once
// Outline mode: the boundaries of the foreground regions and of their holes, as closed polylines.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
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

// The foreground as the tracing library reads it: rows of 64-pixel words, row 0 the bottom one, the
// leftmost pixel of a word in its highest bit, the bits beyond the width clear.
struct TPackedBitmap {
  int Width = 0;
  int Height = 0;
  int WordsPerRow = 0;
  std::vector<std::uint64_t> Words;
};

TPackedBitmap PackForeground(const TBitImage& image);
// The foreground of a 1-bit BMP file packed straight from its rows (they are laid out almost as the
// library wants them), with no pixel expanded on the way; none for a file of another bit count.
// Raises EBmpFormat as TBmpImage::Decode does.
std::optional<TPackedBitmap> PackOneBitBmp(std::string_view bytes);
std::vector<TPolyline> TraceOutlines(TPackedBitmap bitmap, const TTraceOptions& options);

}  // namespace vorlan::qztr

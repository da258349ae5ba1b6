#include "OutlineTracer.h"

#include <potracelib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "PolylineFilter.h"

namespace vorlan::qztr {

namespace {

constexpr int WordBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
static_assert(WordBits == 64, "the bitmap packing below fills 64-bit words");
// Vertices closer than this to the line through their neighbours are dropped: they carry no shape.
constexpr double CollinearTolerance = 1e-7;

struct TParamDeleter {
  void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct TStateDeleter {
  void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

// Cubic segments a flattened Bezier needs so that no point of the curve is farther than tolerance from
// the chord polygon: with uniform parameter steps the error is at most 3/4 * max|second difference| / n^2.
int SegmentsFor(const potrace_dpoint_t& p0, const potrace_dpoint_t& p1, const potrace_dpoint_t& p2,
                const potrace_dpoint_t& p3, double tolerance) {
  const double m = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                            std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
  const double n = std::ceil(std::sqrt(0.75 * m / tolerance));
  return static_cast<int>(std::clamp(n, 1.0, 1000.0));
}

void Flatten(const potrace_curve_t& curve, double tolerance, std::vector<TPointXY>& points, std::vector<bool>& corner) {
  points.clear();
  corner.clear();
  if (curve.n <= 0) return;
  potrace_dpoint_t from = curve.c[curve.n - 1][2];
  for (int i = 0; i < curve.n; ++i) {
    const potrace_dpoint_t* c = curve.c[i];
    if (curve.tag[i] == POTRACE_CORNER) {
      points.push_back({c[1].x, c[1].y});
      corner.push_back(true);
    } else {
      const int n = SegmentsFor(from, c[0], c[1], c[2], tolerance);
      for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n, s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
        points.push_back(
            {a * from.x + b * c[0].x + d * c[1].x + e * c[2].x, a * from.y + b * c[0].y + d * c[1].y + e * c[2].y});
        corner.push_back(false);
      }
    }
    points.push_back({c[2].x, c[2].y});
    corner.push_back(false);
    from = c[2];
  }
}

}  // namespace

double AlphaMaxFromCornerThreshold(double degrees) {
  return std::clamp(degrees, 0.0, 180.0) / 180.0 * (4.0 / 3.0);
}

TPackedBitmap PackForeground(const TBitImage& image) {
  TPackedBitmap packed;
  if (image.Width <= 0 || image.Height <= 0) return packed;
  packed.Width = image.Width;
  packed.Height = image.Height;
  // The library's scan line 0 is the bottom row and its coordinates have Y up: exactly the DXF's.
  const int dy = (image.Width + WordBits - 1) / WordBits;
  packed.WordsPerRow = dy;
  packed.Words.assign(static_cast<std::size_t>(dy) * static_cast<std::size_t>(image.Height), 0);
  for (int y = 0; y < image.Height; ++y) {
    const std::uint8_t* src = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width);
    std::uint64_t* line =
        packed.Words.data() + static_cast<std::size_t>(image.Height - 1 - y) * static_cast<std::size_t>(dy);
    for (int word = 0; word < dy; ++word) {
      const int first = word * WordBits, last = std::min(first + WordBits, image.Width);
      std::uint64_t bits = 0;
      int x = first;
      // Eight 0/1 bytes become eight bits, the first byte the highest, in one multiplication.
      for (; x + 8 <= last; x += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, src + x, 8);
        eight &= 0x0101010101010101ULL;
        bits = (bits << 8) | ((eight * 0x8040201008040201ULL) >> 56);
      }
      for (; x < last; ++x) bits = (bits << 1) | (src[x] & 1);
      if (last - first < WordBits) bits <<= WordBits - (last - first);
      line[word] = bits;
    }
  }
  return packed;
}

std::optional<TPackedBitmap> PackOneBitBmp(std::string_view bytes) {
  const std::optional<TBmpOneBitRows> rows = TBmpImage::OneBitRows(bytes);
  if (!rows) return std::nullopt;
  // A pixel is foreground when its palette colour is dark; an index beyond the palette reads as black.
  auto dark = [&](std::size_t index) { return index >= rows->Palette.size() || Luminance(rows->Palette[index]) < 128; };
  const bool zeroDark = dark(0), oneDark = dark(1);
  TPackedBitmap packed;
  packed.Width = rows->Width;
  packed.Height = rows->Height;
  const int dy = (rows->Width + WordBits - 1) / WordBits;
  packed.WordsPerRow = dy;
  packed.Words.resize(static_cast<std::size_t>(dy) * static_cast<std::size_t>(rows->Height));
  const std::size_t rowBytes = (static_cast<std::size_t>(rows->Width) + 7) / 8;
  const int tail = rows->Width % WordBits;
  const std::uint64_t lastMask = tail == 0 ? ~std::uint64_t{0} : ~std::uint64_t{0} << (WordBits - tail);
  for (int r = 0; r < rows->Height; ++r) {
    const std::uint8_t* src = rows->Data + static_cast<std::size_t>(r) * rows->Stride;
    // File row r is the r-th from the bottom, or from the top in a top-down file.
    const int line = rows->TopDown ? rows->Height - 1 - r : r;
    std::uint64_t* out = packed.Words.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(dy);
    for (int word = 0; word < dy; ++word) {
      const std::size_t at = static_cast<std::size_t>(word) * 8;
      // The eight bytes of 64 pixels read big-endian: the first pixel lands in the highest bit. The
      // last word of a row reads only the bytes the row has (the last row may lack its padding).
      std::uint8_t eight[8] = {};
      std::memcpy(eight, src + at, std::min<std::size_t>(8, rowBytes - at));
      std::uint64_t bits = 0;
      for (const std::uint8_t b : eight) bits = (bits << 8) | b;
      bits = oneDark ? (zeroDark ? ~std::uint64_t{0} : bits) : (zeroDark ? ~bits : 0);
      out[word] = word == dy - 1 ? bits & lastMask : bits;
    }
  }
  return packed;
}

std::vector<TPolyline> TraceOutlines(const TBitImage& image, const TTraceOptions& options) {
  return TraceOutlines(PackForeground(image), options);
}

std::vector<TPolyline> TraceOutlines(TPackedBitmap packed, const TTraceOptions& options) {
  std::vector<TPolyline> result;
  if (packed.Width <= 0 || packed.Height <= 0) return result;
  static_assert(sizeof(potrace_word) == sizeof(std::uint64_t));
  potrace_bitmap_t bitmap{packed.Width, packed.Height, packed.WordsPerRow,
                          reinterpret_cast<potrace_word*>(packed.Words.data())};

  std::unique_ptr<potrace_param_t, TParamDeleter> param(potrace_param_default());
  if (!param) throw ETraceFailed("out of memory");
  param->turdsize = 0;
  param->turnpolicy = POTRACE_TURNPOLICY_MINORITY;
  param->alphamax = AlphaMaxFromCornerThreshold(options.CornerThreshold);
  param->opticurve = 1;
  param->opttolerance = options.ErrorThreshold;
  std::unique_ptr<potrace_state_t, TStateDeleter> state(potrace_trace(param.get(), &bitmap));
  if (!state || state->status != POTRACE_STATUS_OK) throw ETraceFailed("the outline tracer ran out of memory");
  packed.Words = {};

  std::vector<TPointXY> points;
  std::vector<bool> corner;
  for (const potrace_path_t* path = state->plist; path; path = path->next) {
    Flatten(path->curve, options.ErrorThreshold, points, corner);
    Smooth(points, true, corner, options.FilterIterations);
    ClampToBox(points, packed.Width, packed.Height);
    TPolyline polyline;
    polyline.Closed = true;
    polyline.Points = Simplify(points, true, corner, CollinearTolerance);
    if (polyline.Points.size() >= 3) result.push_back(std::move(polyline));
  }
  return result;
}

}  // namespace vorlan::qztr

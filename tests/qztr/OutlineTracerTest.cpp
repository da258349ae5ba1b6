#include "OutlineTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "QztrTestSupport.h"

namespace vorlan::qztr {
namespace {

using test::FillDisc;
using test::FillRect;

TTraceOptions Options(double et, int fi, double ct) {
  TTraceOptions o;
  o.ErrorThreshold = et;
  o.FilterIterations = fi;
  o.CornerThreshold = ct;
  return o;
}

bool HasVertexNear(const TPolyline& p, TPointXY q, double tolerance) {
  for (const TPointXY& v : p.Points)
    if (std::hypot(v.X - q.X, v.Y - q.Y) <= tolerance) return true;
  return false;
}

TEST(OutlineTracer, FilledSquareIsOneClosedPolylineOnItsPixelEdges) {
  // Pixels 5..14 in both directions of a 30 x 30 image: in DXF coordinates (origin lower left, Y up)
  // the square runs from x 5 to 15 and from y 30 - 15 = 15 to 30 - 5 = 25.
  TBitImage image(30, 30);
  FillRect(image, 5, 5, 14, 14);
  for (int fi : {0, 5}) {
    SCOPED_TRACE(fi);
    const auto polylines = TraceOutlines(image, Options(0.1, fi, 0));
    ASSERT_EQ(polylines.size(), 1u);
    const TPolyline& p = polylines[0];
    EXPECT_TRUE(p.Closed);
    ASSERT_EQ(p.Points.size(), 4u);
    for (TPointXY corner : {TPointXY{5, 15}, TPointXY{15, 15}, TPointXY{15, 25}, TPointXY{5, 25}})
      EXPECT_TRUE(HasVertexNear(p, corner, 1e-9)) << corner.X << "," << corner.Y;
    EXPECT_NEAR(std::abs(test::SignedArea(p)), 100, 1e-9);
  }
}

TEST(OutlineTracer, RingGivesItsOutlineAndItsHole) {
  TBitImage image(60, 60);
  FillDisc(image, 30, 30, 20);
  FillDisc(image, 30, 30, 9, false);
  const auto polylines = TraceOutlines(image, Options(0.1, 1, 90));
  ASSERT_EQ(polylines.size(), 2u);
  const double a0 = test::SignedArea(polylines[0]), a1 = test::SignedArea(polylines[1]);
  const TPolyline& outer = std::abs(a0) > std::abs(a1) ? polylines[0] : polylines[1];
  const TPolyline& hole = std::abs(a0) > std::abs(a1) ? polylines[1] : polylines[0];
  EXPECT_NEAR(std::abs(test::SignedArea(outer)), Pi * 20 * 20, 0.02 * Pi * 20 * 20);
  EXPECT_NEAR(std::abs(test::SignedArea(hole)), Pi * 9 * 9, 0.05 * Pi * 9 * 9);
  EXPECT_LT(a0 * a1, 0) << "a hole runs the other way round";
  for (const TPolyline& p : polylines) {
    EXPECT_TRUE(p.Closed);
    for (const TPointXY& v : p.Points) {
      const double r = std::hypot(v.X - 30, v.Y - 30);
      EXPECT_TRUE(std::abs(r - 20) < 1 || std::abs(r - 9) < 1) << r;
    }
  }
}

TEST(OutlineTracer, CornerThresholdDecidesBetweenSharpCornersAndRoundShapes) {
  TBitImage square(40, 40);
  FillRect(square, 10, 10, 29, 29);
  const auto sharp = TraceOutlines(square, Options(0.1, 1, 0));
  const auto round = TraceOutlines(square, Options(0.1, 1, 180));
  ASSERT_EQ(sharp.size(), 1u);
  ASSERT_EQ(round.size(), 1u);
  EXPECT_TRUE(HasVertexNear(sharp[0], {10, 10}, 1e-9));
  EXPECT_FALSE(HasVertexNear(round[0], {10, 10}, 0.5)) << "180 degrees rounds the corners";

  // A smooth disc stays round: every vertex and every edge midpoint lies within the error threshold
  // of the circle through the pixel boundary (half a pixel is the digitising of the disc itself).
  const double r = 25, et = 0.2;
  TBitImage disc(64, 64);
  FillDisc(disc, 32, 32, r);
  for (int fi : {0, 1, 5}) {
    SCOPED_TRACE(fi);
    const auto traced = TraceOutlines(disc, Options(et, fi, 180));
    ASSERT_EQ(traced.size(), 1u);
    const TPolyline& p = traced[0];
    EXPECT_GE(p.Points.size(), 24u);
    double worst = 0;
    for (std::size_t i = 0; i < p.Points.size(); ++i) {
      const TPointXY& a = p.Points[i];
      const TPointXY& b = p.Points[(i + 1) % p.Points.size()];
      for (TPointXY q : {a, TPointXY{(a.X + b.X) / 2, (a.Y + b.Y) / 2}})
        worst = std::max(worst, std::abs(std::hypot(q.X - 32, q.Y - 32) - r));
    }
    EXPECT_LE(worst, 0.5 + et);
  }
}

TEST(OutlineTracer, BlankAndFullImages) {
  TBitImage blank(20, 10);
  EXPECT_TRUE(TraceOutlines(blank, Options(0.1, 1, 90)).empty());
  TBitImage full(20, 10);
  FillRect(full, 0, 0, 19, 9);
  const auto polylines = TraceOutlines(full, Options(0.1, 1, 0));
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_NEAR(std::abs(test::SignedArea(polylines[0])), 200, 1e-9);
}

TEST(OutlineTracer, ForegroundIsDarkWhateverThePaletteOrder) {
  // The same picture as a 1-bit image with black first, one with white first, and a colour image.
  TBmpImage blackFirst = TBmpImage::Create(4, 2, 1);
  blackFirst.SetPalette({{0, 0, 0}, {255, 255, 255}});
  TBmpImage whiteFirst = TBmpImage::Create(4, 2, 1);
  whiteFirst.SetPalette({{255, 255, 255}, {0, 0, 0}});
  TBmpImage colour = TBmpImage::Create(4, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool dark = x == 1 || (x == 3 && y == 0);
      blackFirst.SetIndex(x, y, dark ? 0 : 1);
      whiteFirst.SetIndex(x, y, dark ? 1 : 0);
      colour.SetRgb(x, y, dark ? TBmpColor{200, 20, 20} : TBmpColor{90, 220, 90});  // luminance 77 and 165
    }
  }
  for (const TBmpImage* image : {&blackFirst, &whiteFirst, &colour}) {
    const TBitImage bits = ForegroundOf(*image);
    EXPECT_EQ(bits.Pixels, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1, 0, 0}));
  }
  // Brightness 128 is light, 127 dark.
  TBmpImage grey = TBmpImage::Create(2, 1, 24);
  grey.SetRgb(0, 0, {127, 127, 127});
  grey.SetRgb(1, 0, {128, 128, 128});
  EXPECT_EQ(ForegroundOf(grey).Pixels, (std::vector<std::uint8_t>{1, 0}));
}

// A 1-bit file is packed straight from its rows; that must give the bits its decoded foreground gives,
// whatever the palette, the row order, the width's remainder and a last row without padding.
TEST(OutlineTracer, AOneBitFileIsPackedAsItsDecodedForeground) {
  struct TCase {
    int Width, Height;
    std::vector<TBmpColor> Palette;
    bool TopDown, CutLastPadding;
  };
  const TBmpColor black{0, 0, 0}, white{255, 255, 255}, grey{100, 100, 100};
  const std::vector<TCase> cases{
      {1, 3, {black, white}, false, false}, {7, 2, {white, black}, false, true},
      {8, 5, {black, white}, true, false},  {63, 4, {white, black}, true, true},
      {64, 3, {black, grey}, false, false}, {65, 3, {white}, false, false},  // index 1 beyond: black
      {130, 6, {white, black}, true, true}, {200, 1, {white, white}, false, true},
  };
  std::uint64_t state = 7;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << (c.TopDown ? " top-down" : ""));
    TBmpImage image = TBmpImage::Create(c.Width, c.Height, 1);
    image.SetPalette(c.Palette);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        image.SetIndex(x, y, static_cast<int>(state >> 63));
      }
    std::string bytes = image.Encode();
    const std::size_t stride = (static_cast<std::size_t>(c.Width) + 31) / 32 * 4;
    const std::size_t pixelsAt = bytes.size() - stride * static_cast<std::size_t>(c.Height);
    if (c.TopDown) {
      // The same picture with its rows stored from the top and a negative height.
      std::string rows;
      for (int r = c.Height - 1; r >= 0; --r)
        rows += bytes.substr(pixelsAt + static_cast<std::size_t>(r) * stride, stride);
      bytes.replace(pixelsAt, rows.size(), rows);
      const std::int32_t negative = -c.Height;
      std::memcpy(bytes.data() + 22, &negative, 4);
    }
    if (c.CutLastPadding) bytes.resize(bytes.size() - (stride - (static_cast<std::size_t>(c.Width) + 7) / 8));
    const std::optional<TPackedBitmap> packed = PackOneBitBmp(bytes);
    ASSERT_TRUE(packed.has_value());
    const TPackedBitmap expected = PackForeground(ForegroundOf(TBmpImage::Decode(bytes)));
    EXPECT_EQ(packed->Width, expected.Width);
    EXPECT_EQ(packed->Height, expected.Height);
    EXPECT_EQ(packed->WordsPerRow, expected.WordsPerRow);
    EXPECT_EQ(packed->Words, expected.Words);
  }
  // Other bit counts go the decoding way; a broken 1-bit file is refused as decoding refuses it.
  EXPECT_FALSE(PackOneBitBmp(TBmpImage::Create(4, 4, 24).Encode()).has_value());
  std::string cut = TBmpImage::Create(40, 40, 1).Encode();
  cut.resize(cut.size() / 2);
  EXPECT_THROW(PackOneBitBmp(cut), EBmpFormat);
}

}  // namespace
}  // namespace vorlan::qztr

/*
 * Tests the preparation of a raster image before tracing. Thresholds turn a colour, grey or
 * paletted image into an 8-bit working image whose indices are 0 for black and 255 for white.
 * Speck removal clears small blocks of ink that have no ink around them. A raster set ties
 * loading, speck removal and re-thresholding together. Speck removal is checked on small text
 * pictures and, on random images, against a slow window-by-window version kept in this file.
 */
#include "files/RasterPrep.h"

#include <random>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"

namespace vorlan {
namespace {

// One row high and 24 bits deep, with one pixel per listed colour from left to right.
TBmpImage ColourImage(std::initializer_list<TBmpColor> pixels) {
  TBmpImage image = TBmpImage::Create(static_cast<int>(pixels.size()), 1, 24);
  int x = 0;
  for (const TBmpColor& c : pixels) image.SetRgb(x++, 0, c);
  return image;
}

// After thresholds the indices of the first row are only 0 or 255.
std::vector<int> Row(const TBmpImage& work) {
  std::vector<int> values;
  for (int x = 0; x < work.Width(); ++x) values.push_back(work.Index(x, 0));
  return values;
}

TEST(RasterPrepTest, EachColourThresholdIsComparedWithItsOwnComponent) {
  const TThresholds t{128, 127, 126};
  TBmpImage work;
  ApplyThresholds(ColourImage({{100, 200, 200, 255},    // red not above 128: black
                               {200, 200, 200, 255},    // all above: white
                               {127, 200, 200, 255},    // red 127 against the red 128: black
                               {200, 200, 127, 255},    // blue 127 against the blue 126: white
                               {129, 128, 127, 255},    // each one above its own: white
                               {128, 128, 127, 255},    // red at its threshold: black
                               {200, 127, 200, 255}}),  // green at its threshold: black
                  work, t);
  // A pixel turns white only when every component lies strictly above its own threshold, so a
  // component equal to its threshold gives black, as with red 128 against 128.
  EXPECT_EQ(Row(work), (std::vector<int>{0, 255, 0, 255, 255, 0, 0}));
  EXPECT_EQ(work.Bits(), 8);
  // The working image keeps a grey-ramp palette, so index 200 shows as grey 200.
  EXPECT_EQ(work.Palette()[200], (TBmpColor{200, 200, 200, 255}));
}

TEST(RasterPrepTest, PalettedImagesCompareTheBrightnessOfTheirColourWithTheRedThreshold) {
  // Greyscale: 128 stays black, 129 turns white.
  TBmpImage grey = test::GreyImage(2, 1, [](int x, int) -> std::uint8_t { return x == 0 ? 128 : 129; });
  TBmpImage work;
  // For a paletted image only the first (red) threshold is used, compared with the brightness of
  // the palette colour.
  ApplyThresholds(grey, work, {128, 0, 0});
  EXPECT_EQ(Row(work), (std::vector<int>{0, 255}));
  EXPECT_FALSE(HasColourThresholds(grey));

  // A 1-bit image widened to 8 bits keeps black and white (its indices are only 0 and 1).
  TBmpImage bits = TBmpImage::Create(2, 1, 1);
  bits.SetIndex(1, 0, 1);
  const TBmpImage widened = WidenForThresholds(bits);
  EXPECT_EQ(widened.Bits(), 8);
  ApplyThresholds(widened, work, {});
  EXPECT_EQ(Row(work), (std::vector<int>{0, 255}));

  // A colour palette: dark red and light yellow, whatever their index.
  TBmpImage palette = TBmpImage::Create(2, 1, 8);
  palette.SetPalette({{250, 250, 120, 255}, {120, 0, 0, 255}});
  palette.SetIndex(0, 0, 1);
  palette.SetIndex(1, 0, 0);
  // Index 1 (dark red) sits at x = 0 and comes out black, while index 0 (light yellow) comes out
  // white, so the result follows the colour and not the index.
  ApplyThresholds(palette, work, {});
  EXPECT_EQ(Row(work), (std::vector<int>{0, 255}));

  // 16 bits widen to 24 and get all three thresholds.
  EXPECT_EQ(WidenForThresholds(TBmpImage::Create(1, 1, 16)).Bits(), 24);
  EXPECT_TRUE(HasColourThresholds(WidenForThresholds(TBmpImage::Create(1, 1, 16))));
}

TEST(RasterPrepTest, SpecksAreRemovedByTheirSizeAndRing) {
  struct TCase {
    const char* Name;
    int Size;
    std::uint8_t Ink;
    std::vector<std::string> Before, After;
  } cases[] = {
      {"a single black pixel goes", 1, 0, {".....", "..#..", ".....", "....."}, {".....", ".....", ".....", "....."}},
      {"two adjacent pixels stay", 1, 0, {".....", "..##.", ".....", "....."}, {".....", "..##.", ".....", "....."}},
      {"a 2 x 2 speck needs size 2", 2, 0, {".....", ".##..", ".##..", "....."}, {".....", ".....", ".....", "....."}},
      {"a 2 x 2 speck outlives size 1",
       1,
       0,
       {".....", ".##..", ".##..", "....."},
       {".....", ".##..", ".##..", "....."}},
      {"the last row is never in a window",
       1,
       0,
       {".....", ".....", ".....", "..#.."},
       {".....", ".....", ".....", "..#.."}},
      {"at the top edge the ring is what lies inside", 1, 0, {"#....", ".....", "....."}, {".....", ".....", "....."}},
      {"white holes fill", 1, 255, {"#####", "##.##", "#####", "#####"}, {"#####", "#####", "#####", "#####"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBmpImage work = test::WorkFromText(c.Before);
    RemoveSpecks(work, c.Size, c.Ink);
    EXPECT_EQ(test::TextOfWork(work), c.After);
  }
}

// The windows one by one, as the rule reads: the slow way to check the fast one against.
void RemoveSpecksDirectly(TBmpImage& work, int n, std::uint8_t ink) {
  const int w = work.Width(), h = work.Height();
  // Which index counts as ink: 0 when the ink is black, and any nonzero index when it is white.
  const bool black = ink == 0;
  auto isInk = [&](int x, int y) { return (work.Index(x, y) == 0) == black; };
  // The top of a window stops at h - n - 1, so no window reaches the last row. With h = 4 and n =
  // 1 the tops run 0 to 2, which is why a pixel in row 3 stays.
  for (int top = 0; top <= h - n - 1; ++top)
    for (int left = 0; left <= w - n; ++left) {
      bool any = false;
      for (int y = top; y < top + n; ++y)
        for (int x = left; x < left + n; ++x) any = any || isInk(x, y);
      if (!any) continue;
      bool clear = true;
      // The ring is the one-pixel border around the n x n window. Ring pixels outside the image
      // are skipped, so a speck at an edge needs only the ring pixels inside the image to be
      // clear.
      for (int y = top - 1; y <= top + n; ++y)
        for (int x = left - 1; x <= left + n; ++x) {
          const bool ring = y == top - 1 || y == top + n || x == left - 1 || x == left + n;
          if (ring && x >= 0 && y >= 0 && x < w && y < h && isInk(x, y)) clear = false;
        }
      if (!clear) continue;
      // The window is painted the opposite colour. Windows are taken top row first, then left to
      // right, and each one sees what earlier windows already cleared. The fast version has to
      // give the same result.
      for (int y = top; y < top + n; ++y)
        for (int x = left; x < left + n; ++x) work.SetIndex(x, y, black ? 255 : 0);
    }
}

TEST(RasterPrepTest, SpeckRemovalAgreesWithTheWindowByWindowRule) {
  // The fixed seed makes every run draw the same images, so a failure can be repeated.
  std::mt19937 random(7);
  for (int n = 1; n <= 8; ++n)
    for (const int density : {3, 20, 60}) {
      for (const std::uint8_t ink : {std::uint8_t{0}, std::uint8_t{255}}) {
        SCOPED_TRACE(testing::Message() << "size " << n << " density " << density << " ink " << int(ink));
        const TBmpImage image = test::GreyImage(
            37, 23, [&](int, int) -> std::uint8_t { return static_cast<int>(random() % 100) < density ? 0 : 255; });
        // Both versions start from their own copy of the same image.
        TBmpImage fast = image;
        TBmpImage slow = image;
        RemoveSpecks(fast, n, ink);
        RemoveSpecksDirectly(slow, n, ink);
        EXPECT_EQ(test::TextOfWork(fast), test::TextOfWork(slow));
      }
    }
}

TEST(RasterPrepTest, RasterSetUndoesSpeckRemovalAndMakesTheTracersBitmap) {
  TRasterSet set;
  TRasterFile file;
  file.Image = test::GreyImage(5, 4, [](int x, int y) -> std::uint8_t { return x == 2 && y == 1 ? 10 : 240; });
  file.FileBits = 8;
  file.DpiX = 300;
  set.Load(std::move(file));
  // Loading makes the working image straight away, so the dark pixel at (2, 1) is already black.
  EXPECT_EQ(set.Work().Index(2, 1), 0);
  set.RemoveSpecks(1, 1);
  // The lone dark pixel has been cleared as a speck.
  EXPECT_EQ(set.Work().Index(2, 1), 255);
  set.ApplyThresholds();
  // Applying the thresholds rebuilds the working image from the loaded file, so the removed speck
  // comes back.
  EXPECT_EQ(set.Work().Index(2, 1), 0);

  // While a preview shows, black looks light grey; the tracer still gets black for it.
  set.Work().SetPalette(PreviewPalette());
  EXPECT_EQ(set.Work().Rgb(2, 1), (TBmpColor{200, 200, 200, 255}));
  // The tracer bitmap follows the working indices, not the preview colours, so the light-grey
  // pixel is still black in it.
  const TBmpImage bitmap = TracerBitmap(set.Work());
  EXPECT_EQ(bitmap.Bits(), 1);
  EXPECT_EQ(bitmap.Rgb(2, 1), (TBmpColor{0, 0, 0, 255}));
  EXPECT_EQ(bitmap.Rgb(0, 0), (TBmpColor{255, 255, 255, 255}));
  // Applying the thresholds brings the grey ramp back.
  set.ApplyThresholds();
  EXPECT_EQ(set.Work().Rgb(2, 1), (TBmpColor{0, 0, 0, 255}));
}

}  // namespace
}  // namespace vorlan

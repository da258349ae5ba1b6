#include "machining/LaserRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Bitmap2D.h"
#include "model/BmpImage.h"

namespace vorlan {
namespace {

struct TRecordingSink : TLaserMoveSink {
  std::vector<TLaserMove> Moves;
  void Move(const TLaserMove& move) override { Moves.push_back(move); }
};

// A 24-bit picture whose grey at (x, y) is grey(x, y).
TBmpImage GreyPicture(int width, int height, const std::function<int(int, int)>& grey) {
  TBmpImage image = TBmpImage::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto g = static_cast<std::uint8_t>(grey(x, y));
      image.SetRgb(x, y, {g, g, g, 255});
    }
  return image;
}

TLaserRasterSettings Box(double width, double height) {
  TLaserRasterSettings s;
  s.MaxX = width;
  s.MaxY = height;
  return s;
}

// Paints the burns of the moves back onto the grid: each cell takes the power of the feed move over its
// centre. Also checks what every line must hold: one height, one direction, no two consecutive burns of
// one power, no power on a travel move.
std::vector<std::vector<std::int32_t>> Replay(const std::vector<TLaserMove>& moves, const TLaserGrid& grid,
                                              const TLaserRasterSettings& s) {
  std::vector<std::vector<std::int32_t>> burnt(static_cast<std::size_t>(grid.Rows),
                                               std::vector<std::int32_t>(static_cast<std::size_t>(grid.Columns), 0));
  double x = 0, y = 0;
  bool placed = false;
  std::optional<std::int32_t> lastBurn;
  for (const TLaserMove& m : moves) {
    if (m.Rapid) {
      EXPECT_EQ(m.Power, 0);
      lastBurn.reset();
    }
    if (placed && m.Y != y) {
      EXPECT_TRUE(m.Rapid) << "a new line is reached at travel speed";
      lastBurn.reset();
    }
    if (!m.Rapid && placed && m.Y == y) {
      if (m.Power > 0) {
        EXPECT_NE(lastBurn, std::optional<std::int32_t>(m.Power)) << "two burns of one power follow each other";
        lastBurn = m.Power;
      } else {
        lastBurn.reset();
      }
      const double lo = std::min(x, m.X), hi = std::max(x, m.X);
      const auto row = static_cast<std::int64_t>(std::floor((s.MaxY - y) / grid.CellHeight));
      for (std::int64_t c = 0; c < grid.Columns; ++c) {
        const double centre = s.MinX + (static_cast<double>(c) + 0.5) * grid.CellWidth;
        if (centre > lo && centre < hi) burnt[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = m.Power;
      }
    }
    x = m.X;
    y = m.Y;
    placed = true;
  }
  return burnt;
}

std::vector<std::vector<std::int32_t>> PowersOf(const TBmpImage& image, const TLaserRasterSettings& s) {
  TLaserPowerRows rows(image, s);
  std::vector<std::vector<std::int32_t>> all;
  std::vector<std::int32_t> line;
  while (rows.Next(line)) all.push_back(line);
  return all;
}

TEST(DitherMode, NamesReadBackAndUnknownNamesAreRefused) {
  for (int m = 0; m <= 5; ++m) {
    const auto mode = static_cast<TDitherMode>(m);
    EXPECT_EQ(ParseDitherMode(DitherModeName(mode)), mode);
  }
  EXPECT_FALSE(ParseDitherMode("Floyd"));
  EXPECT_FALSE(ParseDitherMode(""));
  EXPECT_EQ(DitherModeNames(), "greyscale, threshold, floyd-steinberg, jarvis, stucki, ordered");
}

TEST(LaserRaster, SettingsThatCannotEngraveAreRefusedBeforeAnyMove) {
  const TBmpImage picture = GreyPicture(4, 4, [](int, int) { return 0; });
  struct TRasterCase {
    const char* Name;
    std::function<void(TLaserRasterSettings&)> Change;
    bool Empty = false;
    const char* Says;
  };
  const TRasterCase cases[] = {
      {"empty picture", [](TLaserRasterSettings&) {}, true, "zero size"},
      {"zero width box", [](TLaserRasterSettings& s) { s.MaxX = 0; }, false, "zero size"},
      {"flat box", [](TLaserRasterSettings& s) { s.MaxY = s.MinY; }, false, "zero size"},
      {"power above 100", [](TLaserRasterSettings& s) { s.Power = 100.5; }, false, "power 100.5 %"},
      {"negative power", [](TLaserRasterSettings& s) { s.Power = -1; }, false, "power -1 %"},
      {"minimum above power", [](TLaserRasterSettings& s) { s.MinPower = 60, s.Power = 50; }, false, "minimum power"},
      {"negative interval", [](TLaserRasterSettings& s) { s.Interval = -0.1; }, false, "line interval"},
      {"interval of nanometres", [](TLaserRasterSettings& s) { s.Interval = 1e-9; }, false, "more than"},
      {"negative overscan", [](TLaserRasterSettings& s) { s.Overscan = -2; }, false, "overscan"},
      {"no laser power", [](TLaserRasterSettings& s) { s.PowerMax = 0; }, false, "PowerMax"},
  };
  for (const TRasterCase& c : cases) {
    TLaserRasterSettings s = Box(10, 10);
    c.Change(s);
    TRecordingSink sink;
    try {
      RasterizeImage(c.Empty ? TBmpImage() : picture, s, sink);
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const ELaserRasterError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << c.Name << ": " << e.what();
    }
    EXPECT_TRUE(sink.Moves.empty()) << c.Name;
  }
}

TEST(LaserRaster, GreyscaleLineMergesRunsSkipsWhiteAndRunsPastItsEnds) {
  // One line of 1 mm cells: white, black, black, mid grey, four white cells (a long gap), black, white.
  const int greys[] = {255, 0, 0, 128, 255, 255, 255, 255, 0, 255};
  const TBmpImage picture = GreyPicture(10, 1, [&](int x, int) { return greys[x]; });
  TLaserRasterSettings s = Box(10, 1);
  s.Dither = TDitherMode::Greyscale;
  s.Power = 80;
  s.MinPower = 20;
  s.Overscan = 0.5;
  TRecordingSink sink;
  const std::int64_t count = RasterizeImage(picture, s, sink);
  EXPECT_EQ(count, static_cast<std::int64_t>(sink.Moves.size()));
  // 80 % of 1000 for black; grey 128 at 200 + 600 * 127 / 255.
  const std::int32_t grey = 200 + (600 * 127 + 127) / 255;
  const std::vector<TLaserMove> expected{
      {0.5, 0.5, 0, true},   // to the overscan before the first black cell
      {1, 0.5, 0, false},    // run in with the beam off
      {3, 0.5, 800, false},  // the two black cells as one move
      {4, 0.5, grey, false},
      {4.5, 0.5, 0, false},  // past the burn before the white gap, which is crossed at travel
                             // speed
      {7.5, 0.5, 0, true},
      {8, 0.5, 0, false},
      {9, 0.5, 800, false},
      {9.5, 0.5, 0, false},  // overscan past the line's end
  };
  ASSERT_EQ(sink.Moves.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(sink.Moves[i].X, expected[i].X) << i;
    EXPECT_DOUBLE_EQ(sink.Moves[i].Y, expected[i].Y) << i;
    EXPECT_EQ(sink.Moves[i].Power, expected[i].Power) << i;
    EXPECT_EQ(sink.Moves[i].Rapid, expected[i].Rapid) << i;
  }
}

TEST(LaserRaster, ShortWhiteGapsStayAtFeedAndWhiteLinesAreNotVisited) {
  // Line 0: black, white, black; line 1 all white; line 2 black at the right end only.
  const TBmpImage picture = GreyPicture(3, 3, [](int x, int y) {
    if (y == 0) return x == 1 ? 255 : 0;
    if (y == 1) return 255;
    return x == 2 ? 0 : 255;
  });
  TLaserRasterSettings s = Box(3, 3);
  s.Dither = TDitherMode::Threshold;
  TRecordingSink sink;
  RasterizeImage(picture, s, sink);
  ASSERT_EQ(sink.Moves.size(), 6u);
  EXPECT_TRUE(sink.Moves[0].Rapid);
  EXPECT_EQ(sink.Moves[2].Power, 0);  // the 1 mm gap is no longer than the skip length
  EXPECT_FALSE(sink.Moves[2].Rapid);
  // The line below the white one runs back from the right, where the last burn ended.
  EXPECT_TRUE(sink.Moves[4].Rapid);
  EXPECT_DOUBLE_EQ(sink.Moves[4].X, 3);
  EXPECT_DOUBLE_EQ(sink.Moves[4].Y, 0.5);
  EXPECT_DOUBLE_EQ(sink.Moves[5].X, 2);
  EXPECT_EQ(sink.Moves[5].Power, 1000);
}

TEST(LaserRaster, EveryModeBurnsExactlyThePowersOfItsGrid) {
  // A gradient with a dark bar, at its own resolution and resampled at a coarser and a finer interval,
  // with and without overscan, back and forth and one way.
  const TBmpImage picture = GreyPicture(48, 20, [](int x, int y) { return (y > 8 && y < 12) ? 10 : x * 255 / 47; });
  for (int mode = 0; mode <= 5; ++mode)
    for (const double interval : {0.0, 0.35, 1.6})
      for (const bool bidirectional : {true, false}) {
        TLaserRasterSettings s = Box(24, 10);
        s.MinX = -3;
        s.Dither = static_cast<TDitherMode>(mode);
        s.Interval = interval;
        s.Overscan = bidirectional ? 1.5 : 0;
        s.Bidirectional = bidirectional;
        s.MinPower = 10;
        TRecordingSink sink;
        RasterizeImage(picture, s, sink);
        const TLaserGrid grid = LaserGridOf(picture, s);
        const auto expected = PowersOf(picture, s);
        ASSERT_EQ(static_cast<std::int64_t>(expected.size()), grid.Rows);
        EXPECT_EQ(Replay(sink.Moves, grid, s), expected)
            << DitherModeName(s.Dither) << " interval " << interval << " bidirectional " << bidirectional;
      }
}

TEST(LaserRaster, GridFollowsThePictureOrTheInterval) {
  const TBmpImage picture = GreyPicture(10, 5, [](int, int) { return 0; });
  TLaserRasterSettings s = Box(20, 10);
  TLaserGrid grid = LaserGridOf(picture, s);
  EXPECT_EQ(grid.Columns, 10);
  EXPECT_EQ(grid.Rows, 5);
  EXPECT_DOUBLE_EQ(grid.CellWidth, 2);
  s.Interval = 0.1;
  grid = LaserGridOf(picture, s);
  EXPECT_EQ(grid.Columns, 200);
  EXPECT_EQ(grid.Rows, 100);
  EXPECT_DOUBLE_EQ(grid.CellHeight, 0.1);
  s.Interval = 50;  // larger than the box: one cell
  grid = LaserGridOf(picture, s);
  EXPECT_EQ(grid.Columns, 1);
  EXPECT_EQ(grid.Rows, 1);
}

TEST(LaserRaster, ErrorDiffusionCarriesToTheRightAndBelow) {
  // Two cells of grey 100: the first becomes a dot (100 < 128), its error of +100 lightens the second
  // (Floyd-Steinberg: 7/16 of it, 143.75) to white; Jarvis gives it 7/48 (114.6): a dot too.
  const TBmpImage pair = GreyPicture(2, 1, [](int, int) { return 100; });
  TLaserRasterSettings s = Box(2, 1);
  s.Dither = TDitherMode::FloydSteinberg;
  EXPECT_EQ(PowersOf(pair, s), (std::vector<std::vector<std::int32_t>>{{1000, 0}}));
  s.Dither = TDitherMode::Jarvis;
  EXPECT_EQ(PowersOf(pair, s), (std::vector<std::vector<std::int32_t>>{{1000, 1000}}));
  // A column: the error reaches the line below (5/16 of 100 for Floyd-Steinberg: 131.25, white).
  const TBmpImage column = GreyPicture(1, 2, [](int, int) { return 100; });
  s = Box(1, 2);
  s.Dither = TDitherMode::FloydSteinberg;
  EXPECT_EQ(PowersOf(column, s), (std::vector<std::vector<std::int32_t>>{{1000}, {0}}));
}

TEST(LaserRaster, DotsCoverTheShareOfDarkness) {
  // On flat greys every mode's dots cover the picture's darkness within a small margin; the threshold
  // is all or nothing.
  for (const int grey : {0, 40, 128, 191, 250, 255})
    for (int mode = 1; mode <= 5; ++mode) {
      const TBmpImage picture = GreyPicture(64, 64, [&](int, int) { return grey; });
      TLaserRasterSettings s = Box(64, 64);
      s.Dither = static_cast<TDitherMode>(mode);
      double dots = 0;
      for (const auto& line : PowersOf(picture, s))
        for (const std::int32_t p : line) dots += p > 0 ? 1 : 0;
      const double share = dots / (64.0 * 64.0);
      const double darkness = (255 - grey) / 255.0;
      if (s.Dither == TDitherMode::Threshold)
        EXPECT_EQ(share, grey < 128 ? 1.0 : 0.0) << grey;
      else
        EXPECT_NEAR(share, darkness, 0.02) << DitherModeName(s.Dither) << " grey " << grey;
    }
}

TEST(LaserRaster, PalettedPicturesAndBitmapBoxes) {
  // A 1-bit picture (palette black, white) placed by its corners, given in any order.
  TBmpImage picture = TBmpImage::Create(4, 1, 1);
  picture.SetIndex(0, 0, 1);
  picture.SetIndex(3, 0, 1);
  TBitmap2D bitmap(1, picture, {14, 7}, {10, 8});
  TLaserRasterSettings s;
  SetBoxOfBitmap(s, bitmap);
  EXPECT_DOUBLE_EQ(s.MinX, 10);
  EXPECT_DOUBLE_EQ(s.MaxY, 8);
  s.Dither = TDitherMode::Greyscale;
  s.Power = 50;
  TRecordingSink sink;
  RasterizeImage(bitmap.Image(), s, sink);
  ASSERT_EQ(sink.Moves.size(), 2u);
  EXPECT_DOUBLE_EQ(sink.Moves[0].X, 11);
  EXPECT_DOUBLE_EQ(sink.Moves[0].Y, 7.5);
  EXPECT_DOUBLE_EQ(sink.Moves[1].X, 13);
  EXPECT_EQ(sink.Moves[1].Power, 500);
}

}  // namespace
}  // namespace vorlan

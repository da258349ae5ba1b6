// Picture engravings simulated back into pictures: a 1000 x 1000 greyscale test picture (a gradient with
// lettering in black and in white) is engraved at its own resolution, the program written to a file as
// it is made and played back from the file as it is read, into a burn grid of one cell per pixel. In
// greyscale every cell burns within one grey step of its pixel's power; dithered, the burns are the
// dithered picture's dots, pixel for pixel.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machining/LaserRaster.h"
#include "model/BmpImage.h"
#include "nc/LaserImagePost.h"
#include "nc/SimBurn.h"
#include "nc/Simulatore2D.h"

namespace vorlan {
namespace {

constexpr int Side = 1000;
constexpr double Pixel = 0.1;

// The letters of the test picture, 5 x 7 dots, top row first.
constexpr std::array<const char*, 6> Glyphs[] = {
    {"V", "10001100011000110001100010101000100"}, {"O", "01110100011000110001100011000101110"},
    {"R", "11110100011000111110101001001010001"}, {"L", "10000100001000010000100001000011111"},
    {"A", "01110100011000111111100011000110001"}, {"N", "10001110011010110011100011000110001"},
};

// "VORLAN" with dots of scale pixels, its top left corner at (x, y), in grey index.
void Letter(TBmpImage& picture, int x, int y, int scale, std::uint8_t index) {
  for (std::size_t g = 0; g < std::size(Glyphs); ++g)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (Glyphs[g][1][row * 5 + col] == '1')
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              picture.SetIndex(x + static_cast<int>(g) * 6 * scale + col * scale + dx, y + row * scale + dy, index);
}

// A gradient from white at the top left to black at the bottom right, with the word in black on its light
// part and in white on its dark part.
TBmpImage TestPicture() {
  TBmpImage picture = TBmpImage::Create(Side, Side, 8);  // a grey ramp: index = grey
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x)
      picture.SetIndex(x, y, static_cast<std::uint8_t>(255 - (x + y) * 255 / (2 * Side - 2)));
  Letter(picture, 130, 150, 20, 0);
  Letter(picture, 130, 700, 20, 255);
  return picture;
}

struct TEngraving {
  TLeggeGCode Reader;
  TSimulatore2D Sim{Reader};
  TSimBurnRaster Burns{{0, 0}, Pixel, Side, Side, Pixel};
  std::int64_t Moves = 0;

  // Engraves the picture in its 100 x 100 mm box with GRBL's laser definition into a program file and
  // plays the file into the burn grid.
  TEngraving(const TBmpImage& picture, const TLaserRasterSettings& raster) {
    TPostProcessor definition;
    EXPECT_TRUE(definition.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
    const std::string program = testing::TempDir() + "laser-engraving.nc";
    TLaserStreamOptions options;
    options.Feed = 3000;
    Moves = WriteLaserImageProgram(program, definition, picture, raster, options, {"G21 G90", "M4 S0"}, {"M5", "M30"})
                .Moves;
    Reader.SetDefinition(definition);
    Sim.StartSession(0);
    Sim.AddSink(Burns);
    std::ifstream in(program, std::ios::binary);
    EXPECT_TRUE(in.good());
    Sim.PlayStream(in);
    in.close();
    std::remove(program.c_str());
  }
};

TLaserRasterSettings Raster(TDitherMode dither) {
  TLaserRasterSettings raster;
  raster.MaxX = Side * Pixel;
  raster.MaxY = Side * Pixel;
  raster.Dither = dither;
  raster.Overscan = 2;
  raster.PowerMax = 1000;
  return raster;
}

TEST(LaserEngraving, AGreyscalePictureBurnsWithinOneStepOfEachPixel) {
  const TBmpImage picture = TestPicture();
  TLaserRasterSettings raster = Raster(TDitherMode::Greyscale);
  raster.Power = 80;
  raster.MinPower = 10;
  TEngraving engraving(picture, raster);
  EXPECT_GT(engraving.Moves, 100000);
  int white = 0;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      const int grey = picture.Index(x, y);
      // Power between the minimum and the maximum by the pixel's darkness; white burns nothing.
      const double power = grey == 255 ? 0 : (100 + 700 * (255 - grey) / 255.0) / 1000;
      const int burnt = engraving.Burns.Darkness(x, Side - 1 - y);
      if (grey == 255) {
        ++white;
        ASSERT_EQ(burnt, 0) << x << " " << y;
      } else {
        ASSERT_NEAR(burnt / 255.0, power, 1 / 255.0) << x << " " << y << " grey " << grey;
      }
    }
  EXPECT_GT(white, 20000);  // the white letters and the corner
  // The head runs on with the beam off past both ends of every line, at the engraving speed: the time
  // counts that overscan.
  const TSimCounts& counts = engraving.Sim.Counts();
  EXPECT_NEAR(counts.FeedMinutes, counts.FeedLength / 3000, 1e-9 * counts.FeedLength);
  EXPECT_GT(counts.FeedLength - counts.BurnLength, Side * 2 * 2 - 1e-6);
}

TEST(LaserEngraving, ADitheredPictureBurnsItsDotsPixelForPixel) {
  const TBmpImage picture = TestPicture();
  const TLaserRasterSettings raster = Raster(TDitherMode::FloydSteinberg);
  TEngraving engraving(picture, raster);
  TLaserPowerRows dots(picture, raster);
  ASSERT_EQ(dots.Grid().Columns, Side);
  ASSERT_EQ(dots.Grid().Rows, Side);
  std::vector<std::int32_t> powers;
  std::int64_t burnt = 0, darkness = 0;
  for (int y = 0; dots.Next(powers); ++y)
    for (int x = 0; x < Side; ++x) {
      const int cell = engraving.Burns.Darkness(x, Side - 1 - y);
      ASSERT_EQ(cell, powers[x] > 0 ? 255 : 0) << x << " " << y;
      burnt += cell > 0;
      darkness += 255 - picture.Index(x, y);
    }
  // The dots are as dense as the picture is dark, within a percent.
  EXPECT_NEAR(double(burnt) / (Side * Side), double(darkness) / 255 / (Side * Side), 0.01);
}

}  // namespace
}  // namespace vorlan

#include "files/RasterImage.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Four solid quadrants of 16 x 16 pixels, so that the lossy coding keeps each colour close.
const TBmpColor Quadrants[4] = {{255, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 255, 255}, {250, 250, 250, 255}};
int QuadrantOf(int x, int y) {
  return (y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0);
}

void ExpectNear(const TBmpColor& actual, const TBmpColor& expected, int tolerance) {
  EXPECT_NEAR(actual.R, expected.R, tolerance);
  EXPECT_NEAR(actual.G, expected.G, tolerance);
  EXPECT_NEAR(actual.B, expected.B, tolerance);
}

TEST(RasterImageTest, ColourGreyAndProgressiveJpegsOpenAs24BitImages) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    test::TJpegOptions options;
    options.Progressive = progressive;
    const std::string colour = test::EncodeJpeg(32, 32, options, [](int x, int y, std::uint8_t* c) {
      const TBmpColor q = Quadrants[QuadrantOf(x, y)];
      c[0] = q.R, c[1] = q.G, c[2] = q.B;
    });
    const TRasterFile raster = DecodeJpegRaster(colour, "colour.jpg");
    ASSERT_EQ(raster.Image.Width(), 32);
    ASSERT_EQ(raster.Image.Height(), 32);
    EXPECT_EQ(raster.Image.Bits(), 24);
    EXPECT_EQ(raster.FileBits, 24);
    // The middle of each quadrant, top row first.
    for (int q = 0; q < 4; ++q) ExpectNear(raster.Image.Rgb(q % 2 ? 24 : 8, q >= 2 ? 24 : 8), Quadrants[q], 6);

    options.Components = 1;
    const std::string grey =
        test::EncodeJpeg(8, 8, options, [](int x, int, std::uint8_t* c) { c[0] = x < 4 ? 30 : 220; });
    const TRasterFile greyRaster = DecodeJpegRaster(grey, "grey.jpg");
    EXPECT_EQ(greyRaster.Image.Bits(), 24);
    ExpectNear(greyRaster.Image.Rgb(1, 3), {30, 30, 30, 255}, 3);
    ExpectNear(greyRaster.Image.Rgb(6, 3), {220, 220, 220, 255}, 3);
  }
}

TEST(RasterImageTest, CmykJpegsTurnIntoTheirColours) {
  // With the Adobe marker (which libjpeg writes for CMYK) the inks are stored inverted: 255 = no ink.
  test::TJpegOptions options;
  options.Components = 4;
  options.Jfif = false;
  const std::string cmyk = test::EncodeJpeg(32, 16, options, [](int x, int, std::uint8_t* c) {
    c[0] = c[1] = c[2] = c[3] = 255;  // paper
    if (x >= 16) c[0] = 0;            // full cyan
  });
  const TRasterFile raster = DecodeJpegRaster(cmyk, "cmyk.jpg");
  EXPECT_EQ(raster.Image.Bits(), 24);
  ExpectNear(raster.Image.Rgb(4, 8), {255, 255, 255, 255}, 4);
  ExpectNear(raster.Image.Rgb(28, 8), {0, 255, 255, 255}, 4);
}

TEST(RasterImageTest, JfifDensityFollowsItsUnit) {
  struct TCase {
    bool Jfif;
    int Unit, X, Y;
    double DpiX, DpiY;
  } cases[] = {
      {true, 1, 300, 150, 300, 150},  // dots per inch
      {true, 2, 100, 100, 254, 254},  // dots per centimetre
      {true, 0, 1, 1, 0, 0},          // only the aspect ratio: pixel size
      {true, 0, 72, 72, 0, 0},        // the same, whatever the numbers
      {false, 1, 300, 300, 0, 0},     // no JFIF header at all
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.Unit << " density " << c.X << " JFIF " << c.Jfif);
    test::TJpegOptions options;
    options.Jfif = c.Jfif;
    options.DensityUnit = c.Unit;
    options.XDensity = c.X;
    options.YDensity = c.Y;
    const std::string bytes =
        test::EncodeJpeg(8, 8, options, [](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 128; });
    const TRasterFile raster = DecodeJpegRaster(bytes, "d.jpg");
    EXPECT_DOUBLE_EQ(raster.DpiX, c.DpiX);
    EXPECT_DOUBLE_EQ(raster.DpiY, c.DpiY);
  }
}

TEST(RasterImageTest, DamagedOrHugeJpegsAreRefusedWithTheFileName) {
  test::TJpegOptions options;
  const std::string good = test::EncodeJpeg(
      16, 16, options, [](int x, int, std::uint8_t* p) { p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 16); });
  const std::string cases[] = {"", "not a jpeg at all", good.substr(0, 40), std::string("\xFF\xD8\xFF\xD9", 4),
                               "\xFF\xD8" + std::string(200, '\x55')};
  for (const std::string& bytes : cases) {
    try {
      DecodeJpegRaster(bytes, "broken.jpg");
      ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
    } catch (const ERasterError& e) {
      EXPECT_NE(std::string(e.what()).find("broken.jpg"), std::string::npos) << e.what();
    }
  }
  // A header that claims more pixels than allowed is refused before its pixels are allocated.
  EXPECT_THROW(DecodeJpegRaster(good, "big.jpg", 255), ERasterError);
  EXPECT_NO_THROW(DecodeJpegRaster(good, "big.jpg", 256));
  // A file that ends inside its pixel data still opens, as far as it goes.
  EXPECT_EQ(DecodeJpegRaster(good.substr(0, good.size() - 20), "cut.jpg").Image.Width(), 16);
}

TEST(RasterImageTest, BmpResolutionAndDepthComeFromItsHeader) {
  EXPECT_EQ(DpiOfPelsPerMeter(11811), 300);
  EXPECT_EQ(DpiOfPelsPerMeter(3780), 96);
  EXPECT_EQ(DpiOfPelsPerMeter(0), 0);
  EXPECT_EQ(DpiOfPelsPerMeter(-5), 0);
  EXPECT_EQ(DepthText(1), "1 bit");
  EXPECT_EQ(DepthText(24), "24 bit");

  test::TTempDir dir;
  TBmpImage image = TBmpImage::Create(10, 4, 4);
  image.SetResolution(10000, 10000);  // 254 dpi
  WriteFileAtomically(dir.File("a.bmp"), image.Encode());
  const TRasterFile raster = ReadBmpRaster(dir.File("a.bmp"));
  EXPECT_EQ(raster.FileBits, 4);
  EXPECT_EQ(raster.DpiX, 254);
  EXPECT_EQ(raster.Image.Width(), 10);

  // A header that claims more than the file holds; a missing file.
  std::string bytes = image.Encode();
  WriteFileAtomically(dir.File("cut.bmp"), bytes.substr(0, 60));
  EXPECT_THROW(ReadBmpRaster(dir.File("cut.bmp")), ERasterError);
  EXPECT_THROW(ReadBmpRaster(dir.File("missing.bmp")), ERasterError);
  EXPECT_THROW(ReadJpegRaster(dir.File("missing.jpg")), ERasterError);
}

}  // namespace
}  // namespace vorlan

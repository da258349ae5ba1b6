#include "model/BmpImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlan {
namespace {

const std::string DataDir = std::string(VORLAN_TEST_DATA_DIR) + "/model/";

std::string ReadFixture(const std::string& name) {
  std::ifstream in(DataDir + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares bytes with a checked-in file; on a mismatch the bytes go to *.actual beside it, and
// VORLAN_UPDATE_GOLDEN=1 rewrites the file for review.
void ExpectGolden(const std::string& name, const std::string& bytes) {
  const char* update = std::getenv("VORLAN_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") WriteFile(DataDir + name, bytes);
  if (ReadFixture(name) != bytes) {
    WriteFile(DataDir + name + ".actual", bytes);
    ADD_FAILURE() << name << " differs from the encoder's output (see " << name << ".actual)";
  }
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr TBmpColor Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Black{0, 0, 0},
    Grey{128, 128, 128}, Yellow{255, 255, 0}, Cyan{0, 255, 255}, Magenta{255, 0, 255};

// The colour pattern of the 3 x 3 colour fixtures, top row first.
const TBmpColor Pattern[3][3] = {{Red, Green, Blue}, {White, Black, Grey}, {Yellow, Cyan, Magenta}};

TEST(BmpImage, HandWrittenFilesDecode) {
  struct TCase {
    const char* File;
    int Bits;
    TBmpColor Expected[3][3];
  };
  // 5-6-5 fields scale to 8 bits: 16/31 -> 132, 32/63 -> 130.
  const TBmpColor grey565{132, 130, 132};
  const TCase cases[] = {
      {"rgb24_3x3_hand.bmp", 24, {{Red, Green, Blue}, {White, Black, Grey}, {Yellow, Cyan, Magenta}}},
      {"bitfields565_3x3_hand.bmp", 16, {{Red, Green, Blue}, {White, Black, grey565}, {Yellow, Cyan, Magenta}}},
      // Top-down rows, palette white first, and set bits in the padding of the middle row.
      {"pal1_3x3_topdown_hand.bmp", 1, {{Black, White, Black}, {White, Black, White}, {Black, White, Black}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TBmpImage image = TBmpImage::Decode(ReadFixture(c.File));
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 3);
    EXPECT_EQ(image.Bits(), c.Bits);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(image.Rgb(x, y), c.Expected[y][x]) << x << "," << y;
  }
  const TBmpImage rgb = TBmpImage::Decode(ReadFixture("rgb24_3x3_hand.bmp"));
  EXPECT_EQ(rgb.XPelsPerMeter(), 2835);
  EXPECT_EQ(rgb.YPelsPerMeter(), 2835);
  const TBmpImage mono = TBmpImage::Decode(ReadFixture("pal1_3x3_topdown_hand.bmp"));
  EXPECT_EQ(mono.Index(0, 0), 1);
  EXPECT_EQ(mono.Index(1, 0), 0);
  EXPECT_EQ(mono.Palette().size(), 2u);
}

TEST(BmpImage, SixteenBitPixelsAreOpaqueWhateverTheirAlphaMask) {
  // Found by fuzzing: a 16-bit pixel took its alpha from an alpha mask, which the encoder (24 bits)
  // cannot keep, so the image changed on its way through a drawing. The pixel here is red with the
  // alpha bit clear.
  const TBmpImage image = TBmpImage::Decode(ReadFixture("alpha1555_1x1_fuzz.bmp"));
  EXPECT_EQ(image.Bits(), 16);
  EXPECT_EQ(image.Rgb(0, 0), (TBmpColor{255, 0, 0, 255}));
  EXPECT_EQ(TBmpImage::Decode(image.Encode()).Rgb(0, 0), image.Rgb(0, 0));
}

TEST(BmpImage, EncoderWritesTheHandWrittenBytes) {
  TBmpImage image = TBmpImage::Create(3, 3, 24);
  image.SetResolution(2835, 2835);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) image.SetRgb(x, y, Pattern[y][x]);
  EXPECT_EQ(image.Encode(), ReadFixture("rgb24_3x3_hand.bmp"));
}

TEST(BmpImage, EncodedFixturesMatchAndReadBack) {
  // Paletted images: index (x + 2y) mod entries, palette in a deliberately odd order.
  struct TCase {
    const char* File;
    int Bits;
    std::vector<TBmpColor> Palette;
  };
  const TCase cases[] = {
      {"pal1_3x3.bmp", 1, {White, Black}},
      {"pal4_3x3.bmp", 4, {Blue, Yellow, Grey}},  // short palette: written with its count
      {"pal8_3x3.bmp", 8, {Red, Green, Blue, White, Black, Grey, Yellow, Cyan, Magenta}},
      {"rgb32_3x3.bmp", 32, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TBmpImage image = TBmpImage::Create(3, 3, c.Bits);
    image.SetResolution(3937, 1000);
    if (image.IsPaletted()) image.SetPalette(c.Palette);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        if (image.IsPaletted()) {
          image.SetIndex(x, y, static_cast<std::uint8_t>((x + 2 * y) % c.Palette.size()));
        } else {
          TBmpColor color = Pattern[y][x];
          color.A = static_cast<std::uint8_t>(40 * (x + 3 * y));
          image.SetRgb(x, y, color);
        }
      }
    }
    const std::string bytes = image.Encode();
    ExpectGolden(c.File, bytes);

    const TBmpImage back = TBmpImage::Decode(ReadFixture(c.File));
    EXPECT_EQ(back.Bits(), c.Bits);
    EXPECT_EQ(back.XPelsPerMeter(), 3937);
    EXPECT_EQ(back.YPelsPerMeter(), 1000);
    EXPECT_EQ(back.Palette(), image.Palette());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Rgb(x, y), image.Rgb(x, y)) << x << "," << y;
  }
}

TEST(BmpImage, RoundTripsWidthsThatCrossByteAndWordBoundaries) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (int width : {1, 7, 9, 33}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
      TBmpImage image = TBmpImage::Create(width, 3, bits);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
          const int v = (x * 7 + y * 13) & 0xFF;
          if (image.IsPaletted())
            image.SetIndex(x, y, static_cast<std::uint8_t>(v % (1 << bits)));
          else
            image.SetRgb(x, y, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), 7, 255});
        }
      }
      const TBmpImage back = TBmpImage::Decode(image.Encode());
      EXPECT_EQ(back.Bits(), bits == 16 ? 24 : bits);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(back.Rgb(x, y), image.Rgb(x, y)) << x << "," << y;
    }
  }
}

TEST(BmpImage, EveryTruncationIsRefusedCleanly) {
  for (const char* name : {"rgb24_3x3_hand.bmp", "pal1_3x3_topdown_hand.bmp", "bitfields565_3x3_hand.bmp",
                           "pal4_3x3.bmp", "rgb32_3x3.bmp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFixture(name);
    // The padding of the last row may be missing; anything shorter is refused.
    const TBmpImage whole = TBmpImage::Decode(bytes);
    const std::size_t lastPadding = ((whole.Bits() * 3 + 31) / 32 * 4) - (whole.Bits() * 3 + 7) / 8;
    for (std::size_t n = 0; n < bytes.size() - lastPadding; ++n)
      EXPECT_THROW(TBmpImage::Decode(std::string_view(bytes).substr(0, n)), EBmpFormat) << n << " bytes";
    EXPECT_NO_THROW(TBmpImage::Decode(std::string_view(bytes).substr(0, bytes.size() - lastPadding)));
  }
}

TEST(BmpImage, HostileOrUnsupportedHeadersGiveClearErrors) {
  const std::string good = ReadFixture("rgb24_3x3_hand.bmp");
  struct TCase {
    const char* What;
    std::size_t At;
    std::uint32_t Value;
    const char* Message;  // a part of the expected message
  };
  const TCase cases[] = {
      {"magic", 0, 0x00004D42 ^ 0x0100, "not a BMP"},
      {"header size", 14, 99, "info header size 99"},
      {"huge width", 18, 0x7FFFFFFF, "too large"},
      {"wide but within the pixel limit", 18, 100000, "truncated"},
      {"most negative height", 22, 0x80000000, "too large"},
      {"zero width", 18, 0, "invalid image size"},
      {"zero height", 22, 0, "invalid image size"},
      {"bit count", 28, 0x00070001, "bit count 7"},
      {"RLE8", 30, 1, "RLE"},
      {"RLE4", 30, 2, "RLE"},
      {"PNG inside", 30, 5, "PNG"},
      {"unknown compression", 30, 9, "compression 9"},
      {"bit fields on 24 bits", 30, 3, "bit field"},
      {"pixel offset inside the headers", 10, 20, "inside the headers"},
      {"pixel offset past the end", 10, 0xFFFFFFF0, "truncated"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string bytes = good;
    if (c.At == 0)
      bytes[1] = 'X';
    else if (c.At == 28)
      bytes[28] = 7;
    else
      PutU32(bytes, c.At, c.Value);
    try {
      (void)TBmpImage::Decode(bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EBmpFormat& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }

  std::string mask = ReadFixture("bitfields565_3x3_hand.bmp");
  PutU32(mask, 54, 0x0000A800);  // red mask with a gap
  EXPECT_THROW(TBmpImage::Decode(mask), EBmpFormat);
}

TEST(BmpImage, PaletteCountFollowsThePixelOffsetWhenTheHeaderDoesNotSay) {
  // An 8-bit file whose two-entry palette is announced only by where the pixels start.
  TBmpImage image = TBmpImage::Create(2, 1, 8);
  image.SetPalette({Magenta, Cyan});
  image.SetIndex(1, 0, 1);
  std::string bytes = image.Encode();
  PutU32(bytes, 46, 0);  // colours used: "all"
  const TBmpImage back = TBmpImage::Decode(bytes);
  EXPECT_EQ(back.Palette().size(), 2u);
  EXPECT_EQ(back.Rgb(0, 0), Magenta);
  EXPECT_EQ(back.Rgb(1, 0), Cyan);

  // With no room for any entry the file is refused.
  PutU32(bytes, 10, 54);
  EXPECT_THROW(TBmpImage::Decode(bytes), EBmpFormat);
}

TEST(BmpImage, ConversionsForRasterPreparation) {
  // The working image: 8-bit grey ramp, black foreground shown light grey by a rewritten palette.
  TBmpImage work = TBmpImage::Create(3, 1, 8);
  work.SetIndex(0, 0, 0);
  work.SetIndex(1, 0, 255);
  work.SetIndex(2, 0, 128);
  std::vector<TBmpColor> shown(256, TBmpColor{200, 200, 200});
  for (int i = 250; i < 256; ++i)
    shown[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                          static_cast<std::uint8_t>(i)};
  work.SetPalette(shown);
  const TBmpImage mono = work.ConvertTo(1);
  EXPECT_EQ(mono.Bits(), 1);
  EXPECT_EQ(mono.Rgb(0, 0), Black);  // light grey foreground turns black
  EXPECT_EQ(mono.Rgb(1, 0), White);
  EXPECT_EQ(mono.Rgb(2, 0), Black);

  // Widening keeps indices and palette; to colour looks the palette up; narrowing goes by luminance.
  const TBmpImage mono8 = mono.ConvertTo(8);
  EXPECT_EQ(mono8.Index(1, 0), 1);
  EXPECT_EQ(mono8.Palette().size(), 2u);
  const TBmpImage rgb = work.ConvertTo(24);
  EXPECT_EQ(rgb.Rgb(2, 0), (TBmpColor{200, 200, 200}));
  TBmpImage colour = TBmpImage::Create(2, 1, 24);
  colour.SetRgb(0, 0, {255, 255, 255});
  colour.SetRgb(1, 0, {0, 0, 255});
  const TBmpImage grey = colour.ConvertTo(8);
  EXPECT_EQ(grey.Index(0, 0), 255);
  EXPECT_EQ(grey.Index(1, 0), Luminance({0, 0, 255}));

  // A 16-bit image widens to 24 bits unchanged.
  const TBmpImage wide = TBmpImage::Decode(ReadFixture("bitfields565_3x3_hand.bmp")).ConvertTo(24);
  EXPECT_EQ(wide.Rgb(2, 1), (TBmpColor{132, 130, 132}));
}

TEST(BmpImage, PixelAccessIsChecked) {
  TBmpImage pal = TBmpImage::Create(2, 2, 4);
  EXPECT_THROW(pal.Index(2, 0), std::out_of_range);
  EXPECT_THROW(pal.SetIndex(0, -1, 0), std::out_of_range);
  EXPECT_THROW(pal.SetIndex(0, 0, 16), std::invalid_argument);
  pal.SetRgb(1, 1, {250, 250, 240});  // nearest entry of the grey ramp
  EXPECT_EQ(pal.Index(1, 1), 15);
  EXPECT_THROW(pal.SetPalette(std::vector<TBmpColor>(17)), std::invalid_argument);
  const TBmpImage rgb = TBmpImage::Create(1, 1, 24);
  EXPECT_THROW((void)rgb.Index(0, 0), std::logic_error);
  EXPECT_THROW(TBmpImage::Create(0, 1, 8), std::invalid_argument);
  EXPECT_THROW(TBmpImage::Create(1, 1, 2), std::invalid_argument);
}

}  // namespace
}  // namespace vorlan

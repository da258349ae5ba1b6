// The streamed body of a picture engraving: blocks spelled as the definition says, modal words left
// out, power written when it changes, the beam off before travel, and programs GRBL reads.

#include "nc/LaserStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/BmpImage.h"
#include "nc/GrblWords.h"
#include "nc/LaserImagePost.h"
#include "nc/NumberFormat.h"
#include "nc/ScriveGCode.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// EXPECT_TRUE only records a failed load; the definition is returned either way, so later checks
// still run against whatever was loaded.
TPostProcessor GrblLaser() {
  TPostProcessor definition;
  EXPECT_TRUE(definition.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
  return definition;
}

// Runs the moves through a writer into a string; EndOfLine is forced to "\n" so expected texts
// need no "\r". The writer lives in its own block so it is gone before the text is read.
std::string Written(const TPostProcessor& definition, const std::vector<TLaserMove>& moves,
                    TLaserStreamOptions options = {}) {
  options.EndOfLine = "\n";
  std::ostringstream out;
  {
    TLaserStreamWriter writer(definition, out, options);
    for (const TLaserMove& m : moves) writer.Move(m);
    writer.Flush();
  }
  return out.str();
}

// For every format and both trailing-zero settings, AppendReal's text after the "X" must equal
// FormatReal's, with DeleteTrailingZeros applied to the latter when delZero is set.
TEST(AppendReal, WritesWhatFormatRealWrites) {
  // The fast path must agree with the general one everywhere, ties and trailing zeros included.
  std::vector<double> values{0,      -0.0, 0.0005, 1.0005, -1.0005, 2.5,      -2.5,     0.125,   -0.0001,
                             599.95, 1e9,  -1e9,   1e12,   1e15,    123.4565, 0.049999, 1.000001};
  // A fixed seed gives the same random values on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> any(-700, 700);
  for (int i = 0; i < 3000; ++i) values.push_back(any(random));
  // Values put 0.00005 off a four-decimal grid, close to where rounding has to choose a side.
  for (int i = 0; i < 300; ++i) values.push_back(std::round(any(random) * 10000) / 10000 + 0.00005);
  for (const char* text : {"1.3", "1.0", ".4", "1", "1.9", "+1.3", "08.3", "1.12"}) {
    const TNumberFormat format = *ParseNumberFormat(text);
    for (const double v : values)
      for (const bool delZero : {false, true}) {
        std::string fast = "X";
        AppendReal(fast, format, v, delZero);
        const std::string general = FormatReal(format, v);
        EXPECT_EQ(fast, "X" + (delZero ? DeleteTrailingZeros(general) : general)) << text << " " << v;
      }
  }
}

// Each move is {x, y, power, travel}; options give power prefix "S" and feed 1500.
TEST(LaserStream, GrblLaserBlocksLeaveOutWhatIsModal) {
  const std::string program = Written(GrblLaser(),
                                      {
                                          {0.5, 2, 0, true},
                                          {1, 2, 0, false},
                                          {3, 2, 800, false},
                                          {4, 2, 437, false},
                                          {4.0001, 2, 300, false},  // rounds to the same X
                                          {5, 2, 0, false},
                                          {5, 1, 0, true},
                                          {4, 1, 800, false},
                                      },
                                      {"S", 1500});
  // The move to X4.0001 rounds to X4.000, the point already reached, so no block is written and
  // its S300 never appears; the next move then writes S0. Y, F and S appear only when they change,
  // yet G0/G1 starts every block.
  EXPECT_EQ(program,
            "G0 X0.500 Y2.000 S0\n"
            "G1 X1.000 F1500\n"
            "G1 X3.000 S800\n"
            "G1 X4.000 S437\n"
            "G1 X5.000 S0\n"
            "G0 Y1.000\n"
            "G1 X4.000 S800\n");
  EXPECT_TRUE(CheckGrblProgram(program).empty());
}

// FeedLength and RapidLength add up the written moves.
TEST(LaserStream, MeasuresThePathAtFeedAndAtTravelSpeed) {
  std::ostringstream out;
  TLaserStreamWriter writer{GrblLaser(), out};
  for (const TLaserMove& m : std::vector<TLaserMove>{{0.5, 2, 0, true},
                                                     {1, 2, 0, false},
                                                     {3, 2, 800, false},
                                                     {3.0002, 2, 700, false},  // not written: no length
                                                     {5, 2, 0, false},
                                                     {8, 6, 0, true},
                                                     {4, 6, 800, false}})
    writer.Move(m);
  // Feed: 0.5 (0.5 to 1), 2 (1 to 3), 2 (3 to 5), 4 (8 to 4). Travel: only (5,2) to (8,6) counts,
  // a 3-4-5 triangle giving 5; the first travel, from no earlier point, adds nothing.
  EXPECT_DOUBLE_EQ(writer.FeedLength(), 0.5 + 2 + 2 + 4);
  EXPECT_DOUBLE_EQ(writer.RapidLength(), 5);
}

// Numbers start at FirstBlockNumber 100 and step by 10; XScale 2 doubles X, so 1, 2.25 and 3
// become 2., 4.5 and 6.; DelZero leaves "2." with its point. With XYZModal and FModal off, X, Y
// and F repeat on every block.
TEST(LaserStream, NumberedNonModalDefinitionRepeatsEveryWord) {
  TPostProcessor definition;
  definition.OutputSeq = true;
  definition.SeqPrefix = "N";
  definition.SeqInc = 10;
  definition.XYZModal = false;
  definition.FModal = false;
  definition.ModalFlags = {true, true, true, true};
  definition.XFormat = *ParseNumberFormat("1.2");
  definition.YFormat = *ParseNumberFormat("1.2");
  definition.FeedFormat = *ParseNumberFormat("1.0");
  definition.ScaleActive = true;
  definition.XScale = 2;
  definition.DelZero = true;
  TLaserStreamOptions options;
  options.PowerPrefix = "P";
  options.Feed = 600;
  options.FirstBlockNumber = 100;
  const std::string program =
      Written(definition, {{1, 1, 0, true}, {2.25, 1, 5, false}, {3, 1, 5, false}, {3, 1, 9, false}}, options);
  // The third block drops G1 (ModalFlags) and P5 (unchanged power). The fourth move has no length,
  // so its P9 is never written.
  EXPECT_EQ(program,
            "N100 G0 X2. Y1. P0\n"
            "N110 G1 X4.5 Y1. F600 P5\n"
            "N120 X6. Y1. F600\n");
}

// Conversational dialects, incremental mode and a zero feed are refused when the writer is built;
// a NaN coordinate is refused when the move is given. None of these puts a byte on the stream.
TEST(LaserStream, DefinitionsAndSpeedsItCannotWriteAreRefused) {
  std::ostringstream out;
  TPostProcessor conversational;
  conversational.DialectCode = PostDialect::Heidenhain;
  EXPECT_THROW(TLaserStreamWriter(conversational, out), ENcWriteError);
  TPostProcessor incremental;
  incremental.IncrementalMode = true;
  EXPECT_THROW(TLaserStreamWriter(incremental, out), ENcWriteError);
  TLaserStreamOptions stopped;
  stopped.Feed = 0;
  EXPECT_THROW(TLaserStreamWriter(TPostProcessor(), out, stopped), ENcWriteError);
  TLaserStreamWriter writer{TPostProcessor(), out};
  EXPECT_THROW(writer.Move({NAN, 0, 0, true}), ENcWriteError);
  EXPECT_TRUE(out.str().empty());
}

// With badbit set, Move does not throw; the failure is reported by Flush.
TEST(LaserStream, AFailedStreamIsReported) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  TLaserStreamWriter writer{TPostProcessor(), out};
  writer.Move({1, 1, 0, true});
  EXPECT_THROW(writer.Flush(), ENcWriteError);
}

// Grey is (2x + y) mod 256, giving a ramp along and down the picture. 120 by 40 pixels over 12 by
// 4 mm makes 0.1 mm cells.
TEST(LaserStream, ADitheredPictureStreamsAsAProgramGrblReadsWithoutRepeatedPowers) {
  TBmpImage picture = TBmpImage::Create(120, 40, 24);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const auto g = static_cast<std::uint8_t>((x * 2 + y) % 256);
      picture.SetRgb(x, y, {g, g, g, 255});
    }
  for (const TDitherMode mode : {TDitherMode::Stucki, TDitherMode::Greyscale}) {
    TLaserRasterSettings s;
    s.MaxX = 12;
    s.MaxY = 4;
    s.Dither = mode;
    s.Overscan = 2;
    s.MinPower = 5;
    std::ostringstream out;
    TLaserStreamWriter writer(GrblLaser(), out);
    const std::int64_t made = RasterizeImage(picture, s, writer);
    writer.Flush();
    EXPECT_EQ(writer.MovesWritten(), made);  // 0.1 mm cells: no move rounds away at 3 decimals
    const std::string program = out.str();
    EXPECT_EQ(writer.BytesWritten(), static_cast<std::int64_t>(program.size()));
    EXPECT_TRUE(CheckGrblProgram(program).empty());
    // Within a line, no two feed moves in a row burn at one power.
    std::istringstream lines(program);
    std::string line;
    long power = -1;
    std::optional<long> lastFeedPower;
    int burns = 0;
    // The writer's default line end is "\r\n", so getline leaves a '\r' on each line. The power
    // carries over from the last S word, as the control keeps it.
    while (std::getline(lines, line)) {
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.back(), '\r');
      const std::size_t word = line.find(" S");
      if (word != std::string::npos) power = std::stol(line.substr(word + 2));
      // A travel must run at S0 and breaks the chain of feed moves, so the next feed move is not
      // compared with the one before the travel.
      if (line.rfind("G0", 0) == 0) {
        EXPECT_EQ(power, 0) << "travel with the beam on: " << line;
        lastFeedPower.reset();
        continue;
      }
      EXPECT_NE(lastFeedPower, std::optional<long>(power)) << "a feed move repeats the last power: " << line;
      lastFeedPower = power;
      burns += power > 0 ? 1 : 0;
    }
    EXPECT_GT(burns, 1000);
  }
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// The file must hold the head lines, the same body WriteLaserImageBody gives on its own, then the
// tail lines, each ended with "\r\n".
TEST(LaserImageProgram, IsWrittenWholeOrLeavesThePreviousProgram) {
  const fs::path folder = fs::path(::testing::TempDir()) / "laser_image_program";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string program = (folder / "picture.nc").string();
  TBmpImage picture = TBmpImage::Create(8, 3, 8);
  // Only row 1 is given grey levels, 0 to 210 in steps of 30.
  for (int x = 0; x < 8; ++x) picture.SetIndex(x, 1, static_cast<std::uint8_t>(x * 30));
  TLaserRasterSettings raster;
  raster.MaxX = 8;
  raster.MaxY = 3;
  raster.Dither = TDitherMode::Greyscale;
  TLaserStreamOptions options;
  options.Feed = 2000;
  const TPostProcessor definition = GrblLaser();

  const TLaserImageWritten written =
      WriteLaserImageProgram(program, definition, picture, raster, options, {"(head)", "M4 S0"}, {"M5", "M30"});
  std::ostringstream body;
  WriteLaserImageBody(body, definition, picture, raster, options);
  const std::string expected = "(head)\r\nM4 S0\r\n" + body.str() + "M5\r\nM30\r\n";
  EXPECT_EQ(ReadWholeFile(program), expected);
  EXPECT_EQ(written.Bytes, static_cast<std::int64_t>(expected.size()));
  EXPECT_GT(written.Moves, 3);

  // Refusals leave the program as it was and no temporary file behind.
  TLaserRasterSettings flat = raster;
  // A zero height is refused, as are an empty picture and a conversational dialect, each before
  // the program file changes.
  flat.MaxY = 0;
  EXPECT_THROW(WriteLaserImageProgram(program, definition, TBmpImage(), raster, options, {}, {}), ELaserRasterError);
  EXPECT_THROW(WriteLaserImageProgram(program, definition, picture, flat, options, {}, {}), ELaserRasterError);
  TPostProcessor conversational = definition;
  conversational.DialectCode = PostDialect::Heidenhain;
  EXPECT_THROW(WriteLaserImageProgram(program, conversational, picture, raster, options, {}, {}), ENcWriteError);
  // After the three refusals the earlier program is still there byte for byte.
  EXPECT_EQ(ReadWholeFile(program), expected);
  // The folder holds exactly one entry, the program, so no refused write left a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // A folder that does not exist fails as a stream error, not as a raster or writing error.
  EXPECT_THROW(
      WriteLaserImageProgram((folder / "no" / "such.nc").string(), definition, picture, raster, options, {}, {}),
      EStreamError);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorlan

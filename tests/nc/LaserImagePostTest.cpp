// An image engraving posted as an operation: streamed into the program file or collected in memory,
// the same program; GRBL's words and LinuxCNC's reader take it; what cannot be engraved writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Rs274Run.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/Bitmap2D.h"
#include "model/QZCmp2D.h"
#include "nc/GrblWords.h"
#include "nc/ScriveGCode.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// A 40 x 20 picture in a 40 x 20 mm box at (10, 5): a gradient from black to white with a black bar
// across and a white square in the middle.
TBmpImage TestPicture() {
  // An 8-bit picture whose index is its grey, 0 black and 255 white; each row is a ramp, then two
  // regions override it.
  TBmpImage image = TBmpImage::Create(40, 20, 8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Integer division spreads the ramp over the 40 columns: x = 0 gives 0, x = 20 gives 5100 /
      // 39 = 130, x = 39 gives 255.
      int grey = x * 255 / 39;
      if (y >= 4 && y < 7) grey = 0;
      // The white square's rows 10 to 15 do not meet the bar's rows 4 to 6, so neither region
      // overwrites the other.
      if (x >= 15 && x < 25 && y >= 10 && y < 16) grey = 255;
      image.SetIndex(x, y, static_cast<std::uint8_t>(grey));
    }
  return image;
}

void AddTestPicture(TQZCmp2D& doc) {
  // The box runs from (10, 5) to (50, 25), so each of the 40 x 20 pixels covers one millimetre
  // square.
  doc.AddObject(-1, std::make_unique<TBitmap2D>(0, TestPicture(), MakePoint2D(10, 5), MakePoint2D(50, 25)));
}

// NewOperationParams comes first because the settings after it override what it fills in;
// PlaceLaserPicture returns an empty string when it places the picture, and a failure is only
// recorded, so the operation is still returned.
std::unique_ptr<TOpManagerField> ImageOperation(TQZCmp2D& doc, std::int32_t dither) {
  auto op = std::make_unique<TOpManagerField>(OpKind::LaserImage);
  NewOperationParams(op->Params, OpKind::LaserImage, op->Params.Tool);
  op->Params.Tool.ToolNumber = 1;
  op->Params.Tool.ToolName = "Laser";
  op->Params.Tool.FeedRate = 3000;
  op->Laser.Interval = 0;
  op->Laser.Power = 80;
  op->Laser.MinPower = 10;
  op->Laser.Overscan = 2;
  op->Laser.Dither = dither;
  EXPECT_EQ(PlaceLaserPicture(*op, doc), "");
  return op;
}

TScriveGCode Writer(const char* definition) {
  TScriveGCode writer;
  EXPECT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, definition), 0.0001)) << definition;
  writer.SetOutputFile("picture.nc");
  return writer;
}

TEST(LaserImagePost, StreamedIntoTheFileOrCollectedInMemoryTheProgramIsTheSame) {
  TQZCmp2D doc;
  AddTestPicture(doc);
  test::TTempDir dir;
  for (const char* definition : {"GRBL_laser", "LinuxCNC_laser"})
    for (const std::int32_t dither : {LaserDither::Greyscale, LaserDither::Jarvis}) {
      auto op = ImageOperation(doc, dither);
      op->Laser.Passes = 2;
      TScriveGCode memory = Writer(definition);
      ASSERT_EQ(memory.PostOne(*op), TPostResult::Written);
      TScriveGCode streamed = Writer(definition);
      ASSERT_EQ(streamed.PostOneToFile(*op, dir.File("picture.nc")), TPostResult::Written);
      const std::string program = ReadWholeFile(dir.File("picture.nc"));
      EXPECT_EQ(program, memory.ProgramText()) << definition;
      // The streamed writer counts the lines it sent to the file, and that count must match the
      // lines the memory writer kept.
      EXPECT_EQ(streamed.LinesWritten(), static_cast<std::int64_t>(memory.Lines().size()));
      EXPECT_LT(streamed.Lines().size(), 10u) << "the body went to the file, not into the lines";
      // Two passes of the picture, each of many runs; the beam is dark at the end.
      const TLaserImageWritten& summary = streamed.LaserImageSummary();
      // Loose lower bounds: two passes of 20 rows, at least 3 moves and 20 mm of feed per row,
      // give 120 moves and 800 mm.
      EXPECT_GT(summary.Moves, 2 * 20 * 3);
      EXPECT_GT(summary.FeedLength, 2 * 20 * 20.0);
      // Searched from the end, so an S0 anywhere in the program satisfies it, including one after
      // the last picture row.
      const auto end = std::find(memory.Lines().rbegin(), memory.Lines().rend(), "S0");
      EXPECT_NE(end, memory.Lines().rend()) << "no S0 after the picture";
      if (std::string(definition) == "GRBL_laser") {
        // The checker numbers lines from 1, so the offending line is printed from index Line - 1.
        for (const TGrblRefusal& r : CheckGrblProgram(program))
          ADD_FAILURE() << "line " << r.Line << ": " << r.Reason << ": " << memory.Lines()[r.Line - 1];
      } else if (fs::exists(test::Rs274)) {
        std::string out, err;
        EXPECT_EQ(test::RunRs274(dir, program, false, out, err), 0) << err;
        EXPECT_EQ(err, "");
      }
    }
}

TEST(LaserImagePost, WhatCannotBeEngravedLeavesThePreviousProgram) {
  TQZCmp2D doc;
  AddTestPicture(doc);
  test::TTempDir dir;
  const std::string file = dir.File("picture.nc");
  // Each case must fail before touching this file, leaving its content and leaving no other file
  // in the folder.
  WriteFileAtomically(file, "previous\r\n");
  struct TCase {
    const char* Name;
    const char* Definition;
    std::function<void(TOpManagerField&)> Change;
    const char* Says;
  };
  const TCase cases[] = {
      {"a picture of no size", "GRBL_laser", [](TOpManagerField& op) { op.Picture = std::make_shared<TBmpImage>(); },
       "zero size"},
      {"a box of no size", "GRBL_laser", [](TOpManagerField& op) { op.Laser.ImageBox[2] = op.Laser.ImageBox[0]; },
       "zero size"},
      {"no picture", "GRBL_laser", [](TOpManagerField& op) { op.Picture.reset(); }, "no picture"},
      {"a slanted image", "GRBL_laser", [](TOpManagerField& op) { op.Laser.Angle = 30; }, "along its rows"},
      {"no laser power word", "Fanuc_mm", [](TOpManagerField&) {}, "laser power"},
      {"power above 100 %", "GRBL_laser", [](TOpManagerField& op) { op.Laser.Power = 120; }, "120"},
  };
  for (const TCase& c : cases) {
    auto op = ImageOperation(doc, LaserDither::FloydSteinberg);
    // The change is made after the picture is placed, so it reaches the writer unchecked by
    // placement.
    c.Change(*op);
    TScriveGCode writer = Writer(c.Definition);
    try {
      writer.PostOneToFile(*op, file);
      // Reached only when posting did not throw.
      ADD_FAILURE() << c.Name << ": posted";
    } catch (const ENcWriteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(ReadWholeFile(file), "previous\r\n") << c.Name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << c.Name;
  }
}

TEST(LaserImagePost, APictureAmongOtherOperationsStreamsInItsPlace) {
  // Two pictures in a list: each streams in its place, and the block numbers run on through the bodies.
  TQZCmp2D doc;
  AddTestPicture(doc);
  TGestioneID ids;
  TOpManager ops(ids);
  for (int i = 0; i < 2; ++i) {
    ops.AddOperation(ImageOperation(doc, i == 0 ? LaserDither::Threshold : LaserDither::Ordered));
  }
  // A copy of the LinuxCNC laser definition with block numbers on, shared by both writers below.
  TPostProcessor numbered = Writer("LinuxCNC_laser").Definition();
  numbered.OutputSeq = true;
  TScriveGCode memory(numbered);
  ASSERT_EQ(memory.PostList(ops), TPostResult::Written);
  std::int64_t last = 0;
  for (const std::string& line : memory.Lines()) {
    // Lines without a leading N are skipped; every numbered line must be one more than the last,
    // across both picture bodies.
    if (line.rfind("N", 0) != 0) continue;
    const std::int64_t number = std::stoll(line.substr(1));
    EXPECT_EQ(number, last + 1) << line;
    last = number;
  }
  // Both pictures' rows must have been numbered: more than 120 blocks in all.
  EXPECT_GT(last, 2 * 20 * 3);
  test::TTempDir dir;
  TScriveGCode streamed(numbered);
  ASSERT_EQ(streamed.PostListToFile(ops, dir.File("list.nc")), TPostResult::Written);
  EXPECT_EQ(ReadWholeFile(dir.File("list.nc")), memory.ProgramText());
}

TEST(LaserImagePost, TheCommandLineTestsEngraveThePictureOfTheseTests) {
  // The end-to-end tests of vorlan-cli cam --operation laser-image read this project: it must stay the
  // drawing of the picture above (VORLAN_UPDATE_GOLDEN=1 writes it again).
  TQZCmp2D doc;
  AddTestPicture(doc);
  test::TTempDir dir;
  doc.SaveToFile(dir.File("picture.fwp"));
  const std::string project = ReadWholeFile(dir.File("picture.fwp"));
  const std::string fixture = std::string(VORLAN_TEST_DATA_DIR) + "/e2e/laser-picture.fwp";
  // In update mode the fixture is rewritten before the comparison, which then always holds.
  if (std::getenv("VORLAN_UPDATE_GOLDEN")) WriteFileAtomically(fixture, project);
  ASSERT_TRUE(fs::exists(fixture)) << "run with VORLAN_UPDATE_GOLDEN=1 to create " << fixture;
  // Compared with == so a mismatch reports the fixture's path instead of printing both whole
  // projects.
  EXPECT_TRUE(ReadWholeFile(fixture) == project) << fixture << " is not the test picture's drawing";
}

}  // namespace
}  // namespace vorlan

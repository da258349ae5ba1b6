// What the writer does for the limits of small controls: the keys that name them (line length, ASCII,
// characters the control acts on, refused cycles, laser power and focus), the tool number without its
// letter for a change by hand, and an arc too short for the numbers written, which must never become a
// whole circle.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machining/OpManager.h"
#include "nc/ScriveGCode.h"
#include "support/NcTestSupport.h"

namespace vorlan {
namespace {

using Lines = std::vector<std::string>;
using test::Curve;
using test::ExampleContour;
using test::LoadDefinition;
using test::PostOneWith;

std::string Refusal(const std::string& ini, const TOpManagerField& op) {
  TScriveGCode writer;
  LoadDefinition(writer, ini);
  try {
    writer.PostOne(op, 2);
  } catch (const ENcWriteError& e) {
    return e.what();
  }
  return {};
}

TEST(ControlLimits, TheKeysAreOffUnlessADefinitionNamesThem) {
  TPostProcessor none;
  LoadDefinition(none, "");
  EXPECT_EQ(none.MaxLineLength, 0);
  EXPECT_FALSE(none.AsciiOnly);
  EXPECT_EQ(none.ReservedChars, "");
  EXPECT_EQ(none.CycleRefused, (std::array<std::string, 4>{}));
  EXPECT_EQ(none.PowerMax, 0);
  EXPECT_FALSE(none.FocusZ.has_value());

  TPostProcessor all;
  LoadDefinition(all,
                 "[Default]\nMaxLineLength=79\nAsciiOnly=1\nReservedChars=!~?\n[Cycle_3]\nRefused=No taps.\n"
                 "[Laser]\nPowerMax=1000\nFocusZ=-1.5\n");
  EXPECT_EQ(all.MaxLineLength, 79);
  EXPECT_TRUE(all.AsciiOnly);
  EXPECT_EQ(all.ReservedChars, "!~?");
  EXPECT_EQ(all.CycleRefused[3], "No taps.");
  EXPECT_EQ(all.PowerMax, 1000);
  EXPECT_EQ(all.FocusZ, -1.5);
  // Reading it again without them puts them back off.
  LoadDefinition(all, "");
  EXPECT_FALSE(all.FocusZ.has_value());
  EXPECT_EQ(all.CycleRefused[3], "");

  for (const char* bad : {"[Default]\nMaxLineLength=-1\n", "[Default]\nMaxLineLength=eighty\n",
                          "[Default]\nAsciiOnly=maybe\n", "[Laser]\nPowerMax=-5\n", "[Laser]\nFocusZ=high\n"}) {
    TPostProcessor d;
    EXPECT_THROW(LoadDefinition(d, bad), EPostProcessorError) << bad;
  }
}

TEST(ControlLimits, LongLinesLoseCommentTextAndALineThatStaysTooLongIsRefused) {
  auto op = ExampleContour();
  op->Params.Tool.ToolName = "A very long tool name that nobody would type twice";
  op->Params.Tool.Diameter = 6;
  const std::string ini = "[Default]\nMaxLineLength=31\n[Start_of_file]\n1=M0[toolname][tool_info]\n";
  const Lines lines = PostOneWith(ini, *op);
  // The name is shortened, the tool information stays whole.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "M0 (A VERY LONG TOOL) (TLDIA=6)");
  // With less room the name's comment goes whole, with its separator.
  EXPECT_EQ(
      PostOneWith("[Default]\nMaxLineLength=31\n[Start_of_file]\n1=M0 ABCDEFGHIJKLMNOPQR[toolname][tool_info]\n", *op)
          .front(),
      "M0 ABCDEFGHIJKLMNOPQR (TLDIA=6)");
  // A line without a comment to shorten stops the posting; the message names the line.
  EXPECT_EQ(Refusal("[Default]\nMaxLineLength=25\n", *op),
            "Line 5 of the program (\"G3 X5.000 Y10.000 I5.000 J5.000\") is 31 characters long; the control takes "
            "at most 25");
  // Without the key nothing is shortened.
  EXPECT_EQ(PostOneWith("[Start_of_file]\n1=[toolname]\n", *op).front(),
            "(A VERY LONG TOOL NAME THAT NOBODY WOULD TYPE TWICE)");
}

TEST(ControlLimits, NamesLoseWhatTheControlCannotReadAndTheDefinitionsOwnTextIsRefused) {
  auto op = ExampleContour();
  op->Params.Tool.ToolName =
      "Fr\xC3\xA4ser \xC3\x98"
      "6 ! ~ fast?";
  const std::string ini = "[Default]\nAsciiOnly=1\nReservedChars=!~?\n[Start_of_file]\n1=[toolname]\n";
  EXPECT_EQ(PostOneWith(ini, *op).front(), "(FR SER  6     FAST )");
  // Without the keys the name goes as it is.
  EXPECT_EQ(PostOneWith("[Start_of_file]\n1=[toolname]\n", *op).front(),
            "(FR\xC3\xA4SER \xC3\x98"
            "6 ! ~ FAST?)");
  EXPECT_NE(Refusal("[Default]\nReservedChars=!~?\n[Start_of_file]\n1=M0 (Ready?)\n", *op)
                .find("holds \"?\", which the control takes as a command of its own"),
            std::string::npos);
  EXPECT_NE(
      Refusal("[Default]\nAsciiOnly=1\n[End_of_file]\n1=(Fertig \xE2\x9C\x93)\n", *op).find("Line 7 of the program"),
      std::string::npos);
}

TEST(ControlLimits, ARefusedCycleStopsThePostingWithItsReason) {
  auto drill = std::make_unique<TOpManagerField>(OpKind::Drill);
  drill->Params.ZRapid = 2;
  drill->Params.DepthTotal = -3;
  auto holes = Curve(-3, {StraightVertex({1, 1})});
  holes->CycleCode = NcCycle::Tapping;
  drill->NcCurves.Add(std::move(holes));
  EXPECT_EQ(Refusal("[Cycle_3]\nRefused=this control cannot tap.\n", *drill),
            "Operation 2: tapping is not written by this post-processor: this control cannot tap.");
  // Another cycle of the same definition is written.
  drill->NcCurves[0].CycleCode = NcCycle::SimpleDrilling;
  EXPECT_EQ(Refusal("[Cycle_3]\nRefused=this control cannot tap.\n", *drill), "");
}

TEST(ControlLimits, LaserPowerAndFocus) {
  auto op = ExampleContour();
  op->Params.Tool.SpindleSpeed = 800;
  const std::string ini =
      "[Laser]\nPowerMax=1000\nFocusZ=12\n[Default]\nOmit_Z=1\n[Start_of_file]\n1=[focus]\n"
      "2=M4[speed]\n";
  EXPECT_EQ(PostOneWith(ini, *op), (Lines{"G0 Z12.000", "M4 S800", "G0 X0.000 Y0.000", "G1 X0.000 Y5.000 F50",
                                          "G3 X5.000 Y10.000 I5.000 J5.000"}));
  // Without a focus height there is no Z at all.
  EXPECT_EQ(PostOneWith("[Laser]\nPowerMax=1000\n[Start_of_file]\n1=[focus]\n", *op).front(), "G0 Z2.000");
  // A tool above full power is refused rather than clipped by the control.
  op->Params.Tool.SpindleSpeed = 18000;
  EXPECT_EQ(Refusal(ini, *op),
            "Operation 2: the tool's power S18000 (its spindle speed) is outside 0 to 1000, the full power of the "
            "post-processor (PowerMax)");
  // Without PowerMax the speed is a spindle's.
  EXPECT_EQ(PostOneWith("[Start_of_file]\n1=[speed]\n", *op).front(), "S18000");
}

TEST(ControlLimits, TheToolNumberWithoutItsLetterCountsAsTheChange) {
  TGestioneID ids;
  TOpManager ops(ids);
  for (int tool : {1, 2, 2}) {
    auto op = ExampleContour();
    op->Params.Tool.ToolNumber = tool;
    op->Params.Tool.ToolName = "Mill " + std::to_string(tool);
    ops.AddOperation(std::move(op));
  }
  TScriveGCode writer;
  LoadDefinition(writer, "[Tool_change]\n1=M0 (TOOL[toolnumber])[toolname]\n");
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  EXPECT_EQ(std::count(writer.Lines().begin(), writer.Lines().end(), "M0 (TOOL 2) (MILL 2)"), 1);
}

TEST(ControlLimits, AnArcShorterThanTheLastDecimalIsAStraightMoveNeverAWholeCircle) {
  auto op = ExampleContour();
  // 0.0003 long on a circle of radius 5: both ends are written X5.000 Y10.000.
  op->NcCurves[0].Vertices.push_back(ArcVertex(VertexKind::ArcCW, {5.0003, 10.0000000090}, {5, 5}));
  for (const char* ini : {"", "[Default]\nXYZModal=1\n"}) {
    const Lines lines = PostOneWith(ini, *op);
    for (const std::string& line : lines) EXPECT_EQ(line.find("G2"), std::string::npos) << line;
  }
  // A longer one stays an arc.
  op->NcCurves[0].Vertices.back() = ArcVertex(VertexKind::ArcCW, {5.003, 9.9999991}, {5, 5});
  const Lines lines = PostOneWith("", *op);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("G2 ", 0) == 0; }),
            lines.end());
}

}  // namespace
}  // namespace vorlan

// The G-code writer: the example program and its variations, the template variables, drilling exploded
// and as canned cycles, four-axis output, the dialects, incremental mode, and the faults a definition or
// a project must not turn into motion: codes left out after a skipped block, a tool change that moved
// the machine, comment delimiters in names, cycles the definition does not know.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "machining/OpManager.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "platform/Stream.h"
#include "support/NcTestSupport.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using Lines = std::vector<std::string>;
using test::Curve;
using test::ExampleContour;
using test::LoadDefinition;
using test::PostOneWith;

const Lines ExampleProgram{
    "G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J5.000",
    "G0 Z2.000"};

TEST(ScriveGCode, TheExampleGivesItsSixLinesAndEachKeyChangesWhatItShould) {
  const auto op = ExampleContour();
  EXPECT_EQ(PostOneWith("", *op), ExampleProgram);

  struct TCase {
    const char* ini;
    Lines expected;
  };
  const TCase cases[] = {
      {"[ArcDef]\nArcCenter=2\n",
       {"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J0.000",
        "G0 Z2.000"}},
      {"[ArcDef]\nArcCenter=3\n",
       {"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I-5.000 J0.000",
        "G0 Z2.000"}},
      {"[ArcDef]\nArcCenter=4\n",
       {"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J0.000",
        "G0 Z2.000"}},
      {"[ArcDef]\nArcOutput=1\n",
       {"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 R5.000",
        "G0 Z2.000"}},
      {"[Default]\nDelZero=1\n",
       {"G0 Z2.", "G0 X0. Y0.", "G1 Z-1. F25", "G1 X0. Y5. F50", "G3 X5. Y10. I5. J5.", "G0 Z2."}},
      {"[Default]\nG0Modal=1\n",
       {"G0 Z2.000", "X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J5.000",
        "G0 Z2.000"}},
      {"[Default]\nGModal=1\nXYZModal=1\n",
       {"G0 Z2.000", "X0.000 Y0.000", "G1 Z-1.000 F25", "Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J5.000", "G0 Z2.000"}},
      {"[Block Numbering]\nOutputSeq=1\nSeqStart=10\nSeqInc=5\n",
       {"N10 G0 Z2.000", "N15 G0 X0.000 Y0.000", "N20 G1 Z-1.000 F25", "N25 G1 X0.000 Y5.000 F50",
        "N30 G3 X5.000 Y10.000 I5.000 J5.000", "N35 G0 Z2.000"}},
      {"[Default]\nSpaces=0\nFModal=0\n",
       {"G0Z2.000", "G0X0.000Y0.000", "G1Z-1.000F25", "G1X0.000Y5.000F50", "G3X5.000Y10.000I5.000J5.000F50",
        "G0Z2.000"}},
      {"[X Axis]\nScale=2\nFormat=2.4\n[Y Axis]\nPref=Y=\n",
       {"G0 Z2.000", "G0 X0.0000 Y=0.000", "G1 Z-1.000 F25", "G1 X0.0000 Y=5.000 F50",
        "G3 X10.0000 Y=10.000 I10.000 J5.000", "G0 Z2.000"}},
      {"[Default]\nOmit_Z=1\n", {"G0 X0.000 Y0.000", "G1 X0.000 Y5.000 F50", "G3 X5.000 Y10.000 I5.000 J5.000"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(PostOneWith(c.ini, *op), c.expected) << c.ini;
}

TEST(ScriveGCode, ASignedRadiusIsNegativeForMoreThanHalfATurn) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  op->Params.Tool.FeedRate = 50;
  op->NcCurves.Add(Curve(0, {StraightVertex({0, 5}), ArcVertex(VertexKind::ArcCCW, {5, 0}, {5, 5}),
                             ArcVertex(VertexKind::ArcCW, {10, 5}, {5, 5})}));
  const Lines lines = PostOneWith("[ArcDef]\nArcOutput=2\n[Default]\nOmit_Z=1\n", *op);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "G3 X5.000 Y0.000 R5.000 F50");  // a quarter turn
  EXPECT_EQ(lines[2], "G2 X10.000 Y5.000 R-5.000");    // three quarters
}

TEST(ScriveGCode, TemplateVariables) {
  auto op = ExampleContour();
  TDatiUtensile& tool = op->Params.Tool;
  tool.ToolName = "End mill (6)";
  tool.Diameter = 6;
  tool.Coolant = true;
  op->Params.DepthIncrement = 0.5;
  op->Params.StockXY = 1.25;
  TScriveGCode writer;
  LoadDefinition(writer, "[MCode]\nCoolantOn=M8\n");
  writer.SetPostingOperation(op.get());
  writer.SetOutputFile("/some/folder/part.nc");
  struct TCase {
    const char* line;
    const char* expected;  // nullptr: the line is dropped
  };
  const TCase cases[] = {
      {"[spindle_on][speed]", "M3 S1000"},
      {"M6 [tool]", "M6  T1"},  // the template's own blank and the separator
      {"[z]", "z"},
      {"[toolname]", "(END MILL  6 )"},
      {"[tool_info]", "(TLDIA=6)"},
      {"[feed][feedplunge][feed]", "F50 F25 F50"},
      {"[feed][feed]", "F50"},  // the feed is modal inside a template too
      {"[offlen]", "H1"},
      {"[progname] [progn]", "(PART.NC)  O0001"},
      {"[coolant_on][coolant_off][spindle_off]", "M8 M9 M5"},
      {"[spindle_and_coolant_on]", "M13"},
      {"[zrapid][f_zrapid]", "Z2.000 Z2.000"},
      {"[xrapid][yrapid][f_xrapid][f_yrapid][x][y]", "X3.000 Y4.000 X3.000 Y4.000 X3.000 Y4.000"},
      {"[depth][ref_height][peck_increment][pitch]", "Z-1.000 R2.000 Q0.500 F1.250"},
      {"[n]", nullptr},
      {"G0 [zrapid", "G0 [zrapid"},
      {"", nullptr},
  };
  TAVertice vertex;
  vertex.Point = {3, 4};
  for (const TCase& c : cases) {
    writer.ClearLines();
    writer.ExpandTemplate({c.line}, vertex);
    if (c.expected)
      EXPECT_EQ(writer.Lines(), Lines{c.expected}) << c.line;
    else
      EXPECT_TRUE(writer.Lines().empty()) << c.line;
  }
  EXPECT_EQ(writer.CurrentTool(), 1);

  tool.Coolant = false;
  writer.ClearLines();
  writer.ExpandTemplate({"[coolant_on]", "[spindle_and_coolant_on]"}, vertex);
  EXPECT_EQ(writer.Lines(), Lines{"M3"});

  // With modal coordinates the words are modal inside a line; the forced ones are always written.
  LoadDefinition(writer, "[Default]\nXYZModal=1\nDelZero=1\n");
  writer.ClearLines();
  writer.ExpandTemplate({"[zrapid][zrapid][f_zrapid]", "[x][y][x][f_yrapid]"}, vertex);
  EXPECT_EQ(writer.Lines(), (Lines{"Z2. Z2.", "X3. Y4. Y4."}));
}

TEST(ScriveGCode, TemplatesGetBlockNumbersOnlyThroughN) {
  auto op = ExampleContour();
  const Lines lines = PostOneWith(
      "[Block Numbering]\nOutputSeq=1\nSeqStart=10\nSeqInc=10\n"
      "[Start_of_file]\n1=%\n2=[n] G21\n3=G90\n[End_of_file]\n1=[n] M30\n",
      *op);
  EXPECT_EQ(lines,
            (Lines{"%", "N10 G21", "G90", "N20 G0 Z2.000", "N30 G0 X0.000 Y0.000", "N40 G1 Z-1.000 F25",
                   "N50 G1 X0.000 Y5.000 F50", "N60 G3 X5.000 Y10.000 I5.000 J5.000", "N70 G0 Z2.000", "N80 M30"}));
}

TEST(ScriveGCode, FeedMoveTemplatesFrameTheFirstAndLastFeedMoves) {
  auto op = ExampleContour();
  const Lines lines = PostOneWith(
      "[BeforeFirstFeedMove]\n1=(first [x])\n[AfterFirstFeedMove]\n1=(after first)\n"
      "[BeforeLastFeedMove]\n1=(last)\n[AfterLastFeedMove]\n1=(after last)\n",
      *op);
  EXPECT_EQ(lines, (Lines{"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "(first  X0.000)", "G1 X0.000 Y5.000 F50",
                          "(after first)", "(last)",
                          // the templates forgot the feed: it is written again
                          "G3 X5.000 Y10.000 I5.000 J5.000 F50", "(after last)", "G0 Z2.000"}));
}

TEST(ScriveGCode, ARapidFeedWritesTheRapidWordOnly) {
  auto op = ExampleContour();
  op->Params.Tool.FeedRate = -2;
  Lines lines = PostOneWith("", *op);
  EXPECT_EQ(lines[3], "G1 X0.000 Y5.000");
  EXPECT_EQ(lines[4], "G3 X5.000 Y10.000 I5.000 J5.000");
  lines = PostOneWith("[Feed]\nRapid=FMAX\n", *op);
  EXPECT_EQ(lines[3], "G1 X0.000 Y5.000 FMAX");
}

TEST(ScriveGCode, ASkippedBlockLeavesTheModalMemoryAsItWas) {
  // A zero-length move between the rapid and a feed move: its block is empty and not written, and the
  // next one must still say G1 and F, or the control would go on at rapid.
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  op->Params.Tool.FeedRate = 50;
  op->NcCurves.Add(Curve(-1, {StraightVertex({0, 0}), StraightVertex({0, 0}), StraightVertex({0, 5})}));
  const Lines lines = PostOneWith("[Default]\nGModal=1\nXYZModal=1\nOmit_Z=1\n[Block Numbering]\nOutputSeq=1\n", *op);
  EXPECT_EQ(lines, (Lines{"N1 G0 X0.000 Y0.000", "N2 G1 Y5.000 F50"}));
}

TEST(ScriveGCode, IncrementalModeWritesDistancesAndNeverDropsARepeatedOne) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  op->Params.Tool.FeedRate = 50;
  op->Params.Tool.PlungeRate = 25;
  op->Params.ZRapid = 2;
  op->NcCurves.Add(Curve(-1, {StraightVertex({0, 0}), StraightVertex({5, 0}), StraightVertex({10, 0}),
                              StraightVertex({10, 0}), StraightVertex({10, 5})}));
  const Lines lines = PostOneWith("[Default]\nIncremental_mode=1\nXYZModal=1\n", *op);
  // The rapid to (0,0) from the start is a zero move on both axes: no block.
  EXPECT_EQ(lines, (Lines{"G0 Z2.000", "G1 Z-3.000 F25", "G1 X5.000 F50", "G1 X5.000", "G1 Y5.000", "G0 Z3.000"}));
}

TEST(ScriveGCode, CurvesThatContinueGoStraightDownAndOthersRetractFirst) {
  auto op = ExampleContour();
  op->NcCurves.Add(Curve(-2, {StraightVertex({5, 10}), StraightVertex({6, 10})}));
  op->NcCurves.Add(Curve(-2, {StraightVertex({20, 0}), StraightVertex({21, 0})}));
  const Lines lines = PostOneWith("", *op);
  EXPECT_EQ(Lines(lines.begin() + 5, lines.end()),
            (Lines{"G1 Z-2.000 F25", "G1 X6.000 Y10.000 F50", "G0 Z2.000", "G0 X20.000 Y0.000", "G1 Z-2.000 F25",
                   "G1 X21.000 Y0.000 F50", "G0 Z2.000"}));
}

std::unique_ptr<TOpManagerField> ContourWithTool(int tool, TPointXY from, TPointXY to) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  op->Params.Tool.ToolNumber = tool;
  op->Params.Tool.FeedRate = 50;
  op->Params.Tool.PlungeRate = 25;
  op->Params.ZRapid = 2;
  op->NcCurves.Add(Curve(-1, {StraightVertex(from), StraightVertex(to)}));
  return op;
}

TEST(ScriveGCode, AToolChangeIsWrittenWhereTheToolDiffersAndForgetsWhereTheToolWas) {
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(ContourWithTool(1, {0, 0}, {10, 0}));
  // Starts where the first ended: after the change the machine may be anywhere, so it retracts and
  // moves there again before it plunges.
  ops.AddOperation(ContourWithTool(2, {10, 0}, {20, 0}));
  ops.AddOperation(ContourWithTool(2, {20, 0}, {30, 0}));
  TScriveGCode writer;
  LoadDefinition(writer, "[Default]\nXYZModal=1\n[Tool_change]\n1=M6[tool]\n");
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  EXPECT_EQ(writer.Lines(), (Lines{"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X10.000 F50", "G0 Z2.000",
                                   "M6 T2", "G0 Z2.000", "G0 X10.000 Y0.000", "G1 Z-1.000 F25", "G1 X20.000 F50",
                                   "G0 Z2.000", "G1 Z-1.000 F25", "G1 X30.000 F50", "G0 Z2.000"}));
  // A tool-change template without [tool] never changes the current tool: the change comes again.
  LoadDefinition(writer, "[Default]\nXYZModal=1\n[Tool_change]\n1=M6\n");
  writer.PostList(ops);
  EXPECT_EQ(std::count(writer.Lines().begin(), writer.Lines().end(), "M6"), 2);
}

TEST(ScriveGCode, NothingToPostAndAFirstOperationWithoutToolpath) {
  TGestioneID ids;
  TOpManager ops(ids);
  TScriveGCode writer;
  EXPECT_EQ(writer.PostList(ops), TPostResult::NoOperations);
  ops.AddOperation(std::make_unique<TOpManagerField>(OpKind::Contour));
  ops.AddOperation(ExampleContour());
  EXPECT_EQ(writer.PostList(ops), TPostResult::NoToolpath);
  EXPECT_EQ(writer.PostOne(ops.Operation(0)), TPostResult::NoToolpath);
  // An operation switched off is skipped, but the program still begins and ends with the first and
  // the last.
  TOpManager second(ids);
  second.AddOperation(ExampleContour());
  second.AddOperation(ContourWithTool(1, {7, 7}, {8, 8}));
  second.Operation(0).Off = true;
  LoadDefinition(writer, "[Start_of_file]\n1=([xrapid])\n[End_of_file]\n1=(end [xrapid])\n");
  ASSERT_EQ(writer.PostList(second), TPostResult::Written);
  EXPECT_EQ(writer.Lines().front(), "( X0.000)");
  EXPECT_EQ(writer.Lines()[2], "G0 X7.000 Y7.000");
  EXPECT_EQ(writer.Lines().back(), "(end  X7.000)");
}

std::unique_ptr<TOpManagerField> DrillOp(std::int32_t code, double top, double z, double increment,
                                         std::vector<TPointXY> holes) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Drill);
  op->Params.Tool.PlungeRate = 25;
  op->Params.ZRapid = 2;
  op->Params.TopStock = top;
  op->Params.DepthTotal = z;
  op->Params.DepthIncrement = increment;
  auto curve = std::make_unique<TCurvaNci>();
  curve->Z = z;
  curve->CycleCode = code;
  for (TPointXY p : holes) AddVertex(*curve, StraightVertex(p));
  op->NcCurves.Add(std::move(curve));
  return op;
}

TEST(ScriveGCode, ExplodedDrilling) {
  // Peck drilling from 0 to -2.5 by 1: pecks to -1, -2 and -2.5, re-entering 0.1 above the last one.
  auto peck = DrillOp(NcCycle::PeckDrilling, 0, -2.5, 1, {{10, 0}});
  EXPECT_EQ(PostOneWith("", *peck), (Lines{"G0 X10.000 Y0.000", "G1 Z-1.000 F25", "G0 Z2.000", "G0 Z-0.900",
                                           "G1 Z-2.000", "G0 Z2.000", "G0 Z-1.900", "G1 Z-2.500", "G0 Z2.000"}));
  // An increment that divides the depth evenly takes no extra peck.
  EXPECT_EQ(PostOneWith("", *DrillOp(NcCycle::PeckDrilling, 0, -2, 1, {{0, 0}})).size(), 6u);
  // Simple drilling, and a second curve that names another cycle: the first curve's cycle counts.
  auto simple = DrillOp(NcCycle::SimpleDrilling, 0, -3, 1, {{1, 1}, {2, 1}});
  auto other = std::make_unique<TCurvaNci>();
  other->Z = -3;
  other->CycleCode = NcCycle::PeckDrilling;
  AddVertex(*other, StraightVertex({3, 1}));
  simple->NcCurves.Add(std::move(other));
  EXPECT_EQ(PostOneWith("", *simple),
            (Lines{"G0 X1.000 Y1.000", "G1 Z-3.000 F25", "G0 Z2.000", "G0 X2.000 Y1.000", "G1 Z-3.000", "G0 Z2.000",
                   "G0 X3.000 Y1.000", "G1 Z-3.000", "G0 Z2.000"}));
  // Omit_Z does not apply to drilling.
  EXPECT_EQ(PostOneWith("[Default]\nOmit_Z=1\n", *simple).size(), 9u);
}

// A hole of diameter 4 about (20,0) bored by a helix: down to 0 at (22,0), half a turn to -0.5, another
// to -1, a full turn at the bottom and back to the centre.
std::unique_ptr<TCurvaNci> BoredHole() {
  auto bore =
      Curve(-1, {StraightVertex({22, 0}), ArcVertex(VertexKind::ArcCCW, {18, 0}, {20, 0}),
                 ArcVertex(VertexKind::ArcCCW, {22, 0}, {20, 0}), ArcVertex(VertexKind::ArcCCW, {18, 0}, {20, 0}),
                 ArcVertex(VertexKind::ArcCCW, {22, 0}, {20, 0}), StraightVertex({20, 0})});
  bore->VertexZ = {0, -0.5, -1, -1, -1, -1};
  return bore;
}

TEST(ScriveGCode, BoredHolesOfADrillingOperationArePostedAsPathsAfterTheDrilledOnes) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Drill);
  op->Params = DrillOp(NcCycle::SimpleDrilling, 0, -3, 1, {})->Params;
  op->Params.Tool.FeedRate = 50;
  op->NcCurves.Add(BoredHole());  // the order of the curves does not matter
  auto holes = Curve(-3, {StraightVertex({1, 1})});
  holes->CycleCode = NcCycle::SimpleDrilling;
  op->NcCurves.Add(std::move(holes));
  const Lines bore{"G0 Z2.000",
                   "G0 X22.000 Y0.000",
                   "G1 Z0.000",
                   "G3 X18.000 Y0.000 Z-0.500 I20.000 J0.000 F50",
                   "G3 X22.000 Y0.000 Z-1.000 I20.000 J0.000",
                   "G3 X18.000 Y0.000 I20.000 J0.000",
                   "G3 X22.000 Y0.000 I20.000 J0.000",
                   "G1 X20.000 Y0.000",
                   "G0 Z2.000"};
  // Without modal words the retract is written again, as between any two curves.
  Lines expected{"G0 X1.000 Y1.000", "G1 Z-3.000 F25", "G0 Z2.000"};
  expected.insert(expected.end(), bore.begin(), bore.end());
  EXPECT_EQ(PostOneWith("", *op), expected);
  // After a canned cycle the retract is written even where the memory holds the feed plane.
  const Lines canned = PostOneWith(
      "[Default]\nXYZModal=1\n[Cycle_1]\nExploded=0\nCycle_def=G81[x][y][ref_height]"
      "[depth]\nCycle_move=[x] [y]\nCycle_cancel=G80\n",
      *op);
  ASSERT_GE(canned.size(), 4u);
  EXPECT_EQ(Lines(canned.begin(), canned.begin() + 4),
            (Lines{"G81 X1.000 Y1.000 R2.000 Z-3.000", "G80", "G0 Z2.000", "G0 X22.000 Y0.000"}));
  // Only bored holes: no cycle at all.
  auto onlyBored = std::make_unique<TOpManagerField>(OpKind::Drill);
  onlyBored->Params = op->Params;
  onlyBored->NcCurves.Add(BoredHole());
  const Lines alone = PostOneWith("[Cycle_1]\nRefused=no drilling here\n", *onlyBored);
  EXPECT_EQ(alone[2], "G1 Z0.000 F25");
  EXPECT_EQ(Lines(alone.begin() + 3, alone.end()), Lines(bore.begin() + 3, bore.end()));
  // A curve without heights is drilled whatever its code, as before.
  auto plain = DrillOp(NcCycle::None, 0, -3, 1, {{1, 1}});
  EXPECT_EQ(PostOneWith("", *plain), (Lines{"G0 X1.000 Y1.000", "G1 Z-3.000 F25", "G0 Z2.000"}));
}

TEST(ScriveGCode, APeckIncrementOfZeroOrAHoleWithoutDepthDrillsOnce) {
  struct TCase {
    double top, z, increment;
    Lines expected;
  };
  const TCase cases[] = {
      {0, -2, 0, {"G0 X0.000 Y0.000", "G1 Z-2.000 F25", "G0 Z2.000"}},
      {0, 0, 0, {"G0 X0.000 Y0.000", "G1 Z0.000 F25", "G0 Z2.000"}},
      {0, 1, 0.5, {"G0 X0.000 Y0.000", "G1 Z1.000 F25", "G0 Z2.000"}},
      {0, -0.5, 1, {"G0 X0.000 Y0.000", "G1 Z-0.500 F25", "G0 Z2.000"}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PostOneWith("", *DrillOp(NcCycle::PeckDrilling, c.top, c.z, c.increment, {{0, 0}})), c.expected)
        << c.z << " by " << c.increment;
  // An increment that would take millions of pecks is refused, not written.
  TScriveGCode writer;
  EXPECT_THROW(writer.PostOne(*DrillOp(NcCycle::PeckDrilling, 0, -10, 1e-9, {{0, 0}})), ENcWriteError);
}

TEST(ScriveGCode, CannedCyclesWriteTheirLinesWithModalHoles) {
  auto op = DrillOp(NcCycle::PeckDrilling, 0, -2.5, 1, {{10, 0}, {20, 0}, {20, 5}});
  const auto definition = [](const std::string& move) {
    return "[Default]\nXYZModal=1\n[Block Numbering]\nOutputSeq=1\n"
           "[Cycle_2]\nExploded=0\nCycle_def=G83[x][y][depth][ref_height][peck_increment][feedplunge]\n"
           "Cycle_cancel=G80\nCycle_move=" +
           move + "\n";
  };
  // The first hole is drilled by the definition line; its own line would be all modal and is left out,
  // block number and all. Text outside the brackets of a hole line is dropped.
  EXPECT_EQ(PostOneWith(definition("[n] G99 [x] [y]"), *op),
            (Lines{"G83 X10.000 Y0.000 Z-2.500 R2.000 Q1.000 F25", "N1 X20.000", "N2 Y5.000", "G80"}));
  // Without [n] the hole lines have no number.
  EXPECT_EQ(PostOneWith(definition("[x][y]"), *op)[1], "X20.000");
}

TEST(ScriveGCode, ACycleTheDefinitionCannotWriteIsRefused) {
  TScriveGCode writer;
  // A drilling curve without a known cycle code is drilled with a plain feed, as the simple cycle.
  const auto simple = writer.PostOne(*DrillOp(NcCycle::SimpleDrilling, 0, -1, 0, {{0, 0}}), 3);
  const Lines plain = writer.Lines();
  for (std::int32_t code : {NcCycle::None, 84, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(writer.PostOne(*DrillOp(code, 0, -1, 0, {{0, 0}}), 3), simple) << code;
    EXPECT_EQ(writer.Lines(), plain) << code;
  }
  // A canned cycle without the line that drills each hole.
  LoadDefinition(writer, "[Cycle_1]\nExploded=0\nCycle_def=G81\n");
  EXPECT_THROW(writer.PostOne(*DrillOp(NcCycle::SimpleDrilling, 0, -1, 0, {{0, 0}})), ENcWriteError);
}

TEST(ScriveGCode, FourAxisVerticesBecomeAnAngleAndARadius) {
  auto op = std::make_unique<TOpManagerField>(OpKind::FourAxis);
  op->NcCurves.Add(
      Curve(0, {StraightVertex({0, 10}), StraightVertex({10, 0}), StraightVertex({-10, 0}), StraightVertex({0, -4})}));
  const Lines expected{"C-90.000 X10.000", "C0.000 X10.000", "C-180.000 X10.000", "C-270.000 X4.000"};
  // Posting it alone uses the four-axis writer too.
  EXPECT_EQ(PostOneWith("", *op), expected);
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(std::move(op));
  TScriveGCode writer;
  writer.PostList(ops);
  EXPECT_EQ(writer.Lines(), expected);
  // No scale on the rotary word; trailing zeros go.
  EXPECT_EQ(PostOneWith("[Rotary Axis]\nPref=A\n[Default]\nDelZero=1\n[X Axis]\nScale=2\n", ops.Operation(0))[0],
            "A-90. X20.");
}

TEST(ScriveGCode, TheDialects) {
  auto op = ExampleContour();
  EXPECT_EQ(PostOneWith("[Default]\nDialect=HEI\n[Feed]\nRapid=FMAX\n[GCode]\nRapid=L\nLinear=L\nCircular_CW=DR-\n"
                        "Circular_CCW=DR+\n[ArcDef]\nIPref=X\nJPref=Y\n",
                        *op),
            (Lines{"L Z2.000 FMAX", "L X0.000 Y0.000 FMAX", "L Z-1.000 F25", "L X0.000 Y5.000 F50", "CC X5.000 Y5.000",
                   "C X5.000 Y10.000 DR+", "L Z2.000 FMAX"}));
  EXPECT_EQ(PostOneWith("[Default]\nDialect=XIL\n[GCode]\nXILSuffix_CW=G=2\nXILSuffix_CCW=G=3\n", *op),
            (Lines{"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z-1.000 F25", "G1 X0.000 Y5.000 F50",
                   "G3 X5.000 Y10.000 I5.000 J5.000 G=3", "G0 Z2.000"}));
  // ShopBot: a two-axis command when both coordinates change, single-axis words otherwise; after an
  // arc the memory knows where the arc ended.
  AddVertex(op->NcCurves[0], StraightVertex({0, 10}));
  EXPECT_EQ(PostOneWith("[Default]\nDialect=SBO\nSpaces=0\nXYZModal=1\n[ShopBot]\nSBO_XYPref=,\n[X Axis]\nPref=,\n"
                        "[Y Axis]\nPref=,,\n[Z Axis]\nPref=,,,\n[GCode]\nRapid=J3\nLinear=M3\nCircular_CW=,T,1\n"
                        "Circular_CCW=,T,-1\n[ArcDef]\nIPref=,\nJPref=,\nArcCenter=2\n",
                        *op),
            (Lines{"J3,,,2.000", "J3,0.000,0.000", "M3,,,-1.000", "M3,,5.000", "CG,,5.000,10.000,5.000,0.000,T,-1",
                   "M3,0.000", "J3,,,2.000"}));
  // An unknown dialect is written as ISO.
  EXPECT_EQ(PostOneWith("[Default]\nDialect=iso\n", *ExampleContour()), ExampleProgram);
}

// The example with heights along it: down to 0 at the start, a ramp to -0.5 and a helical quarter turn
// to -1.
std::unique_ptr<TOpManagerField> RampedExample() {
  auto op = ExampleContour();
  op->NcCurves[0].VertexZ = {0, -0.5, -1};
  return op;
}

const char* const HeidenhainIni =
    "[Default]\nDialect=HEI\n[Feed]\nRapid=FMAX\n[GCode]\nRapid=L\nLinear=L\nCircular_CW=DR-\nCircular_CCW=DR+\n"
    "[ArcDef]\nIPref=X\nJPref=Y\n";
const char* const ShopBotIni =
    "[Default]\nDialect=SBO\nSpaces=0\nXYZModal=1\n[ShopBot]\nSBO_XYPref=,\nSBO_XYZPref=,\n[X Axis]\nPref=,\n"
    "[Y Axis]\nPref=,,\n[Z Axis]\nPref=,,,\n[GCode]\nRapid=J3\nLinear=M3\nCircular_CW=,T,1\nCircular_CCW=,T,-1\n"
    "[ArcDef]\nIPref=,\nJPref=,\nArcCenter=2\n";

TEST(ScriveGCode, ACurveThatMovesInZRampsAndTurnsHelicesWhereTheDialectSaysThem) {
  // Heights equal to Z everywhere post exactly as the flat curve.
  auto flat = ExampleContour();
  flat->NcCurves[0].VertexZ = {-1, -1, -1};
  EXPECT_EQ(PostOneWith("", *flat), ExampleProgram);

  const auto op = RampedExample();
  // The plunge goes to the first vertex's height; the ramp and the helix carry their Z.
  EXPECT_EQ(PostOneWith("", *op),
            (Lines{"G0 Z2.000", "G0 X0.000 Y0.000", "G1 Z0.000 F25", "G1 X0.000 Y5.000 Z-0.500 F50",
                   "G3 X5.000 Y10.000 Z-1.000 I5.000 J5.000", "G0 Z2.000"}));
  EXPECT_EQ(PostOneWith("[Default]\nXYZModal=1\n[ArcDef]\nArcOutput=1\n", *op)[4], "G3 X5.000 Y10.000 Z-1.000 R5.000");
  EXPECT_EQ(PostOneWith("[Default]\nDialect=XIL\n[GCode]\nXILSuffix_CW=G=2\nXILSuffix_CCW=G=3\n", *op)[4],
            "G3 X5.000 Y10.000 Z-1.000 I5.000 J5.000 G=3");
  // Incremental: the Z word is the change.
  EXPECT_EQ(PostOneWith("[Default]\nIncremental_mode=1\nXYZModal=1\n", *op),
            (Lines{"G0 Z2.000", "G1 Z-2.000 F25", "G1 Y5.000 Z-0.500 F50", "G3 X5.000 Y5.000 Z-0.500 I5.000 J5.000",
                   "G0 Z3.000"}));
  // The laser's definition has no Z at all: the path posts flat.
  const Lines noZ = PostOneWith("[Default]\nOmit_Z=1\n", *op);
  EXPECT_TRUE(std::none_of(noZ.begin(), noZ.end(), [](const std::string& l) { return l.find('Z') != l.npos; }));

  // Conversational and ShopBot ramps name Z on the straight move.
  const Lines hei = PostOneWith(HeidenhainIni, *op);
  EXPECT_EQ(Lines(hei.begin(), hei.begin() + 4),
            (Lines{"L Z2.000 FMAX", "L X0.000 Y0.000 FMAX", "L Z0.000 F25", "L X0.000 Y5.000 Z-0.500 F50"}));
  const Lines sbo = PostOneWith(ShopBotIni, *op);
  EXPECT_EQ(Lines(sbo.begin(), sbo.begin() + 4),
            (Lines{"J3,,,2.000", "J3,0.000,0.000", "M3,,,0.000", "M3,0.000,5.000,-0.500"}));
}

// The points (X, Y, Z) of the lines from the given one on, read with pattern (three numbers).
std::vector<std::array<double, 3>> PointsOf(const Lines& lines, std::size_t from, const std::regex& pattern) {
  std::vector<std::array<double, 3>> points;
  for (std::size_t i = from; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, pattern)) break;
    points.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
  }
  return points;
}

TEST(ScriveGCode, AHelixTheDialectCannotSayGoesAsLinesWithinTheChainTolerance) {
  const auto op = RampedExample();
  struct Row {
    const char* Ini;
    std::regex Pattern;
  };
  const Row rows[] = {
      {HeidenhainIni, std::regex(R"(L X(\S+) Y(\S+) Z(\S+)( F50)?)")},
      {ShopBotIni, std::regex(R"(M3,([^,]+),([^,]+),([^,]+))")},
  };
  for (const Row& row : rows) {
    const Lines lines = PostOneWith(row.Ini, *op);
    // After the ramp: lines to the arc's end, each point on the circle about (5,5) of radius 5, Z linear
    // in the angle, and no chord farther from the arc than the chain tolerance (0.002).
    const auto points = PointsOf(lines, 4, row.Pattern);
    ASSERT_GT(points.size(), 10u) << row.Ini;
    EXPECT_EQ(lines.size(), 4 + points.size() + 1);
    EXPECT_EQ(points.back(), (std::array<double, 3>{5, 10, -1}));
    // The arc turns counter-clockwise from (0,5) to (5,10): three quarters of a turn, from pi to 5 pi / 2.
    double lastAngle = std::numbers::pi;
    for (const auto& p : points) {
      double angle = std::atan2(p[1] - 5, p[0] - 5);
      while (angle < lastAngle - 1e-9) angle += 2 * std::numbers::pi;
      EXPECT_NEAR(std::hypot(p[0] - 5, p[1] - 5), 5, 0.001);
      EXPECT_NEAR(p[2], -0.5 - 0.5 * (angle - std::numbers::pi) / (1.5 * std::numbers::pi), 0.001);
      EXPECT_LE(5 * (1 - std::cos((angle - lastAngle) / 2)), 0.002 + 0.001);
      lastAngle = angle;
    }
  }
}

TEST(ScriveGCode, NamesCannotEndTheirCommentEarly) {
  auto op = ExampleContour();
  TScriveGCode writer;
  writer.SetPostingOperation(op.get());
  struct TCase {
    const char* ini;
    const char* name;
    const char* file;
    const char* expected;
  };
  const TCase cases[] = {
      {"", "Cut) G0 Z-50 (", "a)b(c.nc", "(CUT  G0 Z-50  ) (A B C.NC)"},
      {"", "mill\nG0 Z-50", "x\r.nc", "(MILL G0 Z-50) (X .NC)"},
      {"[Default]\nStartComment=;\nEndComment=\n", "a;b", "p;q.h", ";A B ;P Q.H"},
      {"[Default]\nStartComment=MSG(\nEndComment=)\n", "msg(x)", "f.nc", "MSG( SG(X ) MSG(F.NC)"},
  };
  for (const TCase& c : cases) {
    LoadDefinition(writer, c.ini);
    op->Params.Tool.ToolName = c.name;
    writer.SetOutputFile(c.file);
    writer.ClearLines();
    writer.ExpandTemplate({"[toolname][progname]"}, TAVertice{});
    EXPECT_EQ(writer.Lines(), Lines{c.expected}) << c.name;
  }
}

TEST(ScriveGCode, DamagedNumbersAreRefused) {
  auto op = ExampleContour();
  op->NcCurves[0].Vertices[1].Point.X = std::numeric_limits<double>::quiet_NaN();
  TScriveGCode writer;
  EXPECT_THROW(writer.PostOne(*op), ENcWriteError);
  op = ExampleContour();
  op->Params.Tool.FeedRate = std::numeric_limits<double>::infinity();
  EXPECT_THROW(writer.PostOne(*op), ENcWriteError);
}

TEST(ScriveGCode, TheUsersLocaleDoesNotReachTheProgram) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  auto op = ExampleContour();
  op->Params.Tool.Diameter = 6.5;
  const Lines lines = PostOneWith("[Start_of_file]\n1=[tool_info]\n[X Axis]\nScale=1.5\n", *op);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(lines[0], "(TLDIA=6.5)");
  EXPECT_EQ(lines[5], "G3 X7.500 Y10.000 I7.500 J5.000");
}

// A V-bit's comment carries its angle (and a flat tip's width) after the diameter; any other tool, and a
// conical one without a valid angle, keeps the diameter alone. The reader takes all of them back.
TEST(ScriveGCode, ToolInformationOfAVBitCarriesItsAngle) {
  struct TCase {
    std::int32_t Type;
    double Angle;
    double Flat;
    const char* Expected;
  };
  const TCase cases[] = {
      {ToolType::Conical, 60, 0, "(TLDIA=6 TLANG=60)"},
      {ToolType::Conical, 90, 0.2, "(TLDIA=6 TLANG=90 TLFLAT=0.2)"},
      {ToolType::Conical, 0, 0, "(TLDIA=6)"},
      {ToolType::Conical, 180, 0, "(TLDIA=6)"},
      {ToolType::Flat, 60, 0, "(TLDIA=6)"},
  };
  for (const TCase& c : cases) {
    auto op = ExampleContour();
    op->Params.Tool.Diameter = 6;
    op->Params.Tool.ToolType = c.Type;
    op->Params.Tool.Angle = c.Angle;
    op->Params.Tool.FlatDiameter = c.Flat;
    const Lines lines = PostOneWith("[Start_of_file]\n1=[tool_info]\n", *op);
    EXPECT_EQ(lines[0], c.Expected);
    TLeggeGCode reader;
    ASSERT_TRUE(reader.ParseLine(lines[0]));
    EXPECT_EQ(reader.Block().Result, ReadResult::ToolInfo);
    EXPECT_DOUBLE_EQ(reader.State().ToolDiameter, 6);
    const bool cone = c.Type == ToolType::Conical && c.Angle > 0 && c.Angle < 180;
    EXPECT_DOUBLE_EQ(reader.State().ToolAngle, cone ? c.Angle : 0) << c.Expected;
    EXPECT_DOUBLE_EQ(reader.State().ToolFlatDiameter, c.Flat) << c.Expected;
  }
}

TEST(ScriveGCode, TheProgramFileHasCrLfLineEnds) {
  test::TTempDir dir;
  TScriveGCode writer;
  writer.PostOne(*ExampleContour());
  const std::string file = dir.File("part.nc");
  writer.SaveProgram(file);
  EXPECT_EQ(ReadWholeFile(file),
            "G0 Z2.000\r\nG0 X0.000 Y0.000\r\nG1 Z-1.000 F25\r\nG1 X0.000 Y5.000 F50\r\n"
            "G3 X5.000 Y10.000 I5.000 J5.000\r\nG0 Z2.000\r\n");
  WriteFileAtomically(dir.File("plain"), "x");
  EXPECT_THROW(writer.SaveProgram(dir.File("plain/part.nc")), EStreamError);
}

}  // namespace
}  // namespace vorlan

// Laser programs as the controls read them: a plate with a round hole cut with a kerf and filled, posted
// with GRBL_laser, passes GRBL 1.1's word list with the power said once per run and never on a move that
// crosses the hole; posted with LinuxCNC_laser, LinuxCNC's own interpreter reads it cleanly, its cut
// leaves the part at the drawing's size, and no rapid move runs with the beam on. A definition without a
// laser power word refuses the operations before it writes a line.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "Rs274Run.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "nc/GrblWords.h"
#include "nc/ScriveGCode.h"
#include "platform/Folders.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> RectChain(double x0, double y0, double x1, double y1) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : std::vector<TPointXY>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  return chain;
}

std::unique_ptr<TCatena> CircleChain(double cx, double cy, double r) {
  auto chain = std::make_unique<TCatena>();
  AddVertex(*chain, StraightVertex(MakeXY(cx + r, cy)));
  AddVertex(*chain, ArcVertex(VertexKind::ArcCCW, MakeXY(cx - r, cy), MakeXY(cx, cy)));
  AddVertex(*chain, ArcVertex(VertexKind::ArcCCW, MakeXY(cx + r, cy), MakeXY(cx, cy)));
  chain->Closed = true;
  return chain;
}

// The plate: 40 x 30 with a hole of diameter 10 about (20, 15).
std::unique_ptr<TOpManagerField> LaserOp(std::uint8_t kind) {
  auto op = std::make_unique<TOpManagerField>(kind);
  TDatiUtensile beam;
  beam.ToolNumber = 1;
  beam.ToolName = "Diode";
  beam.FeedRate = 1500;
  beam.Coolant = true;
  NewOperationParams(op->Params, kind, beam);
  op->Chains.Add(RectChain(0, 0, 40, 30));
  op->Chains.Add(CircleChain(20, 15, 5));
  op->Laser.Kerf = kind == OpKind::LaserCut ? 0.2 : 0;
  op->Laser.Power = kind == OpKind::LaserCut ? 90 : 35;
  op->Laser.Interval = 0.5;
  op->Laser.Overscan = 1;
  ComputeToolpath(*op);
  return op;
}

std::vector<std::string> Post(const char* definition, const TOpManager& ops) {
  TScriveGCode writer;
  EXPECT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, definition), 0.0001));
  writer.SetOutputFile("plate.nc");
  EXPECT_EQ(writer.PostList(ops), TPostResult::Written);
  return writer.Lines();
}

// A word's number in the line, if the line has the word.
std::optional<double> Word(const std::string& line, char letter) {
  static const std::regex word(R"(([A-Z])([-+]?[0-9]*\.?[0-9]+))");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it)
    if ((*it)[1].str()[0] == letter && (it->position() == 0 || line[std::size_t(it->position()) - 1] == ' '))
      return std::stod((*it)[2]);
  return std::nullopt;
}

TEST(LaserProgram, GrblLaserReadsCleanWithOnePowerWordPerRunAndTheBeamOffOverTheHole) {
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(LaserOp(OpKind::LaserFill));
  ops.AddOperation(LaserOp(OpKind::LaserCut));
  const std::vector<std::string> lines = Post("GRBL_laser", ops);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  for (const TGrblRefusal& refusal : CheckGrblProgram(text))
    ADD_FAILURE() << "line " << refusal.Line << " (" << lines[std::size_t(refusal.Line - 1)] << "): " << refusal.Reason;
  EXPECT_NE(text.find("M4 S0\n"), std::string::npos);
  EXPECT_NE(text.find("M8\n"), std::string::npos);  // air assist

  double s = 0, x = 0, y = 0;
  int burningMoves = 0;
  for (const std::string& line : lines) {
    if (line[0] == '(') continue;
    EXPECT_FALSE(Word(line, 'Z')) << line;
    const std::optional<double> power = Word(line, 'S');
    // A power word only where the power changes.
    if (power && line.find('M') == std::string::npos) {
      EXPECT_NE(*power, s) << line;
    }
    if (power) s = *power;
    const double toX = Word(line, 'X').value_or(x), toY = Word(line, 'Y').value_or(y);
    const bool feed = line.rfind("G1", 0) == 0 || line.rfind("G2", 0) == 0 || line.rfind("G3", 0) == 0;
    // The fill burns at 35 % of 1000, the cut after it at 90 %.
    if (feed && s == 350 && line.rfind("G1", 0) == 0 && y == toY) {
      ++burningMoves;
      // A burning scan move lies beside the hole, never across it.
      const double half = std::abs(y - 15) < 5 ? std::sqrt(25 - (y - 15) * (y - 15)) : 0;
      const double lo = std::min(x, toX), hi = std::max(x, toX);
      if (half > 0) {
        EXPECT_TRUE(hi <= 20 - half + 0.01 || lo >= 20 + half - 0.01) << line;
      }
    }
    x = toX;
    y = toY;
  }
  // One move per burning stretch: 60 lines, 20 of them split by the hole.
  EXPECT_EQ(burningMoves, 60 + 20);
}

TEST(LaserProgram, LinuxCncLaserReadsCleanInRs274AndTheCutLeavesThePartAtItsSize) {
  if (!std::filesystem::exists(test::Rs274)) GTEST_SKIP() << "LinuxCNC's rs274 is not installed";
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(LaserOp(OpKind::LaserCut));
  ops.AddOperation(LaserOp(OpKind::LaserFill));
  const std::vector<std::string> lines = Post("LinuxCNC_laser", ops);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const test::TInterpreted run = test::Interpret(lines, text, false);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(run.Errors, "");

  // The cut's pieces: those before the first scan line of the fill (which starts at the overscan, -1).
  TPointXY low = MakeXY(HUGE_VAL, HUGE_VAL), high = MakeXY(-HUGE_VAL, -HUGE_VAL);
  double holeMin = HUGE_VAL, holeMax = 0;
  double s = 0;
  bool cutting = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (const auto power = Word(line, 'S')) s = *power;
    const auto pieces = run.Pieces.find(int(i));
    if (pieces == run.Pieces.end()) continue;
    for (const test::TPiece& p : pieces->second) {
      // With M3 the beam burns at the S in force on every move: rapids run at S0.
      if (p.Kind == 'r') {
        EXPECT_EQ(s, 0) << line;
      }
      EXPECT_EQ(p.Z, 0) << line;
      if (p.Kind == 'r' && p.X < 0) cutting = false;
      if (!cutting || p.Kind == 'r') continue;
      EXPECT_EQ(s, 900) << line;
      const double fromCentre = std::hypot(p.X - 20, p.Y - 15);
      if (fromCentre < 6) {
        holeMin = std::min(holeMin, fromCentre);
        holeMax = std::max(holeMax, fromCentre);
      } else {
        low = MakeXY(std::min(low.X, p.X), std::min(low.Y, p.Y));
        high = MakeXY(std::max(high.X, p.X), std::max(high.Y, p.Y));
      }
    }
  }
  // The program's path and the kerf give the part's size within 0.01 of the drawing.
  const double kerf = 0.2;
  EXPECT_NEAR(high.X - low.X - kerf, 40, 0.01);
  EXPECT_NEAR(high.Y - low.Y - kerf, 30, 0.01);
  EXPECT_NEAR(2 * holeMin + kerf, 10, 0.01);
  EXPECT_NEAR(2 * holeMax + kerf, 10, 0.01);
  EXPECT_FALSE(cutting) << "the fill was not found after the cut";
}

TEST(LaserProgram, ADefinitionWithoutALaserPowerWordRefusesTheOperationAndWritesNothing) {
  for (const std::uint8_t kind : {OpKind::LaserCut, OpKind::LaserFill, OpKind::LaserImage}) {
    TGestioneID ids;
    TOpManager ops(ids);
    ops.AddOperation(LaserOp(kind));
    TScriveGCode writer;
    ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_mm"), 0.0001));
    try {
      writer.PostList(ops);
      ADD_FAILURE() << "posted a laser operation without a laser power word";
    } catch (const ENcWriteError& e) {
      EXPECT_NE(std::string(e.what()).find("laser power word"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(writer.Lines().empty());
    EXPECT_THROW(writer.PostOne(ops.Operation(0)), ENcWriteError);
    EXPECT_TRUE(writer.Lines().empty());
  }
  // Bad settings are refused by the laser definitions too.
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(LaserOp(OpKind::LaserCut));
  ops.Operation(0).Laser.Power = 101;
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
  EXPECT_THROW(writer.PostList(ops), ENcWriteError);
  EXPECT_TRUE(writer.Lines().empty());
}

}  // namespace
}  // namespace vorlan

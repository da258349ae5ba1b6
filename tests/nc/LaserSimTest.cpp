// The simulation of laser programs: the power each move burns with (S, M3/M4/M5, no burn at rapid or
// S0), the burn lengths and the time with the overscan, the burn grid against a plain check of every
// cell, the painting of burns in greys, and a program played from a stream as from a text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Vector2D.h"
#include "nc/SimBurn.h"
#include "nc/SimPainter.h"
#include "nc/Simulatore2D.h"
#include "nc/TimeEstimate.h"
#include "platform/Stream.h"
#include "support/NcTestSupport.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

// A move of the beam from one point to another at a power (0 to 1).
TSimMove BeamMove(TPointXY from, TPointXY to, double power, TSimMoveKind kind = TSimMoveKind::Feed) {
  TSimMove move;
  move.Kind = kind;
  move.From = from;
  move.To = to;
  move.Power = power;
  return move;
}

TPostProcessor LaserDefinition(int powerMax = 1000) {
  TPostProcessor definition;
  EXPECT_TRUE(definition.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
  definition.PowerMax = powerMax;
  return definition;
}

struct TLaserSim {
  TLeggeGCode Reader;
  TSimulatore2D Sim{Reader};
  std::vector<TSimMove> Moves;
  TSimMoveListener Recorder{[this](const TSimMove& m) { Moves.push_back(m); }};

  explicit TLaserSim(TPostProcessor definition) {
    Reader.SetDefinition(std::move(definition));
    Sim.StartSession(0);
    Sim.AddSink(Recorder);
  }
};

TEST(LaserSimulation, MovesCarryThePowerTheBeamBurnsWith) {
  struct TCase {
    const char* Line;
    double Power;  // of the move the line makes; -1 for a line without a move
  };
  const std::vector<TCase> cases{
      {"G1 X1 F1000 S500", 0},  // the beam is not on yet
      {"M4 S500", -1},
      {"G0 X2", 0},  // a rapid never burns
      {"G1 X3", 0.5},
      {"S0", -1},
      {"G1 X4", 0},        // S0 does not burn
      {"G1 X5 S1000", 1},  // the S of the move's own line
      {"M5", -1},
      {"G1 X6", 0},
      {"M3 S250 G1 X7", 0.25},  // the beam is switched on before the move
      {"G2 X9 Y0 R1", 0.25},
      {"G1 X10 S2000", 1},  // clamped to full power
      {"M30", -1},
      {"G1 X11", 0},
  };
  std::string program;
  for (const TCase& c : cases) program += std::string(c.Line) + "\n";
  TLaserSim laser(LaserDefinition());
  laser.Sim.PlayText(program);
  std::size_t move = 0;
  for (std::size_t line = 0; line < cases.size(); ++line) {
    if (cases[line].Power < 0) continue;
    SCOPED_TRACE(cases[line].Line);
    ASSERT_LT(move, laser.Moves.size());
    EXPECT_EQ(laser.Moves[move].Line, static_cast<int>(line));
    EXPECT_DOUBLE_EQ(laser.Moves[move].Power, cases[line].Power);
    ++move;
  }
  EXPECT_EQ(move, laser.Moves.size());
  EXPECT_EQ(laser.Sim.Counts().Burn, 5);

  // A definition without a laser power word burns nothing, whatever its spindle does; a reset switches
  // the beam off.
  TPostProcessor router = LaserDefinition(0);
  TLaserSim mill(router);
  mill.Sim.PlayText("M3 S10000\nG1 X5 F500\n");
  ASSERT_EQ(mill.Moves.size(), 1u);
  EXPECT_EQ(mill.Moves[0].Power, 0);
  EXPECT_FALSE(mill.Sim.Laser());
  // A control without a laser mode burns on rapids too, at the S in force.
  TPostProcessor linuxCnc;
  ASSERT_TRUE(linuxCnc.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "LinuxCNC_laser"), 0.0001));
  ASSERT_TRUE(linuxCnc.LaserRapidOff);
  TLaserSim noLaserMode(linuxCnc);
  noLaserMode.Sim.PlayText("M3 S500\nG0 X5\nG0 X6 S0\nG1 X7 F900 S250\n");
  ASSERT_EQ(noLaserMode.Moves.size(), 3u);
  EXPECT_DOUBLE_EQ(noLaserMode.Moves[0].Power, 0.5);
  EXPECT_TRUE(noLaserMode.Moves[0].Burns());
  EXPECT_EQ(noLaserMode.Moves[1].Power, 0);
  EXPECT_DOUBLE_EQ(noLaserMode.Moves[2].Power, 0.25);

  laser.Sim.PlayText("M4 S100\n");
  EXPECT_TRUE(laser.Sim.BeamOn);
  laser.Sim.Reset();
  EXPECT_FALSE(laser.Sim.BeamOn);
}

TEST(LaserSimulation, TheTimeCountsTheOverscanAndTheBurnLengthDoesNot) {
  // One scan line of 10 mm burnt at 600 mm/min with 2 mm of overscan at each end, the beam off there, and
  // a rapid back: the overscan is run at feed and counted in the time.
  const std::string program = "G0 X-2 Y0\nM4 S0\nG1 X0 F600\nG1 X4 S800\nG1 X10 S400\nG1 X12 S0\nG0 X-2\nM5\nM30\n";
  const TSimCounts counts = EstimateProgramText(LaserDefinition(), program, 0.0001);
  EXPECT_DOUBLE_EQ(counts.FeedLength, 14);
  EXPECT_DOUBLE_EQ(counts.BurnLength, 10);
  EXPECT_EQ(counts.Burn, 2);
  EXPECT_NEAR(counts.FeedMinutes, 14.0 / 600, 1e-12);
  EXPECT_NEAR(counts.RapidMinutes, (2 + 14) / 6000.0, 1e-12);
}

// Whether the band of a beam of half width h along from-to covers p, straight from the definition.
bool OnBand(const TPointXY& from, const TPointXY& to, double h, const TPointXY& p) {
  const double length = DistanceXY(from, to);
  const TPointXY u = length > 0 ? ScaleXY(SubXY(to, from), 1 / length) : TPointXY{1, 0};
  const TPointXY a = length > 0 ? from : TPointXY{from.X - h, from.Y};
  const double along = length > 0 ? length : 2 * h;
  const TPointXY d = SubXY(p, a);
  const double t = d.X * u.X + d.Y * u.Y;
  const double s = -d.X * u.Y + d.Y * u.X;
  if (t >= -1e-9 && t < along - 1e-9 && std::fabs(s) <= h + 1e-9) return true;
  return DistanceXY(p, from) < h - 1e-9 || DistanceXY(p, to) < h - 1e-9;
}

TEST(LaserSimulation, TheBurnGridMarksTheCellsUnderTheBeam) {
  struct TCase {
    TPointXY From, To;
    double Spot;
  };
  // Across, up, slanted both ways, a dot, one leaving the grid, and spots below and above the cell.
  const std::vector<TCase> cases{
      {{0.2, 1.25}, {3.8, 1.25}, 0.25}, {{1.1, 0.1}, {1.1, 4.0}, 0.5}, {{0.3, 0.4}, {4.6, 3.1}, 0.3},
      {{4.2, 0.3}, {0.7, 4.4}, 0.6},    {{2.0, 2.0}, {2.0, 2.0}, 0.5}, {{-1, 2.6}, {9, 2.6}, 0.2},
      {{0.5, 0.5}, {4.5, 4.5}, 0.05},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From.X << "," << c.From.Y << " " << c.To.X << "," << c.To.Y);
    TSimBurnRaster grid({0, 0}, 0.25, 20, 20, c.Spot);
    grid.Moved(BeamMove(c.From, c.To, 0.6), {});
    const double h = std::max(c.Spot, 0.25) / 2;
    int burnt = 0;
    for (int row = 0; row < grid.Rows(); ++row)
      for (int col = 0; col < grid.Cols(); ++col) {
        const bool expected = OnBand(c.From, c.To, c.Spot > 0 ? c.Spot / 2 : h, grid.CellCentre(col, row));
        ASSERT_EQ(grid.Darkness(col, row), expected ? 153 : 0) << col << " " << row;
        burnt += expected;
      }
    EXPECT_GT(burnt, 0);
    EXPECT_EQ(grid.BurntCells(), burnt);
  }
}

TEST(LaserSimulation, TheBurnGridKeepsTheStrongestBurnAndIgnoresWhatDoesNotBurn) {
  TSimBurnRaster grid({0, 0}, 1, 4, 2, 1);
  TSimMove move = BeamMove({0, 0.5}, {4, 0.5}, 1);
  grid.Moved(move, {});
  move.Power = 0.2;
  grid.Moved(move, {});  // a weaker pass over it leaves it as dark as before
  move.From = {0, 1.5};
  move.Kind = TSimMoveKind::Hole;
  move.Power = 1;
  grid.Moved(move, {});  // a hole never burns, whatever it carries
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(grid.Darkness(col, 0), 255);
    EXPECT_EQ(grid.Darkness(col, 1), 0);
  }
  // An arc burns a ring of the spot's width in chords a quarter cell off the arc: every burnt centre is
  // within the half spot and that of the radius, every centre well inside it is burnt.
  TSimBurnRaster ring({-5, -5}, 0.1, 100, 100, 0.2);
  TSimMove arc;
  arc.Kind = TSimMoveKind::Arc;
  arc.From = {3, 0};
  arc.To = {3, 0};
  arc.Centre = {0, 0};
  arc.Power = 0.5;
  ring.Moved(arc, {});
  int count = 0;
  for (int row = 0; row < 100; ++row)
    for (int col = 0; col < 100; ++col) {
      const double r = DistanceXY(ring.CellCentre(col, row), {0, 0});
      if (ring.Darkness(col, row) > 0) {
        EXPECT_NEAR(r, 3, 0.1 + 0.03);
        ++count;
      } else {
        EXPECT_TRUE(std::fabs(r - 3) > 0.1 - 0.03);
      }
    }
  EXPECT_NEAR(count, 2 * 3.14159265 * 3 * 0.2 / 0.01, 20);  // the ring's area in cells
  ring.Restarted();
  EXPECT_EQ(ring.BurntCells(), 0);
}

TEST(LaserSimulation, TheBurnGridSavesAsAPictureWithItsTopRowFirst) {
  TSimBurnRaster grid({0, 0}, 1, 3, 2, 1);
  grid.Moved(BeamMove({0, 1.5}, {2, 1.5}, 1), {});
  const std::string file = testing::TempDir() + "laser-burn.pgm";
  grid.SavePgm(file);
  const std::string bytes = ReadWholeFile(file);
  EXPECT_EQ(bytes, std::string("P5\n3 2\n255\n") + std::string("\x00\x00\xff\xff\xff\xff", 6));
  std::remove(file.c_str());
}

TEST(LaserSimulation, SolidPaintsBurnsInGreysAsDarkAsTheirPower) {
  TSimPaintOptions options;
  options.Laser = true;
  options.Solid = true;
  options.ToolRadius = 0.1;
  TMatrix2D view = IdentityMatrix2D;
  view.M[0][0] = view.M[1][1] = 100;
  const TSimMove burn = BeamMove({0, 0}, {10, 0}, 0.25);
  const TSimMove off = BeamMove({0, 0}, {10, 0}, 0);
  const TSimMove rapid = BeamMove({0, 0}, {10, 0}, 0, TSimMoveKind::Rapid);

  test::TRecordingCanvas canvas;
  PaintSimMove(canvas, view, burn, options);
  PaintSimMove(canvas, view, off, options);
  PaintSimMove(canvas, view, rapid, options);
  const auto bands = canvas.CallsOf("Polygon");
  ASSERT_EQ(bands.size(), 2u);  // the rapid is not drawn
  EXPECT_EQ(bands[0].Brush.Color, RGBColor(191, 191, 191));
  EXPECT_EQ(bands[1].Brush.Color, ColorWhite);
  // Square ends: the band is the move's length and the spot's width, nothing more.
  int xMin = 1 << 30, xMax = -xMin, yMin = xMin, yMax = -xMin;
  for (const TScreenPoint& p : bands[0].Points) {
    xMin = std::min(xMin, p.X);
    xMax = std::max(xMax, p.X);
    yMin = std::min(yMin, p.Y);
    yMax = std::max(yMax, p.Y);
  }
  EXPECT_EQ(xMax - xMin, 1000);
  EXPECT_EQ(yMax - yMin, 20);
  EXPECT_EQ(BurnColor(0), ColorWhite);
  EXPECT_EQ(BurnColor(1), ColorBlack);

  // Without Solid: burns in aqua, the beam-off move and the rapid in yellow.
  options.Solid = false;
  canvas.Clear();
  for (const TSimMove& m : {burn, off, rapid}) PaintSimMove(canvas, view, m, options);
  const auto lines = canvas.CallsOf("Polyline");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Pen.Color, ColorAqua);
  EXPECT_EQ(lines[1].Pen.Color, ColorYellow);
  EXPECT_EQ(lines[2].Pen.Width, 2);
}

TEST(LaserSimulation, AStreamedProgramPlaysAsItsText) {
  std::string program = "G21\r\nM4 S300\n";
  for (int k = 0; k < 200; ++k)
    program += "G1 X" + std::to_string(k % 7) + " Y" + std::to_string(k / 7) + " F900 S" + std::to_string(k * 5) + "\n";
  program += "G0 X0 Y0\nM5";  // the last line without its end
  TLaserSim text(LaserDefinition());
  TLaserSim stream(LaserDefinition());
  const std::size_t lines = text.Sim.PlayText(program);
  std::istringstream in(program);
  std::size_t heard = 0;
  EXPECT_EQ(stream.Sim.PlayStream(in, [&](std::size_t) { ++heard; }), lines);
  EXPECT_EQ(heard, lines);
  ASSERT_EQ(text.Moves.size(), stream.Moves.size());
  for (std::size_t k = 0; k < text.Moves.size(); ++k) {
    EXPECT_EQ(text.Moves[k].Line, stream.Moves[k].Line);
    EXPECT_EQ(text.Moves[k].Power, stream.Moves[k].Power);
    EXPECT_EQ(text.Moves[k].To.X, stream.Moves[k].To.X);
  }
  EXPECT_EQ(text.Sim.Counts().BurnLength, stream.Sim.Counts().BurnLength);
  EXPECT_TRUE(stream.Sim.ExtentsDone);
}

}  // namespace
}  // namespace vorlan

// The simulator: moves from what the reader reports (arc centres from R words and from the centre modes),
// extents, play and stop, speed levels, and the swept shapes of the solid drawing. The golden programs
// of every shipped definition read back into the moves of the NC curves they were written from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "SmallMachineJob.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "nc/SimPainter.h"
#include "nc/Simulatore2D.h"
#include "platform/Stream.h"
#include "support/NcTestSupport.h"
#include "support/RecordingCanvas.h"
#include "support/SampleProject.h"

namespace vorlan {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A simulator over its own program, recording every move.
struct TSimFixture {
  TLeggeGCode Reader;
  TSimulatore2D Sim{Reader};
  std::vector<std::string> Lines;
  std::vector<TSimMove> Moves;
  TSimMoveListener Recorder{[this](const TSimMove& m) { Moves.push_back(m); }};

  explicit TSimFixture(std::vector<std::string> lines, const std::string& definition = "") : Lines(std::move(lines)) {
    if (!definition.empty()) test::LoadDefinition(Reader, definition);
    Sim.SetProgram(&Lines);
    Sim.AddSink(Recorder);
  }
  void Run() { Sim.PlayToEnd(); }
};

void ExpectNear(const TPointXY& a, const TPointXY& b, double tol = 1e-9) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
}

TEST(Simulatore2D, RadiusArcCentres) {
  struct TCase {
    const char* Line;
    TPointXY Centre;
    std::int32_t Kind;
  };
  // From (0, 0): a half circle has its centre on the chord whatever the sign; otherwise a positive radius
  // takes the short arc and a negative one the long arc.
  const std::vector<TCase> cases{
      {"G2 X10 Y0 R5", {5, 0}, VertexKind::ArcCW},      {"G2 X10 Y0 R-5", {5, 0}, VertexKind::ArcCW},
      {"G2 X6 Y0 R5", {3, -4}, VertexKind::ArcCW},      {"G2 X6 Y0 R-5", {3, 4}, VertexKind::ArcCW},
      {"G3 X6 Y0 R5", {3, 4}, VertexKind::ArcCCW},      {"G3 X6 Y0 R-5", {3, -4}, VertexKind::ArcCCW},
      {"G2 X10 Y0 R4.9996", {5, 0}, VertexKind::ArcCW},  // rounded to the written decimals
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TSimFixture f({c.Line});
    f.Run();
    ASSERT_EQ(f.Moves.size(), 1u);
    EXPECT_EQ(f.Moves[0].Kind, TSimMoveKind::Arc);
    EXPECT_EQ(f.Moves[0].ArcKind, c.Kind);
    ExpectNear(f.Moves[0].Centre, c.Centre, 1e-3);
    const double sweep = SimArcSweep(f.Moves[0].From, f.Moves[0].To, f.Moves[0].Centre, f.Moves[0].ArcKind);
    const std::string line = c.Line;
    if (line.find("R-") != std::string::npos && line.find("X10") == std::string::npos) {
      EXPECT_GT(sweep, Pi);
    } else if (line.find("X10") == std::string::npos) {
      EXPECT_LT(sweep, Pi);
    }
    EXPECT_TRUE(f.Sim.Reports.empty());
  }
}

TEST(Simulatore2D, ImpossibleRadiusArcsAreStraightMovesAndReported) {
  TSimFixture f({"G1 X1 Y1", "G2 X1 Y1 R5", "G3 X11 Y1 R4", "G2 X11 Y1 R0.0"});
  f.Run();
  ASSERT_EQ(f.Moves.size(), 4u);
  EXPECT_EQ(f.Moves[1].Kind, TSimMoveKind::Feed);
  EXPECT_EQ(f.Moves[2].Kind, TSimMoveKind::Feed);
  ExpectNear(f.Moves[2].To, {11, 1});
  ASSERT_EQ(f.Sim.Reports.size(), 2u);
  EXPECT_EQ(f.Sim.Reports[0].Line, 1);
  EXPECT_NE(f.Sim.Reports[0].Text.find("ends where it starts"), std::string::npos);
  EXPECT_EQ(f.Sim.Reports[1].Line, 2);
  EXPECT_NE(f.Sim.Reports[1].Text.find("shorter than half"), std::string::npos);
  // R0 is no radius: the centre comes from I and J (both 0 here), a real arc.
  EXPECT_EQ(f.Moves[3].Kind, TSimMoveKind::Arc);
  EXPECT_EQ(f.Sim.Counts().Feed, 3);
  EXPECT_EQ(f.Sim.Counts().Arc, 1);
}

TEST(Simulatore2D, CentreModesOfTheDefinition) {
  struct TCase {
    int Mode;
    TPointXY Centre;
  };
  // From (2, 1) with I 3, J 4.
  for (const TCase& c : std::vector<TCase>{{1, {3, 4}}, {2, {5, 5}}, {3, {-1, -3}}, {4, {0, 0}}}) {
    TSimFixture f({"G0 X2 Y1", "G3 X9 Y9 I3 J4"}, "[ArcDef]\nArcCenter=" + std::to_string(c.Mode) + "\n");
    f.Run();
    ASSERT_EQ(f.Moves.size(), 2u);
    ExpectNear(f.Moves[1].Centre, c.Centre);
  }
}

// The writer's own example program (ExampleContour): 0..10 in X and Y, Z -1..2.
TEST(Simulatore2D, ExtentsOfTheWritersExample) {
  const auto op = test::ExampleContour();
  TScriveGCode writer;
  ASSERT_EQ(writer.PostOne(*op), TPostResult::Written);
  TSimFixture f(writer.Lines());
  f.Run();
  EXPECT_TRUE(f.Sim.ExtentsDone);
  EXPECT_FLOAT_EQ(f.Sim.Extents().XMin, 0);
  EXPECT_FLOAT_EQ(f.Sim.Extents().XMax, 10);
  EXPECT_FLOAT_EQ(f.Sim.Extents().YMin, 0);
  EXPECT_FLOAT_EQ(f.Sim.Extents().YMax, 10);
  EXPECT_FLOAT_EQ(f.Sim.Extents().ZMin, -1);
  EXPECT_FLOAT_EQ(f.Sim.Extents().ZMax, 2);
  EXPECT_EQ(f.Sim.Counts().Rapid, 3);
  EXPECT_EQ(f.Sim.Counts().Feed, 2);
  EXPECT_EQ(f.Sim.Counts().Arc, 1);
  // The rapids: up from Z 0 to 2, across to (0, 0) (no distance), and the retract from -1 to 2.
  EXPECT_NEAR(f.Sim.Counts().RapidLength, 2 + 0 + 3, 1e-9);
  EXPECT_NEAR(f.Sim.Counts().FeedLength, 3 + 5 + 5 * 1.5 * Pi, 1e-9);
  ExpectNear(f.Sim.ExtentsCentre, {5, 5}, 1e-6);
}

TEST(Simulatore2D, ProgramWithoutMotionKeepsTheStartingExtents) {
  TSimFixture f({"%", "(NOTHING TO DO)", "M3 S1000", "M30"});
  f.Run();
  EXPECT_TRUE(f.Moves.empty());
  EXPECT_TRUE(f.Sim.Extents().Empty());
  EXPECT_FLOAT_EQ(f.Sim.Extents().XMin, 99999);
  EXPECT_FLOAT_EQ(f.Sim.Extents().XMax, -99999);
  EXPECT_FLOAT_EQ(f.Sim.Extents().ZMin, 99999);
  EXPECT_FLOAT_EQ(f.Sim.Extents().ZMax, -99999);
}

TEST(Simulatore2D, StopThenPlayContinuesAndFinishingStartsOver) {
  TSimFixture f({"G1 X1", "X2", "X3", "X4", "X5"});
  f.Sim.BeginPlay();
  EXPECT_TRUE(f.Sim.PlayNext());
  EXPECT_TRUE(f.Sim.PlayNext());
  f.Sim.Stop();
  EXPECT_FALSE(f.Sim.PlayNext());  // a stop is taken before the next line
  f.Sim.EndPlay();
  EXPECT_EQ(f.Sim.LineIndex, 2);
  EXPECT_EQ(f.Moves.size(), 2u);
  f.Sim.BeginPlay();
  while (f.Sim.PlayNext()) {
  }
  f.Sim.EndPlay();
  ASSERT_EQ(f.Moves.size(), 5u);
  EXPECT_EQ(f.Moves[2].Line, 2);
  ExpectNear(f.Moves[2].From, {2, 0});
  EXPECT_EQ(f.Sim.LineIndex, 0);
  // Stepping plays the caret's line and moves on from it.
  f.Sim.Step(3);
  EXPECT_EQ(f.Moves.back().Line, 3);
  EXPECT_EQ(f.Sim.LineIndex, 4);
  bool reset = false;
  f.Sim.OnReset = [&] { reset = true; };
  f.Sim.ToStart();
  EXPECT_TRUE(reset);
  EXPECT_EQ(f.Sim.LineIndex, 0);
  EXPECT_EQ(f.Sim.Counts().Feed, 0);
  EXPECT_TRUE(f.Sim.Extents().Empty());
}

TEST(Simulatore2D, SpeedLevels) {
  TLeggeGCode reader;
  TSimulatore2D sim(reader);
  EXPECT_EQ(sim.DelayMs, 1);
  EXPECT_EQ(sim.SpeedLevel, 9);
  const int delays[] = {500, 250, 125, 60, 30, 15, 7, 3, 1};
  for (int level = 1; level <= 9; ++level) {
    sim.SetSpeed(level);
    EXPECT_EQ(sim.DelayMs, delays[level - 1]);
  }
  sim.SetSpeed(0);
  EXPECT_EQ(sim.DelayMs, 500);
  sim.SetSpeed(42);
  EXPECT_EQ(sim.DelayMs, 1);
}

TEST(Simulatore2D, ToolInformationAndHoles) {
  TSimFixture f({"(T1 TLDIA=6)", "G0 Z5", "G98 G83 X10 Y50 Z-4 R5 Q1 F50", "X30", "G80", "X40"});
  std::vector<double> zs;
  f.Sim.OnZChanged = [&](double z) { zs.push_back(z); };
  f.Run();
  EXPECT_DOUBLE_EQ(f.Sim.SimOperation.Tool.Diameter, 6);
  EXPECT_DOUBLE_EQ(f.Sim.ToolRadius(), 3);
  ASSERT_EQ(f.Moves.size(), 3u);  // the rapid up and two holes; nothing after the cycle is cancelled
  EXPECT_EQ(f.Moves[1].Kind, TSimMoveKind::Hole);
  EXPECT_DOUBLE_EQ(f.Moves[1].CycleZ, 5);
  EXPECT_DOUBLE_EQ(f.Moves[1].ToZ, -4);
  ExpectNear(f.Moves[2].To, {30, 50});
  EXPECT_EQ(f.Sim.Counts().Drill, 2);
  EXPECT_DOUBLE_EQ(f.Sim.SimOperation.ZRapid, 5);
  EXPECT_EQ(zs, (std::vector<double>{5, -4}));
  EXPECT_FLOAT_EQ(f.Sim.Extents().ZMax, 5);
}

TEST(Simulatore2D, ToolInformationOfAVBit) {
  TSimFixture f({"(TLDIA=6 TLANG=60)", "G0 X0 Y0 Z2"});
  f.Run();
  TToolShape shape = f.Sim.ToolShape();
  ASSERT_TRUE(shape.Conical());
  EXPECT_DOUBLE_EQ(f.Sim.SimOperation.Tool.Angle, 60);
  EXPECT_NEAR(shape.RadiusAt(-1), std::tan(Pi / 6), 1e-12);
  EXPECT_DOUBLE_EQ(shape.RadiusAt(0), 0);     // at the top a V cuts nothing
  EXPECT_DOUBLE_EQ(shape.RadiusAt(-100), 3);  // nor ever wider than the tool
  f.Sim.TopZ = 5;                             // the depth counts from the top of the part
  EXPECT_NEAR(f.Sim.ToolShape().RadiusAt(4), std::tan(Pi / 6), 1e-12);

  // A flat tip widens the cut by itself; the next tool without an angle cuts its own radius again.
  TSimFixture g({"(TLDIA=6 TLANG=90 TLFLAT=1)", "(TLDIA=4)"});
  g.Sim.Step(0);
  EXPECT_NEAR(g.Sim.ToolShape().RadiusAt(-1), 1.5, 1e-12);
  g.Sim.Step(1);
  shape = g.Sim.ToolShape();
  EXPECT_FALSE(shape.Conical());
  EXPECT_DOUBLE_EQ(shape.RadiusAt(-1), 2);
  EXPECT_DOUBLE_EQ(g.Sim.SimOperation.Tool.Angle, 0);
}

TEST(Simulatore2D, ArcSegments) {
  EXPECT_EQ(SimArcSegments(10, 2 * Pi, 0.1), 23);  // step 2 acos(0.99)
  EXPECT_EQ(SimArcSegments(10, 1e-6, 0.1), 1);
  EXPECT_EQ(SimArcSegments(10, 2 * Pi, 0), 200);  // no tolerance: the finest
  EXPECT_EQ(SimArcSegments(10, 2 * Pi, -1), 200);
  EXPECT_EQ(SimArcSegments(1, 2 * Pi, 2), 1);  // a tolerance of the whole arc
  EXPECT_EQ(SimArcSegments(1, 2 * Pi, 50), 1);
  EXPECT_EQ(SimArcSegments(0, Pi, 0.1), 1);
  EXPECT_EQ(SimArcSegments(1e9, 2 * Pi, 1e-9), 200);
}

TEST(SimPainter, SweptShapes) {
  // A zero-length move sweeps the tool's circle.
  const auto dot = SweptLine({2, 3}, {2, 3}, 1.5, 0.1, 0.0001);
  ASSERT_FALSE(dot.empty());
  for (const TPointXY& p : dot) EXPECT_NEAR(DistanceXY(p, {2, 3}), 1.5, 1e-9);

  // A straight move: a stadium, every point r from the segment.
  const auto stadium = SweptLine({0, 0}, {10, 0}, 1, 0.01, 0.0001);
  double minY = 0, maxY = 0, minX = 0, maxX = 0;
  for (const TPointXY& p : stadium) {
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
  }
  EXPECT_NEAR(minY, -1, 1e-9);
  EXPECT_NEAR(maxY, 1, 1e-9);
  EXPECT_NEAR(minX, -1, 1e-3);
  EXPECT_NEAR(maxX, 11, 1e-3);
  ExpectNear(stadium.front(), {0, -1});

  // An arc whose radius equals the tool radius collapses its inner edge to the centre.
  TSimMove arc;
  arc.Kind = TSimMoveKind::Arc;
  arc.From = {2, 0};
  arc.To = {0, 2};
  arc.Centre = {0, 0};
  arc.ArcKind = VertexKind::ArcCCW;
  const auto collapsed = SweptArc(arc, 2, 0.01);
  int atCentre = 0;
  for (const TPointXY& p : collapsed) {
    EXPECT_LE(DistanceXY(p, {0, 0}), 4 + 1e-9);
    if (DistanceXY(p, {0, 0}) < 1e-12) ++atCentre;
  }
  EXPECT_GE(atCentre, 1);
  // A wider arc keeps a ring between Ra - r and Ra + r.
  arc.From = {10, 0};
  arc.To = {0, 10};
  const auto ring = SweptArc(arc, 1, 0.01);
  for (const TPointXY& p : ring) {
    const double d = std::min({DistanceXY(p, {0, 0}) - 9, 11 - DistanceXY(p, {0, 0})});
    EXPECT_GE(d, -1e-9);
  }
}

// The hull of two circles: every corner lies on one of them, the outline reaches past both, and a
// circle that holds the other is the whole shape.
TEST(SimPainter, SweptTaperIsTheHullOfTheEndCircles) {
  struct TCase {
    TPointXY From, To;
    double R0, R1;
  };
  const TCase cases[] = {
      {{0, 0}, {10, 0}, 0.5, 2}, {{0, 0}, {3, 4}, 2, 0}, {{1, 1}, {1.5, 1}, 3, 1}, {{0, 0}, {0, 5}, 1, 1}};
  for (const TCase& c : cases) {
    const auto hull = SweptTaper(c.From, c.To, c.R0, c.R1, 0.001, 0.0001);
    ASSERT_GE(hull.size(), 3u);
    for (const TPointXY& p : hull) {
      const double on0 = std::fabs(DistanceXY(p, c.From) - c.R0);
      const double on1 = std::fabs(DistanceXY(p, c.To) - c.R1);
      EXPECT_LT(std::min(on0, on1), 1e-9);
    }
    // The outline is convex and turns counter-clockwise.
    double area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const TPointXY& a = hull[i];
      const TPointXY& b = hull[(i + 1) % hull.size()];
      const TPointXY& n = hull[(i + 2) % hull.size()];
      EXPECT_GE((b.X - a.X) * (n.Y - b.Y) - (b.Y - a.Y) * (n.X - b.X), -1e-9);
      area += a.X * b.Y - b.X * a.Y;
    }
    EXPECT_GT(area, 0);
  }
  // The start circle holds the end one.
  const auto big = SweptTaper({1, 1}, {1.5, 1}, 3, 1, 0.001, 0.0001);
  for (const TPointXY& p : big) EXPECT_NEAR(DistanceXY(p, {1, 1}), 3, 1e-9);
}

// With a V-bit the solid drawing is as wide as the V at the move's heights: nothing above the top, the
// width at the depth of a level move, a taper along a descending one, a ring along an arc.
TEST(SimPainter, AVBitSweepsTheWidthOfItsVAtTheDepth) {
  TSimPaintOptions options;
  options.Solid = true;
  options.ToolRadius = 3;
  options.SimulTol = 0.001;
  options.Cone.Radius = 3;
  options.Cone.HalfAngle = Pi / 6;
  const double t = std::tan(Pi / 6);
  auto halfWidth = [](const test::TRecordingCanvas& canvas) {
    double w = 0;
    for (const auto& call : canvas.CallsOf("Polygon"))
      for (const TScreenPoint& p : call.Points) w = std::max(w, std::fabs(double(p.Y)));
    return w;
  };
  // Screen points are whole pixels: draw at 1000 pixels a unit.
  TMatrix2D view = IdentityMatrix2D;
  view.M[0][0] = view.M[1][1] = 1000;

  TSimMove level;
  level.Kind = TSimMoveKind::Feed;
  level.To = {10, 0};
  level.FromZ = level.ToZ = -2;
  test::TRecordingCanvas canvas;
  PaintSimMove(canvas, view, level, options);
  ASSERT_EQ(canvas.CallsOf("Polygon").size(), 1u);
  EXPECT_NEAR(halfWidth(canvas), 2000 * t, 1.5);

  canvas.Clear();
  TSimMove above = level;
  above.FromZ = above.ToZ = 1;
  PaintSimMove(canvas, view, above, options);
  EXPECT_TRUE(canvas.CallsOf("Polygon").empty());
  EXPECT_EQ(canvas.CallsOf("Polyline").size(), 1u);

  canvas.Clear();
  TSimMove descent = level;
  descent.FromZ = 0;
  descent.ToZ = -3;
  PaintSimMove(canvas, view, descent, options);
  ASSERT_EQ(canvas.CallsOf("Polygon").size(), 1u);
  EXPECT_NEAR(halfWidth(canvas), 3000 * t, 1.5);
  double startHalf = 0;
  const auto taper = canvas.CallsOf("Polygon");
  for (const TScreenPoint& p : taper[0].Points)
    if (p.X <= 0) startHalf = std::max(startHalf, std::fabs(double(p.Y)));
  EXPECT_LT(startHalf, 2);  // the V starts at a point on the top

  canvas.Clear();
  TSimMove arc;
  arc.Kind = TSimMoveKind::Arc;
  arc.From = {5, 0};
  arc.To = {-5, 0};
  arc.Centre = {0, 0};
  arc.FromZ = arc.ToZ = -1;
  PaintSimMove(canvas, view, arc, options);
  ASSERT_FALSE(canvas.CallsOf("Polygon").empty());
  for (const auto& call : canvas.CallsOf("Polygon"))
    for (const TScreenPoint& p : call.Points) {
      const double d = std::hypot(double(p.X), double(p.Y)) / 1000;
      EXPECT_GT(d, 5 - t - 0.01);
      EXPECT_LT(d, 5 + t + 0.01);
    }
}

TEST(SimPainter, SolidOptionFillsAndPensFollowTheMoveKind) {
  TSimMove feed;
  feed.Kind = TSimMoveKind::Feed;
  feed.To = {10, 0};
  TSimMove rapid = feed;
  rapid.Kind = TSimMoveKind::Rapid;
  TSimPaintOptions options;
  options.ToolRadius = 1;
  options.LayerPen.Style = TPenStyle::Dash;

  test::TRecordingCanvas canvas;
  PaintSimMove(canvas, IdentityMatrix2D, rapid, options);
  PaintSimMove(canvas, IdentityMatrix2D, feed, options);
  ASSERT_EQ(canvas.CallsOf("Polyline").size(), 2u);
  EXPECT_EQ(canvas.CallsOf("Polyline")[0].Pen.Color, ColorYellow);
  EXPECT_EQ(canvas.CallsOf("Polyline")[0].Pen.Width, 2);
  EXPECT_EQ(canvas.CallsOf("Polyline")[1].Pen.Color, ColorAqua);
  EXPECT_EQ(canvas.CallsOf("Polyline")[1].Pen.Width, 1);
  EXPECT_EQ(canvas.CallsOf("Polyline")[1].Pen.Style, TPenStyle::Dash);
  EXPECT_TRUE(canvas.CallsOf("Polygon").empty());

  canvas.Clear();
  options.Solid = true;
  TSimMove still = feed;
  still.To = still.From;  // zero length: a filled circle
  PaintSimMove(canvas, IdentityMatrix2D, still, options);
  ASSERT_EQ(canvas.CallsOf("Polygon").size(), 1u);
  EXPECT_EQ(canvas.CallsOf("Polygon")[0].Brush.Color, ColorSilver);
  EXPECT_TRUE(canvas.CallsOf("Polyline").empty());
  options.ToolRadius = 0;  // no tool radius: a line even with the solid option
  PaintSimMove(canvas, IdentityMatrix2D, feed, options);
  EXPECT_EQ(canvas.CallsOf("Polyline").size(), 1u);
}

// The moves of the NC curves: each segment at its curve's depth (from and to its vertices' heights on a
// curve that carries them), and each hole of a drilling.
struct TExpectedMoves {
  std::vector<TSimMove> Cuts;
  std::vector<TPointXY> Holes;
};

TExpectedMoves MovesOfCurves(const TOpManager& ops) {
  TExpectedMoves expected;
  for (std::size_t i = 0; i < ops.Count(); ++i) {
    for (const auto& curve : ops.Operation(i).NcCurves) {
      const auto& v = curve->Vertices;
      if (curve->CycleCode != NcCycle::None) {
        for (const TAVertice& hole : v) expected.Holes.push_back(hole.Point);
        continue;
      }
      for (std::size_t k = 1; k < v.size(); ++k) {
        TSimMove m;
        m.Kind = v[k].Kind == VertexKind::Straight ? TSimMoveKind::Feed : TSimMoveKind::Arc;
        m.From = v[k - 1].Point;
        m.To = v[k].Point;
        m.Centre = v[k].Centre;
        m.ArcKind = v[k].Kind;
        m.FromZ = curve->HeightAt(k - 1);
        m.ToZ = curve->HeightAt(k);
        expected.Cuts.push_back(m);
      }
    }
  }
  return expected;
}

// The same from a simulation: cutting moves, and the points drilled to the curve's depth
// (a canned cycle's holes, or the deepest of the feed moves straight down).
TExpectedMoves MovesOfSimulation(const std::vector<TSimMove>& moves, double drillDepth) {
  TExpectedMoves actual;
  for (const TSimMove& m : moves) {
    const bool still = std::fabs(m.From.X - m.To.X) < 1e-9 && std::fabs(m.From.Y - m.To.Y) < 1e-9;
    if (m.Kind == TSimMoveKind::Hole && std::fabs(m.ToZ - drillDepth) < 1e-6) actual.Holes.push_back(m.To);
    if (m.Kind == TSimMoveKind::Feed && still && std::fabs(m.ToZ - drillDepth) < 1e-6) actual.Holes.push_back(m.To);
    if ((m.Kind == TSimMoveKind::Feed && !still) || m.Kind == TSimMoveKind::Arc) actual.Cuts.push_back(m);
  }
  return actual;
}

void ExpectSameMoves(const TExpectedMoves& expected, const TExpectedMoves& actual, double tol) {
  ASSERT_EQ(actual.Cuts.size(), expected.Cuts.size());
  for (std::size_t i = 0; i < expected.Cuts.size(); ++i) {
    SCOPED_TRACE("cut " + std::to_string(i));
    const TSimMove& e = expected.Cuts[i];
    const TSimMove& a = actual.Cuts[i];
    EXPECT_EQ(a.Kind, e.Kind);
    ExpectNear(a.From, e.From, tol);
    ExpectNear(a.To, e.To, tol);
    EXPECT_NEAR(a.FromZ, e.FromZ, tol);
    EXPECT_NEAR(a.ToZ, e.ToZ, tol);
    if (e.Kind == TSimMoveKind::Arc) {
      EXPECT_EQ(a.ArcKind, e.ArcKind);
      ExpectNear(a.Centre, e.Centre, tol);
    }
  }
  ASSERT_EQ(actual.Holes.size(), expected.Holes.size());
  for (std::size_t i = 0; i < expected.Holes.size(); ++i) ExpectNear(actual.Holes[i], expected.Holes[i], tol);
}

class GoldenReadBack : public testing::TestWithParam<const char*> {};

TEST_P(GoldenReadBack, TheProgramPlaysTheMovesOfItsCurves) {
  const std::string name = GetParam();
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddSampleOperations(ops);
  TSimFixture f(SplitLines(ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/nc/" + name + ".expected")));
  ASSERT_TRUE(f.Reader.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001));
  f.Run();
  ExpectSameMoves(MovesOfCurves(ops), MovesOfSimulation(f.Moves, -4), 1e-3);
  EXPECT_TRUE(f.Sim.Reports.empty()) << f.Sim.Reports.front().Line << ": " << f.Sim.Reports.front().Text;
  EXPECT_DOUBLE_EQ(f.Sim.SimOperation.Tool.Diameter, 3);
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenReadBack,
                         testing::Values("Fanuc_mm", "Fanuc_inch", "Heidenhain_mm", "Xilog_mm", "ShopBot_mm"));

// Incremental programs read back too: each value moves on from the last position.
TEST(GoldenReadBack, IncrementalProgram) {
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddSampleOperations(ops);
  TScriveGCode writer;
  TPostProcessor incremental;
  ASSERT_TRUE(incremental.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "Fanuc_mm"), 0.0001));
  incremental.IncrementalMode = true;
  writer.SetDefinition(incremental);
  writer.SetOutputFile("inc.nc");
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  TSimFixture f(writer.Lines());
  f.Reader.SetDefinition(incremental);
  f.Run();
  ExpectSameMoves(MovesOfCurves(ops), MovesOfSimulation(f.Moves, -4), 1e-3);
}

// The distance from a point to the path of the curves in space: each segment sampled finely, with Z
// linear along it.
double DistanceToCurves(const TOpManager& ops, const TPointXY& p, double z) {
  double best = 1e300;
  for (const auto& curve : ops.Operation(0).NcCurves) {
    const auto& v = curve->Vertices;
    for (std::size_t k = 1; k < v.size(); ++k) {
      const TPointXY a = v[k - 1].Point;
      const TPointXY c = v[k].Centre;
      const bool arc = v[k].Kind != VertexKind::Straight;
      const double sweep = arc ? SimArcSweep(a, v[k].Point, c, v[k].Kind) * (v[k].Kind > 0 ? 1 : -1) : 0;
      const double r = std::hypot(a.X - c.X, a.Y - c.Y);
      const double a0 = std::atan2(a.Y - c.Y, a.X - c.X);
      for (int i = 0; i <= 4000; ++i) {
        const double t = i / 4000.0;
        const TPointXY q = arc ? TPointXY{c.X + r * std::cos(a0 + sweep * t), c.Y + r * std::sin(a0 + sweep * t)}
                               : TPointXY{a.X + (v[k].Point.X - a.X) * t, a.Y + (v[k].Point.Y - a.Y) * t};
        const double qz = curve->HeightAt(k - 1) + (curve->HeightAt(k) - curve->HeightAt(k - 1)) * t;
        best = std::min(best, std::sqrt((q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y) + (qz - z) * (qz - z)));
      }
    }
  }
  return best;
}

class RampedReadBack : public testing::TestWithParam<const char*> {};

// Ramps and helices read back in every dialect: where the definition says a helix the simulation plays
// the very moves of the curves; where it cannot, every point of its lines lies on the helix (within the
// chain tolerance and the last decimal), and the tool arrives at each curve's end at its height.
TEST_P(RampedReadBack, ThePathsPlayAtTheHeightsOfTheirVertices) {
  const std::string name = GetParam();
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddRampedJob(ops);
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001));
  writer.SetOutputFile("ramps.nc");
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  TSimFixture f(writer.Lines());
  f.Reader.SetDefinition(writer.Definition());
  f.Run();
  EXPECT_TRUE(f.Sim.Reports.empty()) << f.Sim.Reports.front().Line << ": " << f.Sim.Reports.front().Text;
  // The inch definition writes the drawing's own numbers (in inches) with four decimals.
  const bool inch = name.find("inch") != std::string::npos;
  if (SaysHelix(writer.Definition())) {
    ExpectSameMoves(MovesOfCurves(ops), MovesOfSimulation(f.Moves, 1), inch ? 1e-4 : 1e-3);
    return;
  }
  int below = 0;
  for (const TSimMove& m : f.Moves) {
    if (m.Kind == TSimMoveKind::Rapid || m.ToZ > 0.001) continue;
    ++below;
    EXPECT_LE(DistanceToCurves(ops, m.To, m.ToZ), 0.002 + 0.001)
        << "line " << m.Line + 1 << ": " << f.Lines[static_cast<std::size_t>(m.Line)];
  }
  EXPECT_GT(below, 30);
  // Each curve's last point is reached at its height.
  for (const auto& curve : ops.Operation(0).NcCurves) {
    const TPointXY end = curve->Vertices.back().Point;
    EXPECT_TRUE(std::any_of(f.Moves.begin(), f.Moves.end(),
                            [&](const TSimMove& m) {
                              return std::hypot(m.To.X - end.X, m.To.Y - end.Y) < 1e-3 &&
                                     std::fabs(m.ToZ - curve->VertexZ.back()) < 1e-3;
                            }))
        << end.X << ", " << end.Y;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RampedReadBack,
                         testing::Values("Fanuc_mm", "Fanuc_inch", "Heidenhain_mm", "Xilog_mm", "ShopBot_mm",
                                         "LinuxCNC_mm"));

}  // namespace
}  // namespace vorlan

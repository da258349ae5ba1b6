// The path of the 3D view: a node per rapid, feed and Z move in the colour of the move, fifty nodes along
// an arc in its direction, the Z moves of a drilled hole, the axis marker and the extents box, and the
// simulator feeding it while 3D is on.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nc/SimPath3D.h"
#include "nc/Simulatore2D.h"
#include "support/NcTestSupport.h"

namespace vorlan {
namespace {

struct TExpectedNode {
  double X, Y, Z;
  TColor Colour;
};

void ExpectNodes(const TSimPath3D& path, const std::vector<TExpectedNode>& expected) {
  ASSERT_EQ(path.Count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    const TPathNode3D& n = path.Nodes()[i];
    EXPECT_NEAR(n.X, expected[i].X, 1e-5);
    EXPECT_NEAR(n.Y, expected[i].Y, 1e-5);
    EXPECT_NEAR(n.Z, expected[i].Z, 1e-5);
    EXPECT_EQ(n.Colour, expected[i].Colour);
  }
}

TSimMove Move(TSimMoveKind kind, TPointXY from, double fromZ, TPointXY to, double toZ) {
  TSimMove m;
  m.Kind = kind;
  m.From = from;
  m.FromZ = fromZ;
  m.To = to;
  m.ToZ = toZ;
  return m;
}

TSimMove Arc(TPointXY from, TPointXY to, TPointXY centre, std::int32_t kind, double fromZ = -1, double toZ = -1) {
  TSimMove m = Move(TSimMoveKind::Arc, from, fromZ, to, toZ);
  m.Centre = centre;
  m.ArcKind = kind;
  return m;
}

constexpr TColor Yellow = RGBColor(255, 255, 0);
constexpr TColor Cyan = RGBColor(0, 255, 255);

// A raster line of a picture engraving is dozens of feed moves along one line: it is kept as one
// segment, while a turn, a move back along the line or another colour still starts a new node.
TEST(SimPath3D, MovesContinuingALineInItsColourMoveItsEnd) {
  TSimPath3D path;
  path.AddMove(Move(TSimMoveKind::Rapid, {0, 0}, 0, {0, 1}, 0));
  const auto tail = path.TailRevision();
  for (int i = 0; i < 100; ++i) path.AddMove(Move(TSimMoveKind::Feed, {i * 0.1, 1}, 0, {(i + 1) * 0.1, 1}, 0));
  EXPECT_NE(path.TailRevision(), tail);
  path.AddMove(Move(TSimMoveKind::Feed, {10, 1}, 0, {10, 1.1}, 0));  // the turn to the next line
  for (int i = 100; i > 0; --i) path.AddMove(Move(TSimMoveKind::Feed, {i * 0.1, 1.1}, 0, {(i - 1) * 0.1, 1.1}, 0));
  path.AddMove(Move(TSimMoveKind::Feed, {0, 1.1}, 0, {5, 1.1}, 0));   // back along the line
  path.AddMove(Move(TSimMoveKind::Rapid, {5, 1.1}, 0, {9, 1.1}, 0));  // on, but another colour
  path.AddMove(Move(TSimMoveKind::Rapid, {9, 1.1}, 0, {9.5, 1.1}, 0));
  ExpectNodes(path, {{0, 0, 0, Yellow},
                     {0, 1, 0, Yellow},
                     {10, 1, 0, Cyan},
                     {10, 1.1, 0, Cyan},
                     {0, 1.1, 0, Cyan},
                     {5, 1.1, 0, Cyan},
                     {9.5, 1.1, 0, Yellow}});
  // A thousandth of a unit off the line of ten is a bend a view can show.
  path.AddMove(Move(TSimMoveKind::Rapid, {9.5, 1.1}, 0, {19.5, 1.101}, 0));
  EXPECT_EQ(path.Count(), 8u);
}

TEST(SimPath3D, StraightAndZMovesInTheirColours) {
  TSimPath3D path;
  int changes = 0;
  path.OnChanged = [&] { ++changes; };
  path.AddMove(Move(TSimMoveKind::Rapid, {0, 0}, 0, {0, 0}, 5));      // up to the rapid plane
  path.AddMove(Move(TSimMoveKind::Rapid, {0, 0}, 5, {10, 20}, 5));    // across
  path.AddMove(Move(TSimMoveKind::Feed, {10, 20}, 5, {10, 20}, -2));  // down at feed
  path.AddMove(Move(TSimMoveKind::Feed, {10, 20}, -2, {30, 20}, -2));
  path.AddMove(Move(TSimMoveKind::Rapid, {30, 20}, -2, {30, 20}, 5));
  // The first move puts down its start as well.
  ExpectNodes(path, {{0, 0, 0, Yellow},
                     {0, 0, 5, Yellow},
                     {10, 20, 5, Yellow},
                     {10, 20, -2, Cyan},
                     {30, 20, -2, Cyan},
                     {30, 20, 5, Yellow}});
  EXPECT_EQ(changes, 5);
  EXPECT_DOUBLE_EQ(path.Bounds().Min.Z, -2);
  EXPECT_DOUBLE_EQ(path.Bounds().Max.X, 30);
  const auto generation = path.Generation();
  path.Clear();
  EXPECT_EQ(path.Count(), 0u);
  EXPECT_TRUE(path.Bounds().Empty());
  EXPECT_NE(path.Generation(), generation);
  EXPECT_EQ(changes, 6);
}

TEST(SimPath3D, ArcsAreFiftyNodesAlongTheCircleInTheirDirection) {
  struct TCase {
    const char* Name;
    TSimMove Move;
    double Sweep;  // signed, counter-clockwise positive
  };
  const TCase cases[] = {
      {"quarter counter-clockwise", Arc({10, 0}, {0, 10}, {0, 0}, 1), Pi / 2},
      {"three quarters clockwise", Arc({10, 0}, {0, 10}, {0, 0}, -1), -3 * Pi / 2},
      {"full circle", Arc({7, 5}, {7, 5}, {5, 5}, 1), 2 * Pi},
      {"helix", Arc({5, 10}, {5, 0}, {5, 5}, -1, 0, -4), -Pi},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSimPath3D path;
    path.AddMove(Move(TSimMoveKind::Feed, c.Move.From, c.Move.FromZ, c.Move.From, c.Move.FromZ));
    const std::size_t before = path.Count();
    path.AddMove(c.Move);
    ASSERT_EQ(path.Count() - before, 50u);
    const TPointXY& centre = c.Move.Centre;
    const double radius = std::hypot(c.Move.From.X - centre.X, c.Move.From.Y - centre.Y);
    const double a0 = std::atan2(c.Move.From.Y - centre.Y, c.Move.From.X - centre.X);
    for (int k = 1; k <= 50; ++k) {
      const TPathNode3D& n = path.Nodes()[before + k - 1];
      const double a = a0 + c.Sweep * k / 50;
      EXPECT_NEAR(n.X, centre.X + radius * std::cos(a), 1e-5);
      EXPECT_NEAR(n.Y, centre.Y + radius * std::sin(a), 1e-5);
      EXPECT_NEAR(n.Z, c.Move.FromZ + (c.Move.ToZ - c.Move.FromZ) * k / 50, 1e-5);
      EXPECT_EQ(n.Colour, Cyan);
    }
    const TPathNode3D& last = path.Nodes().back();
    EXPECT_FLOAT_EQ(last.X, static_cast<float>(c.Move.To.X));
    EXPECT_FLOAT_EQ(last.Y, static_cast<float>(c.Move.To.Y));
  }
}

TEST(SimPath3D, HolesAreTheirRapidAndFeedZMoves) {
  TSimPath3D path;
  path.AddMove(Move(TSimMoveKind::Rapid, {0, 0}, 0, {0, 0}, 10));
  TSimMove hole = Move(TSimMoveKind::Hole, {0, 0}, 10, {20, 30}, -4);
  hole.CycleZ = 2;
  path.AddMove(hole);
  // The next hole travels at the rapid plane the last came back to, whatever Z the simulation read last.
  TSimMove next = Move(TSimMoveKind::Hole, {20, 30}, -4, {40, 30}, -4);
  next.CycleZ = 2;
  path.AddMove(next);
  ExpectNodes(path, {{0, 0, 0, Yellow},
                     {0, 0, 10, Yellow},
                     {20, 30, 10, Yellow},
                     {20, 30, 2, Yellow},
                     {20, 30, -4, Cyan},
                     {20, 30, 2, Yellow},
                     {40, 30, 2, Yellow},
                     {40, 30, -4, Cyan},
                     {40, 30, 2, Yellow}});
}

TEST(SimPath3D, MarkerAndExtentsBox) {
  TSimPath3D path;
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 1);
  TSimExtents extents;
  path.ScaleMarker(extents);  // nothing played: unchanged
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 1);
  EXPECT_FALSE(path.ShowBox(extents));
  EXPECT_FALSE(path.BoxShown());
  extents.AddXY(-10, 5);
  extents.AddXY(20, 45);
  extents.AddZ(-3);
  extents.AddZ(2);
  path.ScaleMarker(extents);
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 5);  // a tenth of the 30 x 40 diagonal
  ASSERT_TRUE(path.ShowBox(extents));
  EXPECT_TRUE(path.BoxShown());
  EXPECT_DOUBLE_EQ(path.Box().Min.X, -10);
  EXPECT_DOUBLE_EQ(path.Box().Max.Y, 45);
  EXPECT_DOUBLE_EQ(path.Box().Min.Z, -3);
  EXPECT_DOUBLE_EQ(path.Box().Max.Z, 2);
  // A single point has no diagonal: the marker stays.
  TSimExtents point;
  point.AddXY(1, 1);
  point.AddZ(0);
  path.ScaleMarker(point);
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 5);
  // Clearing the path leaves the box and the marker.
  path.Clear();
  EXPECT_TRUE(path.BoxShown());
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 5);
  path.HideBox();
  EXPECT_FALSE(path.BoxShown());
}

TEST(SimPath3D, TheSimulatorFeedsItWhileAttached) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[ArcDef]\nArcCenter=1\n");
  TSimulatore2D sim(reader);
  std::vector<std::string> lines = {"G0 Z2", "G0 X0 Y0", "G1 Z-1 F25", "G1 Y5", "G3 X5 Y10 I5 J5", "G0 Z2"};
  sim.SetProgram(&lines);
  TSimPath3D path;
  // Not attached: nothing reaches the path.
  sim.PlayToEnd();
  EXPECT_EQ(path.Count(), 0u);
  EXPECT_DOUBLE_EQ(path.MarkerScale(), 1);
  sim.AddSink(path);
  sim.AddSink(path);  // once only: the path would have every node twice
  sim.Reset();
  sim.Position = {};
  sim.CurrentZ = 0;
  sim.PlayToEnd();
  // The start, the four straight moves, fifty along the arc and the retract.
  ASSERT_EQ(path.Count(), 1u + 4 + 50 + 1);
  EXPECT_FLOAT_EQ(path.Nodes()[3].Z, -1);
  EXPECT_EQ(path.Nodes()[3].Colour, Cyan);
  EXPECT_EQ(path.Nodes().back().Colour, Yellow);
  EXPECT_FLOAT_EQ(path.Nodes().back().Z, 2);
  EXPECT_NEAR(path.MarkerScale(), std::hypot(10, 10) / 10, 1e-6);
  // A reset clears it; detached, it hears of nothing more.
  sim.Reset();
  EXPECT_EQ(path.Count(), 0u);
  sim.RemoveSink(path);
  EXPECT_FALSE(sim.Feeds(path));
  sim.PlayToEnd();
  EXPECT_EQ(path.Count(), 0u);
}

}  // namespace
}  // namespace vorlan

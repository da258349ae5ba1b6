// A laser fill simulated back into what it burns: a square with a round hole, filled at 0.1 mm, posted
// with GRBL's laser definition and played into a burn grid of 0.05 mm cells with a beam as wide as the
// line interval. Away from the edges by more than one interval, every cell of the square outside the
// hole burns at full power and no cell of the hole or outside the square burns at all; at any scan
// angle, with the beam off over the hole and past the ends.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "nc/ScriveGCode.h"
#include "nc/SimBurn.h"
#include "nc/Simulatore2D.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> ChainOf(const std::vector<TAVertice>& vertices) {
  auto chain = std::make_unique<TCatena>();
  for (const TAVertice& v : vertices) AddVertex(*chain, v);
  chain->Closed = true;
  return chain;
}

constexpr double SquareSide = 20;
constexpr double HoleRadius = 5;
constexpr TPointXY HoleCentre{10, 10};
constexpr double Interval = 0.1;
constexpr double Cell = 0.05;

TEST(LaserFillBurn, ASquareWithARoundHoleBurnsWholeOutsideTheHoleAndNothingInside) {
  TPostProcessor definition;
  ASSERT_TRUE(definition.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
  for (double angle : {0.0, 30.0}) {
    SCOPED_TRACE(angle);
    TOpManagerField op(OpKind::LaserFill);
    op.Chains.Add(
        ChainOf({StraightVertex({0, 0}), StraightVertex({SquareSide, 0}), StraightVertex({SquareSide, SquareSide}),
                 StraightVertex({0, SquareSide}), StraightVertex({0, 0})}));
    const TPointXY c = HoleCentre;
    op.Chains.Add(
        ChainOf({StraightVertex({c.X + HoleRadius, c.Y}), ArcVertex(VertexKind::ArcCCW, {c.X - HoleRadius, c.Y}, c),
                 ArcVertex(VertexKind::ArcCCW, {c.X + HoleRadius, c.Y}, c)}));
    TDatiUtensile beam;
    beam.ToolNumber = 1;
    beam.ToolName = "Diode";
    beam.Diameter = Interval;
    beam.FeedRate = 3000;
    NewOperationParams(op.Params, OpKind::LaserFill, beam);
    op.Laser.Power = 100;
    op.Laser.Interval = Interval;
    op.Laser.Angle = angle;
    op.Laser.Overscan = 1;
    ComputeToolpath(op);
    ASSERT_FALSE(op.NcCurves.Empty());

    TScriveGCode writer;
    writer.SetDefinition(definition);
    ASSERT_EQ(writer.PostOne(op), TPostResult::Written);

    TLeggeGCode reader(definition);
    TSimulatore2D sim(reader);
    const int cells = static_cast<int>(std::lround((SquareSide + 4) / Cell));
    // The beam as wide as the interval, and the program's rounding: its coordinates have three decimals, so
    // two lines may stand up to 0.001 further apart than the interval, and a cell centre half way between
    // them would fall just outside both bands.
    TSimBurnRaster burns({-2, -2}, Cell, cells, cells, Interval + 0.002);
    sim.StartSession(0);
    sim.AddSink(burns);
    sim.PlayText(writer.ProgramText());
    EXPECT_GT(sim.Counts().Burn, 100);

    int inside = 0, outside = 0;
    for (int row = 0; row < cells; ++row)
      for (int col = 0; col < cells; ++col) {
        const TPointXY p = burns.CellCentre(col, row);
        // The distance to the nearest edge, and which side of it p is on.
        const double toSquare = std::min({p.X, p.Y, SquareSide - p.X, SquareSide - p.Y});
        const double toHole = DistanceXY(p, HoleCentre) - HoleRadius;
        const double edge = std::min(std::fabs(toSquare), std::fabs(toHole));
        if (edge <= Interval) continue;
        const bool burnt = toSquare > 0 && toHole > 0;
        ASSERT_EQ(burns.Darkness(col, row), burnt ? 255 : 0) << p.X << " " << p.Y;
        ++(burnt ? inside : outside);
      }
    // The cells tested inside: the square less the hole, both less the band along their edges.
    const double band = Interval;
    EXPECT_NEAR(
        inside * Cell * Cell,
        (SquareSide - 2 * band) * (SquareSide - 2 * band) - 3.14159265 * (HoleRadius + band) * (HoleRadius + band), 1);
    EXPECT_GT(outside, 20000);
  }
}

}  // namespace
}  // namespace vorlan

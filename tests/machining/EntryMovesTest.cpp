// Entering the material: with a ramp or a helix no feed move below the top of the part descends more
// steeply than the set angle (a plunge only where the notes name it), every entry keeps the tool clear
// of the walls and islands it must not touch, and the cut after the entry is the cut of a plunge entry.
// Holes larger than the tool are bored by a helix down to a circle at the bottom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/Chains.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/EntryMoves.h"
#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"
#include "model/Layer.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> ChainOf(const std::vector<TAVertice>& vertices, bool closed = true, std::int32_t id = 1) {
  auto chain = std::make_unique<TCatena>();
  for (const TAVertice& v : vertices) AddVertex(*chain, v);
  chain->Closed = closed;
  chain->ID = id;
  return chain;
}

std::unique_ptr<TCatena> RectChain(double x0, double y0, double x1, double y1, std::int32_t id = 1) {
  return ChainOf({StraightVertex({x0, y0}), StraightVertex({x1, y0}), StraightVertex({x1, y1}),
                  StraightVertex({x0, y1}), StraightVertex({x0, y0})},
                 true, id);
}

std::unique_ptr<TCatena> CircleChain(const TPointXY& c, double r, std::int32_t id = 1) {
  return ChainOf({StraightVertex({c.X + r, c.Y}), ArcVertex(VertexKind::ArcCCW, {c.X - r, c.Y}, c),
                  ArcVertex(VertexKind::ArcCCW, {c.X + r, c.Y}, c)},
                 true, id);
}

TParametriOperazione Params(std::uint8_t kind, double tool, std::int32_t side) {
  TParametriOperazione p;
  p.Tool.Diameter = tool;
  p.CompSide = side;
  p.CompOffset = side == CompensationSide::None ? 0 : tool / 2;
  p.RoughCuts = 1;
  p.TopStock = 0;
  p.DepthTotal = -3;
  p.ZRapid = 5;
  p.PassCount = 2;
  p.PassDepth = 1.5;
  p.DepthIncrement = 1.5;
  if (kind == OpKind::Pocket) {
    p.Method = MethodZigZag;
    p.StepOverPercent = 40;
    p.FinishCuts = 1;
    p.ZigZagAngle = 20;
  }
  return p;
}

double SegmentLength(const TAVertice& from, const TAVertice& to) {
  TACurva piece;
  AddVertex(piece, StraightVertex(from.Point));
  AddVertex(piece, to);
  return ContourLength(piece);
}

// The number of vertices a curve's entry put in front of its cut.
std::size_t EntryVertices(const TCurvaNci& entered, const TCurvaNci& plunged) {
  return entered.Count() - plunged.Count();
}

struct TCase {
  std::string Name;
  std::uint8_t OpKind;
  std::function<void(TListaCatene&)> Chains;
  std::function<void(TParametriOperazione&)> Adjust;
  double Clearance;       // how close the tool's centre may come to the chains (the tool radius, or 0 on the line)
  bool HelixRoom = true;  // some feature has room for a helix
};

std::vector<TCase> Cases() {
  return {
      {"outside contour", OpKind::Contour, [](TListaCatene& c) { c.Add(RectChain(0, 0, 40, 25)); },
       [](TParametriOperazione& p) { p.CompSide = CompensationSide::Outside; }, 3},
      {"hole cut inside", OpKind::Contour,
       [](TListaCatene& c) {
         c.Add(CircleChain({0, 0}, 12));
       },
       [](TParametriOperazione& p) { p.CompSide = CompensationSide::Inside; }, 3},
      {"part with a hole, leads", OpKind::Contour,
       [](TListaCatene& c) {
         c.Add(RectChain(0, 0, 60, 40, 1));
         c.Add(CircleChain({30, 20}, 8, 2));
       },
       [](TParametriOperazione& p) {
         SetReservedFlag(p, PartSideBit, true);
         p.CompSide = CompensationSide::Outside;
         p.LeadInType = 2;
         p.LeadInSize = 2;
         p.LeadOutType = 1;
         p.LeadOutSize = 2;
       },
       3},
      {"open chain on the line", OpKind::Contour,
       [](TListaCatene& c) {
         c.Add(ChainOf({StraightVertex({0, 0}), StraightVertex({6, 0}), StraightVertex({6, 4})}, false));
       },
       [](TParametriOperazione& p) { p.CompSide = CompensationSide::None; }, 0, false},
      {"zig-zag pocket with an island", OpKind::Pocket,
       [](TListaCatene& c) {
         c.Add(RectChain(0, 0, 50, 30, 1));
         c.Add(CircleChain({25, 15}, 6, 2));
       },
       [](TParametriOperazione&) {}, 3},
      {"spiral pocket", OpKind::Pocket,
       [](TListaCatene& c) {
         c.Add(CircleChain({0, 0}, 15));
       },
       [](TParametriOperazione& p) { p.PocketType = 1; }, 3},
      {"two pockets, levels first", OpKind::Pocket,
       [](TListaCatene& c) {
         c.Add(RectChain(0, 0, 20, 14, 1));
         c.Add(RectChain(30, 0, 39, 9, 2));  // too narrow for a helix of 3: a ramp
       },
       [](TParametriOperazione& p) { p.DepthCutOrder = 1; }, 3},
  };
}

void Compute(const TCase& c, const TListaCatene& chains, const TParametriOperazione& p, TListaCurveNci& curves,
             TEntryNotes* notes = nullptr) {
  if (c.OpKind == OpKind::Pocket)
    PocketToolpath(chains, p, curves, {}, notes);
  else
    ContourToolpath(chains, p, curves, {}, notes);
}

TEST(EntryMoves, NoDescentSteeperThanTheAngleEntriesKeepClearAndTheCutIsThatOfAPlunge) {
  for (const TCase& c : Cases()) {
    for (const std::uint8_t entry : {EntryKind::Ramp, EntryKind::Helix}) {
      for (const double angle : {3.0, 12.0}) {
        SCOPED_TRACE(c.Name + ", " + EntryName(entry) + ", " + std::to_string(angle) + " degrees");
        TListaCatene chains;
        c.Chains(chains);
        TParametriOperazione p = Params(c.OpKind, 6, CompensationSide::Inside);
        c.Adjust(p);
        TListaCurveNci plunged;
        Compute(c, chains, p, plunged);
        ASSERT_FALSE(plunged.Empty());

        SetEntry(p, entry);
        p.RampAngle = angle;
        TListaCurveNci curves;
        TEntryNotes notes;
        Compute(c, chains, p, curves, &notes);
        ASSERT_EQ(curves.Count(), plunged.Count());
        ASSERT_FALSE(notes.empty());
        for (const TEntryNote& note : notes) {
          EXPECT_NE(note.Kind, EntryKind::Plunge) << note.Feature << ": " << note.Reason;
          if (note.Kind < entry) {
            EXPECT_FALSE(note.Reason.empty()) << note.Feature;
          }
        }

        if (entry == EntryKind::Helix && c.HelixRoom) {
          EXPECT_TRUE(
              std::any_of(notes.begin(), notes.end(), [](const TEntryNote& n) { return n.Kind == EntryKind::Helix; }));
        }
        std::size_t entered = 0;
        const double tan = std::tan((angle + 0.1) * Pi / 180);
        for (std::size_t k = 0; k < curves.Count(); ++k) {
          const TCurvaNci& curve = curves[k];
          const TCurvaNci& plain = plunged[k];
          ASSERT_GE(curve.Count(), plain.Count());
          const std::size_t head = EntryVertices(curve, plain);
          // The cut: the plunge's curve, vertex for vertex, at its height.
          for (std::size_t i = 0; i < plain.Count(); ++i) {
            EXPECT_TRUE(SamePointXYTol(curve.Vertices[head + i].Point, plain.Vertices[i].Point, 1e-9)) << k << " " << i;
            if (i > 0) {
              EXPECT_EQ(curve.Vertices[head + i].Kind, plain.Vertices[i].Kind);
            }
            EXPECT_NEAR(curve.HeightAt(head + i), plain.Z, 1e-9);
          }
          // Entered from the top of the part, or from where the curve before ended.
          const bool continuing =
              k > 0 && DistanceXY(curves[k - 1].Vertices.back().Point, curve.Vertices[0].Point) < 1e-9;
          const double from = continuing ? curves[k - 1].HeightAt(curves[k - 1].Count() - 1) : p.TopStock;
          if (head == 0) {
            // No entry: the curve starts no lower than the tool stands (a rise over a tab).
            EXPECT_GE(curve.HeightAt(0), from - 1e-9) << k;
            continue;
          }
          ++entered;
          ASSERT_TRUE(curve.CarriesZ());
          ASSERT_EQ(curve.VertexZ.size(), curve.Count());
          EXPECT_NEAR(curve.HeightAt(0), from, 1e-9) << k;
          for (std::size_t i = 1; i < curve.Count(); ++i) {
            const double drop = curve.HeightAt(i - 1) - curve.HeightAt(i);
            if (drop <= 0) continue;
            EXPECT_LE(drop, SegmentLength(curve.Vertices[i - 1], curve.Vertices[i]) * tan + 1e-9) << k << " " << i;
          }
          // The entry keeps the tool's centre as far from the chains as the cut does.
          TACurva entryPath;
          for (std::size_t i = 0; i <= head; ++i) AddVertex(entryPath, curve.Vertices[i]);
          for (const TPointXY& q : FlattenContour(entryPath, 0.0005)) {
            TContourNearest nearest;
            for (const auto& chain : chains) NearestPointOnContour(*chain, q, nearest);
            EXPECT_GE(nearest.Distance, c.Clearance - 0.005) << k << " at " << q.X << " " << q.Y;
          }
        }
        EXPECT_GT(entered, 0u);
      }
    }
  }
}

TEST(EntryMoves, HelixWhereItFitsElseARampThePocketsNotesSayWhy) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 20, 14, 1));
  chains.Add(RectChain(30, 0, 39, 9, 2));
  TParametriOperazione p = Params(OpKind::Pocket, 6, CompensationSide::Inside);
  SetEntry(p, EntryKind::Helix);
  TListaCurveNci curves;
  TEntryNotes notes;
  PocketToolpath(chains, p, curves, {}, &notes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].Feature, "region 1");
  EXPECT_EQ(notes[0].Kind, EntryKind::Helix);
  EXPECT_TRUE(notes[0].Reason.empty()) << notes[0].Reason;
  EXPECT_EQ(notes[1].Kind, EntryKind::Ramp);
  EXPECT_NE(notes[1].Reason.find("no room for a helix of radius 3"), std::string::npos) << notes[1].Reason;

  // The first curve's helix: arcs of radius 3 (half the tool diameter) about one centre.
  const TCurvaNci& first = curves[0];
  ASSERT_GT(first.Count(), 3u);
  ASSERT_NE(first.Vertices[1].Kind, VertexKind::Straight);
  const TPointXY centre = first.Vertices[1].Centre;
  EXPECT_NEAR(DistanceXY(first.Vertices[0].Point, centre), 3, 1e-9);
  EXPECT_NEAR(first.HeightAt(0), 0, 1e-12);
  // The helix centre lies inside the pocket, 3 + 3 clear of every wall.
  EXPECT_GE(std::min({centre.X, centre.Y, 20 - centre.X, 14 - centre.Y}), 6 - 1e-3);

  // A larger percentage has no room in either pocket.
  p.HelixPercent = 200;
  TListaCurveNci wide;
  notes.clear();
  PocketToolpath(chains, p, wide, {}, &notes);
  for (const TEntryNote& note : notes) EXPECT_EQ(note.Kind, EntryKind::Ramp) << note.Feature;
}

TEST(EntryMoves, APathTooShortForARampPlungesAndTheNoteSaysSo) {
  TListaCatene chains;
  chains.Add(ChainOf({StraightVertex({0, 0}), StraightVertex({0.001, 0})}, false, 7));
  TParametriOperazione p = Params(OpKind::Contour, 3, CompensationSide::None);
  p.PassCount = 1;
  p.PassDepth = 3;
  SetEntry(p, EntryKind::Ramp);
  TListaCurveNci curves;
  TEntryNotes notes;
  ContourToolpath(chains, p, curves, {}, &notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].Feature, "chain 7");
  EXPECT_EQ(notes[0].Kind, EntryKind::Plunge);
  EXPECT_NE(notes[0].Reason.find("too short for a ramp"), std::string::npos);
  ASSERT_EQ(curves.Count(), 1u);
  EXPECT_FALSE(curves[0].CarriesZ());
}

TEST(EntryMoves, TheRampRunsBackAndForthWhenThePathIsShorterThanItNeeds) {
  TCurvaNci curve;
  AddVertex(curve, StraightVertex({0, 0}));
  AddVertex(curve, StraightVertex({10, 0}));
  curve.Z = -2;
  // 2 down at 3 degrees needs 38.2 along the path: four runs of 9.54.
  ASSERT_TRUE(AddRampEntry(curve, 0, 3));
  ASSERT_EQ(curve.Count(), 6u);
  const double run = 2 / std::tan(3 * Pi / 180) / 4;
  EXPECT_NEAR(curve.Vertices[1].Point.X, run, 1e-9);
  EXPECT_NEAR(curve.Vertices[2].Point.X, 0, 1e-9);
  EXPECT_NEAR(curve.Vertices[3].Point.X, run, 1e-9);
  EXPECT_NEAR(curve.Vertices[4].Point.X, 0, 1e-9);
  EXPECT_NEAR(curve.HeightAt(2), -1, 1e-9);
  EXPECT_NEAR(curve.HeightAt(4), -2, 1e-9);
  EXPECT_NEAR(curve.HeightAt(5), -2, 1e-9);
  EXPECT_NEAR(curve.Vertices[5].Point.X, 10, 1e-9);

  // Along an arc the ramp follows the arc and comes back along it.
  TCurvaNci arc;
  AddVertex(arc, StraightVertex({5, 0}));
  AddVertex(arc, ArcVertex(VertexKind::ArcCCW, {-5, 0}, {0, 0}));
  arc.Z = -1;
  ASSERT_TRUE(AddRampEntry(arc, 0, 10));
  ASSERT_EQ(arc.Count(), 4u);
  EXPECT_EQ(arc.Vertices[1].Kind, VertexKind::ArcCCW);
  EXPECT_EQ(arc.Vertices[2].Kind, VertexKind::ArcCW);
  EXPECT_NEAR(DistanceXY(arc.Vertices[1].Point, {0, 0}), 5, 1e-9);
  EXPECT_TRUE(SamePointXYTol(arc.Vertices[2].Point, {5, 0}, 1e-9));
}

TEST(EntryMoves, ValuesTheOperationCannotUseComputeNothing) {
  struct TBad {
    std::uint8_t Entry;
    double Angle;
    double Percent;
  };
  const TBad bad[] = {{EntryKind::Ramp, -1, 0},
                      {EntryKind::Ramp, 90, 0},
                      {EntryKind::Helix, 120, 0},
                      {EntryKind::Ramp, std::numeric_limits<double>::quiet_NaN(), 0},
                      {EntryKind::Helix, 3, -5}};
  for (const TBad& b : bad) {
    TOpManagerField op(OpKind::Pocket);
    op.Params = Params(OpKind::Pocket, 6, CompensationSide::Inside);
    op.Chains.Add(RectChain(0, 0, 30, 20));
    ComputeToolpath(op);
    const std::size_t before = op.NcCurves.Count();
    ASSERT_GT(before, 0u);
    SetEntry(op.Params, b.Entry);
    op.Params.RampAngle = b.Angle;
    op.Params.HelixPercent = b.Percent;
    EXPECT_FALSE(EntryParamsProblem(op.Params, OpKind::Pocket).empty()) << b.Angle << " " << b.Percent;
    EXPECT_THROW(ComputeToolpath(op), EEntryParams);
    EXPECT_EQ(op.NcCurves.Count(), before);
  }
  // A plunge uses neither value.
  TParametriOperazione p;
  p.RampAngle = 95;
  p.HelixPercent = -1;
  EXPECT_TRUE(EntryParamsProblem(p, OpKind::Contour).empty());
  // Boring uses the angle.
  p.DrillCycle = DrillCycleHelicalBoring;
  EXPECT_FALSE(EntryParamsProblem(p, OpKind::Drill).empty());
}

TEST(EntryMoves, ContoursWithTabsKeepTheirLifts) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 40, 40));
  TParametriOperazione p = Params(OpKind::Contour, 6, CompensationSide::Outside);
  p.MakeTabs = true;
  p.Tabs.TabWidth = 4;
  TDatiTab tab;
  tab.PickPoint = {20, -1};
  ProjectTab(tab, chains);
  p.Tabs.Tabs = {tab};
  TListaCurveNci plunged;
  ContourToolpath(chains, p, plunged);
  SetEntry(p, EntryKind::Ramp);
  TListaCurveNci curves;
  ContourToolpath(chains, p, curves);
  ASSERT_EQ(curves.Count(), plunged.Count());
  // The lifted pieces stand at the tab top unchanged, and nothing is cut below it over the tab.
  std::size_t lifted = 0;
  for (std::size_t k = 0; k < curves.Count(); ++k) {
    if (std::abs(plunged[k].Z - (p.DepthTotal + 1)) < 1e-9) {
      ++lifted;
      EXPECT_EQ(curves[k].Count(), plunged[k].Count()) << k;
    }
    for (std::size_t i = 0; i < curves[k].Count(); ++i) {
      const TPointXY q = curves[k].Vertices[i].Point;
      if (q.Y < -2 && std::abs(q.X - 20) < 4.9) {
        EXPECT_GE(curves[k].HeightAt(i), p.DepthTotal + 1 - 1e-9) << k << " " << i;
      }
    }
  }
  EXPECT_GT(lifted, 0u);
}

// ------------------------------------------------------------------------------------ helical boring

TEST(HelicalBoring, A20mmHoleWithA6mmToolIsACircleOfRadius7AtTheBottom) {
  TListaCatene chains;
  auto points = ChainOf({}, false, 0);
  TAVertice big = StraightVertex({50, 40});
  SetPointChainDiameter(big, 20);
  TAVertice small = StraightVertex({10, 10});
  SetPointChainDiameter(small, 5);
  AddVertex(*points, small);
  AddVertex(*points, big);
  AddVertex(*points, StraightVertex({80, 10}));  // a point
  chains.Add(std::move(points));
  TParametriOperazione p;
  p.Tool.Diameter = 6;
  p.TopStock = 0;
  p.DepthTotal = -5;
  p.ZRapid = 5;
  p.DrillCycle = DrillCycleHelicalBoring;
  TListaCurveNci curves;
  TEntryNotes notes;
  DrillToolpath(chains, p, curves, &notes);
  ASSERT_EQ(curves.Count(), 2u);
  // The small hole and the point are drilled with the simple cycle, without their diameters.
  EXPECT_EQ(curves[0].CycleCode, NcCycle::SimpleDrilling);
  ASSERT_EQ(curves[0].Count(), 2u);
  for (const TAVertice& v : curves[0].Vertices) EXPECT_EQ(v.Tag, 0);
  const TCurvaNci& bore = curves[1];
  EXPECT_EQ(bore.CycleCode, NcCycle::None);
  ASSERT_TRUE(bore.CarriesZ());
  EXPECT_NEAR(bore.HeightAt(0), 0, 1e-12);
  EXPECT_NEAR(DistanceXY(bore.Vertices[0].Point, {50, 40}), 7, 1e-9);
  // Out along the centre at the bottom.
  EXPECT_TRUE(SamePointXYTol(bore.Vertices.back().Point, {50, 40}, 1e-12));
  EXPECT_NEAR(bore.HeightAt(bore.Count() - 1), -5, 1e-12);
  const double tan = std::tan(3.1 * Pi / 180);
  double bottomSweep = 0;
  for (std::size_t i = 1; i + 1 < bore.Count(); ++i) {
    const TAVertice& v = bore.Vertices[i];
    ASSERT_NE(v.Kind, VertexKind::Straight) << i;
    EXPECT_TRUE(SamePointXYTol(v.Centre, {50, 40}, 1e-12));
    EXPECT_NEAR(DistanceXY(v.Point, {50, 40}), 7, 1e-9);
    const double length = SegmentLength(bore.Vertices[i - 1], v);
    EXPECT_LE(bore.HeightAt(i - 1) - bore.HeightAt(i), length * tan + 1e-9);
    if (bore.HeightAt(i - 1) == -5 && bore.HeightAt(i) == -5) bottomSweep += length / 7;
  }
  EXPECT_NEAR(bottomSweep, TwoPi, 1e-9);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1].Kind, EntryKind::Helix);

  // Another cycle drills every hole as before.
  p.DrillCycle = 1;
  TListaCurveNci drilled;
  DrillToolpath(chains, p, drilled);
  ASSERT_EQ(drilled.Count(), 1u);
  EXPECT_EQ(drilled[0].Count(), 3u);
  EXPECT_EQ(drilled[0].CycleCode, NcCycle::PeckDrilling);
}

TEST(HelicalBoring, PointChainsKeepTheDiametersOfCirclesAndArcsAndNoneForPoints) {
  TLayers layers;
  TCerchio2D circle(1, MakePoint2D(5, 5), MakePoint2D(15, 5));
  TPunto2D point(2, MakePoint2D(1, 2));
  const auto chain =
      BuildPointChain({&circle, &point}, layers, PointChainMode::Points | PointChainMode::ArcsAndCircles, {});
  ASSERT_EQ(chain->Count(), 2u);
  EXPECT_DOUBLE_EQ(PointChainDiameter(chain->Vertices[0]), 20);
  EXPECT_DOUBLE_EQ(PointChainDiameter(chain->Vertices[1]), 0);
  TAVertice huge;
  SetPointChainDiameter(huge, 1e9);
  EXPECT_EQ(huge.Tag, 0);
}

// ------------------------------------------------------------------------------------ the record

TEST(EntryParams, StoredInReservedPlacesAndKeptAsRead) {
  TParametriOperazione p;
  // An older record: plunge and the defaults.
  EXPECT_EQ(EntryOf(p), EntryKind::Plunge);
  EXPECT_DOUBLE_EQ(RampAngleOf(p), 3);
  EXPECT_DOUBLE_EQ(HelixPercentOf(p), 50);
  SetEntry(p, EntryKind::Helix);
  p.RampAngle = 5;
  p.HelixPercent = 35;
  p.Reserved2 |= 0x40;  // a later version's bit stays
  TMemoryStream out;
  WriteParams(out, p);
  TMemoryStream in(out.Bytes());
  TParametriOperazione read;
  ReadParams(in, "QZ-001", read);
  EXPECT_EQ(EntryOf(read), EntryKind::Helix);
  EXPECT_EQ(read.Reserved2, 0x42);
  EXPECT_DOUBLE_EQ(read.RampAngle, 5);
  EXPECT_DOUBLE_EQ(read.HelixPercent, 35);
  TMemoryStream again;
  WriteParams(again, read);
  EXPECT_EQ(again.Bytes(), out.Bytes());
  // The two values sit right after the keep-down clearance, at the start of the reserved bytes.
  const std::string& bytes = out.Bytes();
  double angle = 0;
  std::memcpy(&angle, bytes.data() + bytes.size() - (ParamReservedBytes - 8), 8);
  EXPECT_DOUBLE_EQ(angle, 5);
  // An entry kind this version does not know enters by a plunge.
  read.Reserved2 = 3;
  EXPECT_EQ(EntryOf(read), EntryKind::Plunge);
}

}  // namespace
}  // namespace vorlan

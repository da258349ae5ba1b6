// Laser cuts and fills as a laser user relies on them: a cut with a kerf leaves the part and its hole at
// the drawing's size, tabs are gaps with the beam off, a fill burns the shape and never its hole, bad
// settings are refused with a message, and the operations and their powers are kept in the project under
// the newer tag, which older readers refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/DocumentBytes.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> LaserRectChain(double x0, double y0, double x1, double y1, std::int32_t id) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : std::vector<TPointXY>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chain->ID = id;
  return chain;
}

std::unique_ptr<TCatena> CircleChain(double cx, double cy, double r, std::int32_t id) {
  auto chain = std::make_unique<TCatena>();
  AddVertex(*chain, StraightVertex(MakeXY(cx + r, cy)));
  AddVertex(*chain, ArcVertex(VertexKind::ArcCCW, MakeXY(cx - r, cy), MakeXY(cx, cy)));
  AddVertex(*chain, ArcVertex(VertexKind::ArcCCW, MakeXY(cx + r, cy), MakeXY(cx, cy)));
  chain->Closed = true;
  chain->ID = id;
  return chain;
}

// A plate 40 x 30 with a round hole of diameter 10 in its middle.
void AddPlateWithHole(TListaCatene& chains) {
  chains.Add(LaserRectChain(0, 0, 40, 30, 1));
  chains.Add(CircleChain(20, 15, 5, 2));
}

struct TPlate {
  TListaCatene Chains;
  TPlate() { AddPlateWithHole(Chains); }
};

TParametriOperazione LaserParams(std::uint8_t kind) {
  TParametriOperazione p;
  TDatiUtensile beam;
  beam.FeedRate = 1200;
  NewOperationParams(p, kind, beam);
  return p;
}

// The extent of the burning moves of a curve (the moves at a power above 0), arcs by their points.
struct TBox {
  double Left = HUGE_VAL, Bottom = HUGE_VAL, Right = -HUGE_VAL, Top = -HUGE_VAL;
  void Add(const TPointXY& p) {
    Left = std::min(Left, p.X);
    Right = std::max(Right, p.X);
    Bottom = std::min(Bottom, p.Y);
    Top = std::max(Top, p.Y);
  }
};

TBox BurnBox(const TCurvaNci& curve) {
  TBox box;
  for (const TPointXY& p : FlattenContour(curve, 0.0005)) box.Add(p);
  return box;
}

TEST(LaserCut, AKerfOf0Point2LeavesThePartAndItsHoleAtTheDrawingsSize) {
  TLaserSettings laser;
  laser.Kerf = 0.2;
  laser.Power = 80;
  TListaCurveNci curves;
  LaserCutToolpath(TPlate().Chains, LaserParams(OpKind::LaserCut), laser, curves);
  ASSERT_EQ(curves.Count(), 2u);
  // The hole first, inside by half the kerf; the plate after it, outside by half the kerf.
  const TBox hole = BurnBox(curves[0]);
  const TBox plate = BurnBox(curves[1]);
  EXPECT_NEAR(hole.Right - hole.Left + laser.Kerf, 10, 0.01);
  EXPECT_NEAR(hole.Top - hole.Bottom + laser.Kerf, 10, 0.01);
  EXPECT_NEAR(plate.Right - plate.Left - laser.Kerf, 40, 0.01);
  EXPECT_NEAR(plate.Top - plate.Bottom - laser.Kerf, 30, 0.01);
  for (const auto& curve : curves) {
    EXPECT_EQ(curve->VertexPower, std::vector<double>(curve->Count(), 80.0));
    EXPECT_FALSE(curve->CarriesZ());
    EXPECT_EQ(curve->Z, 0);
  }

  // Without a kerf the beam runs on the lines; passes repeat each chain in a row.
  laser.Kerf = 0;
  laser.Passes = 3;
  curves.Clear();
  LaserCutToolpath(TPlate().Chains, LaserParams(OpKind::LaserCut), laser, curves);
  ASSERT_EQ(curves.Count(), 6u);
  const TBox onLine = BurnBox(curves[5]);
  EXPECT_NEAR(onLine.Right - onLine.Left, 40, 1e-6);
  EXPECT_NEAR(BurnBox(curves[0]).Right - BurnBox(curves[0]).Left, 10, 1e-3);
  EXPECT_NEAR(BurnBox(curves[2]).Right - BurnBox(curves[2]).Left, 10, 1e-3);
}

TEST(LaserCut, TabsAreGapsWithTheBeamOff) {
  TParametriOperazione p = LaserParams(OpKind::LaserCut);
  p.MakeTabs = true;
  p.Tabs.TabWidth = 2;
  TDatiTab tab;
  tab.PickPoint = tab.ChainPoint = MakeXY(20, 0);
  tab.ChainID = 1;
  p.Tabs.Tabs.push_back(tab);
  TLaserSettings laser;
  laser.Kerf = 0.2;
  laser.Passes = 2;
  TListaCatene chains;
  chains.Add(LaserRectChain(0, 0, 40, 30, 1));
  TListaCurveNci curves;
  LaserCutToolpath(chains, p, laser, curves);
  double dark = 0, burnt = 0;
  for (const auto& curve : curves) {
    const double length = ContourLength(*curve);
    const bool off = std::all_of(curve->VertexPower.begin(), curve->VertexPower.end(), [](double w) { return w == 0; });
    (off ? dark : burnt) += length;
    if (off) {
      // The gap straddles the tab on the plate's lower edge.
      const TBox box = BurnBox(*curve);
      EXPECT_NEAR(box.Bottom, -0.1, 1e-6);
      EXPECT_LT(box.Left, 19);
      EXPECT_GT(box.Right, 21);
    }
  }
  // Each pass leaves the tab's width and the beam's (so that the kerf does not eat into the tab) unburnt;
  // it runs once round the plate offset by half the kerf (its corners rounded).
  EXPECT_NEAR(dark, 2 * (2 + 0.2), 1e-6);
  EXPECT_NEAR(burnt + dark, 2 * (2 * (40 + 30) + 2 * std::numbers::pi * 0.1), 1e-3);
}

TEST(LaserFill, ScanLinesBurnThePlateAndNotItsHole) {
  TLaserSettings laser;
  laser.Interval = 0.5;
  laser.Overscan = 2;
  laser.Power = 60;
  TListaCurveNci curves;
  LaserFillToolpath(TPlate().Chains, LaserParams(OpKind::LaserFill), laser, curves);
  // 30 / 0.5 lines, centred: the first half an interval above the bottom.
  ASSERT_EQ(curves.Count(), 60u);
  EXPECT_NEAR(curves[0].Vertices[0].Point.Y, 0.25, 1e-9);
  EXPECT_NEAR(curves[59].Vertices[0].Point.Y, 29.75, 1e-9);
  for (std::size_t k = 0; k < curves.Count(); ++k) {
    const TCurvaNci& line = curves[k];
    ASSERT_EQ(line.VertexPower.size(), line.Count());
    const double y = line.Vertices[0].Point.Y;
    // Bidirectional: every other line runs back; each starts and ends in the overscan, beam off.
    const bool forward = k % 2 == 0;
    EXPECT_NEAR(line.Vertices.front().Point.X, forward ? -2 : 42, 1e-9);
    EXPECT_NEAR(line.Vertices.back().Point.X, forward ? 42 : -2, 1e-9);
    EXPECT_EQ(line.VertexPower[1], 0);
    EXPECT_EQ(line.VertexPower.back(), 0);
    const double half = std::abs(y - 15) < 5 ? std::sqrt(25 - (y - 15) * (y - 15)) : 0;
    for (std::size_t i = 1; i < line.Count(); ++i) {
      const double a = line.Vertices[i - 1].Point.X, b = line.Vertices[i].Point.X;
      const double lo = std::min(a, b), hi = std::max(a, b);
      const double power = line.VertexPower[i];
      if (power > 0) {
        EXPECT_EQ(power, 60);
        // Burns inside the plate and outside the hole, which it may touch within the outline's chords.
        EXPECT_GE(lo, -1e-9);
        EXPECT_LE(hi, 40 + 1e-9);
        if (half > 0) {
          EXPECT_TRUE(hi <= 20 - half + 0.01 || lo >= 20 + half - 0.01) << y << ": " << lo << " " << hi;
        }
      } else if (half > 0 && lo > 0 && hi < 40) {
        // The gap over the hole is the hole's width on this line.
        EXPECT_NEAR(hi - lo, 2 * half, 0.01) << y;
      }
    }
  }
}

TEST(LaserFill, TheAngleTurnsTheLinesAndPassesRepeatTheFill) {
  TLaserSettings laser;
  laser.Interval = 1;
  laser.Angle = 90;
  laser.Passes = 2;
  TListaCatene square;
  square.Add(LaserRectChain(0, 0, 10, 4, 1));
  TListaCurveNci curves;
  LaserFillToolpath(square, LaserParams(OpKind::LaserFill), laser, curves);
  // Lines along Y, 10 of them across X, twice.
  ASSERT_EQ(curves.Count(), 20u);
  for (const auto& line : curves) {
    EXPECT_NEAR(line->Vertices.front().Point.X, line->Vertices.back().Point.X, 1e-9);
    EXPECT_NEAR(std::abs(line->Vertices.back().Point.Y - line->Vertices.front().Point.Y), 4, 1e-9);
  }
  std::vector<double> xs;
  for (std::size_t k = 0; k < 10; ++k) xs.push_back(curves[k].Vertices[0].Point.X);
  std::sort(xs.begin(), xs.end());
  for (std::size_t k = 0; k < 10; ++k) EXPECT_NEAR(xs[k], 0.5 + double(k), 1e-9);
  EXPECT_EQ(curves[10].Vertices, curves[0].Vertices);

  // Open chains are named and skipped.
  TListaCatene open;
  auto chain = LaserRectChain(0, 0, 10, 4, 7);
  chain->Closed = false;
  open.Add(std::move(chain));
  std::vector<std::string> warnings;
  curves.Clear();
  LaserFillToolpath(open, LaserParams(OpKind::LaserFill), laser, curves, {}, &warnings);
  EXPECT_TRUE(curves.Empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("chain 7 is open"), std::string::npos);
}

TEST(LaserSettings, BadValuesAreRefusedWithAMessage) {
  struct TLaserCase {
    std::uint8_t Kind;
    void (*Set)(TLaserSettings&);
    double Speed;
    const char* Message;  // a part of it; empty: fine
  };
  const TLaserCase cases[] = {
      {OpKind::LaserCut, [](TLaserSettings&) {}, 1000, ""},
      {OpKind::LaserCut, [](TLaserSettings& l) { l.Power = 100.5; }, 1000, "power must lie from 0 to 100 %"},
      {OpKind::LaserCut, [](TLaserSettings& l) { l.Power = -1; }, 1000, "power must lie from 0 to 100 %"},
      {OpKind::LaserCut, [](TLaserSettings& l) { l.Power = NAN; }, 1000, "power must lie"},
      {OpKind::LaserFill, [](TLaserSettings& l) { l.MinPower = -0.1; }, 1000, "minimum laser power must lie"},
      {OpKind::LaserImage, [](TLaserSettings& l) { l.Power = 30, l.MinPower = 40; }, 1000,
       "must not lie above the power"},
      {OpKind::LaserCut, [](TLaserSettings& l) { l.Passes = 0; }, 1000, "at least one pass"},
      {OpKind::LaserFill, [](TLaserSettings& l) { l.Interval = 0; }, 1000, "interval must lie above 0"},
      {OpKind::LaserFill, [](TLaserSettings& l) { l.Interval = -0.1; }, 1000, "interval must lie above 0"},
      // An image with no interval takes its own resolution.
      {OpKind::LaserImage, [](TLaserSettings& l) { l.Interval = 0; }, 1000, ""},
      {OpKind::LaserImage, [](TLaserSettings& l) { l.Interval = -1; }, 1000, "interval must lie above 0"},
      {OpKind::LaserCut, [](TLaserSettings& l) { l.Kerf = -0.2; }, 1000, "kerf must not be negative"},
      {OpKind::LaserFill, [](TLaserSettings& l) { l.Overscan = -1; }, 1000, "overscan must not be negative"},
      {OpKind::LaserImage, [](TLaserSettings& l) { l.Dither = LaserDither::Count; }, 1000, "dither mode"},
      {OpKind::LaserCut, [](TLaserSettings&) {}, 0, "speed must lie above 0"},
  };
  for (const TLaserCase& c : cases) {
    TLaserSettings laser;
    c.Set(laser);
    const std::string problem = LaserSettingsProblem(c.Kind, laser, c.Speed);
    SCOPED_TRACE(c.Message);
    if (*c.Message == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.Message), std::string::npos) << problem;
  }
  // The generators refuse them and leave the operation's curves as they were.
  TOpManagerField op(OpKind::LaserFill);
  op.Params = LaserParams(OpKind::LaserFill);
  op.Chains.Add(LaserRectChain(0, 0, 10, 4, 1));
  ASSERT_GT(ComputeToolpath(op), 0);
  const std::size_t before = op.NcCurves.Count();
  op.Laser.Interval = 0;
  EXPECT_THROW(ComputeToolpath(op), ELaserParams);
  EXPECT_EQ(op.NcCurves.Count(), before);
}

struct TLaserProject {
  TGestioneID ids;
  TOpManager ops{ids};
  TQZCmp2D doc;
  TLaserProject() { doc.SetMachiningHook(&ops); }
  void Open(const std::string& bytes) {
    ops.ReplaceOperations([&] {
      TMemoryStream in(bytes);
      doc.LoadFromStream(in);
    });
  }
};

TEST(LaserStorage, StoredUnderTheNewerTagAndReadBackByteForByte) {
  TLaserProject project;
  for (const std::uint8_t kind : {OpKind::LaserCut, OpKind::LaserFill, OpKind::LaserImage}) {
    auto op = std::make_unique<TOpManagerField>(kind);
    op->Params = LaserParams(kind);
    AddPlateWithHole(op->Chains);
    op->Laser.Power = 75;
    op->Laser.MinPower = 5;
    op->Laser.Passes = 2;
    op->Laser.HasFocusZ = kind == OpKind::LaserFill;
    op->Laser.FocusZ = 12.5;
    op->Laser.Overscan = 1.5;
    op->Laser.Angle = 30;
    op->Laser.Kerf = 0.15;
    op->Laser.Dither = LaserDither::Stucki;
    op->Laser.ByBox = kind == OpKind::LaserImage;
    op->Laser.ImageId = 4;
    op->Laser.ImageBox[2] = 60;
    op->Laser.ImageBox[3] = 40;
    op->Laser.Interval = kind == OpKind::LaserImage ? 0 : 0.5;
    ComputeToolpath(*op);
    project.ops.AddOperation(std::move(op));
  }
  ASSERT_FALSE(project.ops.Operation(1).NcCurves.Empty());
  const std::string bytes = test::SavedBytes(project.doc);
  EXPECT_EQ(bytes.substr(0, 6), "QZ-004");

  TLaserProject read;
  read.Open(bytes);
  ASSERT_EQ(read.ops.Count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const TOpManagerField& a = project.ops.Operation(i);
    const TOpManagerField& b = read.ops.Operation(i);
    EXPECT_EQ(b.OpKind, a.OpKind);
    EXPECT_EQ(b.Laser.Power, 75);
    EXPECT_EQ(b.Laser.MinPower, 5);
    EXPECT_EQ(b.Laser.Passes, 2);
    EXPECT_EQ(b.Laser.HasFocusZ, a.Laser.HasFocusZ);
    EXPECT_EQ(b.Laser.ByBox, a.Laser.ByBox);
    EXPECT_EQ(b.Laser.Dither, LaserDither::Stucki);
    EXPECT_EQ(b.Laser.ImageId, 4);
    EXPECT_EQ(b.Laser.ImageBox[3], 40);
    ASSERT_EQ(b.NcCurves.Count(), a.NcCurves.Count());
    for (std::size_t k = 0; k < a.NcCurves.Count(); ++k)
      EXPECT_EQ(b.NcCurves[k].VertexPower, a.NcCurves[k].VertexPower);
  }
  EXPECT_EQ(test::SavedBytes(read.doc), bytes);

  // A reader whose newest tag is "QZ-003" refuses it and keeps what it had.
  TLaserProject older;
  older.doc.Version = "QZ-003";
  try {
    older.Open(bytes);
    ADD_FAILURE() << "an older reader read the laser operations";
  } catch (const ECADFileNotValid& e) {
    EXPECT_STREQ(e.what(), "TQZCmp.MergeFromStream: Invalid stream version.");
  }
  EXPECT_EQ(older.ops.Count(), 0u);

  // A block cut short anywhere is an invalid stream; bytes a later version adds are kept.
  TMemoryStream opBytes;
  WriteOperation(opBytes, project.ops.Operation(2));
  const std::string one = opBytes.Bytes();
  for (std::size_t cut : {one.size() - 1, one.size() - 60, one.size() - 130}) {
    TMemoryStream in(one.substr(0, cut));
    TGestioneID ids;
    EXPECT_THROW(ReadOperation(in, "QZ-004", ids), ECADFileNotValid) << cut;
  }
  TOpManagerField later(OpKind::LaserImage);
  later.Laser.Kept = std::string("\x01\x02\x03", 3);
  later.Laser.FlagsAsRead = 0x100;
  TMemoryStream laterBytes;
  WriteOperation(laterBytes, later);
  laterBytes.Seek(0);
  TGestioneID ids;
  const auto again = ReadOperation(laterBytes, "QZ-004", ids);
  EXPECT_EQ(again->Laser.Kept, later.Laser.Kept);
  EXPECT_EQ(again->Laser.FlagsAsRead, 0x100);

  // In a stream of an older tag the kinds are some other writer's: kept as read, no block taken.
  TMemoryStream oldBytes;
  WriteOperation(oldBytes, TOpManagerField(OpKind::Contour));
  std::string kindSeven = oldBytes.Bytes();
  kindSeven[kindSeven.size() - 4] = OpKind::LaserFill;
  TMemoryStream oldIn(kindSeven);
  const auto kept = ReadOperation(oldIn, "QZ-003", ids);
  EXPECT_EQ(kept->OpKind, OpKind::None);
  EXPECT_EQ(kept->KindAsRead, OpKind::LaserFill);
}

TEST(LaserStorage, CurvesCarryingPowerNeedTheNewerTag) {
  TLaserProject project;
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  auto curve = std::make_unique<TCurvaNci>();
  AddVertex(*curve, StraightVertex(MakeXY(0, 0)));
  AddVertex(*curve, StraightVertex(MakeXY(5, 0)));
  curve->VertexPower = {0, 40};
  op->NcCurves.Add(std::move(curve));
  project.ops.AddOperation(std::move(op));
  EXPECT_EQ(project.ops.VersionNeeded(), LaserVersion);
  const std::string bytes = test::SavedBytes(project.doc);
  TLaserProject read;
  read.Open(bytes);
  EXPECT_EQ(read.ops.Operation(0).NcCurves[0].VertexPower, (std::vector<double>{0, 40}));

  // A count of powers other than the vertex count is an invalid stream.
  TMemoryStream curveBytes;
  WriteNcCurve(curveBytes, read.ops.Operation(0).NcCurves[0]);
  std::string damaged = curveBytes.Bytes();
  damaged[damaged.size() - 2 * 8 - 4] = 3;
  TMemoryStream in(damaged);
  TCurvaNci back;
  EXPECT_THROW(ReadNcCurve(in, LaserVersion, back), ECADFileNotValid);
}

}  // namespace
}  // namespace vorlan

// The V-carve, checked by what a sign maker relies on: at every point of the path the V's flanks touch
// the walls and never cut into them, the V's footprints cover the letters, the deepest Z is kept with the
// walls cut along their offset and the floor cleared by the second tool, and bad input is refused before
// anything is computed. Its place in the project file: the newer tag, read back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "files/TTFConv.h"
#include "files/Testo2Container.h"
#include "geometry/CutOrder.h"
#include "geometry/MedialAxis.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/DocumentBytes.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> PolygonChain(const TPolygonXY& points, bool closed = true) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : points) AddVertex(*chain, StraightVertex(p));
  if (closed) AddVertex(*chain, StraightVertex(points.front()));
  chain->Closed = closed;
  return chain;
}

TPolygonXY Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TDatiUtensile VBit(double angle, double diameter, double flat = 0) {
  TDatiUtensile tool;
  tool.ToolNumber = 3;
  tool.ToolType = ToolType::Conical;
  tool.Angle = angle;
  tool.Diameter = diameter;
  tool.FlatDiameter = flat;
  return tool;
}

TParametriOperazione VParams(const TDatiUtensile& tool, double depth) {
  TParametriOperazione p;
  NewOperationParams(p, OpKind::VCarve, tool);
  p.TopStock = 0;
  p.DepthTotal = -depth;
  return p;
}

// One point of the path with the V's radius at the top there.
struct TVPoint {
  TPointXY P;
  double Radius;
};

// The path's points every step along its segments (the height moves linearly along each), cut ones only.
std::vector<TVPoint> PathPoints(const TListaCurveNci& curves, const TParametriOperazione& p, double step) {
  const TVCarveShape shape = VCarveShapeOf(p);
  std::vector<TVPoint> points;
  for (const auto& curve : curves) {
    if (curve->Aux & NcCurveAux::ClearTool) continue;
    for (std::size_t i = 1; i < curve->Count(); ++i) {
      const TPointXY a = curve->Vertices[i - 1].Point, b = curve->Vertices[i].Point;
      const double za = curve->HeightAt(i - 1), zb = curve->HeightAt(i);
      const int n = std::max(1, static_cast<int>(std::ceil(DistanceXY(a, b) / step)));
      for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const double depth = p.TopStock - (za + (zb - za) * t);
        if (depth <= 1e-9) continue;
        points.push_back({AddXY(a, ScaleXY(SubXY(b, a), t)), depth * shape.TanHalf + shape.FlatRadius});
      }
    }
  }
  return points;
}

// The share of the region's area (sampled on a grid of cells) that some V footprint covers.
double Coverage(const TPolygonSetXY& region, const std::vector<TVPoint>& path, double cell) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TPolygonXY& ring : region)
    for (const TPointXY& p : ring) {
      x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
  const int nx = static_cast<int>((x1 - x0) / cell) + 1, ny = static_cast<int>((y1 - y0) / cell) + 1;
  std::vector<char> covered(std::size_t(nx) * std::size_t(ny), 0);
  for (const TVPoint& v : path) {
    const int r = static_cast<int>(std::ceil(v.Radius / cell)) + 1;
    const int cx = static_cast<int>((v.P.X - x0) / cell), cy = static_cast<int>((v.P.Y - y0) / cell);
    for (int j = std::max(0, cy - r); j <= std::min(ny - 1, cy + r); ++j)
      for (int i = std::max(0, cx - r); i <= std::min(nx - 1, cx + r); ++i) {
        const TPointXY c = MakeXY(x0 + (i + 0.5) * cell, y0 + (j + 0.5) * cell);
        if (DistanceXY(c, v.P) <= v.Radius + 0.01) covered[std::size_t(j) * std::size_t(nx) + std::size_t(i)] = 1;
      }
  }
  // Cells whose centre is inside (even-odd crossings along each row).
  std::size_t inside = 0, hit = 0;
  for (int j = 0; j < ny; ++j) {
    const double y = y0 + (j + 0.5) * cell;
    std::vector<double> xs;
    for (const TPolygonXY& ring : region)
      for (std::size_t k = 0; k < ring.size(); ++k) {
        const TPointXY& a = ring[k];
        const TPointXY& b = ring[(k + 1) % ring.size()];
        if ((a.Y <= y) != (b.Y <= y)) xs.push_back(a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y));
      }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
      for (int i = std::max(0, static_cast<int>((xs[k] - x0) / cell - 0.5));
           i <= std::min(nx - 1, static_cast<int>((xs[k + 1] - x0) / cell)); ++i) {
        const double x = x0 + (i + 0.5) * cell;
        if (x < xs[k] || x > xs[k + 1]) continue;
        ++inside;
        hit += covered[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
      }
  }
  return inside ? double(hit) / double(inside) : 0;
}

struct TCase {
  std::string Name;
  std::unique_ptr<TListaCatene> List = std::make_unique<TListaCatene>();
  TListaCatene& Chains() const { return *List; }
};

// A word of outline text, as the text command makes it.
void AddText(TListaCatene& chains, const std::string& text, double height) {
  TTesto2Container layout;
  ASSERT_TRUE(layout.SetTextHeight(height));
  auto container = layout.TrueTypeToContainer({text}, TTrueTypeFont::FromFamily("DejaVu Sans"));
  ASSERT_NE(container, nullptr);
  auto it = container->Objects.GetIterator();
  for (TGraphicObject* object = it.First(); object; object = it.Next()) {
    auto* polyline = dynamic_cast<TPolyline2D*>(object);
    ASSERT_NE(polyline, nullptr);
    TPolygonXY points;
    for (std::uint32_t i = 0; i < polyline->ProfilePointsCount(); ++i)
      points.push_back(ToPointXY(polyline->ProfilePoints()[i]));
    if (points.size() > 1 && DistanceXY(points.front(), points.back()) < 1e-9) points.pop_back();
    chains.Add(PolygonChain(points));
  }
}

void RandomPolygon(TListaCatene& chains, std::mt19937& rng) {
  std::uniform_real_distribution<double> radius(4, 15);
  const int n = std::uniform_int_distribution<int>(4, 12)(rng);
  TPolygonXY points;
  for (int i = 0; i < n; ++i) {
    const double a = TwoPi * i / n;
    const double r = radius(rng);
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  chains.Add(PolygonChain(points));
}

// At every point the V's radius is the distance to the nearest wall (within 0.01, never more), and with
// no depth limit the footprints cover the region.
TEST(VCarve, TheVTouchesBothWallsEverywhereAndCoversTheShape) {
  std::vector<TCase> cases;
  std::mt19937 rng(49);
  for (int i = 0; i < 6; ++i) {
    cases.push_back({"random polygon " + std::to_string(i)});
    RandomPolygon(cases.back().Chains(), rng);
  }
  cases.push_back({"ring"});
  cases.back().Chains().Add(PolygonChain(Rect(0, 0, 30, 20)));
  cases.back().Chains().Add(PolygonChain(Rect(8, 6, 22, 14)));
  cases.push_back({"text"});
  AddText(cases.back().Chains(), "Vorlan&Bg", 12);
  for (const TDatiUtensile& tool : {VBit(60, 40), VBit(90, 40, 0.4)}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name + ", " + std::to_string(tool.Angle) + " degrees");
      const TParametriOperazione p = VParams(tool, 100);  // no depth reached
      TListaCurveNci curves;
      VCarveToolpath(c.Chains(), p, {}, curves);
      ASSERT_FALSE(curves.Empty());
      const TPolygonSetXY region = VCarveRegion(c.Chains());
      const std::vector<TVPoint> path = PathPoints(curves, p, 0.1);
      double worstOver = -1e9, worstUnder = -1e9;
      for (const TVPoint& v : path) {
        const double wall = DistanceToBoundary(v.P, region);
        worstOver = std::max(worstOver, v.Radius - wall);
        worstUnder = std::max(worstUnder, wall - v.Radius);
      }
      EXPECT_LE(worstOver, 0.01) << "a wall is cut into";
      EXPECT_LE(worstUnder, 0.01) << "the V misses a wall";
      for (const auto& curve : curves) EXPECT_TRUE(curve->CarriesZ());
      if (tool.FlatDiameter == 0) {
        EXPECT_GE(Coverage(region, path, 0.05), 0.99);
      }
    }
  }
}

// With a depth limit the V stays at or above it, never cuts into a wall, runs along the walls at the
// deepest where the shape is wider, and the clear tool's pocket comes first, inside those walls.
TEST(VCarve, DeepestZCutsTheWallsAlongTheirOffsetAndTheClearToolTheFloor) {
  TListaCatene chains;
  chains.Add(PolygonChain(Rect(0, 0, 40, 20)));
  const TDatiUtensile vbit = VBit(90, 10);
  const TParametriOperazione p = VParams(vbit, 2);
  const TVCarveShape shape = VCarveShapeOf(p);
  EXPECT_NEAR(shape.MaxDepth, 2, 1e-12);
  EXPECT_NEAR(shape.MaxRadius, 2, 1e-12);
  TVCarveSettings settings;
  TListaCurveNci left;
  VCarveToolpath(chains, p, settings, left);
  const TPolygonSetXY region = VCarveRegion(chains);
  for (const TVPoint& v : PathPoints(left, p, 0.05)) EXPECT_LE(v.Radius - DistanceToBoundary(v.P, region), 0.01);
  int walls = 0;
  for (const auto& curve : left) {
    for (std::size_t i = 0; i < curve->Count(); ++i) EXPECT_GE(curve->HeightAt(i), -2 - 1e-9);
    if (!curve->CarriesZ()) {
      ++walls;
      EXPECT_DOUBLE_EQ(curve->Z, -2);
      for (const TAVertice& v : curve->Vertices) EXPECT_NEAR(DistanceToBoundary(v.Point, region), 2, 0.01);
    }
  }
  EXPECT_EQ(walls, 1);

  // The same with a 3 mm end mill clearing the floor in passes of 1.
  settings.HasClearTool = true;
  settings.ClearTool.Diameter = 3;
  settings.ClearTool.PassZ = 1;
  settings.ClearTool.ToolNumber = 4;
  TListaCurveNci cleared;
  VCarveToolpath(chains, p, settings, cleared);
  std::size_t clear = 0;
  while (clear < cleared.Count() && (cleared[clear].Aux & NcCurveAux::ClearTool)) ++clear;
  ASSERT_GT(clear, 0u);
  EXPECT_EQ(cleared.Count() - clear, left.Count()) << "the V's cuts follow the floor's";
  for (std::size_t i = clear; i < cleared.Count(); ++i) EXPECT_FALSE(cleared[i].Aux & NcCurveAux::ClearTool);
  double lowest = 0;
  for (std::size_t i = 0; i < clear; ++i)
    for (std::size_t k = 0; k < cleared[i].Count(); ++k) {
      lowest = std::min(lowest, cleared[i].HeightAt(k));
      // The end mill's edge reaches the V's wall path and no further.
      EXPECT_GE(DistanceToBoundary(cleared[i].Vertices[k].Point, region), 2 + 1.5 - 0.01);
    }
  EXPECT_DOUBLE_EQ(lowest, -2);
  std::vector<double> levels;
  for (std::size_t i = 0; i < clear; ++i) levels.push_back(cleared[i].Z);
  EXPECT_NE(std::find(levels.begin(), levels.end(), -1.0), levels.end()) << "a pass at -1 first";

  // The V-bit's own diameter limits the depth too: 60 degrees and 4 mm reach 2 / tan(30) deep.
  const TVCarveShape narrow = VCarveShapeOf(VParams(VBit(60, 4), 10));
  EXPECT_NEAR(narrow.MaxDepth, 2 / std::tan(Pi / 6), 1e-12);
  EXPECT_NEAR(narrow.MaxRadius, 2, 1e-12);
}

// The cuts go nearest next: the moves between them are shorter than in the axis's own order.
TEST(VCarve, CutsAreOrderedToKeepTheRapidsShort) {
  TListaCatene chains;
  AddText(chains, "Wood", 10);
  const TParametriOperazione p = VParams(VBit(60, 20), 100);
  TListaCurveNci curves;
  VCarveToolpath(chains, p, {}, curves);
  ASSERT_GT(curves.Count(), 10u);
  std::vector<TCutItem> items;
  for (const auto& curve : curves) {
    TCutItem item;
    item.Start = curve->Vertices.front().Point;
    item.End = curve->Vertices.back().Point;
    items.push_back(item);
  }
  // Against the same cuts in a shuffled order.
  std::vector<TCutStep> given, shuffled;
  for (std::size_t i = 0; i < items.size(); ++i) given.push_back({int(i), false, items[i].Start, items[i].End});
  shuffled = given;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  EXPECT_LT(RapidLength(given, MakeXY(0, 0)), 0.5 * RapidLength(shuffled, MakeXY(0, 0)));
}

TEST(VCarve, BadInputIsRefusedAndNothingIsComputed) {
  TListaCatene chains;
  chains.Add(PolygonChain(Rect(0, 0, 10, 10)));
  chains.Add(PolygonChain({{20, 0}, {30, 5}}, false));
  chains[1].ID = 17;
  struct TBad {
    TDatiUtensile Tool;
    std::string Says;
  };
  TDatiUtensile flat = VBit(60, 6);
  flat.ToolType = ToolType::Flat;
  const std::vector<TBad> bad{{flat, "conical"},
                              {VBit(0, 6), "angle"},
                              {VBit(-30, 6), "angle"},
                              {VBit(180, 6), "angle"},
                              {VBit(200, 6), "angle"},
                              {VBit(60, 6, 6), "flat diameter"},
                              {VBit(60, 6, 7), "flat diameter"},
                              {VBit(60, 0), "diameter"}};
  for (const TBad& b : bad) {
    TOpManagerField op(OpKind::VCarve);
    CopyChains(op.Chains, chains);
    op.Params = VParams(b.Tool, 2);
    auto kept = std::make_unique<TCurvaNci>();
    AddVertex(*kept, StraightVertex({1, 1}));
    op.NcCurves.Add(std::move(kept));
    try {
      ComputeToolpath(op);
      ADD_FAILURE() << "accepted: " << b.Says;
    } catch (const EVCarveParams& e) {
      EXPECT_NE(std::string(e.what()).find(b.Says), std::string::npos) << e.what();
    }
    EXPECT_EQ(op.NcCurves.Count(), 1u) << "the curves it had stay";
  }
  // A clear tool that is no end mill.
  TVCarveSettings settings;
  settings.HasClearTool = true;
  settings.ClearTool = VBit(60, 3);
  EXPECT_NE(VCarveParamsProblem(VParams(VBit(60, 6), 2), settings), "");
  // An end mill with the V-bit's own number: the program could not change between them.
  settings.ClearTool = TDatiUtensile();
  settings.ClearTool.ToolNumber = 3;
  EXPECT_NE(VCarveParamsProblem(VParams(VBit(60, 6), 2), settings).find("tool number of its own"), std::string::npos);
  settings.ClearTool.ToolNumber = 4;
  EXPECT_EQ(VCarveParamsProblem(VParams(VBit(60, 6), 2), settings), "");

  // The open chain is named and skipped; the square is carved.
  TOpManagerField op(OpKind::VCarve);
  CopyChains(op.Chains, chains);
  op.Params = VParams(VBit(60, 6), 2);
  std::vector<std::string> warnings;
  EXPECT_GT(ComputeToolpath(op, {}, nullptr, &warnings), 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("chain 17 is open"), std::string::npos) << warnings[0];
  for (const auto& curve : op.NcCurves)
    for (const TAVertice& v : curve->Vertices) EXPECT_LE(v.Point.X, 10 + 1e-9);
}

struct TProject {
  TGestioneID ids;
  TOpManager ops{ids};
  TQZCmp2D doc;
  TProject() { doc.SetMachiningHook(&ops); }
  void Open(const std::string& bytes) {
    ops.ReplaceOperations([&] {
      TMemoryStream in(bytes);
      doc.LoadFromStream(in);
    });
  }
};

TEST(VCarve, StoredUnderTheNewerTagAndReadBackByteForByte) {
  TProject project;
  auto op = std::make_unique<TOpManagerField>(OpKind::VCarve);
  op->Chains.Add(PolygonChain(Rect(0, 0, 20, 10)));
  op->Params = VParams(VBit(60, 6, 0.2), 1.5);
  op->VCarve.PruneTolerance = 0.05;
  op->VCarve.HasClearTool = true;
  op->VCarve.ClearTool.Diameter = 2;
  op->VCarve.ClearTool.ToolName = "floor";
  ComputeToolpath(*op);
  ASSERT_FALSE(op->NcCurves.Empty());
  project.ops.AddOperation(std::move(op));
  const std::string bytes = test::SavedBytes(project.doc);
  EXPECT_EQ(bytes.substr(0, 6), "QZ-003");

  TProject read;
  read.Open(bytes);
  ASSERT_EQ(read.ops.Count(), 1u);
  const TOpManagerField& back = read.ops.Operation(0);
  EXPECT_EQ(back.OpKind, OpKind::VCarve);
  EXPECT_EQ(back.VCarve.PruneTolerance, 0.05);
  EXPECT_TRUE(back.VCarve.HasClearTool);
  EXPECT_EQ(back.VCarve.ClearTool, project.ops.Operation(0).VCarve.ClearTool);
  EXPECT_EQ(back.Params.Tool.FlatDiameter, 0.2);
  EXPECT_EQ(test::SavedBytes(read.doc), bytes);

  // A reader whose newest tag is "QZ-002" refuses it and keeps what it had.
  TProject older;
  older.doc.Version = "QZ-002";
  try {
    older.Open(bytes);
    ADD_FAILURE() << "an older reader read the V-carve";
  } catch (const ECADFileNotValid& e) {
    EXPECT_STREQ(e.what(), "TQZCmp.MergeFromStream: Invalid stream version.");
  }
  EXPECT_EQ(older.ops.Count(), 0u);

  // A block cut short anywhere leaves the drawing readable and the section unread.
  TMemoryStream opBytes;
  WriteOperation(opBytes, project.ops.Operation(0));
  const std::string one = opBytes.Bytes();
  for (std::size_t cut : {one.size() - 1, one.size() - 40, one.size() - 150}) {
    TMemoryStream in(one.substr(0, cut));
    TGestioneID ids;
    EXPECT_THROW(ReadOperation(in, "QZ-003", ids), ECADFileNotValid) << cut;
  }
  // Bytes a later version adds to the block are kept.
  TOpManagerField later(OpKind::VCarve);
  later.VCarve.Kept = std::string("\x01\x02\x03", 3);
  TMemoryStream laterBytes;
  WriteOperation(laterBytes, later);
  laterBytes.Seek(0);
  TGestioneID ids;
  const auto again = ReadOperation(laterBytes, "QZ-003", ids);
  EXPECT_EQ(again->VCarve.Kept, later.VCarve.Kept);

  // A project without a V-carve keeps the oldest tag.
  TProject plain;
  plain.ops.AddOperation(std::make_unique<TOpManagerField>(OpKind::Pocket));
  EXPECT_EQ(test::SavedBytes(plain.doc).substr(0, 6), "QZ-001");
}

}  // namespace
}  // namespace vorlan

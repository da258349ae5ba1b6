// The toolpath generators, checked by what a machinist relies on: a compensated contour keeps the tool
// radius plus stock from the chain on the requested side and never crosses itself, arcs stay arcs, a
// narrow shape splits or vanishes; a pocket never comes closer than the tool radius to a wall or island
// and leaves no gap wider than the step-over; holes are drilled in the chain's order with the cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/DocumentFiles.h"
#include "geometry/Chains.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/PolygonClipper.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"

namespace vorlan {
namespace {

// Builds a chain from the vertices in order. The helpers below repeat the start point as the last
// vertex of closed outlines.
std::unique_ptr<TCatena> ToolpathChainOf(const std::vector<TAVertice>& vertices, bool closed = true) {
  auto chain = std::make_unique<TCatena>();
  for (const TAVertice& v : vertices) AddVertex(*chain, v);
  chain->Closed = closed;
  return chain;
}

std::unique_ptr<TCatena> CircleChain(const TPointXY& c, double r) {
  // Two counter-clockwise half arcs about c, starting at the rightmost point; the second ends
  // where the first vertex lies.
  return ToolpathChainOf({StraightVertex({c.X + r, c.Y}), ArcVertex(VertexKind::ArcCCW, {c.X - r, c.Y}, c),
                          ArcVertex(VertexKind::ArcCCW, {c.X + r, c.Y}, c)});
}

std::unique_ptr<TCatena> RectChain(double x0, double y0, double x1, double y1) {
  // Five vertices, so the fourth side returns to the starting corner; the chain runs
  // counter-clockwise when x0 < x1 and y0 < y1.
  return ToolpathChainOf({StraightVertex({x0, y0}), StraightVertex({x1, y0}), StraightVertex({x1, y1}),
                          StraightVertex({x0, y1}), StraightVertex({x0, y0})});
}

// A random star-shaped outline about the origin: corners at sorted angles, some sides bulged into arcs
// (either way), run counter-clockwise.
std::unique_ptr<TCatena> RandomChain(std::mt19937& rng) {
  std::uniform_real_distribution<double> radius(12, 30);
  std::uniform_int_distribution<int> count(5, 11);
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = count(rng);
  std::vector<TPointXY> corners;
  for (int i = 0; i < n; ++i) {
    // Each corner falls in the middle 60% of its own n-th of the circle, so the angles stay sorted
    // and no two corners share a sector. With n = 5, corner 0 lies between 14.4 and 57.6 degrees.
    const double a = TwoPi * (i + 0.2 + 0.6 * unit(rng)) / n;
    const double r = radius(rng);
    corners.push_back({r * std::cos(a), r * std::sin(a)});
  }
  auto chain = std::make_unique<TCatena>();
  AddVertex(*chain, StraightVertex(corners[0]));
  // Makes n sides; the last one runs from corner n-1 back to corner 0 through i % n.
  for (int i = 1; i <= n; ++i) {
    const TPointXY p = corners[static_cast<std::size_t>(i - 1)];
    const TPointXY q = corners[static_cast<std::size_t>(i % n)];
    if (unit(rng) < 0.5) {
      AddVertex(*chain, StraightVertex(q));
      continue;
    }
    // An arc whose bulge is a fraction of the chord, outwards or inwards.
    const double chord = DistanceXY(p, q);
    // The bulge ranges from -0.14 to 0.21 of the chord, so outward bulges are more likely.
    const double bulge = (unit(rng) - 0.4) * 0.35 * chord;  // signed sagitta
    // Bulges under 5% of the chord stay straight, which keeps arc radii from growing huge.
    if (std::abs(bulge) < 0.05 * chord) {
      AddVertex(*chain, StraightVertex(q));
      continue;
    }
    const double s = std::abs(bulge);
    // Radius from chord c and sagitta s is r = (c²/4 + s²)/(2s). For chord 10 and sagitta 2 this
    // gives (25 + 4)/4 = 7.25, with the centre 5.25 from the chord's midpoint.
    const double r = (chord * chord / 4 + s * s) / (2 * s);
    const TPointXY m = MidPointXY(p, q);
    const TPointXY right = PerpRightXY(UnitXY(SubXY(q, p)));  // outwards for a counter-clockwise outline
    // Outwards bulge: the arc runs counter-clockwise about a centre on the inner side.
    const TPointXY centre = AddXY(m, ScaleXY(right, bulge > 0 ? -(r - s) : (r - s)));
    AddVertex(*chain, ArcVertex(bulge > 0 ? VertexKind::ArcCCW : VertexKind::ArcCW, q, centre));
  }
  chain->Closed = true;
  return chain;
}

// Points along a path: every vertex and points spaced at most step along each segment.
std::vector<TPointXY> Samples(const TACurva& path, double step = 0.2) {
  std::vector<TPointXY> out;
  // Arcs are flattened to chords within 0.0001 first, so the samples lie on the curve itself.
  const std::vector<TPointXY> flat = FlattenContour(path, 0.0001);
  for (std::size_t i = 0; i + 1 < flat.size(); ++i) {
    const double len = DistanceXY(flat[i], flat[i + 1]);
    // Each segment gets at least one piece. A segment of length 1 with step 0.2 gives 5 points:
    // its start is included, its end is left to the next segment.
    const int k = std::max(1, static_cast<int>(len / step));
    for (int j = 0; j < k; ++j) out.push_back(AddXY(flat[i], ScaleXY(SubXY(flat[i + 1], flat[i]), double(j) / k)));
  }
  // The final point is added once here, since each segment emits only its start.
  if (!flat.empty()) out.push_back(flat.back());
  return out;
}

double DistanceToChains(const TListaCatene& chains, const TPointXY& p) {
  TContourNearest nearest;
  // Keeps the nearest point over all chains, so the distance is to whichever chain is closest.
  for (const auto& chain : chains) NearestPointOnContour(*chain, p, nearest);
  return nearest.Distance;
}

bool ProperlyCross(const TPointXY& a, const TPointXY& b, const TPointXY& c, const TPointXY& d) {
  // The signs of the cross products tell on which side of each segment the other segment's ends
  // lie.
  const double d1 = CrossXY(SubXY(b, a), SubXY(c, a)), d2 = CrossXY(SubXY(b, a), SubXY(d, a));
  const double d3 = CrossXY(SubXY(d, c), SubXY(a, c)), d4 = CrossXY(SubXY(d, c), SubXY(b, c));
  // Both pairs must lie strictly on opposite sides, beyond 1e-9. Touching at an end or running
  // collinear does not count as crossing.
  return ((d1 > 1e-9 && d2 < -1e-9) || (d1 < -1e-9 && d2 > 1e-9)) &&
         ((d3 > 1e-9 && d4 < -1e-9) || (d3 < -1e-9 && d4 > 1e-9));
}

// Whether the path crosses itself anywhere (its arcs taken as fine chords). Segments meet in the cells
// of a grid, so long paths stay quick.
bool SelfCrossing(const TACurva& path) {
  std::vector<TPointXY> p = FlattenContour(path, 0.0005);
  // A closed path gets its closing segment, from the last point back to the first.
  if (path.Closed) p.push_back(p.front());
  const std::size_t n = p.size();
  if (n < 4) return false;
  // Each segment is listed in every 2 x 2 cell its bounding box touches, so two crossing segments
  // always share at least one cell.
  constexpr double cell = 2.0;
  std::map<std::pair<long, long>, std::vector<std::size_t>> grid;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const long x0 = long(std::floor(std::min(p[i].X, p[i + 1].X) / cell));
    const long x1 = long(std::floor(std::max(p[i].X, p[i + 1].X) / cell));
    const long y0 = long(std::floor(std::min(p[i].Y, p[i + 1].Y) / cell));
    const long y1 = long(std::floor(std::max(p[i].Y, p[i + 1].Y) / cell));
    for (long x = x0; x <= x1; ++x)
      for (long y = y0; y <= y1; ++y) grid[{x, y}].push_back(i);
  }
  for (const auto& [key, segments] : grid) {
    for (std::size_t a = 0; a < segments.size(); ++a) {
      for (std::size_t b = a + 1; b < segments.size(); ++b) {
        const std::size_t i = std::min(segments[a], segments[b]), j = std::max(segments[a], segments[b]);
        // Neighbouring segments share an end, and on a closed path the first and last segments
        // meet at the closing point, so these pairs are skipped. n - 2 is the index of the last
        // segment.
        if (j < i + 2 || (path.Closed && i == 0 && j == n - 2)) continue;
        if (ProperlyCross(p[i], p[i + 1], p[j], p[j + 1])) return true;
      }
    }
  }
  return false;
}

TParametriOperazione ContourParams(std::int32_t side, double toolDiameter, double stock = 0) {
  TParametriOperazione p;
  p.Tool.Diameter = toolDiameter;
  p.CompSide = side;
  // The offset is the tool radius, and stock is added on top, so the expected distance from the
  // chain is radius plus stock.
  p.CompOffset = toolDiameter / 2;
  p.StockXY = stock;
  p.RoughCuts = 1;
  p.TopStock = 0;
  p.DepthTotal = -2;
  p.ZRapid = 5;
  return p;
}

bool InsideChain(const TCatena& chain, const TPointXY& p) {
  return PointInsideRegion(p, {FlattenContour(chain, 0.0005)});
}

TEST(ContourToolpath, OffsetKeepsRadiusPlusStockOnTheRequestedSideAndNeverCrosses) {
  // A fixed seed, so every run checks the same 24 random outlines.
  std::mt19937 rng(20251);
  for (int trial = 0; trial < 24; ++trial) {
    TListaCatene chains;
    chains.Add(RandomChain(rng));
    for (const std::int32_t side : {CompensationSide::Outside, CompensationSide::Inside}) {
      // With tool 6 and stock 0.5, every path point must lie 3 + 0.5 = 3.5 from the chain.
      const TParametriOperazione params = ContourParams(side, 6, 0.5);
      TListaCurveNci curves;
      ContourToolpath(chains, params, curves);
      // Only the outside offset is required to exist; an inside offset of a random outline may
      // split or vanish.
      ASSERT_FALSE(side == CompensationSide::Outside && curves.Empty()) << trial;
      for (const auto& curve : curves) {
        EXPECT_DOUBLE_EQ(curve->Z, -2);
        EXPECT_FALSE(SelfCrossing(*curve)) << "trial " << trial << " side " << side;
        for (const TPointXY& p : Samples(*curve)) {
          EXPECT_NEAR(DistanceToChains(chains, p), 3.5, 0.01) << "trial " << trial << " side " << side;
          // Inside compensation stays within the outline, and outside compensation stays outside
          // it.
          EXPECT_EQ(InsideChain(chains[0], p), side == CompensationSide::Inside) << trial;
        }
      }
    }
  }
}

TEST(ContourToolpath, TracedOutlinesKeepTheirDistanceOnBothSides) {
  // A traced logo (a ring and a rounded square with a triangular hole, 120 wide) as lines and arcs.
  TQZCmp2D doc;
  ReadDrawingFile(VORLAN_TEST_DATA_DIR "/machining/logo-traced.fwp", doc);
  TChainSet context;
  // Each of the four chains is offset on its own, so each distance is measured to that chain only.
  ASSERT_EQ(AllChains(context, doc), 4);
  for (const auto& chain : context.WorkingChains) {
    TListaCatene one;
    auto copy = std::make_unique<TCatena>();
    CopyContour(*copy, *chain);
    one.Add(std::move(copy));
    for (const std::int32_t side : {CompensationSide::Outside, CompensationSide::Inside}) {
      TListaCurveNci curves;
      // With tool 3 and stock 0.25 the expected distance is 1.5 + 0.25 = 1.75.
      ContourToolpath(one, ContourParams(side, 3, 0.25), curves);
      ASSERT_FALSE(curves.Empty());
      for (const auto& curve : curves) {
        EXPECT_FALSE(SelfCrossing(*curve));
        for (const TPointXY& p : Samples(*curve)) {
          EXPECT_NEAR(DistanceToChains(one, p), 1.75, 0.01);
          EXPECT_EQ(InsideChain(one[0], p), side == CompensationSide::Inside);
        }
      }
    }
  }
}

TEST(ContourToolpath, BigRaggedOutlinesKeepTheirDistanceToo) {
  // 5,200 short segments whose corners stray by 10 microns: the offset goes in two steps here.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  auto chain = std::make_unique<TCatena>();
  const int n = 5200;
  for (int i = 0; i <= n; ++i) {
    const double a = TwoPi * (i % n) / n;
    // The sine adds nine lobes of plus or minus 4. Index 0 and index n are the same angle and both
    // get no noise, so the ends agree.
    const double r = 40 + 4 * std::sin(9 * a) + (i % n == 0 ? 0 : noise(rng));
    AddVertex(*chain, StraightVertex({r * std::cos(a), r * std::sin(a)}));
  }
  // Sets the last point exactly equal to the first, in case cos and sin of a full turn differ from
  // those of 0 by rounding.
  chain->Vertices.back().Point = chain->Vertices.front().Point;
  chain->Closed = true;
  TListaCatene chains;
  chains.Add(std::move(chain));
  const TPolygonSetXY outline{FlattenContour(chains[0], 0.0005)};
  for (const std::int32_t side : {CompensationSide::Outside, CompensationSide::Inside}) {
    TListaCurveNci curves;
    ContourToolpath(chains, ContourParams(side, 6), curves);
    ASSERT_EQ(curves.Count(), 1u);
    EXPECT_FALSE(SelfCrossing(curves[0]));
    // Samples every 1 instead of every 0.2 to keep the check over 5,200 segments quick.
    for (const TPointXY& p : Samples(curves[0], 1)) {
      EXPECT_NEAR(DistanceToChains(chains, p), 3, 0.01) << side;
      EXPECT_EQ(PointInsideRegion(p, outline), side == CompensationSide::Inside);
    }
  }
}

TEST(ContourToolpath, ArcsOfTheChainAndOutsideCornersComeOutAsExactArcs) {
  TListaCatene chains;
  chains.Add(CircleChain({0, 0}, 10));
  TListaCurveNci curves;
  ContourToolpath(chains, ContourParams(CompensationSide::Outside, 6), curves);
  ASSERT_EQ(curves.Count(), 1u);
  const TCurvaNci& circle = curves[0];
  // Radius 10 plus tool radius 3 gives a circle of 13. It must stay a few arcs about the same
  // centre, not many chords.
  EXPECT_LE(circle.Count(), 6u);
  for (std::size_t i = 1; i < circle.Count(); ++i) {
    const TAVertice& v = circle.Vertices[i];
    EXPECT_NE(v.Kind, VertexKind::Straight);
    EXPECT_NEAR(v.Centre.X, 0, 1e-9);
    EXPECT_NEAR(v.Centre.Y, 0, 1e-9);
    EXPECT_NEAR(DistanceXY(v.Point, {0, 0}), 13, 1e-9);
  }

  // A square's convex corners become quarter circles of the offset about each corner.
  chains.Clear();
  chains.Add(RectChain(0, 0, 20, 10));
  curves.Clear();
  ContourToolpath(chains, ContourParams(CompensationSide::Outside, 4), curves);
  ASSERT_EQ(curves.Count(), 1u);
  int cornerArcs = 0;
  for (const TAVertice& v : curves[0].Vertices) {
    if (v.Kind == VertexKind::Straight) continue;
    // Exact comparison: the centre of a corner arc must be the chain's corner itself.
    const bool atCorner = (v.Centre.X == 0 || v.Centre.X == 20) && (v.Centre.Y == 0 || v.Centre.Y == 10);
    EXPECT_TRUE(atCorner) << v.Centre.X << "," << v.Centre.Y;
    EXPECT_NEAR(DistanceXY(v.Point, v.Centre), 2, 1e-9);
    ++cornerArcs;
  }
  // At least four arcs, one for each convex corner.
  EXPECT_GE(cornerArcs, 4);
}

TEST(ContourToolpath, InsideOffsetOfANarrowShapeSplitsOrVanishes) {
  // Two 10 x 10 rooms joined by a corridor 3 wide.
  TListaCatene chains;
  chains.Add(ToolpathChainOf({StraightVertex({0, 0}), StraightVertex({10, 0}), StraightVertex({10, 3.5}),
                              StraightVertex({20, 3.5}), StraightVertex({20, 0}), StraightVertex({30, 0}),
                              StraightVertex({30, 10}), StraightVertex({20, 10}), StraightVertex({20, 6.5}),
                              StraightVertex({10, 6.5}), StraightVertex({10, 10}), StraightVertex({0, 10}),
                              StraightVertex({0, 0})}));
  const struct {
    double tool;
    std::size_t curves;
  } cases[] = {{2, 1}, {4, 2}, {9, 2}, {11, 0}};
  for (const auto& c : cases) {
    TListaCurveNci curves;
    ContourToolpath(chains, ContourParams(CompensationSide::Inside, c.tool), curves);
    EXPECT_EQ(curves.Count(), c.curves) << c.tool;
    for (const auto& curve : curves) {
      EXPECT_FALSE(SelfCrossing(*curve));
      // The expected distance is the radius alone, since stock is 0 here.
      for (const TPointXY& p : Samples(*curve)) EXPECT_NEAR(DistanceToChains(chains, p), c.tool / 2, 0.01);
    }
  }
}

TEST(ContourToolpath, DepthPassesSidePassesAndTheOrderOfCuts) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 20, 10));
  chains.Add(RectChain(40, 0, 60, 10));
  TParametriOperazione params = ContourParams(CompensationSide::Outside, 4);
  params.DepthTotal = -1;
  params.PassCount = 3;
  params.PassDepth = 0.3;
  params.HasRemainder = true;
  params.RemainderDepth = 0.1;
  // Three passes of 0.3 reach -0.9, then the remainder takes the last 0.1 down to -1.
  const std::vector<double> expectedLevels{-0.3, -0.6, -0.9, -1};
  ASSERT_EQ(DepthLevels(params).size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(DepthLevels(params)[i], expectedLevels[i], 1e-12);
  // The last level equals DepthTotal exactly, with no rounding left over from summing the passes.
  EXPECT_EQ(DepthLevels(params).back(), -1);
  params.RoughCuts = 2;
  params.RoughSize = 1.5;
  params.FinishCuts = 1;
  params.FinishSize = 0.25;
  // The finish pass sits at the tool radius 2. The last rough cut leaves the 0.25 finish stock at
  // 2.25, and the rough cut before it is 1.5 farther out at 3.75.
  EXPECT_EQ(SidePassOffsets(params), (std::vector<double>{3.75, 2.25, 2}));

  TListaCurveNci curves;
  ContourToolpath(chains, params, curves);
  // Two chains, four levels and three side passes each give 24 curves.
  ASSERT_EQ(curves.Count(), 2u * 4u * 3u);
  // Depth first: the first chain at every level (its three side passes, outermost first), then the next.
  for (std::size_t i = 0; i < curves.Count(); ++i) {
    // In depth-first order the index splits into chain (12 curves each), then level (3 each), then
    // side pass.
    const std::size_t chain = i / 12, level = (i % 12) / 3, pass = i % 3;
    EXPECT_DOUBLE_EQ(curves[i].Z, DepthLevels(params)[level]) << i;
    const double expected = SidePassOffsets(params)[pass];
    EXPECT_NEAR(DistanceToChains(chains, curves[i].Vertices[0].Point), expected, 0.01) << i;
    // The second rectangle spans X 40 to 60, so a start beyond X 30 belongs to it.
    EXPECT_EQ(curves[i].Vertices[0].Point.X > 30, chain == 1) << i;
  }
  params.DepthCutOrder = 1;  // level by level
  curves.Clear();
  ContourToolpath(chains, params, curves);
  ASSERT_EQ(curves.Count(), 24u);
  for (std::size_t i = 0; i < curves.Count(); ++i) {
    // Level by level there are six curves per level, three for each chain, with the first chain
    // first.
    EXPECT_DOUBLE_EQ(curves[i].Z, DepthLevels(params)[i / 6]) << i;
    EXPECT_EQ(curves[i].Vertices[0].Point.X > 30, (i % 6) >= 3) << i;
  }
}

TEST(ContourToolpath, ClimbAndConventionalRunOppositeWaysAndOnTheLineFollowsTheChain) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 20, 10));
  auto area = [&](std::int32_t side, std::uint8_t method, std::int32_t spindle) {
    TParametriOperazione p = ContourParams(side, 4);
    p.Method = method;
    p.Tool.SpindleDir = spindle;
    TListaCurveNci curves;
    ContourToolpath(chains, p, curves);
    // The signed area of the first curve gives its direction without relying on its vertex order.
    return ContourSignedArea(curves[0]);  // negative counter-clockwise
  };
  const auto cw = SpindleDirection::Clockwise, ccw = SpindleDirection::CounterClockwise;
  // Climb with a clockwise spindle keeps the part on the right: clockwise outside, counter-clockwise inside.
  EXPECT_GT(area(CompensationSide::Outside, 0, cw), 0);
  EXPECT_LT(area(CompensationSide::Inside, 0, cw), 0);
  EXPECT_LT(area(CompensationSide::Outside, 2, cw), 0);
  EXPECT_GT(area(CompensationSide::Inside, 2, cw), 0);
  EXPECT_LT(area(CompensationSide::Outside, 0, ccw), 0);
  // On the line the chain is cut as it runs, arcs and all.
  chains.Clear();
  chains.Add(CircleChain({5, 5}, 3));
  // FixedStart keeps the start on the chain's first vertex, so the output can be compared vertex
  // for vertex.
  chains[0].Aux = ChainAux::FixedStart;  // where the user put it, not where the tool is nearest
  TListaCurveNci curves;
  // CompensationSide::None cuts on the chain itself, with no offset.
  ContourToolpath(chains, ContourParams(CompensationSide::None, 4), curves);
  ASSERT_EQ(curves.Count(), 1u);
  EXPECT_EQ(curves[0].Vertices, chains[0].Vertices);
}

TEST(ContourToolpath, OpenChainsRunBackAndForthSoEveryLevelStartsWhereTheLastEnded) {
  TListaCatene chains;
  chains.Add(ToolpathChainOf(
      {StraightVertex({0, 0}), StraightVertex({10, 0}), ArcVertex(VertexKind::ArcCCW, {10, 10}, {10, 5})}, false));
  TParametriOperazione params = ContourParams(CompensationSide::None, 4);
  params.PassCount = 2;
  params.PassDepth = 1;
  TListaCurveNci curves;
  ContourToolpath(chains, params, curves);
  ASSERT_EQ(curves.Count(), 2u);
  // The second level starts exactly where the first ended, so no move back to the start is needed
  // between levels.
  EXPECT_TRUE(SamePointXY(curves[0].Vertices.back().Point, curves[1].Vertices.front().Point));
  // The chain runs from (0,0) to (10,10), so the reversed second pass ends back at X 0.
  EXPECT_EQ(curves[1].Vertices.back().Point.X, 0);
  // Running the chain backwards turns its counter-clockwise arc into a clockwise one, the first
  // move of the second pass.
  EXPECT_EQ(curves[1].Vertices[1].Kind, VertexKind::ArcCW);
}

TEST(ContourToolpath, LeadsStartAndEndInTheWasteTangentOrSquareToThePath) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 20, 10));
  for (const std::int32_t side : {CompensationSide::Outside, CompensationSide::Inside}) {
    // The checks below treat kind 1 as a straight lead of the given length and kind 2 as a quarter
    // circle of that radius.
    for (const int kind : {1, 2}) {
      for (const bool mid : {false, true}) {
        // With tool 2 the cut runs 1 from the rectangle. The lead sizes 1.5 and 2.5 differ, so the
        // in and out checks cannot pass by swapping.
        TParametriOperazione p = ContourParams(side, 2);
        p.LeadInType = p.LeadOutType = kind;
        p.LeadInSize = 1.5;
        p.LeadOutSize = 2.5;
        p.LeadInOutMid = mid;
        TListaCurveNci curves;
        ContourToolpath(chains, p, curves);
        ASSERT_EQ(curves.Count(), 1u);
        const TCurvaNci& c = curves[0];
        const std::vector<TAVertice>& v = c.Vertices;
        const bool outside = side == CompensationSide::Outside;
        const std::string what = std::to_string(side) + "/" + std::to_string(kind) + "/" + std::to_string(mid);
        // The first and last points lie in the waste, the lead sizes away from the cut.
        EXPECT_EQ(InsideChain(chains[0], v.front().Point), !outside) << what;
        EXPECT_EQ(InsideChain(chains[0], v.back().Point), !outside) << what;
        // The cut itself starts at vertex 1 on the offset and ends there again.
        EXPECT_NEAR(DistanceToChains(chains, v[1].Point), 1, 1e-6) << what;
        // v[1] and the second-to-last vertex are the start and end of the cut, which coincide on
        // the closed rectangle.
        EXPECT_TRUE(SamePointXYTol(v[1].Point, v[v.size() - 2].Point, 1e-9)) << what;
        // A lead in a corner could cut into the part; the middle of a side takes the asked kind.
        if (!mid) continue;
        if (kind == 1) {
          // For straight leads, the length of each lead is its lead size.
          EXPECT_NEAR(DistanceXY(v[0].Point, v[1].Point), 1.5, 1e-9) << what;
          EXPECT_NEAR(DistanceXY(v.back().Point, v[v.size() - 2].Point), 2.5, 1e-9) << what;
        } else {
          // Quarter circles of the lead size: tangent to the cut where they meet it.
          EXPECT_NEAR(DistanceXY(v[1].Centre, v[1].Point), 1.5, 1e-9) << what;
          EXPECT_NEAR(DistanceXY(v[1].Centre, v[0].Point), 1.5, 1e-9) << what;
          // Tangent of the lead arc where it arrives at v[1], and of the cut where it leaves that
          // point.
          const TPointXY inTangent = VertexTangent(v[1].Point, v[0], v[1]);
          const TPointXY cutTangent = VertexTangent(v[1].Point, v[1], v[2]);
          // A cross product near 0 and a positive dot product mean the tangents are parallel and
          // point the same way, so the tool enters without a kink.
          EXPECT_NEAR(CrossXY(UnitXY(inTangent), UnitXY(cutTangent)), 0, 1e-9) << what;
          EXPECT_GT(DotXY(inTangent, cutTangent), 0) << what;
          EXPECT_NEAR(DistanceXY(v.back().Centre, v.back().Point), 2.5, 1e-9) << what;
        }
        // The cut starts in the middle of a long side.
        EXPECT_NEAR(v[1].Point.X, 10, 1e-6) << what;
      }
    }
  }
}

// ------------------------------------------------------------------------------------------ pockets

struct TCoverage {
  // Grid points inside the area that a tool of this radius can reach.
  int Reachable = 0;
  // Reachable grid points farther than the radius from every path segment.
  int Uncovered = 0;
  double WidestGap = 0;  // twice the farthest an uncovered reachable point lies from a covered one
};

// Rasterises at a tenth of the step-over: the points a tool centre could reach within the radius, and
// which of them the path's sweep covers.
TCoverage Coverage(const TListaCatene& chains, const TListaCurveNci& curves, double toolRadius, double step) {
  TPolygonSetXY outlines;
  for (const auto& chain : chains) outlines.push_back(FlattenContour(*chain, 0.0005));
  TPolygonSetXY region;
  for (const TPolygonWithHoles& g : GroupOutlines(outlines)) {
    region.push_back(g.Outer);
    for (const auto& h : g.Holes) region.push_back(h);
  }
  // Shrinking by the radius and growing back keeps only what a tool centre inside the region can
  // sweep, which drops corners and slots narrower than the tool.
  const TPolygonSetXY reachable = OffsetPolygons(OffsetPolygons(region, -toolRadius), toolRadius);
  std::vector<std::pair<TPointXY, TPointXY>> segments;
  for (const auto& curve : curves) {
    const std::vector<TPointXY> p = FlattenContour(*curve, 0.001);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) segments.emplace_back(p[i], p[i + 1]);
  }
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& poly : region)
    for (const TPointXY& p : poly) {
      minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
  // The grid spacing is a tenth of the step-over, so a step-over of 2.4 gives 0.24.
  const double res = step / 10;
  const int nx = static_cast<int>((maxX - minX) / res) + 1, ny = static_cast<int>((maxY - minY) / res) + 1;
  // 0 outside, 1 reachable and covered, 2 reachable and not covered.
  std::vector<int> grid(static_cast<std::size_t>(nx * ny), 0);
  TCoverage result;
  for (int iy = 0; iy < ny; ++iy) {
    for (int ix = 0; ix < nx; ++ix) {
      const TPointXY p{minX + ix * res, minY + iy * res};
      if (!PointInsideRegion(p, reachable)) continue;
      ++result.Reachable;
      bool covered = false;
      for (const auto& [a, b] : segments) {
        // The radius is widened by half a grid cell so that rasterising alone does not leave a
        // point uncovered.
        if (DistanceXY(NearestPointOnSegment(a, b, p), p) <= toolRadius + res / 2) {
          covered = true;
          break;
        }
      }
      grid[static_cast<std::size_t>(iy * nx + ix)] = covered ? 1 : 2;
    }
  }
  std::vector<TPointXY> coveredPoints;
  for (int iy = 0; iy < ny; ++iy)
    for (int ix = 0; ix < nx; ++ix)
      if (grid[static_cast<std::size_t>(iy * nx + ix)] == 1) coveredPoints.push_back({ix * res, iy * res});
  for (int iy = 0; iy < ny; ++iy) {
    for (int ix = 0; ix < nx; ++ix) {
      if (grid[static_cast<std::size_t>(iy * nx + ix)] != 2) continue;
      ++result.Uncovered;
      double nearest = 1e300;
      // Compares against every covered point, exact on the grid but quadratic in cost.
      for (const TPointXY& c : coveredPoints) nearest = std::min(nearest, DistanceXY(c, {ix * res, iy * res}));
      // Twice the distance to the nearest covered point stands for the width of the gap the point
      // sits in.
      result.WidestGap = std::max(result.WidestGap, 2 * nearest);
    }
  }
  return result;
}

TParametriOperazione PocketParams(int type, double tool, double stepOver) {
  TParametriOperazione p;
  p.Tool.Diameter = tool;
  // The pocket is cut inside the chains, and the offset equal to the radius keeps the path that
  // far from each wall.
  p.CompSide = CompensationSide::Inside;
  p.CompOffset = tool / 2;
  p.Method = MethodZigZag;
  p.PocketType = type;
  p.StepOverPercent = stepOver;
  p.FinishCuts = 1;
  p.ZigZagAngle = 30;
  p.TopStock = 0;
  p.DepthTotal = -3;
  p.ZRapid = 5;
  return p;
}

TEST(PocketToolpath, KeepsTheToolRadiusFromWallsAndIslandsAndLeavesNoGapWiderThanTheStepOver) {
  TListaCatene pockets;
  pockets.Add(RectChain(0, 0, 40, 30));
  // Chains inside the outer one are islands that stay standing.
  pockets.Add(CircleChain({14, 15}, 4));  // an island
  pockets.Add(RectChain(26, 8, 32, 22));  // another
  std::mt19937 rng(77);
  TListaCatene star;
  star.Add(RandomChain(rng));
  star.Add(CircleChain({0, 0}, 3));
  const TListaCatene* shapes[] = {&pockets, &star};
  for (const TListaCatene* chains : shapes) {
    for (const int type : {0, 1}) {
      for (const bool inOut : {false, true}) {
        // Pocket type 0 is run only without SpiralInOut.
        if (type == 0 && inOut) continue;
        TParametriOperazione params = PocketParams(type, 6, 40);
        params.SpiralInOut = inOut;
        TListaCurveNci curves;
        PocketToolpath(*chains, params, curves);
        ASSERT_FALSE(curves.Empty());
        const std::string what = std::to_string(type) + "/" + std::to_string(inOut);
        for (const auto& curve : curves) {
          EXPECT_DOUBLE_EQ(curve->Z, -3);
          for (const TPointXY& p : Samples(*curve, 0.1)) {
            // No path point comes closer than the tool radius 3 to any wall or island, with 0.01
            // slack.
            EXPECT_GE(DistanceToChains(*chains, p), 3 - 0.01) << what;
          }
        }
        // A step-over of 40% of tool 6 is 2.4, so no gap may be wider than that.
        const TCoverage coverage = Coverage(*chains, curves, 3, 2.4);
        // Ensures the reachable area is large enough for the gap check to mean something.
        EXPECT_GT(coverage.Reachable, 1000);
        EXPECT_LE(coverage.WidestGap, 2.4) << what << " uncovered " << coverage.Uncovered;
      }
    }
  }
}

TEST(PocketToolpath, WallsAreFinishedWithArcsWhereTheChainsHaveThemAndLevelsRepeatTheCut) {
  TListaCatene chains;
  chains.Add(CircleChain({0, 0}, 20));
  chains.Add(CircleChain({0, 0}, 5));
  // Tool 4 at 50% step-over. Its radius 2 puts the finish passes at 20 - 2 = 18 and 5 + 2 = 7.
  TParametriOperazione params = PocketParams(1, 4, 50);
  params.PassCount = 2;
  params.PassDepth = 1.5;
  TListaCurveNci curves;
  PocketToolpath(chains, params, curves);
  ASSERT_FALSE(curves.Empty());
  // Two levels of the same cut give an even count: the first half at -1.5 and the second at -3,
  // with identical vertices.
  ASSERT_EQ(curves.Count() % 2, 0u);
  const std::size_t half = curves.Count() / 2;
  for (std::size_t i = 0; i < half; ++i) {
    EXPECT_DOUBLE_EQ(curves[i].Z, -1.5);
    EXPECT_DOUBLE_EQ(curves[i + half].Z, -3);
    EXPECT_EQ(curves[i].Vertices, curves[i + half].Vertices);
  }
  // The last two curves of a level are the finish passes along the island and the outer wall (either
  // order), as arcs of radius 7 and 18 about the centre.
  std::vector<double> radii;
  // Only the last two curves of the first level are examined.
  for (std::size_t i = half - 2; i < half; ++i) {
    const TCurvaNci& c = curves[i];
    for (std::size_t k = 1; k < c.Count(); ++k) {
      if (c.Vertices[k].Kind == VertexKind::Straight) continue;  // the move from the previous ring
      EXPECT_NEAR(DistanceXY(c.Vertices[k].Centre, {0, 0}), 0, 1e-9);
      radii.push_back(DistanceXY(c.Vertices[k].Point, {0, 0}));
    }
  }
  ASSERT_FALSE(radii.empty());
  // Every arc of the finish passes lies on one of the two offset circles.
  for (double r : radii) EXPECT_TRUE(std::abs(r - 7) < 1e-9 || std::abs(r - 18) < 1e-9) << r;
}

TEST(PocketToolpath, APocketTooSmallForTheToolGivesNothing) {
  TListaCatene chains;
  chains.Add(RectChain(0, 0, 5, 5));
  TListaCurveNci curves;
  // The 5 x 5 pocket is narrower than the 6 tool, so no tool centre fits inside.
  PocketToolpath(chains, PocketParams(0, 6, 40), curves);
  EXPECT_TRUE(curves.Empty());
}

// ------------------------------------------------------------------------------------------ drilling

TEST(DrillToolpath, HolesOfABoltCircleInTheDrillingOrderWithTheCycle) {
  TChainSet context;
  auto holes = std::make_unique<TCatena>();
  for (int i = 0; i < 6; ++i) {
    const double a = TwoPi * i / 6;
    // Six holes 60 degrees apart on a circle of radius 20 about (50, 50), stored as the vertices
    // of one chain.
    AddVertex(*holes, StraightVertex({50 + 20 * std::cos(a), 50 + 20 * std::sin(a)}));
  }
  context.WorkingChains.Add(std::move(holes));
  // Reorders the points in place, and the drill path is expected in exactly this order.
  OrderDrillPoints(context, DrillOrderCorner(2), true);
  ASSERT_EQ(context.WorkingChains.Count(), 1u);
  const std::vector<TAVertice> ordered = context.WorkingChains[0].Vertices;

  for (const int cycle : {0, 1, 2}) {
    TParametriOperazione params;
    params.DrillCycle = cycle;
    params.TopStock = 0;
    params.DepthTotal = -8;
    TListaCurveNci curves;
    DrillToolpath(context.WorkingChains, params, curves);
    ASSERT_EQ(curves.Count(), 1u);
    // The cycle code is 81 plus DrillCycle, so 81, 82 and 83 here.
    EXPECT_EQ(curves[0].CycleCode, 81 + cycle);
    EXPECT_DOUBLE_EQ(curves[0].Z, -8);
    ASSERT_EQ(curves[0].Count(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_TRUE(SamePointXYTol(curves[0].Vertices[i].Point, ordered[i].Point, 0)) << i;
  }
}

TEST(DrillToolpath, CirclesChainedAsContoursAreHolesWhenTheyPassTheDiameterMask) {
  TListaCatene chains;
  chains.Add(CircleChain({10, 10}, 3));
  chains.Add(CircleChain({30, 10}, 5));
  chains.Add(RectChain(0, 0, 50, 20));                                                       // an outline is no hole
  // Its first point repeats the centre of the radius-5 circle, so it adds only the hole at (40,
  // 15).
  chains.Add(ToolpathChainOf({StraightVertex({30, 10}), StraightVertex({40, 15})}, false));  // one hole again
  TParametriOperazione params;
  params.DepthTotal = -4;
  TListaCurveNci curves;
  DrillToolpath(chains, params, curves);
  ASSERT_EQ(curves.Count(), 1u);
  ASSERT_EQ(curves[0].Count(), 3u);
  // Three holes: the two circle centres and (40, 15), which comes last in chain order.
  EXPECT_TRUE(SamePointXYTol(curves[0].Vertices[2].Point, {40, 15}, 0));
  params.MaskArcs = true;
  // Only circles of diameter 10 within 0.02 pass, so the radius-3 circle (diameter 6) is dropped.
  params.MaskDiameter = 10;
  params.MaskTolerance = 0.02;
  curves.Clear();
  DrillToolpath(chains, params, curves);
  ASSERT_EQ(curves.Count(), 1u);
  ASSERT_EQ(curves[0].Count(), 2u);  // the circle that passes the mask, and the point chain's other hole
  EXPECT_TRUE(SamePointXYTol(curves[0].Vertices[0].Point, {30, 10}, 0));
  // No hole at all gives no curve.
  params.MaskDiameter = 99;
  // Dropping the point chain leaves only circles, and none of them has diameter 99.
  chains.DeleteLast();
  curves.Clear();
  DrillToolpath(chains, params, curves);
  EXPECT_TRUE(curves.Empty());
}

TEST(ComputeToolpath, FillsTheOperationsCurvesByItsKindAndLeavesFourAxisAlone) {
  TOpManagerField op(OpKind::Contour);
  op.Chains.Add(RectChain(0, 0, 10, 10));
  op.Params = ContourParams(CompensationSide::Outside, 2);
  // Returns the number of curves made, here one contour around the square.
  EXPECT_EQ(ComputeToolpath(op), 1);
  EXPECT_EQ(ComputeToolpath(op), 1);  // again: replaced, not appended
  op.OpKind = OpKind::FourAxis;
  // A four-axis operation returns 0 here, and the curves from the last run stay as they were.
  EXPECT_EQ(ComputeToolpath(op), 0);
  EXPECT_EQ(op.NcCurves.Count(), 1u);
}

}  // namespace
}  // namespace vorlan

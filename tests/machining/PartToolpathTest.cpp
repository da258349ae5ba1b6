// Parts with holes: sides come from nesting (outlines of material outside, holes inside, islands outside
// again), whatever a closed chain holds is cut before it, starts move to where the tool is, open chains
// can be cut to a side, and moves that cross no cut may stay down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "geometry/Chains.h"
#include "geometry/PolygonClipper.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

constexpr double Radius = 1;  // tool radius
constexpr double Stock = 0.2;

std::unique_ptr<TCatena> PartChainOf(const std::vector<TAVertice>& vertices, bool closed) {
  auto chain = std::make_unique<TCatena>();
  for (const TAVertice& v : vertices) AddVertex(*chain, v);
  chain->Closed = closed;
  return chain;
}

// A counter-clockwise rectangle with corners rounded by rc (0: sharp).
std::unique_ptr<TCatena> RoundedRect(double x0, double y0, double x1, double y1, double rc) {
  if (rc <= 0)
    return PartChainOf({StraightVertex({x0, y0}), StraightVertex({x1, y0}), StraightVertex({x1, y1}),
                        StraightVertex({x0, y1}), StraightVertex({x0, y0})},
                       true);
  const auto ccw = VertexKind::ArcCCW;
  return PartChainOf(
      {StraightVertex({x0 + rc, y0}), StraightVertex({x1 - rc, y0}), ArcVertex(ccw, {x1, y0 + rc}, {x1 - rc, y0 + rc}),
       StraightVertex({x1, y1 - rc}), ArcVertex(ccw, {x1 - rc, y1}, {x1 - rc, y1 - rc}), StraightVertex({x0 + rc, y1}),
       ArcVertex(ccw, {x0, y1 - rc}, {x0 + rc, y1 - rc}), StraightVertex({x0, y0 + rc}),
       ArcVertex(ccw, {x0 + rc, y0}, {x0 + rc, y0 + rc})},
      true);
}

std::unique_ptr<TCatena> Circle(const TPointXY& c, double r) {
  return PartChainOf({StraightVertex({c.X + r, c.Y}), ArcVertex(VertexKind::ArcCCW, {c.X - r, c.Y}, c),
                      ArcVertex(VertexKind::ArcCCW, {c.X + r, c.Y}, c)},
                     true);
}

TParametriOperazione PartParams() {
  TParametriOperazione p;
  p.Tool.Diameter = 2 * Radius;
  p.CompSide = CompensationSide::Outside;
  SetReservedFlag(p, PartSideBit, true);
  p.CompOffset = Radius;
  p.StockXY = Stock;
  p.RoughCuts = 1;
  p.TopStock = 0;
  p.DepthTotal = -2;
  p.PassCount = 2;
  p.PassDepth = 1;
  p.ZRapid = 5;
  return p;
}

// A random sheet: parts on a grid, each nesting holes and islands down to a random depth of 1 to 4 levels,
// of rounded rectangles and circles, with open chains on the material; the list is shuffled. Holder[i]
// is the index of the closed chain that holds chain i, or -1.
struct TSheet {
  TListaCatene Chains;
  std::vector<int> Holder;
};

void RandomSheet(std::mt19937& rng, TSheet& sheet) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::unique_ptr<TCatena>> made;
  std::vector<int> holder;
  auto add = [&](std::unique_ptr<TCatena> chain, int parent) {
    made.push_back(std::move(chain));
    holder.push_back(parent);
    return static_cast<int>(made.size() - 1);
  };
  auto nest = [&](auto&& self, double x0, double y0, double x1, double y1, int level, int parent) -> void {
    const double w = x1 - x0, h = y1 - y0;
    const bool leaf = level >= 4 || unit(rng) < 0.15 || std::min(w, h) < 20;
    if (leaf && unit(rng) < 0.5) {
      const double r = std::min(w, h) / 2;
      add(Circle({x0 + w / 2, y0 + h / 2}, r), parent);
      return;
    }
    const int me = add(RoundedRect(x0, y0, x1, y1, unit(rng) < 0.3 ? 0 : 0.5 + 1.5 * unit(rng)), parent);
    if (leaf) return;
    const double m = 5 + 2 * unit(rng);  // room for both cuts and an open chain between them
    const int k = 1 + static_cast<int>(unit(rng) * 2.99);
    const double cw = (w - 2 * m - (k - 1) * m) / k;
    if (cw < 8) return;
    for (int i = 0; i < k; ++i) {
      const double cx = x0 + m + i * (cw + m);
      self(self, cx, y0 + m, cx + cw, y1 - m, level + 1, me);
    }
    if (level % 2 == 1 && unit(rng) < 0.7) {
      // An engraving along the bottom of the material: a line and a half circle.
      const double y = y0 + m / 2;
      const double xa = x0 + m, xb = x0 + m + 0.5 * (w - 2 * m);
      add(PartChainOf({StraightVertex({xa, y}), StraightVertex({xb, y}),
                       ArcVertex(VertexKind::ArcCCW, {xb + 1, y}, {xb + 0.5, y})},
                      false),
          me);
    }
  };
  const int columns = 1 + static_cast<int>(unit(rng) * 2.99);
  const int rows = 1 + static_cast<int>(unit(rng) * 1.99);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const double x = 20 + c * 130 + 10 * unit(rng), y = 10 + r * 130 + 10 * unit(rng);
      nest(nest, x, y, x + 70 + 40 * unit(rng), y + 70 + 40 * unit(rng), 1, -1);
    }
  }
  std::vector<int> order(made.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<int> placeOf(made.size());
  for (std::size_t i = 0; i < order.size(); ++i) placeOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto from = static_cast<std::size_t>(order[i]);
    made[from]->ID = static_cast<std::int32_t>(i + 1);
    sheet.Chains.Add(std::move(made[from]));
    sheet.Holder.push_back(holder[from] < 0 ? -1 : placeOf[static_cast<std::size_t>(holder[from])]);
  }
}

std::vector<TPointXY> Samples(const TACurva& path) {
  std::vector<TPointXY> out;
  const std::vector<TPointXY> flat = FlattenContour(path, 0.0005);
  for (std::size_t i = 0; i + 1 < flat.size(); ++i) {
    out.push_back(flat[i]);
    out.push_back(MidPointXY(flat[i], flat[i + 1]));
  }
  if (!flat.empty()) out.push_back(flat.back());
  return out;
}

// Where the segments ab and cd cross, if they do.
bool Crossing(const TPointXY& a, const TPointXY& b, const TPointXY& c, const TPointXY& d, TPointXY& at) {
  const TPointXY ab = SubXY(b, a), cd = SubXY(d, c), ac = SubXY(c, a);
  const double denom = CrossXY(ab, cd);
  if (std::abs(denom) < 1e-15) return false;
  const double t = CrossXY(ac, cd) / denom, u = CrossXY(ac, ab) / denom;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  at = AddXY(a, ScaleXY(ab, t));
  return true;
}

// Material is where an odd number of closed chains hold the point.
bool InMaterial(const std::vector<std::vector<TPointXY>>& closedOutlines, const TPointXY& p) {
  int holders = 0;
  for (const auto& outline : closedOutlines) holders += PointInsideRegion(p, {outline});
  return holders % 2 == 1;
}

// The chain a curve cuts: the one its points are nearest to on the whole.
int OwnerOf(const TListaCatene& chains, const TCurvaNci& curve) {
  const std::vector<TPointXY> points = Samples(curve);
  int best = -1;
  double bestSum = 1e300;
  for (std::size_t c = 0; c < chains.Count(); ++c) {
    double sum = 0;
    for (const TPointXY& p : points) {
      TContourNearest nearest;
      NearestPointOnContour(chains[c], p, nearest);
      sum += nearest.Distance;
    }
    if (sum < bestSum) {
      bestSum = sum;
      best = static_cast<int>(c);
    }
  }
  return best;
}

TEST(PartToolpath, RandomSheetsKeepSidesDistancesAndFinishWhatAnOutlineHoldsFirst) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    TSheet sheet;
    RandomSheet(rng, sheet);
    TParametriOperazione params = PartParams();
    params.DepthCutOrder = seed % 2;
    params.Method = seed % 3 == 0 ? 2 : 0;
    SetReservedFlag(params, KeepDownBit, seed % 4 < 2);
    TListaCurveNci curves;
    ContourToolpath(sheet.Chains, params, curves);
    ASSERT_FALSE(curves.Empty());

    std::vector<std::vector<TPointXY>> closedOutlines;
    for (const auto& chain : sheet.Chains)
      if (chain->Closed) closedOutlines.push_back(FlattenContour(*chain, 0.0005));
    const std::size_t n = sheet.Chains.Count();
    std::vector<int> lastCut(n, -1), firstFinal(n, 1 << 30);
    for (std::size_t k = 0; k < curves.Count(); ++k) {
      const TCurvaNci& curve = curves[k];
      const int owner = OwnerOf(sheet.Chains, curve);
      ASSERT_GE(owner, 0);
      const TCatena& chain = sheet.Chains[static_cast<std::size_t>(owner)];
      lastCut[static_cast<std::size_t>(owner)] = static_cast<int>(k);
      if (curve.Z != params.DepthTotal) continue;
      firstFinal[static_cast<std::size_t>(owner)] = std::min(firstFinal[static_cast<std::size_t>(owner)], int(k));
      for (const TPointXY& p : Samples(curve)) {
        TContourNearest nearest;
        for (const auto& c : sheet.Chains) NearestPointOnContour(*c, p, nearest);
        if (!chain.Closed) {
          // Open chains are cut on the line.
          ASSERT_NEAR(nearest.Distance, 0, 1e-3) << "curve " << k;
          continue;
        }
        ASSERT_NEAR(nearest.Distance, Radius + Stock, 0.01) << "curve " << k << " at " << p.X << ", " << p.Y;
        ASSERT_FALSE(InMaterial(closedOutlines, p)) << "curve " << k << " at " << p.X << ", " << p.Y;
      }
    }
    // A kept-down move crosses nothing cut before it, once clear of the grooves it leaves and enters.
    int keptDown = 0;
    for (std::size_t k = 1; k < curves.Count(); ++k) {
      if ((curves[k].Aux & NcCurveAux::KeepDown) == 0) continue;
      ASSERT_TRUE(KeepDown(params));
      ++keptDown;
      const TPointXY a = curves[k - 1].Vertices.back().Point, b = curves[k].Vertices.front().Point;
      for (std::size_t j = 0; j < k; ++j) {
        const std::vector<TPointXY> cut = FlattenContour(curves[j], 0.001);
        for (std::size_t i = 0; i + 1 < cut.size(); ++i) {
          TPointXY at;
          if (!Crossing(a, b, cut[i], cut[i + 1], at)) continue;
          ASSERT_TRUE(DistanceXY(at, a) <= Radius + 0.01 || DistanceXY(at, b) <= Radius + 0.01)
              << "the move into curve " << k << " crosses curve " << j << " at " << at.X << ", " << at.Y;
        }
      }
    }
    if (KeepDown(params)) {
      EXPECT_GT(keptDown, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_GE(lastCut[i], 0) << "chain " << i << " was not cut";
      const int holder = sheet.Holder[i];
      if (holder >= 0) {
        EXPECT_LT(lastCut[i], firstFinal[static_cast<std::size_t>(holder)]) << "chain " << i;
      }
    }
  }
}

// The chains' and regions' toolpaths are computed on every core; one thread or several give the same
// curves, vertex for vertex, in the same order.
TEST(PartToolpath, OneThreadOrSeveralGiveTheSameCurves) {
  auto text = [](const TListaCurveNci& curves) {
    std::string out;
    for (std::size_t k = 0; k < curves.Count(); ++k) {
      const TCurvaNci& curve = curves[k];
      out += fmt::format("{} {}\n", curve.Z, curve.Closed);
      for (const TAVertice& v : curve.Vertices)
        out += fmt::format("{} {} {} {} {}\n", int(v.Kind), v.Point.X, v.Point.Y, v.Centre.X, v.Centre.Y);
    }
    return out;
  };
  auto withThreads = [](const char* threads, const std::function<void()>& work) {
    ::setenv("VORLAN_THREADS", threads, 1);
    work();
    ::unsetenv("VORLAN_THREADS");
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    TSheet sheet;
    RandomSheet(rng, sheet);
    TParametriOperazione contour = PartParams();
    TParametriOperazione pocket = PartParams();
    pocket.CompSide = CompensationSide::Inside;
    SetReservedFlag(pocket, PartSideBit, false);
    pocket.StepOverPercent = 40;
    pocket.FinishCuts = 1;
    pocket.PocketType = seed % 2;
    TListaCatene closed;
    for (const auto& chain : sheet.Chains)
      if (chain->Closed) {
        auto copy = std::make_unique<TCatena>();
        CopyContour(*copy, *chain);
        closed.Add(std::move(copy));
      }
    std::string one, several;
    withThreads("1", [&] {
      TListaCurveNci a, b;
      ContourToolpath(sheet.Chains, contour, a);
      PocketToolpath(closed, pocket, b);
      one = text(a) + text(b);
    });
    withThreads("3", [&] {
      TListaCurveNci a, b;
      ContourToolpath(sheet.Chains, contour, a);
      PocketToolpath(closed, pocket, b);
      several = text(a) + text(b);
    });
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, several);
  }
}

TEST(PartToolpath, CrossingChainsAreNamedAndLeaveTheOperationAsItWas) {
  TOpManagerField op(OpKind::Contour);
  op.Params = PartParams();
  op.Chains.Add(RoundedRect(0, 0, 50, 50, 0));
  op.Chains.Add(RoundedRect(40, 40, 70, 70, 0));
  op.Chains.Add(PartChainOf({StraightVertex({100, 0}), StraightVertex({110, 10}), StraightVertex({110, 0}),
                             StraightVertex({100, 10}), StraightVertex({100, 0})},
                            true));
  op.Chains.Add(Circle({25, 25}, 5));
  for (std::size_t i = 0; i < op.Chains.Count(); ++i) op.Chains[i].ID = static_cast<std::int32_t>(i + 7);
  auto old = std::make_unique<TCurvaNci>();
  AddVertex(*old, StraightVertex({1, 2}));
  op.NcCurves.Add(std::move(old));
  try {
    ComputeToolpath(op);
    FAIL() << "no error";
  } catch (const EChainsCross& e) {
    EXPECT_STREQ(e.what(),
                 "Parts and holes cannot be told apart: chains 7 and 8 cross; chain 9 crosses itself. Mend the "
                 "drawing or choose another compensation side; nothing was computed.");
  }
  ASSERT_EQ(op.NcCurves.Count(), 1u);
  EXPECT_EQ(op.NcCurves[0].Vertices[0].Point.Y, 2);
  // Sides chosen by hand need no nesting: the same chains are cut.
  SetReservedFlag(op.Params, PartSideBit, false);
  EXPECT_GT(ComputeToolpath(op), 0);
}

// The curves' owners in order, one letter a chain: a pass at each level.
std::string Sequence(const TListaCatene& chains, const TListaCurveNci& curves) {
  std::string s;
  for (const auto& curve : curves) s += static_cast<char>('a' + OwnerOf(chains, *curve));
  return s;
}

TEST(PartToolpath, DepthFirstAndLevelByLevelBothCutHolesBeforeTheirOutlineNearestFirst) {
  // The outline first in the list, then a far hole and a near one (from the origin).
  TListaCatene chains;
  chains.Add(RoundedRect(0, 0, 100, 60, 3));
  chains.Add(Circle({80, 30}, 8));
  chains.Add(Circle({20, 30}, 8));
  TParametriOperazione params = PartParams();
  TListaCurveNci curves;
  ContourToolpath(chains, params, curves);
  EXPECT_EQ(Sequence(chains, curves), "ccbbaa");
  params.DepthCutOrder = 1;
  curves.Clear();
  ContourToolpath(chains, params, curves);
  EXPECT_EQ(Sequence(chains, curves), "cbacba");
  // Each hole starts where it is nearest to the tool: the first at its point nearest the origin.
  const TPointXY start = curves[0].Vertices.front().Point;
  const double expected = 8 - Radius - Stock;
  EXPECT_NEAR(DistanceXY(start, {20, 30}), expected, 1e-3);
  EXPECT_NEAR(DistanceXY(start, {0, 0}), std::hypot(20, 30) - expected, 1e-3);
}

TEST(PartToolpath, AFixedStartOrLeadsAtTheMiddleKeepTheirPlace) {
  TListaCatene chains;
  chains.Add(RoundedRect(10, 10, 20, 20, 0));
  RotateContourStart(chains[0], 2);  // starts at (20, 20), the corner farthest from the tool
  TParametriOperazione params = PartParams();
  params.PassCount = 1;
  params.PassDepth = 2;
  auto firstPoint = [&] {
    TListaCurveNci curves;
    ContourToolpath(chains, params, curves);
    return curves[0].Vertices.front().Point;
  };
  EXPECT_LT(DistanceXY(firstPoint(), {10, 10}), 1.5);
  chains[0].Aux |= ChainAux::FixedStart;
  EXPECT_LT(DistanceXY(firstPoint(), {20, 20}), 1.5);
  chains[0].Aux = 0;
  params.LeadInOutMid = true;
  const TPointXY middle = firstPoint();
  EXPECT_TRUE(std::abs(middle.X - 15) < 1e-6 || std::abs(middle.Y - 15) < 1e-6) << middle.X << ", " << middle.Y;
}

TEST(PartToolpath, OpenChainsGoToTheirSideWithLeadsAtTheEnds) {
  // A line and a quarter arc, run left to right.
  TListaCatene chains;
  chains.Add(PartChainOf(
      {StraightVertex({0, 0}), StraightVertex({20, 0}), ArcVertex(VertexKind::ArcCCW, {30, 10}, {20, 10})}, false));
  for (const auto side : {CompensationSide::Outside, CompensationSide::Inside}) {
    SCOPED_TRACE(side);
    TParametriOperazione params = PartParams();
    SetReservedFlag(params, PartSideBit, false);
    params.CompSide = side;
    params.PassCount = 1;
    params.PassDepth = 2;
    params.LeadInType = 1;
    params.LeadInSize = 2;
    params.LeadOutType = 2;
    params.LeadOutSize = 2;
    TListaCurveNci curves;
    ContourToolpath(chains, params, curves);
    ASSERT_EQ(curves.Count(), 1u);
    const TCurvaNci& path = curves[0];
    ASSERT_GE(path.Count(), 4u);
    // The body, between the leads, keeps radius + stock on the chosen side: outside to the right of the
    // chain's direction (below the line), inside to the left.
    TACurva body;
    for (std::size_t i = 1; i + 1 < path.Count(); ++i) AddVertex(body, path.Vertices[i]);
    for (const TPointXY& p : Samples(body)) {
      TContourNearest nearest;
      NearestPointOnContour(chains[0], p, nearest);
      ASSERT_NEAR(nearest.Distance, Radius + Stock, 0.01) << p.X << ", " << p.Y;
    }
    const TPointXY onLine =
        path.Vertices[1].Point.X < 15 ? path.Vertices[1].Point : path.Vertices[path.Count() - 2].Point;
    EXPECT_EQ(onLine.Y < 0, side == CompensationSide::Outside) << onLine.X << ", " << onLine.Y;
    // The leads take the tool farther away from the chain.
    for (const TPointXY& end : {path.Vertices.front().Point, path.Vertices.back().Point}) {
      TContourNearest nearest;
      NearestPointOnContour(chains[0], end, nearest);
      EXPECT_GT(nearest.Distance, Radius + Stock + 1) << end.X << ", " << end.Y;
    }
  }
}

TEST(PartToolpath, KeepDownMarksOnlyMovesThatCrossNoCut) {
  // Three slots on a plate, cut on the line: from the end of one the tool goes to the nearer end of the
  // next and on to the outline, crossing nothing.
  TListaCatene chains;
  chains.Add(RoundedRect(0, 0, 100, 60, 0));
  for (const double x : {10.0, 20.0, 30.0})
    chains.Add(PartChainOf({StraightVertex({x, 10}), StraightVertex({x, 50})}, false));
  TParametriOperazione params = PartParams();
  params.PassCount = 1;
  params.PassDepth = 2;
  TListaCurveNci curves;
  ContourToolpath(chains, params, curves);
  for (const auto& c : curves) EXPECT_EQ(c->Aux & NcCurveAux::KeepDown, 0);
  SetReservedFlag(params, KeepDownBit, true);
  curves.Clear();
  ContourToolpath(chains, params, curves);
  ASSERT_EQ(Sequence(chains, curves), "bcda");
  EXPECT_EQ(curves[0].Aux & NcCurveAux::KeepDown, 0);  // the first is reached from the feed plane anyway
  for (std::size_t k = 1; k < 4; ++k) EXPECT_NE(curves[k].Aux & NcCurveAux::KeepDown, 0) << k;
  EXPECT_NEAR(curves[1].Vertices.front().Point.Y, 50, 1e-9);  // the nearer end of the second slot

  // A round hole entered where it is nearest the tool would come up facing back, and the way on would
  // cross its loop, around a slug that may have come loose: it starts facing the next hole instead, so
  // that the tool may stay down.
  chains.Clear();
  chains.Add(RoundedRect(0, 0, 100, 60, 0));
  chains.Add(Circle({20, 30}, 6));
  chains.Add(Circle({45, 30}, 6));
  curves.Clear();
  ContourToolpath(chains, params, curves);
  ASSERT_EQ(Sequence(chains, curves), "bca");
  EXPECT_NE(curves[1].Aux & NcCurveAux::KeepDown, 0);
  EXPECT_GT(curves[0].Vertices.front().Point.X, 24);
}

TEST(PartToolpath, SideKeepDownAndClearanceRoundTripAndAnOldRecordHasNone) {
  TParametriOperazione params = PartParams();
  SetReservedFlag(params, KeepDownBit, true);
  params.KeepDownClearance = 2.5;
  TMemoryStream stream;
  WriteParams(stream, params, true);
  const std::string bytes = stream.Bytes();
  stream.Seek(0);
  TParametriOperazione read;
  ReadParams(stream, "QZ-001", read);
  EXPECT_TRUE(PartSides(read));
  EXPECT_TRUE(KeepDown(read));
  EXPECT_EQ(read.KeepDownClearance, 2.5);
  EXPECT_EQ(read.CompSide, CompensationSide::Outside);
  EXPECT_EQ(KeepDownHeight(read), 2.5);
  TMemoryStream again;
  WriteParams(again, read, true);
  EXPECT_EQ(again.Bytes(), bytes);

  // The same record as written before: no bits, zeros at the end.
  TParametriOperazione plain = PartParams();
  SetReservedFlag(plain, PartSideBit, false);
  TMemoryStream old;
  WriteParams(old, plain);
  const std::string oldBytes = old.Bytes();
  ASSERT_EQ(oldBytes.substr(oldBytes.size() - 76), std::string(76, '\0'));
  old.Seek(0);
  ReadParams(old, "QZ-001", read);
  EXPECT_FALSE(PartSides(read));
  EXPECT_FALSE(KeepDown(read));
  EXPECT_EQ(KeepDownHeight(read), DefaultKeepDownClearance);

  // A clearance that is no length is kept as read and written back, and the default is used; so are the
  // reserved bytes after it, which a later version may fill.
  for (const double bad : {-1.0, std::nan(""), HUGE_VAL}) {
    std::string damaged = bytes;
    const std::size_t at = damaged.size() - 76;
    std::memcpy(damaged.data() + at, &bad, 8);
    damaged[damaged.size() - 1] = '\x5a';
    TMemoryStream in(damaged);
    TParametriOperazione kept;
    ReadParams(in, "QZ-001", kept);
    EXPECT_TRUE(PartSides(kept));
    EXPECT_EQ(KeepDownHeight(kept), DefaultKeepDownClearance);
    TMemoryStream out;
    WriteParams(out, kept, true);
    EXPECT_EQ(out.Bytes(), damaged);
  }
}

TEST(ToolpathLengths, CutsAlongThePathsRapidsBetweenThem) {
  TListaCurveNci curves;
  auto a = std::make_unique<TCurvaNci>();
  AddVertex(*a, StraightVertex({0, 0}));
  AddVertex(*a, StraightVertex({10, 0}));
  curves.Add(std::move(a));
  auto b = std::make_unique<TCurvaNci>();
  AddVertex(*b, StraightVertex({10, 5}));
  AddVertex(*b, ArcVertex(VertexKind::ArcCCW, {10, 5}, {12, 5}));  // a full circle of radius 2
  curves.Add(std::move(b));
  const TToolpathLengths lengths = ToolpathLengths(curves);
  EXPECT_NEAR(lengths.Cut, 10 + 4 * 3.141592653589793, 1e-9);
  EXPECT_NEAR(lengths.Rapid, 5, 1e-12);
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

TEST(DrillToolpath, NearestHoleNextUnlessTheUserOrderedThem) {
  TListaCatene chains;
  chains.Add(PartChainOf({StraightVertex({50, 0}), StraightVertex({10, 0}), StraightVertex({30, 1})}, false));
  chains.Add(Circle({12, 10}, 2));
  TParametriOperazione params;
  params.DepthTotal = -4;
  auto holesX = [&] {
    TListaCurveNci curves;
    DrillToolpath(chains, params, curves);
    std::vector<double> xs;
    for (const TAVertice& v : curves[0].Vertices) xs.push_back(v.Point.X);
    return xs;
  };
  EXPECT_EQ(holesX(), (std::vector<double>{10, 12, 30, 50}));
  chains[0].Aux = ChainAux::FixedStart;  // as a drilling order leaves it
  EXPECT_EQ(holesX(), (std::vector<double>{50, 10, 30, 12}));
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

TEST(PartToolpath, AnOperationWithPartSidesKeepDownAndAFixedStartRoundTripsByteForByte) {
  TGestioneID ids;
  TOpManagerField op(OpKind::Contour);
  op.Params = PartParams();
  SetReservedFlag(op.Params, KeepDownBit, true);
  op.Params.KeepDownClearance = 0.5;
  op.Chains.Add(RoundedRect(0, 0, 100, 60, 0));
  op.Chains.Add(Circle({20, 30}, 6));
  op.Chains.Add(Circle({45, 30}, 6));
  op.Chains[1].Aux = ChainAux::FixedStart;
  ComputeToolpath(op);
  TMemoryStream first;
  WriteOperation(first, op);
  TMemoryStream in(first.Bytes());
  const std::unique_ptr<TOpManagerField> read = ReadOperation(in, "QZ-001", ids);
  EXPECT_TRUE(PartSides(read->Params));
  EXPECT_EQ(read->Chains[1].Aux, ChainAux::FixedStart);
  bool keptDown = false;
  for (const auto& curve : read->NcCurves) keptDown = keptDown || (curve->Aux & NcCurveAux::KeepDown) != 0;
  EXPECT_TRUE(keptDown);
  TMemoryStream second;
  WriteOperation(second, *read);
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

}  // namespace
}  // namespace vorlan

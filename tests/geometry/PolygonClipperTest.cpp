// The polygon wrapper: orientation of results, offsets that keep their distance, vanish and split, the
// grouping into outlines and holes, clipping of open paths, and flattening of arcs within tolerance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/PolygonClipper.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

TPolygonXY Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double TotalArea(const TPolygonSetXY& set) {
  double a = 0;
  for (const TPolygonXY& p : set) a += PolygonArea(p);
  return a;
}

TEST(PolygonClipperTest, BooleansGiveOutersCounterClockwiseAndHolesClockwise) {
  // A clockwise input square with a hole cut out of it.
  TPolygonXY outer = Rect(0, 0, 10, 10);
  std::reverse(outer.begin(), outer.end());
  const TPolygonSetXY result = BooleanPolygons({outer}, {Rect(3, 3, 7, 7)}, TBooleanOp::Difference, TFillRule::NonZero);
  ASSERT_EQ(result.size(), 2u);
  int outers = 0, holes = 0;
  for (const TPolygonXY& p : result) (PolygonArea(p) > 0 ? outers : holes)++;
  EXPECT_EQ(outers, 1);
  EXPECT_EQ(holes, 1);
  EXPECT_NEAR(TotalArea(result), 100 - 16, 1e-6);

  EXPECT_NEAR(TotalArea(BooleanPolygons({Rect(0, 0, 10, 10)}, {Rect(5, 5, 15, 15)}, TBooleanOp::Union)), 175, 1e-6);
  EXPECT_NEAR(TotalArea(BooleanPolygons({Rect(0, 0, 10, 10)}, {Rect(5, 5, 15, 15)}, TBooleanOp::Intersection)), 25,
              1e-6);
  EXPECT_NEAR(TotalArea(BooleanPolygons({Rect(0, 0, 10, 10)}, {Rect(5, 5, 15, 15)}, TBooleanOp::Xor)), 150, 1e-6);
}

TEST(PolygonClipperTest, RoundOffsetKeepsItsDistanceAndRoundsConvexCorners) {
  const TPolygonSetXY grown = OffsetPolygons({Rect(0, 0, 10, 10)}, 2, TJoinKind::Round, 0.001);
  ASSERT_EQ(grown.size(), 1u);
  // The square grown by 2 with quarter circles at the corners.
  EXPECT_NEAR(PolygonArea(grown[0]), 100 + 4 * 10 * 2 + Pi * 4, 0.01);
  for (const TPointXY& p : grown[0]) {
    const double dx = std::max({0.0, -p.X, p.X - 10}), dy = std::max({0.0, -p.Y, p.Y - 10});
    EXPECT_NEAR(std::hypot(dx, dy), 2, 0.001 + 2 / ClipperScale);
  }
}

TEST(PolygonClipperTest, ShrinkingDropsWhatVanishesAndSplitsWhatSeparates) {
  // A dumbbell: two 10 x 10 squares joined by a 2 wide neck.
  const TPolygonSetXY dumbbell =
      BooleanPolygons({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)}, {Rect(9, 4, 21, 6)}, TBooleanOp::Union);
  ASSERT_EQ(dumbbell.size(), 1u);
  const struct {
    double delta;
    std::size_t pieces;
  } cases[] = {{-0.5, 1}, {-1.5, 2}, {-4, 2}, {-6, 0}};
  for (const auto& c : cases) {
    const TPolygonSetXY shrunk = OffsetPolygons(dumbbell, c.delta);
    EXPECT_EQ(shrunk.size(), c.pieces) << c.delta;
    for (const TPolygonXY& p : shrunk) EXPECT_GT(PolygonArea(p), 0) << c.delta;
  }
}

TEST(PolygonClipperTest, GroupsOutlinesWithTheirHolesAndIslandsInHoles) {
  const std::vector<TPolygonWithHoles> groups =
      GroupOutlines({Rect(0, 0, 30, 30), Rect(5, 5, 25, 25), Rect(10, 10, 20, 20)}, TFillRule::EvenOdd);
  ASSERT_EQ(groups.size(), 2u);
  std::size_t withHole = groups[0].Holes.size() == 1 ? 0 : 1;
  EXPECT_EQ(groups[withHole].Holes.size(), 1u);
  EXPECT_NEAR(PolygonArea(groups[withHole].Outer), 900, 1e-6);
  EXPECT_LT(PolygonArea(groups[withHole].Holes[0]), 0);
  EXPECT_TRUE(groups[1 - withHole].Holes.empty());
  EXPECT_NEAR(PolygonArea(groups[1 - withHole].Outer), 100, 1e-6);
}

// A sheet of many apart (each part is united on its own, on every core): 300 squares given in a shuffled
// order, two squares that touch and become one outline, and a frame with a hole holding an island. The
// outlines come as one union gives them, from the one reaching highest down, equally high ones from the
// left; an island comes before the outline whose hole holds it; on one thread or three alike.
TEST(PolygonClipperTest, GroupsABigSheetPartByPartInOneOrder) {
  TPolygonSetXY polygons;
  for (int i = 0; i < 300; ++i) {
    const double x = (i % 20) * 10.0, y = (i / 20) * 10.0 + (i % 3);
    polygons.push_back(Rect(x, y, x + 5, y + 5));
  }
  std::shuffle(polygons.begin(), polygons.end(), std::mt19937(42));
  polygons.push_back(Rect(300, 0, 310, 10));
  polygons.push_back(Rect(310, 0, 320, 10));  // touches the one before
  polygons.push_back(Rect(400, 0, 460, 60));
  polygons.push_back(Rect(410, 10, 450, 50));  // the frame's hole
  polygons.push_back(Rect(420, 20, 440, 40));  // the island in it
  std::vector<TPolygonWithHoles> first;
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    setenv("VORLAN_THREADS", threads, 1);
    const std::vector<TPolygonWithHoles> groups = GroupOutlines(polygons, TFillRule::EvenOdd);
    ASSERT_EQ(groups.size(), 300u + 1 + 2);
    auto top = [](const TPolygonWithHoles& g) {
      double y = -1e300, x = 1e300;
      for (const TPointXY& p : g.Outer)
        if (p.Y > y || (p.Y == y && p.X < x)) y = p.Y, x = p.X;
      return std::pair{y, x};
    };
    std::size_t island = groups.size(), frame = groups.size(), joined = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const double area = PolygonArea(groups[i].Outer);
      if (std::abs(area - 400) < 1e-6) island = i;
      if (std::abs(area - 3600) < 1e-6) frame = i;
      if (std::abs(area - 200) < 1e-6) joined = i;
      EXPECT_TRUE(std::abs(area - 25) < 1e-6 || i == island || i == frame || i == joined) << area;
    }
    ASSERT_LT(frame, groups.size());
    ASSERT_LT(joined, groups.size());
    EXPECT_EQ(groups[frame].Holes.size(), 1u);
    EXPECT_EQ(island + 1, frame);
    // Apart from the island, every outline reaches higher than the next, or as high and further left.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < groups.size(); ++i)
      if (i != island) order.push_back(i);
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
      const auto [y, x] = top(groups[order[k]]);
      const auto [ny, nx] = top(groups[order[k + 1]]);
      EXPECT_TRUE(y > ny || (y == ny && x < nx)) << "outline " << order[k];
    }
    if (first.empty()) {
      first = groups;
    } else {
      for (std::size_t i = 0; i < groups.size(); ++i) {
        ASSERT_EQ(groups[i].Outer.size(), first[i].Outer.size()) << "outline " << i;
        for (std::size_t k = 0; k < first[i].Outer.size(); ++k)
          EXPECT_TRUE(SamePointXYTol(groups[i].Outer[k], first[i].Outer[k], 0)) << "outline " << i;
      }
    }
  }
  unsetenv("VORLAN_THREADS");
}

TEST(PolygonClipperTest, ClipsOpenPathsToTheRegion) {
  const auto pieces = ClipOpenPaths({{{-5, 5}, {35, 5}}}, {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)});
  ASSERT_EQ(pieces.size(), 2u);
  double length = 0;
  for (const auto& p : pieces) length += DistanceXY(p.front(), p.back());
  EXPECT_NEAR(length, 20, 1e-6);
}

TEST(PolygonClipperTest, FlattensArcsWithinTheChordTolerance) {
  TACurva circle;
  AddVertex(circle, StraightVertex({15, 5}));
  AddVertex(circle, ArcVertex(VertexKind::ArcCCW, {5, 5}, {10, 5}));
  AddVertex(circle, ArcVertex(VertexKind::ArcCCW, {15, 5}, {10, 5}));
  circle.Closed = true;
  for (double tol : {0.1, 0.01, 0.001}) {
    const std::vector<TPointXY> points = FlattenContour(circle, tol);
    ASSERT_GT(points.size(), 4u);
    EXPECT_FALSE(SamePointXYTol(points.front(), points.back(), 1e-9)) << "closing point repeated";
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPointXY& p = points[i];
      const TPointXY& q = points[(i + 1) % points.size()];
      EXPECT_NEAR(DistanceXY(p, {10, 5}), 5, 1e-9);
      EXPECT_LE(5 - DistanceXY(MidPointXY(p, q), {10, 5}), tol + 1e-9);
    }
    EXPECT_NEAR(PolygonArea(points), Pi * 25, 2 * Pi * 5 * tol);
  }
  // A clockwise arc runs clockwise.
  TACurva cw;
  AddVertex(cw, StraightVertex({0, 0}));
  AddVertex(cw, ArcVertex(VertexKind::ArcCW, {10, 0}, {5, 0}));
  const std::vector<TPointXY> points = FlattenContour(cw, 0.01);
  EXPECT_GT(points[points.size() / 2].Y, 4.9);
}

TEST(PolygonClipperTest, ThinningKeepsEveryDroppedCornerWithinTheTolerance) {
  // A square whose sides carry 100 corners each, straying by up to 0.001.
  TPolygonXY ring;
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < 100; ++i) {
      const double t = i / 100.0 * 10, wobble = 0.001 * std::sin(i * 1.7);
      const TPointXY p[] = {{t, wobble}, {10 + wobble, t}, {10 - t, 10 + wobble}, {wobble, 10 - t}};
      ring.push_back(p[side]);
    }
  }
  const TPolygonSetXY thinned = ThinPolygons({ring}, 0.002);
  ASSERT_EQ(thinned.size(), 1u);
  EXPECT_LE(thinned[0].size(), 8u);
  EXPECT_GE(thinned[0].size(), 4u);
  for (const TPointXY& p : ring) {
    double nearest = 1e9;
    const TPolygonXY& t = thinned[0];
    for (std::size_t i = 0; i < t.size(); ++i) {
      const TPointXY& a = t[i];
      const TPointXY& b = t[(i + 1) % t.size()];
      const TPointXY ab = SubXY(b, a);
      const double u = std::clamp(DotXY(SubXY(p, a), ab) / DotXY(ab, ab), 0.0, 1.0);
      nearest = std::min(nearest, DistanceXY(p, AddXY(a, ScaleXY(ab, u))));
    }
    EXPECT_LE(nearest, 0.002 + 1e-12);
  }
  // An open run keeps its ends.
  const std::vector<TPointXY> run = ThinPolyline({{0, 0}, {1, 0.0005}, {2, 0}, {3, 5}}, 0.001);
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run.front().X, 0);
  EXPECT_EQ(run.back().Y, 5);
}

}  // namespace
}  // namespace vorlan

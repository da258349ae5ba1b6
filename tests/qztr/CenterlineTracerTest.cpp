#include "CenterlineTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "QztrTestSupport.h"

namespace vorlan::qztr {
namespace {

using test::FillDisc;
using test::FillRect;

TTraceOptions CenterOptions(double et = 0.1, int fi = 1, double ct = 90) {
  TTraceOptions o;
  o.ErrorThreshold = et;
  o.FilterIterations = fi;
  o.CornerThreshold = ct;
  o.CenterLine = true;
  return o;
}

double Length(const TPolyline& p) {
  double length = 0;
  for (std::size_t i = 1; i < p.Points.size(); ++i)
    length += std::hypot(p.Points[i].X - p.Points[i - 1].X, p.Points[i].Y - p.Points[i - 1].Y);
  return length;
}

// Components of the pixels whose value is `on`, 8-connected for foreground and 4-connected for
// background (the pairing under which thinning must keep the topology), with the image framed by
// background as the tracer sees it.
int Components(const TBitImage& unframed, bool on) {
  TBitImage image(unframed.Width + 2, unframed.Height + 2);
  for (int y = 0; y < unframed.Height; ++y)
    for (int x = 0; x < unframed.Width; ++x) image.Set(x + 1, y + 1, unframed.At(x, y));
  std::vector<bool> seen(image.Pixels.size(), false);
  int count = 0;
  for (int y0 = 0; y0 < image.Height; ++y0) {
    for (int x0 = 0; x0 < image.Width; ++x0) {
      const std::size_t start = static_cast<std::size_t>(y0 * image.Width + x0);
      if (seen[start] || image.At(x0, y0) != on) continue;
      ++count;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      seen[start] = true;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (!on && dx != 0 && dy != 0)) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.Width || ny >= image.Height || image.At(nx, ny) != on) continue;
            const std::size_t i = static_cast<std::size_t>(ny * image.Width + nx);
            if (!seen[i]) {
              seen[i] = true;
              stack.emplace_back(nx, ny);
            }
          }
        }
      }
    }
  }
  return count;
}

TEST(CenterlineTracer, BarsOfOneAndFivePixelsGiveOnePolylineAlongTheMiddle) {
  // Rows counted from the top of a 21-pixel-high image: the middle row 10 has its centres at y = 10.5.
  for (int width : {1, 5}) {
    SCOPED_TRACE(width);
    TBitImage image(60, 21);
    FillRect(image, 5, 10 - width / 2, 54, 10 + width / 2);
    const auto polylines = TraceCenterlines(image, CenterOptions());
    ASSERT_EQ(polylines.size(), 1u);
    const TPolyline& p = polylines[0];
    EXPECT_FALSE(p.Closed);
    ASSERT_EQ(p.Points.size(), 2u);
    for (const TPointXY& v : p.Points) EXPECT_EQ(v.Y, 10.5);
    EXPECT_LE(std::min(p.Points[0].X, p.Points[1].X), 5.5 + width / 2);
    EXPECT_GE(std::max(p.Points[0].X, p.Points[1].X), 54.5 - width / 2);
  }
}

TEST(CenterlineTracer, SlantedAndCurvedStrokesStayOneCleanPolyline) {
  // A 3-pixel stroke at a shallow slope: the pixel staircase must not survive.
  TBitImage slanted(120, 40);
  for (int x = 10; x < 110; ++x) FillRect(slanted, x, 10 + x / 7 - 1, x, 10 + x / 7 + 1);
  auto polylines = TraceCenterlines(slanted, CenterOptions());
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_LE(polylines[0].Points.size(), 4u);

  // A ring-shaped stroke is one closed polyline, round within a pixel.
  TBitImage ring(80, 80);
  FillDisc(ring, 40, 40, 30);
  FillDisc(ring, 40, 40, 26, false);
  polylines = TraceCenterlines(ring, CenterOptions());
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_TRUE(polylines[0].Closed);
  for (const TPointXY& v : polylines[0].Points) EXPECT_NEAR(std::hypot(v.X - 40, v.Y - 40), 28, 1.0);
}

TEST(CenterlineTracer, JunctionsSplitStrokesAndShareTheirPoint) {
  // A "T" and a "+" of 5-pixel strokes.
  struct TCase {
    const char* Name;
    std::function<void(TBitImage&)> Draw;
    std::size_t Branches;
  };
  const TCase cases[] = {
      {"T",
       [](TBitImage& i) {
         FillRect(i, 10, 10, 69, 14);
         FillRect(i, 38, 15, 42, 69);
       },
       3},
      {"+",
       [](TBitImage& i) {
         FillRect(i, 10, 38, 69, 42);
         FillRect(i, 38, 10, 42, 69);
       },
       4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitImage image(80, 80);
    c.Draw(image);
    const auto polylines = TraceCenterlines(image, CenterOptions());
    ASSERT_EQ(polylines.size(), c.Branches);
    // Every branch has one end at the common junction and is long (no spur among them).
    std::vector<TPointXY> ends;
    for (const TPolyline& p : polylines) {
      EXPECT_FALSE(p.Closed);
      EXPECT_GT(Length(p), 20);
      ends.push_back(p.Points.front());
      ends.push_back(p.Points.back());
    }
    int atJunction = 0;
    for (const TPointXY& a : ends) {
      int same = 0;
      for (const TPointXY& b : ends) same += a.X == b.X && a.Y == b.Y;
      atJunction += same == static_cast<int>(c.Branches);
    }
    EXPECT_EQ(atJunction, static_cast<int>(c.Branches));
  }
}

TEST(CenterlineTracer, SpursOfARaggedThickStrokeArePruned) {
  // A 9-pixel bar with single-pixel bumps and bites along both borders.
  TBitImage image(140, 40);
  FillRect(image, 10, 16, 129, 24);
  for (int x = 14; x < 126; x += 7) {
    image.Set(x, 15, true);
    image.Set(x + 3, 25, true);
    image.Set(x + 1, 16, false);
    FillRect(image, x + 5, 24, x + 6, 26);
  }
  const auto polylines = TraceCenterlines(image, CenterOptions(0.5, 1, 90));
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_GT(Length(polylines[0]), 100);
  for (const TPointXY& v : polylines[0].Points) EXPECT_NEAR(v.Y, 40 - 20.5, 1.5);
}

TEST(CenterlineTracer, ThinningKeepsTopologyAndLeavesOnePixelWideStrokes) {
  // Random blobs, holes and strokes: the skeleton keeps every component and every hole and holds no
  // 2 x 2 block of pixels.
  std::uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TBitImage image(90, 70);
    for (int k = 0; k < 12; ++k) {
      const double cx = next() % 90, cy = next() % 70, r = 2 + next() % 12;
      FillDisc(image, cx, cy, r, k % 4 != 3);
    }
    for (int k = 0; k < 200; ++k) image.Set(static_cast<int>(next() % 90), static_cast<int>(next() % 70), true);
    const TBitImage skeleton = Thin(image);
    EXPECT_EQ(Components(skeleton, true), Components(image, true));
    EXPECT_EQ(Components(skeleton, false), Components(image, false));
    for (int y = 0; y + 1 < skeleton.Height; ++y)
      for (int x = 0; x + 1 < skeleton.Width; ++x)
        EXPECT_FALSE(skeleton.At(x, y) && skeleton.At(x + 1, y) && skeleton.At(x, y + 1) && skeleton.At(x + 1, y + 1))
            << x << "," << y;
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
      ASSERT_TRUE(!skeleton.Pixels[i] || image.Pixels[i]) << "the skeleton lies inside the foreground";
  }
}

TEST(CenterlineTracer, SmallAndEmptyInputs) {
  TBitImage blank(10, 10);
  EXPECT_TRUE(TraceCenterlines(blank, CenterOptions()).empty());
  TBitImage dot(10, 10);
  dot.Set(4, 4, true);
  EXPECT_TRUE(TraceCenterlines(dot, CenterOptions()).empty());  // a lone pixel has no direction
  TBitImage pair(10, 10);
  pair.Set(4, 4, true);
  pair.Set(5, 5, true);
  const auto polylines = TraceCenterlines(pair, CenterOptions());
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0].Points.size(), 2u);
  // Strokes that touch the image border are traced like any other.
  TBitImage edge(30, 5);
  FillRect(edge, 0, 0, 29, 0);
  ASSERT_EQ(TraceCenterlines(edge, CenterOptions()).size(), 1u);
}

}  // namespace
}  // namespace vorlan::qztr

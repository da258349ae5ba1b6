// The contour structure: reversal, change of start, orientation, nearest point and length, and the
// stream form with its version rule and its refusal of damaged input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/ACurva.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// Both orientations list their five vertices from the same array, the clockwise one read backwards
// (index 4 - i), so either square starts and ends at (0, 0) with the last vertex repeating the
// first.
TACurva Square(bool counterClockwise) {
  TACurva c;
  const TPointXY ccw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 5; ++i) AddVertex(c, StraightVertex(ccw[counterClockwise ? i : 4 - i]));
  c.Closed = true;
  return c;
}

// A slot: two straight sides and two half arcs of radius 5 about (0, 5) and (20, 5), run
// counter-clockwise from (0, 0).
TACurva Slot() {
  TACurva c;
  AddVertex(c, StraightVertex({0, 0}));
  AddVertex(c, StraightVertex({20, 0}));
  // Each vertex carries the kind of the segment that ends at it, so this arc runs from (20, 0) to
  // (20, 10) about (20, 5), and the one at 212 closes the slot from (0, 10) to (0, 0).
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {20, 10}, {20, 5}));
  AddVertex(c, StraightVertex({0, 10}));
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {0, 0}, {0, 5}));
  c.Closed = true;
  return c;
}

TACurva Circle(double r) {
  TACurva c;
  AddVertex(c, StraightVertex({r, 0}));
  // Two half arcs, each from one end of the diameter to the other, so the circle starts and ends
  // at (r, 0).
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {-r, 0}, {0, 0}));
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {r, 0}, {0, 0}));
  c.Closed = true;
  return c;
}

TEST(Contour, ReversingTwiceRestoresTheVerticesAndTheReversedFlag) {
  TACurva c = Slot();
  // Tag and Link are set so that the final comparison also proves two reversals carry these fields
  // back to their vertices.
  c.Vertices[2].Tag = 7;
  c.Vertices[3].Link = 4;
  const auto original = c.Vertices;
  ReverseContour(c);
  EXPECT_TRUE(c.Reversed);
  ReverseContour(c);
  EXPECT_FALSE(c.Reversed);
  EXPECT_EQ(c.Vertices, original);
}

TEST(Contour, ReversalTurnsAnyKindAStreamMayBring) {
  // Found by fuzzing the NC curve reader: the most negative kind has no opposite in 32 bits.
  for (std::int32_t kind :
       {std::numeric_limits<std::int32_t>::min(), -7, 5, std::numeric_limits<std::int32_t>::max()}) {
    TACurva c;
    AddVertex(c, StraightVertex({1, 0}));
    AddVertex(c, ArcVertex(kind, {-1, 0}, {0, 0}));
    ReverseContour(c);
    // Reversal turns the kind to the opposite sign; for the most negative int32 the exact negation
    // does not exist, so the test asks only for a nonzero kind of opposite sign.
    EXPECT_EQ(c.Vertices[1].Kind > 0, kind < 0) << kind;
    EXPECT_NE(c.Vertices[1].Kind, 0) << kind;
  }
}

TEST(Contour, ReversalMovesEachSegmentToTheVertexThatNowEndsIt) {
  TACurva c = Slot();
  // Reversed, the slot runs (0, 0), then the left arc to (0, 10), then straight to (20, 10), then
  // the right arc to (20, 0), then straight back to (0, 0); each arc keeps its centre but turns
  // clockwise.
  ReverseContour(c);
  ASSERT_EQ(c.Count(), 5u);
  // From (0, 0) back along the left half arc, now clockwise, to (0, 10).
  EXPECT_EQ(c.Vertices[0].Kind, VertexKind::Straight);
  EXPECT_EQ(c.Vertices[0].Point.X, 0);
  EXPECT_EQ(c.Vertices[1].Kind, VertexKind::ArcCW);
  EXPECT_EQ(c.Vertices[1].Point.Y, 10);
  EXPECT_EQ(c.Vertices[1].Centre.Y, 5);
  EXPECT_EQ(c.Vertices[2].Kind, VertexKind::Straight);
  EXPECT_EQ(c.Vertices[2].Point.X, 20);
  EXPECT_EQ(c.Vertices[3].Kind, VertexKind::ArcCW);
  EXPECT_EQ(c.Vertices[3].Point.Y, 0);
  EXPECT_EQ(c.Vertices[3].Centre.X, 20);
}

TEST(Contour, SignedAreaIsNegativeCounterClockwiseAndCountsArcs) {
  struct Row {
    const char* Name;
    TACurva Contour;
    double Area;
  };
  TACurva reversedSlot = Slot();
  ReverseContour(reversedSlot);
  TACurva reversedCircle = Circle(2);
  ReverseContour(reversedCircle);
  // Neither this nor majorArc sets Closed; the last vertex repeats the first.
  TACurva quarter;  // a quarter disc: two radii and the arc
  AddVertex(quarter, StraightVertex({0, 0}));
  AddVertex(quarter, StraightVertex({3, 0}));
  AddVertex(quarter, ArcVertex(VertexKind::ArcCCW, {0, 3}, {0, 0}));
  AddVertex(quarter, StraightVertex({0, 0}));
  // From (0, 3) counter-clockwise about the origin to (3, 0) is 270 degrees, so the arc
  // contributes 27 pi / 4 only if it is taken the long way rather than as the shorter chord side.
  TACurva majorArc;  // three quarters of a disc: the arc sweeps more than a half turn
  AddVertex(majorArc, StraightVertex({0, 0}));
  AddVertex(majorArc, StraightVertex({0, 3}));
  AddVertex(majorArc, ArcVertex(VertexKind::ArcCCW, {3, 0}, {0, 0}));
  AddVertex(majorArc, StraightVertex({0, 0}));
  // Slot: 20 by 10 rectangle plus two half discs of radius 5, 200 + 25 pi; circle of radius 2: 4
  // pi; quarter disc of radius 3: 9 pi / 4.
  Row rows[] = {
      {"ccw square", Square(true), -100},
      {"cw square", Square(false), 100},
      {"ccw slot", Slot(), -(200 + 25 * Pi)},
      {"cw slot (clockwise half arcs)", std::move(reversedSlot), 200 + 25 * Pi},
      {"ccw circle", Circle(2), -4 * Pi},
      {"cw circle", std::move(reversedCircle), 4 * Pi},
      {"quarter disc", std::move(quarter), -9 * Pi / 4},
      {"three-quarter disc", std::move(majorArc), -27 * Pi / 4},
  };
  for (const Row& row : rows) EXPECT_NEAR(ContourSignedArea(row.Contour), row.Area, 1e-9) << row.Name;
}

TEST(Contour, RotatingTheStartOfASquareKeepsItsPath) {
  TACurva c = Square(true);
  const auto v = c.Vertices;
  // Start at index 2, (10, 10): the old vertices 2, 3 and 4 follow, the duplicate (0, 0) at index
  // 0 is dropped, vertex 1 comes after, and a new straight vertex repeating (10, 10) closes the
  // path.
  RotateContourStart(c, 2);
  ASSERT_EQ(c.Count(), 5u);
  EXPECT_EQ(c.Vertices[0], v[2]);
  EXPECT_EQ(c.Vertices[1], v[3]);
  EXPECT_EQ(c.Vertices[2], v[4]);
  EXPECT_EQ(c.Vertices[3], v[1]);
  EXPECT_EQ(c.Vertices[4].Kind, VertexKind::Straight);
  EXPECT_EQ(c.Vertices[4].Point.X, v[2].Point.X);
  EXPECT_EQ(c.Vertices[4].Point.Y, v[2].Point.Y);
  EXPECT_NEAR(ContourSignedArea(c), -100, 1e-12);
}

TEST(Contour, RotatingToAnArcVertexKeepsTheArcAsTheClosingSegment) {
  TACurva c = Slot();
  const TAVertice arc = c.Vertices[2];
  // Vertex 2 is the arc ending at (20, 10); that point becomes the straight start, and the arc
  // moves to the end, where it again ends at (20, 10).
  RotateContourStart(c, 2);
  ASSERT_EQ(c.Count(), 5u);
  EXPECT_EQ(c.Vertices[0].Kind, VertexKind::Straight);
  EXPECT_EQ(c.Vertices[0].Point.Y, 10);
  EXPECT_EQ(c.Vertices.back(), arc);
  EXPECT_NEAR(ContourSignedArea(c), -(200 + 25 * Pi), 1e-9);
  // Two sides of 20 and two half circles of radius 5: 40 + 10 pi.
  EXPECT_NEAR(ContourLength(c), 40 + 10 * Pi, 1e-9);
}

TEST(Contour, RotatingDoesNothingOutsideItsRangeOrOnAnOpenContour) {
  // Index 0 is already the start; -1, 5 and 9 lie outside the five vertices.
  for (int index : {-1, 0, 5, 9}) {
    TACurva c = Square(true);
    RotateContourStart(c, index);
    EXPECT_EQ(c.Vertices, Square(true).Vertices) << index;
  }
  TACurva open = Square(true);
  open.Closed = false;
  RotateContourStart(open, 2);
  EXPECT_EQ(open.Vertices, Square(true).Vertices);
}

TEST(Contour, TangentsFollowTheSegmentDirection) {
  const TAVertice from = StraightVertex({1, 0});
  // For a straight segment the tangent is the unscaled chord, (4, 4) - (1, 0) = (3, 4).
  const TPointXY chord = VertexTangent({1, 0}, from, StraightVertex({4, 4}));
  EXPECT_EQ(chord.X, 3);
  EXPECT_EQ(chord.Y, 4);
  // On an arc the tangent at the start is perpendicular to the radius, turned by the direction:
  // from (1, 0) about the origin, (0, 1) counter-clockwise and (0, -1) clockwise.
  const TPointXY ccw = VertexTangent({1, 0}, from, ArcVertex(VertexKind::ArcCCW, {0, 1}, {0, 0}));
  EXPECT_EQ(ccw.X, 0);
  EXPECT_EQ(ccw.Y, 1);
  const TPointXY cw = VertexTangent({1, 0}, from, ArcVertex(VertexKind::ArcCW, {0, -1}, {0, 0}));
  EXPECT_EQ(cw.X, 0);
  EXPECT_EQ(cw.Y, -1);
}

TEST(Contour, NearestPointTakesClockwiseArcsTheirOwnWayAndKeepsTheFirstOfEqualSegments) {
  TACurva c;  // a clockwise half circle over the top, then a straight return
  AddVertex(c, StraightVertex({-1, 0}));
  AddVertex(c, ArcVertex(VertexKind::ArcCW, {1, 0}, {0, 0}));
  AddVertex(c, StraightVertex({-1, 0}));
  TContourNearest n;
  // The clockwise arc from (-1, 0) to (1, 0) passes (0, 1), the nearest point to (0, 3), at
  // distance 2; the index names the vertex ending the segment that answered.
  EXPECT_TRUE(NearestPointOnContour(c, {0, 3}, n));
  EXPECT_NEAR(n.Point.X, 0, 1e-12);
  EXPECT_NEAR(n.Point.Y, 1, 1e-12);
  EXPECT_NEAR(n.Distance, 2, 1e-12);
  EXPECT_EQ(n.VertexIndex, 1);
  // Below, the arc's nearest points are its ends; the chord is nearer.
  TContourNearest below;
  // The chord gives (0.5, 0) at distance 2, while the arc's nearest end, (1, 0), is about 2.06
  // away.
  NearestPointOnContour(c, {0.5, -2}, below);
  EXPECT_EQ(below.VertexIndex, 2);
  EXPECT_NEAR(below.Point.Y, 0, 1e-12);
  // The centre is as near to every point of the arc: the arc still answers, and the chord through the
  // centre is nearer.
  TContourNearest centre;
  NearestPointOnContour(c, {0, 0}, centre);
  EXPECT_EQ(centre.VertexIndex, 2);
  EXPECT_EQ(centre.Distance, 0);
  // A result at least as near stays.
  TContourNearest kept;
  kept.Distance = 2;
  // The distance passed in is the best so far; false reports that no segment beat it.
  EXPECT_FALSE(NearestPointOnContour(c, {0, 3}, kept));
}

// --------------------------------------------------------------------------------------- stream form

std::string Written(const TACurva& c) {
  TMemoryStream s;
  WriteContour(s, c);
  return s.Bytes();
}

TEST(ContourStream, AClosedContourRoundTripsByteForByteInsideALongerStream) {
  TACurva c = Slot();
  c.Aux = 0x1234;
  c.ID = 42;
  c.Vertices[1].Tag = -3;
  c.Vertices[2].Link = 9;
  const std::string bytes = Written(c);
  ASSERT_EQ(bytes.size(), 4 + 1 + 2 + 4 + 5 * ContourVertexBytes);
  // The leading little-endian int32 holds one less than the vertex count: 4 for five vertices, 0
  // for one and -1 for none.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x00\x00\x00", 4));

  TMemoryStream s(bytes + "tail");
  TACurva read;
  // The reader must stop at the contour's end and leave "tail" unread.
  ReadContour(s, "QZ-001", read);
  EXPECT_EQ(s.Position(), bytes.size());
  EXPECT_TRUE(read.Closed);
  EXPECT_EQ(read.Aux, 0x1234);
  EXPECT_EQ(read.ID, 42);
  EXPECT_EQ(read.Vertices, c.Vertices);
  EXPECT_EQ(Written(read), bytes);
}

TEST(ContourStream, OlderStreamsHaveNoAuxAndNoIDAndAnEmptyContourWritesMinusOne) {
  TMemoryStream s;
  s.WriteI32(0);  // one vertex
  s.WriteBool(true);
  s.WriteI32(1);
  for (double v : {1.5, 2.5, 0.0, 0.0}) s.WriteF64(v);
  s.WriteI32(0);
  s.WriteI32(-1);
  s.WriteBytes("more");
  s.Seek(0);
  TACurva read;
  read.ID = 5;
  // Read with "CAD422", no Aux or ID follows the closed flag, and ID is reset from 5 to 0.
  ReadContour(s, "CAD422", read);
  ASSERT_EQ(read.Count(), 1u);
  EXPECT_EQ(read.Vertices[0].Point.Y, 2.5);
  EXPECT_EQ(read.ID, 0);
  EXPECT_EQ(s.Position(), 4u + 1 + ContourVertexBytes);

  const TACurva empty;
  EXPECT_EQ(Written(empty).substr(0, 4), std::string("\xFF\xFF\xFF\xFF", 4));
  TMemoryStream again(Written(empty));
  TACurva readEmpty;
  AddVertex(readEmpty, StraightVertex({1, 1}));
  // Reading replaces the vertex added above, leaving none.
  ReadContour(again, "QZ-001", readEmpty);  // a contour without vertices may end the stream
  EXPECT_EQ(readEmpty.Count(), 0u);
}

TEST(ContourStream, DamagedInputClearsTheContourAndRaisesInvalidStream) {
  TACurva c = Slot();
  const std::string bytes = Written(c);
  const std::size_t header = 4 + 1 + 2 + 4;
  std::string hugeCount = bytes;
  // Byte 3 is the top byte of the little-endian count, making it far larger than the 100 padding
  // bytes could hold.
  hugeCount[3] = 0x7F;
  struct Row {
    const char* Name;
    std::string Bytes;
  };
  // A non-empty contour that ends the stream with nothing after it is refused, unlike the empty
  // contour above.
  const Row rows[] = {
      {"cut inside a vertex", bytes.substr(0, header + 2 * ContourVertexBytes + 10)},
      {"cut between vertices", bytes.substr(0, header + 3 * ContourVertexBytes)},
      {"ends right after the last vertex", bytes},
      {"count beyond the bytes left", hugeCount + std::string(100, '\0')},
      {"cut inside the header", bytes.substr(0, 6)},
  };
  for (const Row& row : rows) {
    TMemoryStream s(row.Bytes);
    // Starting from a filled, closed square shows that a failed read leaves no vertices and an
    // open contour.
    TACurva read = Square(true);
    try {
      ReadContour(s, "QZ-001", read);
      ADD_FAILURE() << row.Name << ": no error";
    } catch (const ECADFileNotValid& e) {
      EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.") << row.Name;
    }
    EXPECT_EQ(read.Count(), 0u) << row.Name;
    EXPECT_FALSE(read.Closed) << row.Name;
  }
}

TEST(Contour, CopyTakesEverythingButTheReversedFlag) {
  TACurva src = Slot();
  src.Aux = 3;
  src.ID = 11;
  src.Reversed = true;
  TACurva dest;
  // Reversed is set on the source only, to show that the copy does not take it.
  CopyContour(dest, src);
  EXPECT_EQ(dest.Vertices, src.Vertices);
  EXPECT_TRUE(dest.Closed);
  EXPECT_EQ(dest.Aux, 3);
  EXPECT_EQ(dest.ID, 11);
  EXPECT_FALSE(dest.Reversed);
  ClearContour(dest);
  EXPECT_EQ(dest.Count(), 0u);
  EXPECT_FALSE(dest.Closed);
}

}  // namespace
}  // namespace vorlan

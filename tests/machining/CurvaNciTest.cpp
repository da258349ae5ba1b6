// NC curves: a contour with its height and drilling cycle, in the contour's stream form followed by Z
// and CycleCode, with the contour's refusal of a vertex list that ends early; a curve that moves in Z
// along its path adds its heights in streams of "QZ-002" and later.

#include <gtest/gtest.h>

#include <string>

#include "machining/CurvaNci.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

TCurvaNci Path() {
  TCurvaNci c;
  AddVertex(c, StraightVertex({0, 0}));
  AddVertex(c, StraightVertex({0, 5}));
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {5, 10}, {5, 5}));
  AddVertex(c, ArcVertex(VertexKind::ArcCW, {10, 5}, {5, 5}));
  c.Vertices[1].Tag = 4;
  c.Vertices[2].Link = 2;
  c.Aux = 0x0102;
  c.ID = 17;
  c.Z = -1.25;
  return c;
}

TCurvaNci Ramp() {
  TCurvaNci c = Path();
  c.VertexZ = {0, -0.5, -1, -1.25};
  return c;
}

std::string Written(const TCurvaNci& c) {
  TMemoryStream s;
  WriteNcCurve(s, c);
  return s.TakeBytes();
}

TEST(NcCurve, ANewCurveHasNoVerticesAndHeightAndCycleZero) {
  const TCurvaNci c;
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.Z, 0);
  EXPECT_EQ(c.CycleCode, 0);
  // Its stream: no vertices, then Z and the cycle; it reads back.
  const std::string bytes = Written(c);
  EXPECT_EQ(bytes.size(), 4 + 1 + 2 + 4 + 8 + 4u);
  TMemoryStream s(bytes);
  TCurvaNci read = Path();
  ReadNcCurve(s, "QZ-001", read);
  EXPECT_EQ(read.Count(), 0u);
  EXPECT_EQ(read.Z, 0);
}

TEST(NcCurve, RoundTripsByteForByteInsideALongerStream) {
  for (std::int32_t cycle : {0, 81, 82, 83}) {
    TCurvaNci c = Path();
    c.CycleCode = cycle;
    const std::string bytes = Written(c);
    ASSERT_EQ(bytes.size(), 11 + 4 * ContourVertexBytes + 12);
    // Z and the cycle follow the contour.
    TMemoryStream tail(bytes.substr(bytes.size() - 12));
    EXPECT_EQ(tail.ReadF64(), -1.25);
    EXPECT_EQ(tail.ReadI32(), cycle);

    TMemoryStream s(bytes + Written(Path()));
    TCurvaNci first, second;
    ReadNcCurve(s, "QZ-001", first);
    ReadNcCurve(s, "QZ-001", second);
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(first.Vertices, c.Vertices);
    EXPECT_EQ(first.Aux, c.Aux);
    EXPECT_EQ(first.ID, c.ID);
    EXPECT_EQ(first.CycleCode, cycle);
    EXPECT_EQ(Written(first), bytes);
    EXPECT_EQ(Written(second), Written(Path()));
  }
}

TEST(NcCurve, OlderStreamsHaveNoAuxAndNoIDBeforeTheVertices) {
  TMemoryStream s;
  s.WriteI32(1);  // two vertices
  s.WriteBool(false);
  for (double x : {1.0, 2.0}) {
    s.WriteI32(0);
    for (double v : {x, 0.0, 0.0, 0.0}) s.WriteF64(v);
    s.WriteI32(0);
    s.WriteI32(-1);
  }
  s.WriteF64(-3);
  s.WriteI32(82);
  s.Seek(0);
  TCurvaNci read;
  ReadNcCurve(s, "CAD422", read);
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(read.Vertices[1].Point.X, 2);
  EXPECT_EQ(read.Z, -3);
  EXPECT_EQ(read.CycleCode, NcCycle::PeckDrilling);
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(NcCurve, DataCutShortClearTheCurveAndRaiseInvalidStream) {
  TCurvaNci c = Path();
  c.CycleCode = 81;
  const std::string bytes = Written(c);
  auto withCycle = [&](std::int32_t code) {
    TMemoryStream s;
    s.WriteI32(code);
    return bytes.substr(0, bytes.size() - 4) + s.TakeBytes();
  };
  struct Row {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Row> rows;
  // A cycle code this version has no cycle for is no damage: it is kept as read.
  for (std::int32_t code : {80, 84, -81, 0x7FFFFFFF}) {
    TMemoryStream s(withCycle(code));
    TCurvaNci read;
    ReadNcCurve(s, "QZ-001", read);
    EXPECT_EQ(read.CycleCode, code);
    EXPECT_EQ(Written(read), withCycle(code));
  }
  // Every truncation: inside the header, inside or between vertices, after the last vertex (the
  // contour never ends a stream), inside Z or the cycle.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) rows.push_back({"truncated", bytes.substr(0, cut)});
  for (const Row& row : rows) {
    TMemoryStream s(row.Bytes);
    TCurvaNci read = Path();
    try {
      ReadNcCurve(s, "QZ-001", read);
      ADD_FAILURE() << row.Name << " (" << row.Bytes.size() << " bytes): no error";
    } catch (const ECADFileNotValid& e) {
      EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.") << row.Name;
    }
    EXPECT_EQ(read.Count(), 0u) << row.Name << " " << row.Bytes.size();
  }
}

TEST(NcCurve, FlippedBytesNeverCrashTheReader) {
  TCurvaNci c = Path();
  c.CycleCode = 83;
  const std::string bytes = Written(c);
  for (const char* version : {"QZ-001", "CAD422"}) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      for (unsigned char mask : {0x01, 0x80, 0xFF}) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ mask);
        TMemoryStream s(damaged);
        TCurvaNci read;
        try {
          ReadNcCurve(s, version, read);
        } catch (const ECADFileNotValid&) {
          EXPECT_EQ(read.Count(), 0u);
        }
      }
    }
  }
}

TEST(NcCurve, CopyTakesTheHeightAndTheCycleWithTheContour) {
  TCurvaNci src = Path();
  src.CycleCode = 83;
  src.Reversed = true;
  TCurvaNci dest;
  CopyNcCurve(dest, src);
  EXPECT_EQ(dest.Vertices, src.Vertices);
  EXPECT_EQ(dest.Z, src.Z);
  EXPECT_EQ(dest.CycleCode, 83);
  EXPECT_EQ(dest.ID, 17);
  EXPECT_TRUE(dest.VertexZ.empty());
  CopyNcCurve(dest, Ramp());
  EXPECT_EQ(dest.VertexZ, Ramp().VertexZ);
  EXPECT_FALSE(dest.Reversed);
}

TEST(NcCurve, HeightsFollowTheRecordUnderTheHeightsBitAndRoundTrip) {
  const TCurvaNci c = Ramp();
  const std::string bytes = Written(c);
  const std::string flat = Written(Path());
  ASSERT_EQ(bytes.size(), flat.size() + 4 + 4 * 8);
  // The same record with the bit set in Aux, then the count and one height per vertex.
  TMemoryStream head(bytes);
  head.ReadI32();
  head.ReadBool();
  EXPECT_EQ(head.ReadU16(), 0x0102 | NcCurveAux::Heights);
  TMemoryStream tail(bytes.substr(flat.size()));
  EXPECT_EQ(tail.ReadI32(), 4);
  EXPECT_EQ(tail.ReadF64(), 0);
  tail.ReadF64();
  tail.ReadF64();
  EXPECT_EQ(tail.ReadF64(), -1.25);

  TMemoryStream s(bytes + flat);
  TCurvaNci first, second;
  ReadNcCurve(s, "QZ-002", first);
  ReadNcCurve(s, "QZ-002", second);
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(first.VertexZ, c.VertexZ);
  EXPECT_EQ(first.Aux, 0x0102);  // the bit belongs to the stream
  EXPECT_EQ(first.Z, -1.25);
  EXPECT_FALSE(second.CarriesZ());
  EXPECT_EQ(Written(first), bytes);
  EXPECT_EQ(Written(second), flat);
}

TEST(NcCurve, TheHeightsBitMeansNothingInOlderStreamsAndAStrayOneIsNotWrittenBack) {
  TCurvaNci stray = Path();
  stray.Aux |= NcCurveAux::Heights;
  const std::string bytes = Written(stray);
  // Written without heights and without the bit: a newer stream never announces heights it lacks.
  EXPECT_EQ(bytes, Written(Path()));
  // An old stream that holds the bit (a value no release wrote) is read as the plain curve it is.
  std::string old = bytes;
  old[6] = static_cast<char>(old[6] | 0x40);  // the high byte of Aux (after the count and Closed)
  TMemoryStream in(old);
  TCurvaNci kept;
  ReadNcCurve(in, "QZ-001", kept);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_FALSE(kept.CarriesZ());
  EXPECT_EQ(kept.Aux, 0x0102 | NcCurveAux::Heights);
  // A curve without vertices has nothing to carry heights for.
  TCurvaNci empty;
  empty.VertexZ = {1};
  EXPECT_EQ(Written(empty), Written(TCurvaNci()));
  // One height per vertex even when a caller left VertexZ short: the project must read back.
  TCurvaNci shortList = Path();
  shortList.VertexZ = {-0.5};
  TMemoryStream s(Written(shortList));
  TCurvaNci read;
  ReadNcCurve(s, "QZ-002", read);
  EXPECT_EQ(read.VertexZ, (std::vector<double>{-0.5, -1.25, -1.25, -1.25}));
}

TEST(NcCurve, AHeightsRecordCutShortOrOfTheWrongCountIsAnInvalidStream) {
  const std::string bytes = Written(Ramp());
  const std::size_t record = Written(Path()).size();
  auto withCount = [&](std::int32_t count) {
    TMemoryStream s;
    s.WriteI32(count);
    return bytes.substr(0, record) + s.TakeBytes() + bytes.substr(record + 4);
  };
  std::vector<std::string> rows;
  for (std::size_t cut = record; cut < bytes.size(); ++cut) rows.push_back(bytes.substr(0, cut));
  for (std::int32_t count : {0, 3, 5, -1, 0x7FFFFFFF}) rows.push_back(withCount(count));
  for (const std::string& row : rows) {
    TMemoryStream s(row);
    TCurvaNci read = Ramp();
    try {
      ReadNcCurve(s, "QZ-002", read);
      ADD_FAILURE() << row.size() << " bytes: no error";
    } catch (const ECADFileNotValid& e) {
      EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.");
    }
    EXPECT_EQ(read.Count(), 0u);
    EXPECT_FALSE(read.CarriesZ());
  }
}

}  // namespace
}  // namespace vorlan

#pragma once
// An NC curve: one piece of toolpath at one height. For a path operation the tool plunges to Z at the
// first vertex and cuts the rest of the contour at that height; for a drilling operation every vertex
// is a hole drilled to Z with the cycle named by CycleCode. An operation's NC curves, in order, are its
// whole toolpath, stored with it in the project file.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/ACurva.h"

namespace vorlan {

class TStream;

namespace NcCycle {
constexpr std::int32_t None = 0;  // every curve of a path operation
constexpr std::int32_t SimpleDrilling = 81;
constexpr std::int32_t PeckDrilling = 82;
constexpr std::int32_t Tapping = 83;
// A drilling curve's cycle number (1 to 3) is its code less this.
constexpr std::int32_t CycleBase = 80;
}  // namespace NcCycle

// Bits of an NC curve's Aux word.
namespace NcCurveAux {
// The tool may reach this curve at the operation's keep-down height instead of the feed plane: the move
// from the curve before crosses no cut. Only operations with keep-down on use it.
constexpr std::uint16_t KeepDown = 0x8000;
// In a stream of version "QZ-002" or later: the curve's heights follow its record (see ReadNcCurve). The
// bit lives in the stream only; in memory a curve carries heights when VertexZ is not empty.
constexpr std::uint16_t Heights = 0x4000;
// A V-carve's floor pocket: the curve is cut by the operation's clear tool, not by its V-bit.
constexpr std::uint16_t ClearTool = 0x2000;
// In a stream of version "QZ-004" or later: the curve's beam powers follow its record (and its heights,
// when it has both). In memory a curve carries power when VertexPower is not empty.
constexpr std::uint16_t Power = 0x1000;
}  // namespace NcCurveAux

class TCurvaNci : public TACurva {
 public:
  double Z = 0;
  std::int32_t CycleCode = NcCycle::None;
  // Heights along the path. Empty: the whole curve lies at Z. Otherwise exactly one height per vertex:
  // the tool arrives at vertex 0 at VertexZ[0], and every further segment moves in Z linearly along its
  // length from the previous vertex's height to its own (a ramp on a straight segment, a helix on an
  // arc). Whoever adds, drops, reverses or rotates vertices keeps it the same size as Vertices.
  std::vector<double> VertexZ;

  // A laser's beam along the path, in percent of full power. Empty: no beam (a cutting tool's curve).
  // Otherwise one power per vertex: the power of the move that reaches the vertex (that of vertex 0,
  // reached by the travel to the curve, is 0 when written). A move at power 0 runs at the curve's speed
  // with the beam off (overscan, gaps over holes); runs of moves at one power are written with one power
  // word. Whoever adds, drops, reverses or rotates vertices keeps it the same size as Vertices.
  std::vector<double> VertexPower;

  bool CarriesZ() const { return !VertexZ.empty(); }
  bool CarriesPower() const { return !VertexPower.empty(); }
  double PowerAt(std::size_t vertex) const { return vertex < VertexPower.size() ? VertexPower[vertex] : 0; }
  double HeightAt(std::size_t vertex) const { return VertexZ.empty() ? Z : VertexZ[vertex]; }
};

using TListaCurveNci = TCurveList<TCurvaNci>;

// Dest gets Src's vertices, Closed, Aux, ID, Z, CycleCode, VertexZ and VertexPower (not Reversed).
void CopyNcCurve(TCurvaNci& dest, const TCurvaNci& src);

// The oldest project version tag whose streams may hold heights along a curve; a project holding such a
// curve is written with it, so that readers of "QZ-001" refuse it instead of misreading it.
constexpr const char* HeightsVersion = "QZ-002";
// The oldest tag whose streams may hold beam powers along a curve, and laser operations.
constexpr const char* LaserVersion = "QZ-004";

// Whether the curve is written with its heights: it has vertices and VertexZ is not empty.
bool WritesHeights(const TCurvaNci& curve);
// Whether the curve is written with its beam powers: it has vertices and VertexPower is not empty.
bool WritesPower(const TCurvaNci& curve);

// The stream form: the contour's (ReadContour / WriteContour, with the enclosing stream's version tag),
// then Z (float64) and CycleCode (int32). When the tag is not older than "QZ-002" and Aux holds
// NcCurveAux::Heights, the heights follow: their count (int32, equal to the vertex count) and one
// float64 per vertex. In older streams the bit means nothing and is kept as read. Data that end anywhere
// inside, or a count of heights other than the vertex count, clear the curve and raise ECADFileNotValid
// "LoadFromStream: Invalid stream.". A cycle code other than 0 and 81 to 83 is kept as read; the writer
// drills such holes with a plain feed (the simple cycle).
//
// When the tag is not older than "QZ-004" and Aux holds NcCurveAux::Power, the powers follow (after the
// heights): their count (int32, equal to the vertex count) and one float64 per vertex, with the same
// rules as the heights.
//
// The writer sets the bits exactly when WritesHeights and WritesPower (a stray bit kept from an old stream is dropped,
// so that a newer stream never announces heights it does not hold), and writes one height (and one power) per vertex.
void ReadNcCurve(TStream& stream, const std::string& version, TCurvaNci& curve);
void WriteNcCurve(TStream& stream, const TCurvaNci& curve);

}  // namespace vorlan

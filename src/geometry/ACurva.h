#pragma once
// The contour: a directed path of straight and circular segments with a start point and an open or
// closed state. Chains, offsets, operations and NC curves all share it, and they store it in one binary
// form (ReadContour / WriteContour) inside their own streams.
//
// The first vertex gives the start point (its Kind and Centre are not used); every further vertex
// describes the segment from the previous vertex's Point to its own Point: straight (Kind 0) or an arc
// about Centre, counter-clockwise (Kind 1) or clockwise (Kind -1). A closed contour repeats its start
// point at the end (within the chain tolerance), so the closing segment is present explicitly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TStream;

namespace VertexKind {
constexpr std::int32_t Straight = 0;
constexpr std::int32_t ArcCCW = 1;
constexpr std::int32_t ArcCW = -1;
}  // namespace VertexKind

struct TAVertice {
  std::int32_t Kind = VertexKind::Straight;
  TPointXY Point;
  TPointXY Centre;
  // Kept for the NC curves and their sibling data; copied and carried with the point through reversal.
  std::int32_t Tag = 0;
  std::int32_t Link = -1;

  bool operator==(const TAVertice& other) const {
    return Kind == other.Kind && Point.X == other.Point.X && Point.Y == other.Point.Y && Centre.X == other.Centre.X &&
           Centre.Y == other.Centre.Y && Tag == other.Tag && Link == other.Link;
  }
};

inline TAVertice StraightVertex(const TPointXY& p) {
  TAVertice v;
  v.Point = p;
  return v;
}
inline TAVertice ArcVertex(std::int32_t kind, const TPointXY& p, const TPointXY& centre) {
  TAVertice v;
  v.Kind = kind;
  v.Point = p;
  v.Centre = centre;
  return v;
}

// A contour owns its vertices. Contours are copied with CopyContour only: the classes built on it
// (chains, NC curves) are told apart by their type, which a plain copy would lose.
class TACurva {
 public:
  TACurva() = default;
  virtual ~TACurva() = default;
  TACurva(const TACurva&) = delete;
  TACurva& operator=(const TACurva&) = delete;
  TACurva(TACurva&&) = default;
  TACurva& operator=(TACurva&&) = default;

  bool Closed = false;
  bool Reversed = false;  // toggled by every ReverseContour
  std::uint16_t Aux = 0;  // kept as read and copied; 0 for contours built here
  std::int32_t ID = 0;
  std::vector<TAVertice> Vertices;

  std::size_t Count() const { return Vertices.size(); }
};

// An owned list of contours of one class.
template <typename TCurve>
class TCurveList {
 public:
  TCurveList() = default;
  TCurveList(const TCurveList&) = delete;
  TCurveList& operator=(const TCurveList&) = delete;
  virtual ~TCurveList() = default;

  std::size_t Count() const { return Items.size(); }
  bool Empty() const { return Items.empty(); }
  TCurve& operator[](std::size_t index) { return *Items[index]; }
  const TCurve& operator[](std::size_t index) const { return *Items[index]; }
  TCurve* Last() { return Items.empty() ? nullptr : Items.back().get(); }
  const TCurve* Last() const { return Items.empty() ? nullptr : Items.back().get(); }

  TCurve& Add(std::unique_ptr<TCurve> curve) {
    Items.push_back(std::move(curve));
    return *Items.back();
  }
  void DeleteLast() {
    if (!Items.empty()) Items.pop_back();
  }
  void Clear() { Items.clear(); }

  auto begin() { return Items.begin(); }
  auto end() { return Items.end(); }
  auto begin() const { return Items.cbegin(); }
  auto end() const { return Items.cend(); }

 private:
  std::vector<std::unique_ptr<TCurve>> Items;
};

using TListaDiCurve = TCurveList<TACurva>;

// Appends a vertex.
void AddVertex(TACurva& contour, const TAVertice& vertex);
// Drops every vertex and opens the contour.
void ClearContour(TACurva& contour);
// Dest gets Src's vertices, Closed, Aux and ID (not Reversed).
void CopyContour(TACurva& dest, const TACurva& src);

// Runs the contour the other way: the same segments from the last point to the first. Each vertex keeps
// its Point, Tag and Link; the kind (negated) and centre of a segment move to the vertex that now ends
// it. Toggles Reversed.
void ReverseContour(TACurva& contour);

// The area enclosed by a closed contour, negative when it runs counter-clockwise. Arcs count with their
// circular segment.
double ContourSignedArea(const TACurva& contour);

// Makes vertex index the start of a closed contour (0 < index < vertex count); the path and its
// direction stay as they are. Nothing for an index outside that range.
void RotateContourStart(TACurva& contour, int index);

// The direction in which the segment that ends at vertex passes through p (a point of it): the chord for
// a straight segment, the tangent of the arc in its own direction for an arc.
TPointXY VertexTangent(const TPointXY& p, const TAVertice& previous, const TAVertice& vertex);

// The nearest point of the contour's segments to q. The result is only replaced by a strictly nearer
// segment, so a caller can carry one result over several contours (start it at Distance 1e8).
struct TContourNearest {
  double Distance = 1e8;
  TPointXY Point;
  int VertexIndex = -1;  // the vertex that ends the nearest segment
};
// Returns whether a segment of this contour replaced the result.
bool NearestPointOnContour(const TACurva& contour, const TPointXY& q, TContourNearest& nearest);

// The length of the path: chord lengths and radius times sweep (in the vertex's own direction).
double ContourLength(const TACurva& contour);

// The stream form: vertex count - 1 (int32), Closed (1 byte), then Aux (uint16) and ID (int32) when the
// enclosing stream's version tag is not older than "QZ-001", then 44 bytes a vertex: Kind (int32), Point
// and Centre (2 x 2 float64), Tag and Link (int32). The writer always writes the full form.
constexpr std::size_t ContourVertexBytes = 44;
// Replaces the contour by the one read. A contour never ends a valid stream: reaching the end after a
// vertex, a count larger than the bytes left or a vertex cut short clears the contour and raises
// ECADFileNotValid "LoadFromStream: Invalid stream.".
void ReadContour(TStream& stream, const std::string& version, TACurva& contour);
void WriteContour(TStream& stream, const TACurva& contour);

}  // namespace vorlan

#pragma once
// What the 3D view shows of a simulation: the path of the tool as one polyline of coloured nodes, the
// axis marker at the origin and, on request, the box of the program's extents. It is a sink of the
// simulator while 3D is on (Simulatore2D.h): it takes the moves, a reset clears it and the end of a play
// scales its marker; the view draws it (render/Scene3DPainter.h).
//
// Each segment of the polyline takes the colour of the node it ends at: yellow for rapid moves and
// moves to the rapid plane, cyan for feed moves.

#include <cstdint>
#include <functional>
#include <vector>

#include "nc/SimMove.h"
#include "nc/Vector3D.h"
#include "platform/Canvas.h"

namespace vorlan {

constexpr TColor PathRapidColor = RGBColor(255, 255, 0);
constexpr TColor PathFeedColor = RGBColor(0, 255, 255);

// A node of the path; single precision keeps a long program's path small and is far finer than a screen.
struct TPathNode3D {
  float X = 0;
  float Y = 0;
  float Z = 0;
  TColor Colour = PathFeedColor;
  TVector3D Point() const { return {X, Y, Z}; }
};

class TSimPath3D : public TSimMoveSink {
 public:
  void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) override {
    (void)segments;
    AddMove(move);
  }
  void Restarted() override { Clear(); }
  void Finished(const TSimExtents& extents) override { ScaleMarker(extents); }

  static constexpr int ArcNodes = 50;

  // Appends the nodes of one played move: its end point for a rapid or feed move (a move of Z alone
  // ends at the same X and Y); ArcNodes points along an arc in its direction, the last at its end, with Z
  // changing evenly along it; for a drilled hole the rapid to the hole at the height the path is at, down
  // to the rapid plane of the cycle, the feed to the depth and the rapid back up. The first move of an
  // empty path also puts down where it starts, so that the move itself shows.
  void AddMove(const TSimMove& move);
  // All nodes go; the marker and the box stay as they are.
  void Clear();

  const std::vector<TPathNode3D>& Nodes() const { return PathNodes; }
  std::size_t Count() const { return PathNodes.size(); }
  // A node that continues the last segment in its direction, in its colour, moves the last node instead
  // of adding one (the path looks the same); each such move changes TailRevision, so a drawing of the
  // path up to its last node draws the last segment again.
  std::uint64_t TailRevision() const { return Tail; }
  // At most MaxNodes nodes are kept (16 bytes each); a longer path shows its first MaxNodes and says so.
  static constexpr std::size_t MaxNodes = std::size_t{16} << 20;
  bool CutShort() const { return Cut; }
  // The box of the nodes.
  const TBox3D& Bounds() const { return NodeBounds; }
  // Changes when the path is cleared: a drawing of its first nodes made before no longer holds.
  std::uint64_t Generation() const { return Gen; }

  // The axis marker's length: 1 until a play's extents scale it to a tenth of the diagonal of their X
  // and Y (extents with no size leave it).
  double MarkerScale() const { return Marker; }
  void ScaleMarker(const TSimExtents& extents);

  // The extents box: shown at the extents (not when they are empty), hidden.
  bool ShowBox(const TSimExtents& extents);
  void HideBox();
  bool BoxShown() const { return BoxVisible; }
  const TBox3D& Box() const { return ExtentsBox; }

  // Anything above changed (the view repaints).
  std::function<void()> OnChanged;

 private:
  void Add(double x, double y, double z, TColor colour);
  void Notify() {
    if (OnChanged) OnChanged();
  }

  std::vector<TPathNode3D> PathNodes;
  std::uint64_t Tail = 0;
  bool Cut = false;
  TBox3D NodeBounds;
  std::uint64_t Gen = 0;
  double Marker = 1;
  bool BoxVisible = false;
  TBox3D ExtentsBox;
};

}  // namespace vorlan

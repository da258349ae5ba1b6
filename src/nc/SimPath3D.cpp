#include "nc/SimPath3D.h"

#include <cmath>

namespace vorlan {

namespace {

// Whether c continues the segment from a to b in its direction (b then says nothing a line from a to c
// would not): a raster line of a picture engraving, dozens of moves of one colour along one line, is
// kept as one segment.
bool Continues(const TPathNode3D& a, const TPathNode3D& b, const TPathNode3D& c) {
  const double ux = double{b.X} - a.X, uy = double{b.Y} - a.Y, uz = double{b.Z} - a.Z;
  const double vx = double{c.X} - b.X, vy = double{c.Y} - b.Y, vz = double{c.Z} - b.Z;
  const double dot = ux * vx + uy * vy + uz * vz;
  if (dot <= 0) return false;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  // Off the line by less than a millionth of the segments' length: nothing a view could show.
  const double uu = ux * ux + uy * uy + uz * uz, vv = vx * vx + vy * vy + vz * vz;
  return cx * cx + cy * cy + cz * cz <= 1e-12 * uu * vv;
}

}  // namespace

void TSimPath3D::Add(double x, double y, double z, TColor colour) {
  TPathNode3D node;
  node.X = static_cast<float>(x);
  node.Y = static_cast<float>(y);
  node.Z = static_cast<float>(z);
  node.Colour = colour;
  const std::size_t n = PathNodes.size();
  // The segment to a node takes the node's colour: the last segment goes on when its end has this one.
  if (n >= 2 && PathNodes[n - 1].Colour == colour && Continues(PathNodes[n - 2], PathNodes[n - 1], node)) {
    PathNodes[n - 1] = node;
    ++Tail;
  } else if (n < MaxNodes) {
    PathNodes.push_back(node);
  } else {
    Cut = true;
    return;
  }
  NodeBounds.Add(node.Point());
}

void TSimPath3D::AddMove(const TSimMove& move) {
  const TColor colour = move.Kind == TSimMoveKind::Rapid ? PathRapidColor : PathFeedColor;
  if (PathNodes.empty()) Add(move.From.X, move.From.Y, move.FromZ, colour);
  switch (move.Kind) {
    case TSimMoveKind::Rapid:
    case TSimMoveKind::Feed:
      Add(move.To.X, move.To.Y, move.ToZ, colour);
      break;
    case TSimMoveKind::Arc: {
      const TPointXY& c = move.Centre;
      const double a0 = std::atan2(move.From.Y - c.Y, move.From.X - c.X);
      const double sweep = SimArcSweep(move.From, move.To, c, move.ArcKind) * (move.ArcKind > 0 ? 1 : -1);
      const double r0 = std::hypot(move.From.X - c.X, move.From.Y - c.Y);
      // An end off the circle (a centre word rounded, or wrong) is reached by letting the radius change
      // along the arc, as the simulation ends the arc at its end point too.
      const double r1 = std::hypot(move.To.X - c.X, move.To.Y - c.Y);
      for (int k = 1; k < ArcNodes; ++k) {
        const double t = static_cast<double>(k) / ArcNodes;
        const double a = a0 + sweep * t;
        const double r = r0 + (r1 - r0) * t;
        Add(c.X + r * std::cos(a), c.Y + r * std::sin(a), move.FromZ + (move.ToZ - move.FromZ) * t, PathFeedColor);
      }
      Add(move.To.X, move.To.Y, move.ToZ, PathFeedColor);
      break;
    }
    case TSimMoveKind::Hole: {
      // The tool travels at the height the path is at: after a hole that is the rapid plane it came back
      // to, not the depth the simulation last read.
      const double travelZ = PathNodes.back().Z;
      Add(move.To.X, move.To.Y, travelZ, PathRapidColor);
      if (move.CycleZ != travelZ) Add(move.To.X, move.To.Y, move.CycleZ, PathRapidColor);
      Add(move.To.X, move.To.Y, move.ToZ, PathFeedColor);
      Add(move.To.X, move.To.Y, move.CycleZ, PathRapidColor);
      break;
    }
  }
  Notify();
}

void TSimPath3D::Clear() {
  Cut = false;
  PathNodes.clear();
  PathNodes.shrink_to_fit();
  NodeBounds = {};
  ++Gen;
  Notify();
}

void TSimPath3D::ScaleMarker(const TSimExtents& extents) {
  if (extents.Empty()) return;
  const double diagonal =
      std::hypot(double(extents.XMax) - double(extents.XMin), double(extents.YMax) - double(extents.YMin));
  if (!(diagonal > 0) || !std::isfinite(diagonal)) return;
  Marker = diagonal / 10;
  Notify();
}

bool TSimPath3D::ShowBox(const TSimExtents& extents) {
  // Nothing played: no box to show.
  if (extents.Empty() || extents.ZMin > extents.ZMax) {
    HideBox();
    return false;
  }
  ExtentsBox = {};
  ExtentsBox.Add(TVector3D{extents.XMin, extents.YMin, extents.ZMin});
  ExtentsBox.Add(TVector3D{extents.XMax, extents.YMax, extents.ZMax});
  BoxVisible = true;
  Notify();
  return true;
}

void TSimPath3D::HideBox() {
  if (!BoxVisible) return;
  BoxVisible = false;
  Notify();
}

}  // namespace vorlan

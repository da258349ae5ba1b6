/*
 * Operations on TACurva contours: a list of vertices in which each vertex after the first
 * describes the segment that ends at it. A Kind of zero is treated as a straight segment, and any
 * other value as an arc around Centre whose sign gives the direction of turn. Area, length and
 * nearest-point searches walk the segments pairwise from index 1. Reversal and start rotation
 * rebuild the list so that every segment stays attached to its end vertex. Reading and writing
 * store the vertex count less one, the closed flag, Aux, ID and seven fields per vertex.
 */
#include "geometry/ACurva.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Angles.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"
#include "model/Layer.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// The direction of an arc vertex as +1 or -1 (0 for a straight one), whatever value a stream brought.
int Direction(std::int32_t kind) {
  // Maps any stored value to its sign, so that values other than ±1 from a stream still give an
  // arc direction.
  return kind > 0 ? 1 : (kind < 0 ? -1 : 0);
}

// The kind of a segment run the other way. A stream may bring any value; the most negative one has no
// opposite and becomes the largest, so that the direction still turns.
std::int32_t Opposite(std::int32_t kind) {
  return kind == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -kind;
}

// The contour is cleared before the throw, so a failed read leaves it empty and open rather than
// half filled.
[[noreturn]] void InvalidStream(TACurva& contour) {
  ClearContour(contour);
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

}  // namespace

void AddVertex(TACurva& contour, const TAVertice& vertex) {
  contour.Vertices.push_back(vertex);
}

// Aux, ID and the Reversed flag are left as they were.
void ClearContour(TACurva& contour) {
  contour.Vertices.clear();
  contour.Closed = false;
}

// Reversed is not copied; the destination keeps its own flag.
void CopyContour(TACurva& dest, const TACurva& src) {
  if (&dest == &src) return;
  dest.Vertices = src.Vertices;
  dest.Closed = src.Closed;
  dest.Aux = src.Aux;
  dest.ID = src.ID;
}

// Example: A, B (arc +1, centre O), D (straight) becomes D, B (straight, taken from D), A (arc -1,
// centre O). The new first vertex keeps a default TAVertice's Kind and Centre, and the Reversed
// flag is toggled.
void ReverseContour(TACurva& contour) {
  const std::vector<TAVertice>& old = contour.Vertices;
  const std::size_t n = old.size();
  std::vector<TAVertice> reversed(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TAVertice& q = old[n - 1 - i];
    TAVertice& v = reversed[i];
    v.Point = q.Point;
    v.Tag = q.Tag;
    v.Link = q.Link;
    // The first vertex has no incoming segment, so it takes no Kind or Centre.
    if (i > 0) {
      // The segment that ended at the vertex after q now ends at q, run the other way.
      const TAVertice& follower = old[n - i];
      v.Kind = Opposite(follower.Kind);
      v.Centre = follower.Centre;
    }
  }
  contour.Vertices = std::move(reversed);
  contour.Reversed = !contour.Reversed;
}

// Only the stored segments are summed; a closing segment counts only when the last vertex repeats
// the first. The straight terms make a counterclockwise contour negative: the unit square
// (0,0),(1,0),(1,1),(0,1),(0,0) gives 0+0-1+0 = -1.
double ContourSignedArea(const TACurva& contour) {
  double area = 0;
  const std::vector<TAVertice>& v = contour.Vertices;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const TPointXY& p = v[i - 1].Point;
    const TPointXY& q = v[i].Point;
    const int dir = Direction(v[i].Kind);
    if (dir == 0) {
      area += (q.X - p.X) * (p.Y + q.Y) / 2;
      continue;
    }
    // The two radii as trapezoids, less the sector swept between them.
    const TPointXY& c = v[i].Centre;
    const double r2 = DistanceSqrXY(p, c);
    TPointXY u = UnitXY(PerpLeftXY(SubXY(p, c)));
    TPointXY w = UnitXY(PerpLeftXY(SubXY(q, c)));
    if (dir < 0) {
      u = ScaleXY(u, -1);
      w = ScaleXY(w, -1);
    }
    const double b = DotXY(u, w);
    double a;
    // Near a half turn the tangents are almost opposite, so acos and the cross-product sign are
    // unreliable; the sweep is taken as exactly π in the arc's direction.
    if (b < -0.9999999999) {
      // A half turn, in the arc's own direction: a clockwise half circle encloses on the other side.
      a = dir * Pi;
    } else {
      // min(b, 1) keeps rounding just above 1 from making acos return NaN.
      double a0 = std::acos(std::min(b, 1.0));
      if (CrossXY(u, w) * dir < 0) a0 = TwoPi - a0;
      a = dir * a0;
    }
    // Example: centre (0,0), p = (1,0), q = (0,1), r² = 1 and a = π/2 give ((-1)(0) - 0·1 - π/2)/2
    // = -π/4, the same sign as the square's straight terms.
    area += ((c.X - p.X) * (c.Y + p.Y) - (c.X - q.X) * (c.Y + q.Y) - r2 * a) / 2;
  }
  return area;
}

// Only a closed contour with an index from 1 to size-1 is rotated. The last vertex is taken to
// repeat the start, so old[0] is dropped. Example: A,B,C,D,A with index 2 becomes C,D,A,B,C, where
// the first C is straight and the last C carries C's own segment.
void RotateContourStart(TACurva& contour, int index) {
  const std::vector<TAVertice>& old = contour.Vertices;
  if (!contour.Closed || index <= 0 || static_cast<std::size_t>(index) >= old.size()) return;
  const std::size_t k = static_cast<std::size_t>(index);
  const TAVertice& pivot = old[k];
  const bool straight = pivot.Kind == VertexKind::Straight;
  std::vector<TAVertice> rotated;
  rotated.reserve(old.size());
  rotated.push_back(straight ? pivot : StraightVertex(pivot.Point));
  rotated.insert(rotated.end(), old.begin() + static_cast<std::ptrdiff_t>(k) + 1, old.end());
  rotated.insert(rotated.end(), old.begin() + 1, old.begin() + static_cast<std::ptrdiff_t>(k));
  // The pivot's own segment closes the path again.
  rotated.push_back(straight ? StraightVertex(pivot.Point) : pivot);
  contour.Vertices = std::move(rotated);
}

// The tangent follows the direction of travel. For a straight segment it is the unnormalised
// chord; for an arc it is the radius at p turned a quarter, so its length is the radius.
TPointXY VertexTangent(const TPointXY& p, const TAVertice& previous, const TAVertice& vertex) {
  const int dir = Direction(vertex.Kind);
  if (dir == 0) return SubXY(vertex.Point, previous.Point);
  const TPointXY radius = SubXY(p, vertex.Centre);
  return dir > 0 ? PerpLeftXY(radius) : PerpRightXY(radius);
}

// The result only replaces what nearest already holds when it is strictly closer, so nearest must
// start with a large Distance; this lets calls run over several contours. On ties the earlier
// segment wins. VertexIndex is the segment's end vertex.
bool NearestPointOnContour(const TACurva& contour, const TPointXY& q, TContourNearest& nearest) {
  bool replaced = false;
  const std::vector<TAVertice>& v = contour.Vertices;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const TPointXY& from = v[i - 1].Point;
    const TAVertice& to = v[i];
    const int dir = Direction(to.Kind);
    TPointXY p;
    if (dir == 0) {
      p = NearestPointOnSegment(from, to.Point, q);
    } else if (q.X == to.Centre.X && q.Y == to.Centre.Y) {
      p = from;  // every point of the arc is as near as any other
    } else if (dir > 0) {
      p = NearestPointOnArc(to.Centre, from, to.Point, q);
    } else {
      // For a negative arc the ends are passed swapped, so the arc routine always receives them in
      // the positive direction.
      p = NearestPointOnArc(to.Centre, to.Point, from, q);
    }
    const double d = DistanceXY(q, p);
    if (d < nearest.Distance) {
      nearest.Distance = d;
      nearest.Point = p;
      nearest.VertexIndex = static_cast<int>(i);
      replaced = true;
    }
  }
  return replaced;
}

double ContourLength(const TACurva& contour) {
  double length = 0;
  const std::vector<TAVertice>& v = contour.Vertices;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const TPointXY& from = v[i - 1].Point;
    const TAVertice& to = v[i];
    const int dir = Direction(to.Kind);
    if (dir == 0) {
      length += DistanceXY(from, to.Point);
    } else {
      // The radius is measured at the segment's start point and multiplied by the swept angle for
      // the arc's direction.
      const double sweep = SweepByDirection(dir, DirectionAngle(to.Centre, from), DirectionAngle(to.Centre, to.Point));
      length += DistanceXY(from, to.Centre) * sweep;
    }
  }
  return length;
}

void ReadContour(TStream& stream, const std::string& version, TACurva& contour) {
  try {
    const std::int32_t countLessOne = stream.ReadI32();
    const bool closed = stream.ReadBool();
    std::uint16_t aux = 0;
    std::int32_t id = 0;
    // Streams tagged "QZ-001" or later also carry Aux and ID; older ones leave both at zero.
    if (PadVersionTag(version) >= "QZ-001") {
      aux = stream.ReadU16();
      id = stream.ReadI32();
    }
    // A stored count below zero, such as -1 for an empty contour, means no vertices.
    const std::uint64_t count = countLessOne < 0 ? 0 : std::uint64_t(countLessOne) + 1;
    // A damaged count must not make us allocate what the stream cannot hold.
    if (count > stream.Remaining() / ContourVertexBytes) InvalidStream(contour);
    std::vector<TAVertice> vertices(count);
    // Each vertex is one int32 Kind, four doubles for the point and centre, then Tag and Link.
    for (TAVertice& v : vertices) {
      v.Kind = stream.ReadI32();
      v.Point.X = stream.ReadF64();
      v.Point.Y = stream.ReadF64();
      v.Centre.X = stream.ReadF64();
      v.Centre.Y = stream.ReadF64();
      v.Tag = stream.ReadI32();
      v.Link = stream.ReadI32();
      if (stream.Remaining() == 0) InvalidStream(contour);
    }
    // The contour is assigned only after every vertex has been read, so a stream error leaves no
    // partial data behind.
    contour.Vertices = std::move(vertices);
    contour.Closed = closed;
    contour.Aux = aux;
    contour.ID = id;
  } catch (const EStreamError&) {
    InvalidStream(contour);
  }
}

// Always writes the newer layout with Aux and ID. An empty contour is stored as -1, which
// ReadContour reads back as zero vertices.
void WriteContour(TStream& stream, const TACurva& contour) {
  stream.WriteI32(static_cast<std::int32_t>(contour.Vertices.size()) - 1);
  stream.WriteBool(contour.Closed);
  stream.WriteU16(contour.Aux);
  stream.WriteI32(contour.ID);
  for (const TAVertice& v : contour.Vertices) {
    stream.WriteI32(v.Kind);
    stream.WriteF64(v.Point.X);
    stream.WriteF64(v.Point.Y);
    stream.WriteF64(v.Centre.X);
    stream.WriteF64(v.Centre.Y);
    stream.WriteI32(v.Tag);
    stream.WriteI32(v.Link);
  }
}

}  // namespace vorlan

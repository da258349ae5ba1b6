/*
 * Builds the moves that take the tool down into the material ahead of an NC curve: ramps that walk
 * back and forth along the start of the path, helices about a centre, and the choice between them
 * for each curve. Each entry is built as a run of vertices with its own heights, and Prepend joins
 * it to the curve, the run's last vertex taking the place of the curve's first. The entry kind,
 * ramp angle and helix percentage are read from the operation's parameters, with defaults for 0,
 * and are checked before any generator runs. AddEntries walks the curves in order, entering each
 * from the one before or from the top, and merges what each feature got into its note.
 */
#include "machining/EntryMoves.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geometry/Angles.h"
#include "geometry/CutOrder.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"

namespace vorlan {

namespace {

// The length of the segment from `from` to the vertex, and the sweep (signed) of an arc.
double SegmentLength(const TPointXY& from, const TAVertice& to, double* sweep = nullptr) {
  if (to.Kind == VertexKind::Straight) return DistanceXY(from, to.Point);
  // An arc's length is its radius (the distance from its start to the centre) times the sweep
  // angle; the sweep is returned with the arc's sign so that PathHead can rotate part of the way
  // along the same arc.
  const int dir = to.Kind > 0 ? 1 : -1;
  const double s = SweepByDirection(dir, DirectionAngle(to.Centre, from), DirectionAngle(to.Centre, to.Point));
  if (sweep) *sweep = dir * s;
  return DistanceXY(from, to.Centre) * s;
}

// The path's vertices from its start up to the point at the given length along it.
std::vector<TAVertice> PathHead(const std::vector<TAVertice>& v, double length) {
  std::vector<TAVertice> head;
  head.push_back(StraightVertex(v[0].Point));
  double done = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    double sweep = 0;
    const double piece = SegmentLength(v[i - 1].Point, v[i], &sweep);
    // Whole segments are taken until the length is reached; the last segment of the path is always
    // cut, even when the path is shorter than length. Example: segments of 10 and 10 with length
    // 15 take the first whole and end at the midpoint of the second (f = 0.5).
    if (done + piece < length - 1e-12 && i + 1 < v.size()) {
      head.push_back(v[i]);
      done += piece;
      continue;
    }
    // A segment of no length counts as fully taken (f = 1), which avoids a division by 0.
    const double f = piece > 0 ? std::clamp((length - done) / piece, 0.0, 1.0) : 1.0;
    TAVertice end = v[i];
    if (v[i].Kind == VertexKind::Straight) {
      end.Point = AddXY(v[i - 1].Point, ScaleXY(SubXY(v[i].Point, v[i - 1].Point), f));
    } else {
      // The point part of the way along an arc is its start, seen from the centre, rotated by that
      // fraction of the signed sweep.
      end.Point = AddXY(v[i].Centre, RotateXY(SubXY(v[i - 1].Point, v[i].Centre), sweep * f));
    }
    head.push_back(end);
    break;
  }
  return head;
}

// The heights along a run of vertices, falling linearly with the length from fromZ to toZ.
void FallingHeights(const std::vector<TAVertice>& run, double fromZ, double toZ, std::vector<double>& heights) {
  // The heights fall in proportion to the distance covered. Example: pieces of 3 and 1 from 10
  // down to 2 give 10, 4, 2. A run with no length is set to toZ throughout.
  double total = 0;
  std::vector<double> along{0};
  for (std::size_t i = 1; i < run.size(); ++i) {
    total += SegmentLength(run[i - 1].Point, run[i]);
    along.push_back(total);
  }
  for (std::size_t i = 0; i < run.size(); ++i)
    heights.push_back(total > 0 ? fromZ + (toZ - fromZ) * along[i] / total : toZ);
}

// Prepends the entry run (its last vertex is where the curve starts) to the curve: the run's heights,
// then the curve at its own height.
void Prepend(TCurvaNci& curve, std::vector<TAVertice> run, std::vector<double> heights) {
  // The body and its heights are copied before VertexZ is replaced. The body's first vertex is
  // dropped because the run ends at that same point, so the run must end where the curve starts.
  const std::vector<TAVertice> body = curve.Vertices;
  std::vector<double> bodyZ(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) bodyZ[i] = curve.HeightAt(i);
  for (std::size_t i = 1; i < body.size(); ++i) {
    run.push_back(body[i]);
    heights.push_back(bodyZ[i]);
  }
  curve.Vertices = std::move(run);
  curve.VertexZ = std::move(heights);
}

// The point of the polygons' edges nearest to p.
TPointXY NearestOnPolygons(const TPolygonSetXY& polygons, const TPointXY& p) {
  // When no polygon has any points, p itself is returned.
  TPointXY best = p;
  double bestDistance = 1e300;
  for (const TPolygonXY& polygon : polygons) {
    if (polygon.empty()) continue;
    const TPointXY q = NearestOnRing(polygon, p);
    const double d = DistanceSqrXY(p, q);
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

}  // namespace

std::uint8_t EntryOf(const TParametriOperazione& params) {
  // The entry kind lives in the EntryKindMask bits of Reserved2; SetEntry rewrites only those bits
  // and leaves the rest of the byte as it was.
  const std::uint8_t kind = params.Reserved2 & EntryKindMask;
  return kind < EntryKind::Kinds ? kind : EntryKind::Plunge;
}

void SetEntry(TParametriOperazione& params, std::uint8_t kind) {
  params.Reserved2 = static_cast<std::uint8_t>((params.Reserved2 & ~EntryKindMask) | (kind & EntryKindMask));
}

double RampAngleOf(const TParametriOperazione& params) {
  return params.RampAngle == 0 ? DefaultRampAngle : params.RampAngle;
}

double HelixPercentOf(const TParametriOperazione& params) {
  return params.HelixPercent == 0 ? DefaultHelixPercent : params.HelixPercent;
}

const char* EntryName(std::uint8_t kind) {
  switch (kind) {
    case EntryKind::Ramp:
      return "ramp";
    case EntryKind::Helix:
      return "helix";
    default:
      return "plunge";
  }
}

// The angle is checked only when it is used: by a contour or pocket entered by a ramp or helix,
// and by helical boring. A NaN fails the check because every comparison with it is false. The
// helix percentage is checked only for a helix entry, and an infinite value is rejected.
std::string EntryParamsProblem(const TParametriOperazione& params, std::uint8_t opKind) {
  const std::uint8_t entry = EntryOf(params);
  const bool boring = opKind == OpKind::Drill && params.DrillCycle == DrillCycleHelicalBoring;
  const bool paths = opKind == OpKind::Contour || opKind == OpKind::Pocket;
  const double angle = RampAngleOf(params);
  if (((paths && entry != EntryKind::Plunge) || boring) && !(angle > 0 && angle < 90))
    return fmt::format(
        "The ramp angle must lie between 0 and 90 degrees (both excluded), not {}; nothing was computed.", angle);
  const double percent = HelixPercentOf(params);
  if (paths && entry == EntryKind::Helix && !(percent > 0 && std::isfinite(percent)))
    return fmt::format("The helix radius must be more than 0 % of the tool diameter, not {}; nothing was computed.",
                       percent);
  return {};
}

// A feature gets one note. Later entries can only lower its kind, and a reason is filled in only
// while the note has none, so the first non-empty reason is the one kept.
void NoteEntry(TEntryNotes& notes, const std::string& feature, std::uint8_t kind, const std::string& reason) {
  auto it = std::find_if(notes.begin(), notes.end(), [&](const TEntryNote& n) { return n.Feature == feature; });
  if (it == notes.end()) {
    notes.push_back({feature, kind, reason});
    return;
  }
  // Plunge < ramp < helix: the note keeps the least.
  if (kind < it->Kind) it->Kind = kind;
  if (it->Reason.empty()) it->Reason = reason;
}

// Nothing is added unless the curve's start lies below fromZ.
bool AddRampEntry(TCurvaNci& curve, double fromZ, double angleDeg) {
  const std::vector<TAVertice>& v = curve.Vertices;
  if (v.size() < 2 || !(fromZ > curve.HeightAt(0))) return false;
  const double pathLength = ContourLength(curve);
  const double descent = fromZ - curve.HeightAt(0);
  // needed is the horizontal length the descent takes at the angle. Example: a descent of 2 at 3°
  // needs about 38.2; on a path 10 long, pairs = ceil(38.2 / 20) = 2, giving 4 runs of about 9.54.
  // Since 2 × pairs × pathLength ≥ needed, a run is never longer than the path.
  const double needed = descent / std::tan(angleDeg * Pi / 180);
  if (!(pathLength > 1e-6) || !std::isfinite(needed)) return false;
  // An even number of runs, so that the last one comes back to the start.
  const double pairs = std::ceil(needed / (2 * pathLength) - 1e-9);
  if (!(pairs >= 1) || 2 * pairs > MaxRampRuns) return false;
  const int runs = 2 * static_cast<int>(pairs);
  const double runLength = needed / runs;
  const std::vector<TAVertice> forward = PathHead(v, runLength);
  std::vector<TAVertice> backward;
  // The backward leg retraces the forward one. Each vertex keeps its centre, takes the point of
  // the vertex before it, and has its kind negated, so that an arc is followed the other way.
  backward.push_back(StraightVertex(forward.back().Point));
  for (std::size_t i = forward.size() - 1; i >= 1; --i) {
    TAVertice back = forward[i];
    back.Kind = -forward[i].Kind;
    back.Point = forward[i - 1].Point;
    backward.push_back(back);
  }
  // The legs alternate forward and backward, and each leg after the first skips its first vertex,
  // which repeats the previous leg's end; with an even count the run finishes at the path's start.
  std::vector<TAVertice> run{forward.front()};
  for (int k = 0; k < runs; ++k) {
    const std::vector<TAVertice>& leg = k % 2 == 0 ? forward : backward;
    run.insert(run.end(), leg.begin() + 1, leg.end());
  }
  std::vector<double> heights;
  // The heights fall evenly over the whole run, whose length is needed, so the slope is exactly
  // the asked angle.
  FallingHeights(run, fromZ, curve.HeightAt(0), heights);
  Prepend(curve, std::move(run), std::move(heights));
  return true;
}

// The helix meets the circle at the point facing p; when p is the centre, the point to the +X side
// is used.
TPointXY HelixStart(const TPointXY& centre, double radius, const TPointXY& p) {
  const TPointXY d = SubXY(p, centre);
  const double length = std::hypot(d.X, d.Y);
  if (length < 1e-9) return AddXY(centre, MakeXY(radius, 0));
  return AddXY(centre, ScaleXY(d, radius / length));
}

// The number of turns is the smallest whole number whose slope stays within the angle, and it is
// at least one. Example: radius 2 (a turn of about 12.57) at 3° descends about 0.659 per turn, so
// a descent of 5 takes ceil(7.59) = 8 turns, that is 16 half arcs each 5/16 lower.
void AddHelixEntry(TCurvaNci& curve, const TPointXY& centre, double radius, double fromZ, double angleDeg, bool ccw) {
  const TPointXY start = curve.Vertices.front().Point;
  const double z = curve.HeightAt(0);
  const TPointXY q = HelixStart(centre, radius, start);
  // opposite is q reflected through the centre, the far end of each half arc.
  const TPointXY opposite = SubXY(ScaleXY(centre, 2), q);
  const double turn = 2 * Pi * radius;
  const double descent = std::max(0.0, fromZ - z);
  const double turns = std::max(1.0, std::ceil(descent / (turn * std::tan(angleDeg * Pi / 180)) - 1e-9));
  const std::int32_t kind = ccw ? VertexKind::ArcCCW : VertexKind::ArcCW;
  std::vector<TAVertice> run{StraightVertex(q)};
  std::vector<double> heights{fromZ};
  // Half turns, so that no arc starts and ends at the same point.
  const int halves = 2 * static_cast<int>(turns);
  for (int k = 1; k <= halves; ++k) {
    run.push_back(ArcVertex(kind, k % 2 == 1 ? opposite : q, centre));
    // After half k, the height is k/halves of the way down.
    heights.push_back(fromZ - descent * k / halves);
  }
  // A level turn at the bottom leaves it flat.
  run.push_back(ArcVertex(kind, opposite, centre));
  heights.push_back(z);
  run.push_back(ArcVertex(kind, q, centre));
  heights.push_back(z);
  // When the helix already ends at the curve's start, no zero-length straight move is added.
  if (DistanceXY(q, start) > 1e-9) {
    run.push_back(StraightVertex(start));
    heights.push_back(z);
  }
  Prepend(curve, std::move(run), std::move(heights));
}

std::optional<TPointXY> HelixCentreInside(const TPolygonSetXY& allowed, const TPointXY& p, double radius,
                                          double chord) {
  // room holds the centres whose circle, with a small margin, stays inside the region; when p is
  // among them, p itself is the centre.
  if (allowed.empty() || !(radius > 0)) return std::nullopt;
  // A hair inside, so that the circle does not touch the edge of the region.
  const double margin = std::max(1e-4, radius * 1e-3);
  const TPolygonSetXY room = OffsetPolygons(allowed, -(radius + margin), TJoinKind::Round, chord);
  if (room.empty()) return std::nullopt;
  TPointXY centre = p;
  if (!PointInsideRegion(p, room)) {
    // A path that starts at a wall: a circle through p that touches the walls nowhere else, so that the
    // helix ends where the path starts.
    const double touch = std::min(1e-3, radius * 1e-2);
    const TPolygonSetXY tangent = OffsetPolygons(allowed, -(radius - touch), TJoinKind::Round, chord);
    constexpr int Directions = 24;
    for (int k = 0; k < Directions; ++k) {
      const double a = TwoPi * k / Directions;
      const TPointXY c = AddXY(p, MakeXY(radius * std::cos(a), radius * std::sin(a)));
      if (PointInsideRegion(c, tangent)) return c;
    }
    // Just inside the room's edge nearest p.
    const TPointXY edge = NearestOnPolygons(room, p);
    const TPolygonSetXY inner = OffsetPolygons(room, -margin, TJoinKind::Round, chord);
    centre = inner.empty() ? edge : NearestOnPolygons(inner, edge);
    if (!PointInsideRegion(centre, room)) return std::nullopt;
  }
  // The move from the helix to p: p may lie on the region's edge (a path along the wall), within the
  // polygon work's rounding either side of it.
  const TPointXY q = HelixStart(centre, radius, p);
  // The move from the helix to p is checked only when p lies outside the circle and is not its
  // start point. The region is grown by 1e-3 so that a p lying on its edge still passes.
  if (DistanceXY(q, p) > 1e-9 && DistanceXY(centre, p) > radius &&
      !SegmentInsideRegion(q, p, OffsetPolygons(allowed, 1e-3, TJoinKind::Round, chord)))
    return std::nullopt;
  return centre;
}

// The helix radius is a percentage of the tool diameter. Example: a 6 tool at the default 50 %
// gives 3; a negative diameter gives 0, which AddEntries treats as no helix.
TEntryPlan EntryPlanOf(const TParametriOperazione& params) {
  TEntryPlan plan;
  plan.Asked = EntryOf(params);
  plan.Top = params.TopStock;
  plan.AngleDeg = RampAngleOf(params);
  plan.HelixRadius = std::max(0.0, params.Tool.Diameter) * HelixPercentOf(params) / 100;
  return plan;
}

void AddEntries(TListaCurveNci& curves, std::size_t first, const TCurvaNci* previous, const TEntryPlan& plan,
                const THelixFinder& finder, TEntryNotes* notes, const std::string& feature) {
  // A plunge changes no curve; it is noted once for the feature.
  if (plan.Asked == EntryKind::Plunge) {
    if (notes) NoteEntry(*notes, feature, EntryKind::Plunge, {});
    return;
  }
  for (std::size_t i = first; i < curves.Count(); ++i) {
    TCurvaNci& curve = curves[i];
    const TCurvaNci* before = i > first ? &curves[i - 1] : previous;
    // Curves with fewer than two vertices, and curves that carry a canned cycle such as drilling,
    // get no entry.
    if (curve.Count() < 2 || curve.CycleCode != NcCycle::None) continue;
    // A curve that starts within 1e-9 of where the one before it ended continues from that one's
    // last height. It never gets a helix, only a ramp or a plunge.
    const bool continuing = before && before->Count() > 0 &&
                            DistanceXY(before->Vertices.back().Point, curve.Vertices.front().Point) <= 1e-9;
    const double fromZ = continuing ? before->HeightAt(before->Count() - 1) : plan.Top;
    if (!(fromZ > curve.HeightAt(0) + 1e-9)) continue;
    std::string reason;
    std::uint8_t got = EntryKind::Plunge;
    if (plan.Asked == EntryKind::Helix && !continuing) {
      std::optional<THelixPlace> place;
      if (plan.HelixRadius > 0 && finder) place = finder(curve, plan.HelixRadius);
      if (place) {
        AddHelixEntry(curve, place->Centre, plan.HelixRadius, fromZ, plan.AngleDeg, place->Ccw);
        got = EntryKind::Helix;
      } else {
        reason = fmt::format("no room for a helix of radius {:.4g}", plan.HelixRadius);
      }
    }
    // The ramp is what a ramp plan asks for, and it is also the fallback when no helix was placed.
    if (got == EntryKind::Plunge) {
      if (AddRampEntry(curve, fromZ, plan.AngleDeg)) {
        got = EntryKind::Ramp;
      } else {
        if (!reason.empty()) reason += "; ";
        reason += "the path is too short for a ramp, so the tool plunges";
      }
    }
    // A continuing ramp stands in for a helix without being a fallback.
    if (continuing && got == EntryKind::Ramp) continue;
    if (notes) NoteEntry(*notes, feature, got, reason);
  }
}

}  // namespace vorlan

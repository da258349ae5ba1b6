/*
 * Counts, measures and bounds each simulated move. Moved first walks the move's segments and adds
 * each one's 3D length to the rapid or feed totals, with its minutes at the rapid speed or at the
 * segment's feed. While doing so it caches the end angles of the first arc segment. It then counts
 * the move by kind and widens the extents, passing those cached angles to AddArcBox for an arc.
 * Restarted clears the counts and extents, and the rapid speed stays.
 */
#include "nc/SimTally.h"

#include <cmath>

#include "geometry/Angles.h"

namespace vorlan {

namespace {

// Plain square roots: the lengths of a million moves are summed, and no coordinate here comes near
// the range where hypot's care matters.
double Distance(const TPointXY& a, const TPointXY& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  return std::sqrt(dx * dx + dy * dy);
}

double Length3D(const TPointXY& a, const TPointXY& b, double dz) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void TSimTally::Restarted() {
  CountsValue = {};
  ExtentsValue = {};
}

void TSimTally::Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) {
  // The directions of an arc's ends from its centre, worked out once for its length and its box.
  TArcAngles angles;
  // Must come before the switch: it fills angles, which AddArcBox reads for an arc.
  AddLengths(move, segments, angles);
  if (move.Burns()) ++CountsValue.Burn;
  switch (move.Kind) {
    case TSimMoveKind::Rapid:
      ++CountsValue.Rapid;
      break;
    case TSimMoveKind::Feed:
      ++CountsValue.Feed;
      break;
    case TSimMoveKind::Arc:
      ++CountsValue.Arc;
      AddArcBox(move, angles);
      break;
    case TSimMoveKind::Hole:
      ++CountsValue.Drill;
      // A hole's Z range also takes the cycle's R plane, not only its end depth.
      ExtentsValue.AddZ(move.CycleZ);
      break;
  }
  ExtentsValue.AddXY(move.To.X, move.To.Y);
  ExtentsValue.AddZ(move.ToZ);
}

void TSimTally::AddArcBox(const TSimMove& move, const TArcAngles& angles) {
  const double radius = Distance(move.Centre, move.From);
  auto same = [](const TPointXY& a, const TPointXY& b) { return a.X == b.X && a.Y == b.Y; };
  // The cached angles are reused only when the first arc segment has exactly this move's centre
  // and ends; otherwise both directions are worked out again.
  const bool known =
      angles.Known && same(angles.Centre, move.Centre) && same(angles.From, move.From) && same(angles.To, move.To);
  const double a0 = known ? angles.Start : DirectionAngle(move.Centre, move.From);
  const double a1 = known ? angles.End : DirectionAngle(move.Centre, move.To);
  const double sweep = SweepByDirection(move.ArcKind > 0 ? 1 : -1, a0, a1);
  // The arc's box: its ends and every axis crossing within its sweep.
  static constexpr double AxisX[] = {1, 0, -1, 0};
  static constexpr double AxisY[] = {0, 1, 0, -1};
  for (int k = 0; k < 4; ++k) {
    // delta is how far the axis direction k times 90° lies past the start, turned the way the arc
    // runs. When it is within the sweep, the circle's extreme point on that axis lies on the arc,
    // so a counter-clockwise quarter from 0° adds the points at 0° and 90°.
    double delta = move.ArcKind > 0 ? k * Pi / 2 - a0 : a0 - k * Pi / 2;
    if (delta < 0) delta += 2 * Pi;
    if (delta < 0) delta += 2 * Pi;
    if (delta >= 2 * Pi) delta -= 2 * Pi;
    if (delta <= sweep) ExtentsValue.AddXY(move.Centre.X + radius * AxisX[k], move.Centre.Y + radius * AxisY[k]);
  }
  ExtentsValue.AddXY(move.From.X, move.From.Y);
}

void TSimTally::AddLengths(const TSimMove& move, const std::vector<TSimSegment>& segments, TArcAngles& angles) {
  TPointXY at = move.From;
  double z = move.FromZ;
  for (const TSimSegment& s : segments) {
    double length = 0;
    if (s.Arc) {
      // Arc segments are helical: r times the sweep along the circle, combined with the Z change,
      // so radius 10 over a quarter turn with no Z change gives 15.708.
      const double radius = Distance(s.Centre, at);
      const double a0 = DirectionAngle(s.Centre, at);
      const double a1 = DirectionAngle(s.Centre, s.End);
      if (!angles.Known) angles = {true, s.Centre, at, s.End, a0, a1};
      const double sweep = SweepByDirection(s.ArcKind > 0 ? 1 : -1, a0, a1);
      const double along = radius * sweep;
      const double dz = s.EndZ - z;
      length = std::sqrt(along * along + dz * dz);
    } else {
      length = Length3D(at, s.End, s.EndZ - z);
    }
    if (s.Rapid) {
      CountsValue.RapidLength += length;
      if (RapidSpeed > 0)
        CountsValue.RapidMinutes += length / RapidSpeed;
      else
        CountsValue.UntimedLength += length;
    } else {
      CountsValue.FeedLength += length;
      if (move.Burns()) CountsValue.BurnLength += length;
      // A feed of 100 per minute over 25 adds 0.25 minutes; a zero feed leaves the length untimed.
      if (s.Feed > 0)
        CountsValue.FeedMinutes += length / s.Feed;
      else
        CountsValue.UntimedLength += length;
    }
    at = s.End;
    z = s.EndZ;
  }
}

}  // namespace vorlan

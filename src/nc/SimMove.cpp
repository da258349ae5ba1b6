#include "nc/SimMove.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angles.h"

namespace vorlan {

namespace {

constexpr int MaxArcSegments = 200;
constexpr double MaxPecksPlayed = 10000;

}  // namespace

void TSimExtents::AddXY(double x, double y) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  XMin = std::min(XMin, fx);
  XMax = std::max(XMax, fx);
  YMin = std::min(YMin, fy);
  YMax = std::max(YMax, fy);
}

void TSimExtents::AddZ(double z) {
  const float fz = static_cast<float>(z);
  ZMin = std::min(ZMin, fz);
  ZMax = std::max(ZMax, fz);
}

double SimArcSweep(const TPointXY& from, const TPointXY& to, const TPointXY& centre, std::int32_t arcKind) {
  const double a0 = DirectionAngle(centre, from);
  const double a1 = DirectionAngle(centre, to);
  // SweepByDirection gives a full turn for equal angles, as a full circle needs.
  return SweepByDirection(arcKind > 0 ? 1 : -1, a0, a1);
}

int SimArcSegments(double radius, double sweep, double tol) {
  if (!(radius > 0) || !(sweep > 0)) return 1;
  if (!(tol > 0)) return MaxArcSegments;
  // A tolerance at or above twice the radius is coarser than the arc itself: the step is a full turn.
  const double ratio = std::clamp((radius - tol) / radius, -1.0, 1.0);
  const double step = 2 * std::acos(ratio);
  if (!(step > 0)) return MaxArcSegments;
  const double n = std::ceil(sweep / step);
  if (!(n < MaxArcSegments)) return MaxArcSegments;
  return std::max(1, static_cast<int>(n));
}

void SimMoveSegments(const TSimMove& move, std::vector<TSimSegment>& segments) {
  segments.clear();
  auto straight = [&](bool rapid, TPointXY end, double z) {
    TSimSegment s;
    s.Rapid = rapid;
    s.End = end;
    s.EndZ = z;
    s.Feed = rapid ? 0 : move.Feed;
    segments.push_back(s);
  };
  switch (move.Kind) {
    case TSimMoveKind::Rapid:
    case TSimMoveKind::Feed:
      straight(move.Kind == TSimMoveKind::Rapid, move.To, move.ToZ);
      return;
    case TSimMoveKind::Arc: {
      TSimSegment s;
      s.Rapid = false;
      s.Arc = true;
      s.End = move.To;
      s.EndZ = move.ToZ;
      s.Centre = move.Centre;
      s.ArcKind = move.ArcKind;
      s.Feed = move.Feed;
      segments.push_back(s);
      return;
    }
    case TSimMoveKind::Hole:
      break;
  }
  const double r = move.CycleZ;
  const double bottom = move.ToZ;
  double z = move.FromZ;
  const double clear = move.RetractToStart ? std::max(move.StartZ, r) : r;
  if (z < r) {
    straight(true, move.From, r);
    z = r;
  }
  straight(true, move.To, z);
  if (z != r) straight(true, move.To, r);
  switch (move.Cycle) {
    case 83:
      // A peck so small that the hole would take more pecks than any writer makes is run as one feed:
      // a hostile program must not make millions of moves from one line.
      if (move.Peck > 0 && (r - bottom) / move.Peck <= MaxPecksPlayed) {
        const double clearance = move.Inch ? 0.01 : 0.254;
        for (double depth = r - move.Peck; depth > bottom; depth -= move.Peck) {
          straight(false, move.To, depth);
          straight(true, move.To, r);
          straight(true, move.To, depth + clearance);
        }
      }
      straight(false, move.To, bottom);
      straight(true, move.To, clear);
      break;
    case 84:
    case 85:
      straight(false, move.To, bottom);
      straight(false, move.To, r);
      if (clear != r) straight(true, move.To, clear);
      break;
    default:  // 81, 82, 86 and any other: down at feed, back at rapid
      straight(false, move.To, bottom);
      straight(true, move.To, clear);
      break;
  }
}

}  // namespace vorlan

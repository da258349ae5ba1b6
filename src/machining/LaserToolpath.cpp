#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "geometry/Vector2D.h"
#include "machining/EntryMoves.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "platform/Tolerances.h"

namespace vorlan {

namespace {

// A laser works at one height: the passes of a cut are computed as depth levels one unit apart, so
// that the contour's ordering and its tabs serve them, and then laid flat again.
constexpr double LevelStep = 1;

TPointXY Turned(const TPointXY& p, double cosA, double sinA) {
  return MakeXY(p.X * cosA - p.Y * sinA, p.X * sinA + p.Y * cosA);
}

// One straight move at the given power.
void AddMove(TCurvaNci& curve, const TPointXY& p, double power) {
  curve.Vertices.push_back(StraightVertex(p));
  curve.VertexPower.push_back(power);
}

}  // namespace

void LaserCutToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TLaserSettings& laser,
                      TListaCurveNci& curves, const TToolpathTolerances& tolerances) {
  if (const std::string problem = LaserSettingsProblem(OpKind::LaserCut, laser, params.Tool.FeedRate); !problem.empty())
    throw ELaserParams(problem);
  TParametriOperazione p = params;
  const bool offset = laser.Kerf > 0;
  // With a kerf, parts are cut outside and holes inside, as the nesting tells them apart; holes go
  // first since the contour cuts whatever a closed chain holds before the chain.
  p.Tool.Diameter = laser.Kerf;
  p.CompOffset = offset ? laser.Kerf / 2 : 0;
  p.CompSide = offset ? CompensationSide::Outside : CompensationSide::None;
  SetReservedFlag(p, PartSideBit, offset);
  SetReservedFlag(p, KeepDownBit, false);
  SetEntry(p, EntryKind::Plunge);
  p.StockXY = 0;
  p.RoughCuts = 1;
  p.RoughSize = 0;
  p.FinishCuts = 0;
  p.FinishSize = 0;
  p.LeadInType = p.LeadOutType = 0;
  p.LeadInSize = p.LeadOutSize = 0;
  p.TopStock = 0;
  p.PassCount = laser.Passes;
  p.PassDepth = LevelStep;
  p.HasRemainder = false;
  p.DepthTotal = -LevelStep * laser.Passes;
  p.DepthIncrement = LevelStep;
  p.DepthCutOrder = 0;  // every pass of a chain before the next chain
  TToolpathTolerances t = tolerances;
  // The tabs' top is the top of the part: over a tab every pass runs with the beam off.
  t.TabHeight = LevelStep * laser.Passes;
  TListaCurveNci computed;
  ContourToolpath(chains, p, computed, t);
  for (auto& curve : computed) {
    const bool overTab = curve->Z > -LevelStep / 2;
    curve->VertexPower.assign(curve->Vertices.size(), overTab ? 0.0 : laser.Power);
    curve->VertexZ.clear();
    curve->Z = 0;
    curves.Add(std::move(curve));
  }
}

std::vector<TFillSpan> FillSpans(const TPolygonSetXY& region, double y) {
  std::vector<double> xs;
  for (const TPolygonXY& ring : region) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const TPointXY& a = ring[i];
      const TPointXY& b = ring[(i + 1) % n];
      // Half-open in y, so that a line through a corner counts the corner once.
      if ((a.Y <= y) == (b.Y <= y)) continue;
      xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
  }
  std::sort(xs.begin(), xs.end());
  std::vector<TFillSpan> spans;
  for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
    if (xs[i + 1] > xs[i]) spans.push_back({xs[i], xs[i + 1]});
  return spans;
}

TPolygonSetXY LaserFillRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances,
                              std::vector<std::string>* warnings) {
  // A part's holes stay dark, islands inside them burn again.
  return ClosedChainsRegion(chains, tolerances, warnings, "a laser fill fills the inside of closed chains");
}

void LaserFillToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TLaserSettings& laser,
                       TListaCurveNci& curves, const TToolpathTolerances& tolerances,
                       std::vector<std::string>* warnings) {
  if (const std::string problem = LaserSettingsProblem(OpKind::LaserFill, laser, params.Tool.FeedRate);
      !problem.empty())
    throw ELaserParams(problem);
  TPolygonSetXY region = LaserFillRegion(chains, tolerances, warnings);
  if (region.empty()) return;
  // The scan lines run along X in a frame turned by -angle; their moves are turned back.
  const double angle = laser.Angle * std::numbers::pi / 180;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (TPolygonXY& ring : region)
    for (TPointXY& point : ring) {
      point = Turned(point, cosA, -sinA);
      low = std::min(low, point.Y);
      high = std::max(high, point.Y);
    }
  const double interval = laser.Interval;
  const double lines = std::ceil((high - low) / interval - 1e-9);
  constexpr double MaxLines = 10000000;
  if (lines > MaxLines)
    throw ELaserParams(fmt::format("The line interval {} would make more than {} scan lines.", interval, MaxLines));
  // The lines are centred on the region, half an interval or less inside its edges, so that each burns
  // the band of one interval about it.
  const int count = std::max(1, static_cast<int>(lines));
  const double first = (low + high) / 2 - (count - 1) * interval / 2;
  const double overscan = laser.Overscan;
  TListaCurveNci one;
  bool forward = true;
  for (int k = 0; k < count; ++k) {
    const double y = first + k * interval;
    std::vector<TFillSpan> spans = FillSpans(region, y);
    if (spans.empty()) continue;
    auto curve = std::make_unique<TCurvaNci>();
    auto at = [&](double x) { return Turned(MakeXY(x, y), cosA, sinA); };
    if (forward) {
      const double start = spans.front().From - overscan;
      AddMove(*curve, at(start), 0);
      if (overscan > 0) AddMove(*curve, at(spans.front().From), 0);
      for (std::size_t s = 0; s < spans.size(); ++s) {
        if (s > 0) AddMove(*curve, at(spans[s].From), 0);
        AddMove(*curve, at(spans[s].To), laser.Power);
      }
      if (overscan > 0) AddMove(*curve, at(spans.back().To + overscan), 0);
    } else {
      const double start = spans.back().To + overscan;
      AddMove(*curve, at(start), 0);
      if (overscan > 0) AddMove(*curve, at(spans.back().To), 0);
      for (std::size_t s = spans.size(); s-- > 0;) {
        if (s + 1 < spans.size()) AddMove(*curve, at(spans[s].To), 0);
        AddMove(*curve, at(spans[s].From), laser.Power);
      }
      if (overscan > 0) AddMove(*curve, at(spans.front().From - overscan), 0);
    }
    forward = !forward;
    one.Add(std::move(curve));
  }
  for (std::int32_t pass = 0; pass < laser.Passes; ++pass)
    for (const auto& curve : one) {
      auto copy = std::make_unique<TCurvaNci>();
      CopyNcCurve(*copy, *curve);
      curves.Add(std::move(copy));
    }
}

}  // namespace vorlan

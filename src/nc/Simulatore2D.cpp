#include "nc/Simulatore2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"
#include "nc/SimPath3D.h"

namespace vorlan {

namespace {

constexpr int MaxArcSegments = 200;
constexpr double MaxPecksPlayed = 10000;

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

// Half a unit of the last decimal the definition writes arc words with: a radius rounded to it may come
// out that much shorter than half the chord of a half circle.
double ArcRounding(const TNumberFormat& format) {
  const int precision = format.Precision < 0 ? 6 : std::min(format.Precision, 15);
  return 0.5 * std::pow(10.0, -precision);
}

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

TSimulatore2D::TSimulatore2D(TLeggeGCode& reader) : ReaderRef(reader) {}

void TSimulatore2D::SetProgram(const std::vector<std::string>* lines) {
  Lines = lines;
  LineIndex = 0;
}

void TSimulatore2D::StartSession(int layer) {
  Active = true;
  SimLayer = static_cast<std::uint8_t>(std::clamp(layer, 0, 255));
  LineIndex = 0;
  Counts = {};
  Extents = {};
  Reports.clear();
  ReportCount = 0;
  ExtentsDone = false;
}

void TSimulatore2D::EndSession() {
  Stop();
  Active = false;
  ExtentsDone = false;
}

void TSimulatore2D::SetSpeed(int level) {
  static constexpr std::int32_t Delays[] = {500, 250, 125, 60, 30, 15, 7, 3, 1};
  SpeedLevel = std::clamp(level, 1, 9);
  DelayMs = Delays[SpeedLevel - 1];
}

void TSimulatore2D::BeginPlay() {
  if (LineIndex < 0 || static_cast<std::size_t>(LineIndex) >= LineCount()) LineIndex = 0;
  Running = true;
}

bool TSimulatore2D::PlayNext() {
  if (!Running || LineIndex < 0 || static_cast<std::size_t>(LineIndex) >= LineCount()) return false;
  PlayLine(LineIndex);
  ++LineIndex;
  return Running && static_cast<std::size_t>(LineIndex) < LineCount();
}

void TSimulatore2D::EndPlay() {
  const bool finished = static_cast<std::size_t>(LineIndex) >= LineCount();
  Running = false;
  if (finished) LineIndex = 0;
  if (!ExtentsDone) ComputeExtents();
}

void TSimulatore2D::PlayToEnd() {
  BeginPlay();
  while (PlayNext()) {
  }
  EndPlay();
}

void TSimulatore2D::Step(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= LineCount()) return;
  PlayLine(line);
  LineIndex = line + 1;
}

void TSimulatore2D::Reset() {
  Running = false;
  LineIndex = 0;
  Counts = {};
  Extents = {};
  Reports.clear();
  ReportCount = 0;
  ExtentsDone = false;
  if (Show3D && Path3D) Path3D->Clear();
  if (OnReset) OnReset();
}

void TSimulatore2D::Report(int line, std::string text) {
  ++ReportCount;
  if (Reports.size() < MaxReports) Reports.push_back({line, std::move(text)});
}

void TSimulatore2D::PlayLine(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= LineCount()) return;
  PlayLineText(line, (*Lines)[static_cast<std::size_t>(line)]);
}

void TSimulatore2D::PlayLineText(int line, std::string_view text) {
  const bool read = ReaderRef.ParseLine(text);
  if (!ReaderRef.UnknownWords().empty()) Report(line, ReaderRef.UnknownWords());
  if (read) Interpret(line);
}

std::size_t TSimulatore2D::PlayText(std::string_view text) {
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    PlayLineText(static_cast<int>(std::min<std::size_t>(line, INT_MAX)), text.substr(start, stop - start));
    start = end + 1;
  }
  if (!ExtentsDone) ComputeExtents();
  return line;
}

void TSimulatore2D::Emit(const TSimMove& move) {
  if (Show3D && Path3D) Path3D->AddMove(move);
  if (OnMove) OnMove(move);
}

void TSimulatore2D::ArcFromReader(int line, TSimMove& move) {
  const TLeggeGCode& r = ReaderRef;
  const TPointXY p = move.From;
  const TPointXY t = move.To;
  move.ArcKind = r.Motion == Motion::CounterClockwiseArc ? VertexKind::ArcCCW : VertexKind::ArcCW;
  if (r.R != 0) {
    // The centre on the perpendicular bisector of the chord; a positive radius takes the short arc.
    const double d = DistanceXY(p, t);
    const double half = d / 2;
    if (d <= SystemTol) {
      Report(line, "R arc that ends where it starts: drawn as a straight move");
      move.Kind = TSimMoveKind::Feed;
      return;
    }
    if (std::fabs(r.R) < half - SystemTol - ArcRounding(r.ArcFormat)) {
      Report(line, "R arc whose radius is shorter than half its chord: drawn as a straight move");
      move.Kind = TSimMoveKind::Feed;
      return;
    }
    const TPointXY m = MidPointXY(p, t);
    const TPointXY n{(t.Y - p.Y) / d, (p.X - t.X) / d};
    const double h = std::sqrt(std::max(0.0, r.R * r.R - half * half));
    move.Centre = AddXY(m, ScaleXY(n, h));
    const double sweep = SimArcSweep(p, t, move.Centre, move.ArcKind);
    constexpr double Eps = 1e-9;
    if ((r.R > 0 && sweep > Pi + Eps) || (r.R < 0 && sweep <= Pi + Eps)) move.Centre = SubXY(m, ScaleXY(n, h));
    return;
  }
  switch (r.ArcCenter) {
    case ArcCentreMode::Absolute:
      move.Centre = {r.I, r.J};
      break;
    case ArcCentreMode::FromStart:
      move.Centre = {p.X + r.I, p.Y + r.J};
      break;
    case ArcCentreMode::ToStart:
      move.Centre = {p.X - r.I, p.Y - r.J};
      break;
    default:
      move.Centre = {0, 0};
      break;
  }
}

void TSimulatore2D::Interpret(int line) {
  TLeggeGCode& r = ReaderRef;
  if (r.ResultKind == ReadResult::ToolInfo) {
    SimOperation.Tool.Diameter = r.ToolDiameter;
    SimOperation.CompOffset = r.ToolDiameter / 2;
    // A new tool starts at the rapid plane. An incremental program goes on from where the last move
    // left the tool, so its position stays.
    // ToolZ stays: a comment moves nothing, and the next move starts where the tool really is.
    if (!r.IncrementalMode) {
      CurrentZ = SimOperation.ZRapid;
      r.Z = SimOperation.ZRapid;
    }
    return;
  }
  if (r.ResultKind != ReadResult::Values) return;

  TSimMove move;
  move.Line = line;
  move.From = Position.Point;
  move.To = {r.X, r.Y};
  move.FromZ = ToolZ;
  move.ToZ = r.Z;
  move.Feed = r.FeedPerMinute();
  bool drawn = true;
  switch (r.Motion) {
    case Motion::Rapid:
      move.Kind = TSimMoveKind::Rapid;
      break;
    case Motion::Linear:
      move.Kind = TSimMoveKind::Feed;
      break;
    case Motion::ClockwiseArc:
    case Motion::CounterClockwiseArc:
      move.Kind = TSimMoveKind::Arc;
      ArcFromReader(line, move);
      break;
    default:
      if (r.Motion >= ReadMotion::FirstCycle && r.Motion <= 89) {
        SimOperation.ZRapid = r.CycleR;
        move.Kind = TSimMoveKind::Hole;
        move.CycleZ = r.CycleR;
        move.Cycle = r.Motion;
        move.StartZ = ToolZ;
        move.Peck = r.Peck;
        move.RetractToStart = r.RetractToStart;
        move.Inch = r.Inch;
      } else {
        drawn = false;  // a cancelled cycle, or a code the simulation does not draw
      }
      break;
  }
  if (drawn) {
    Count(move);
    switch (move.Kind) {
      case TSimMoveKind::Rapid:
        ++Counts.Rapid;
        break;
      case TSimMoveKind::Feed:
        ++Counts.Feed;
        break;
      case TSimMoveKind::Arc: {
        ++Counts.Arc;
        const double radius = Distance(move.Centre, move.From);
        const double a0 = DirectionAngle(move.Centre, move.From);
        const double sweep = SweepByDirection(move.ArcKind > 0 ? 1 : -1, a0, DirectionAngle(move.Centre, move.To));
        // The arc's box: its ends and every axis crossing within its sweep.
        static constexpr double AxisX[] = {1, 0, -1, 0};
        static constexpr double AxisY[] = {0, 1, 0, -1};
        for (int k = 0; k < 4; ++k) {
          double delta = move.ArcKind > 0 ? k * Pi / 2 - a0 : a0 - k * Pi / 2;
          if (delta < 0) delta += 2 * Pi;
          if (delta < 0) delta += 2 * Pi;
          if (delta >= 2 * Pi) delta -= 2 * Pi;
          if (delta <= sweep) Extents.AddXY(move.Centre.X + radius * AxisX[k], move.Centre.Y + radius * AxisY[k]);
        }
        Extents.AddXY(move.From.X, move.From.Y);
        break;
      }
      case TSimMoveKind::Hole:
        ++Counts.Drill;
        Extents.AddZ(move.CycleZ);
        break;
    }
    Extents.AddXY(move.To.X, move.To.Y);
    Extents.AddZ(move.ToZ);
    Position.Point = move.To;
    ToolZ = Segments.empty() ? move.ToZ : Segments.back().EndZ;
    Emit(move);
  }
  if (r.Z != CurrentZ) {
    CurrentZ = r.Z;
    if (OnZChanged) OnZChanged(r.Z);
  }
}

void TSimulatore2D::Count(const TSimMove& move) {
  SimMoveSegments(move, Segments);
  TPointXY at = move.From;
  double z = move.FromZ;
  const double rapidSpeed = ReaderRef.RapidFeedrate;
  for (const TSimSegment& s : Segments) {
    double length = 0;
    if (s.Arc) {
      const double radius = Distance(s.Centre, at);
      const double sweep =
          SweepByDirection(s.ArcKind > 0 ? 1 : -1, DirectionAngle(s.Centre, at), DirectionAngle(s.Centre, s.End));
      const double along = radius * sweep;
      const double dz = s.EndZ - z;
      length = std::sqrt(along * along + dz * dz);
    } else {
      length = Length3D(at, s.End, s.EndZ - z);
    }
    if (s.Rapid) {
      Counts.RapidLength += length;
      if (rapidSpeed > 0)
        Counts.RapidMinutes += length / rapidSpeed;
      else
        Counts.UntimedLength += length;
    } else {
      Counts.FeedLength += length;
      if (s.Feed > 0)
        Counts.FeedMinutes += length / s.Feed;
      else
        Counts.UntimedLength += length;
    }
    at = s.End;
    z = s.EndZ;
  }
}

void TSimulatore2D::ComputeExtents() {
  ExtentsCentre = {(double(Extents.XMin) + Extents.XMax) / 2, (double(Extents.YMin) + Extents.YMax) / 2};
  ExtentsSize = {double(Extents.XMax) - Extents.XMin, double(Extents.YMax) - Extents.YMin};
  ExtentsDone = true;
  if (Show3D && Path3D) Path3D->ScaleMarker(Extents);
  if (OnExtentsDone) OnExtentsDone();
}

}  // namespace vorlan

/*
 * Plays G-code line by line. Each line goes through the reader, its unknown words are reported,
 * its M words switch the beam, and Interpret turns the parsed state into a TSimMove whose segments
 * go first to the tally and then to every attached sink. Play is either paced from outside
 * (BeginPlay, PlayNext per line, EndPlay) or run at once over a stream or a text. Each route ends
 * by making the extents summary once and handing the extents to the sinks. Position, ToolZ and
 * CurrentZ carry from one move to the next.
 */
#include "nc/Simulatore2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

// Half a unit of the last decimal the definition writes arc words with: a radius rounded to it may come
// out that much shorter than half the chord of a half circle.
double ArcRounding(const TNumberFormat& format) {
  // A negative precision means the default of 6 places, and anything above 15 is cut to 15:
  // precision 3 gives 0.0005.
  const int precision = format.Precision < 0 ? 6 : std::min(format.Precision, 15);
  return 0.5 * std::pow(10.0, -precision);
}

}  // namespace

TSimulatore2D::TSimulatore2D(TLeggeGCode& reader) : ReaderRef(reader) {}

void TSimulatore2D::SetProgram(const TProgramLines* lines) {
  Lines = lines;
  ListLines.reset();
  LineIndex = 0;
}

void TSimulatore2D::SetProgram(const std::vector<std::string>* lines) {
  // The owned list is replaced before Lines takes its address, so Lines never points at a list
  // that was just destroyed; a null vector leaves no program and LineCount 0.
  ListLines = lines ? std::make_unique<TProgramLineList>(lines) : nullptr;
  Lines = ListLines.get();
  LineIndex = 0;
}

void TSimulatore2D::StartSession(int layer) {
  Active = true;
  SimLayer = static_cast<std::uint8_t>(std::clamp(layer, 0, 255));
  LineIndex = 0;
  BeamOn = false;
  Tally.Restarted();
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
  // False right after the last line, and also when Stop was called while the line played (from a
  // listener, say), so the caller's loop makes no extra call.
  return Running && static_cast<std::size_t>(LineIndex) < LineCount();
}

void TSimulatore2D::EndPlay() {
  // Worked out before Running is cleared: only a play that reached the end rewinds, and a stopped
  // one resumes at LineIndex.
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
  BeamOn = false;
  Tally.Restarted();
  Reports.clear();
  ReportCount = 0;
  ExtentsDone = false;
  // Unlike StartSession, a reset also restarts the sinks and tells the listener; Active stays as
  // it is.
  RestartSinks();
  if (OnReset) OnReset();
}

void TSimulatore2D::Report(int line, std::string text) {
  ++ReportCount;
  // Beyond MaxReports the text is dropped but still counted: 1500 reports keep the first 1000,
  // with ReportCount 1500.
  if (Reports.size() < MaxReports) Reports.push_back({line, std::move(text)});
}

void TSimulatore2D::PlayLine(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= LineCount()) return;
  PlayLineText(line, Lines->Line(static_cast<std::size_t>(line)));
}

void TSimulatore2D::PlayLineText(int line, std::string_view text) {
  const bool read = ReaderRef.ParseLine(text);
  // Unknown words are reported and the beam followed even when ParseLine fails; only the
  // interpretation needs a line that was read.
  if (!ReaderRef.UnknownWords().empty()) Report(line, ReaderRef.UnknownWords());
  FollowSpindle();
  if (read) Interpret(line);
}

void TSimulatore2D::FollowSpindle() {
  // A control switches the spindle before it moves, so a move on the line of an M3 already burns.
  for (const TGCodeWord& word : ReaderRef.Block().Words) {
    if (word.Letter != 'M') continue;
    // Words are taken in line order, so the last spindle word of a line wins: M5 M3 leaves the
    // beam on.
    if (word.Value == 3 || word.Value == 4)
      BeamOn = true;
    else if (word.Value == 5 || word.Value == 2 || word.Value == 30)
      BeamOn = false;
  }
}

double TSimulatore2D::BeamPower() const {
  const double full = ReaderRef.Definition().PowerMax;
  if (!BeamOn || full <= 0) return 0;
  // S over PowerMax, kept to 0..1: S 500 with PowerMax 1000 gives 0.5, and S 1500 gives 1.
  return std::clamp(ReaderRef.State().SpindleSpeed / full, 0.0, 1.0);
}

std::size_t TSimulatore2D::PlayStream(std::istream& in, const std::function<void(std::size_t line)>& lineDone) {
  std::size_t line = 0;
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    PlayLineText(static_cast<int>(std::min<std::size_t>(line, INT_MAX)), text);
    if (lineDone) lineDone(line);
    ++line;
  }
  if (!ExtentsDone) ComputeExtents();
  return line;
}

std::size_t TSimulatore2D::PlayText(std::string_view text, const std::function<void(std::size_t line)>& lineDone) {
  std::size_t line = 0;
  // A text ending in LF yields no empty last line, since start then equals the size: G0 LF G1 LF
  // plays 2 lines, and an empty text plays none but still makes the extents summary.
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    PlayLineText(static_cast<int>(std::min<std::size_t>(line, INT_MAX)), text.substr(start, stop - start));
    if (lineDone) lineDone(line);
    start = end + 1;
  }
  if (!ExtentsDone) ComputeExtents();
  return line;
}

void TSimulatore2D::Emit(const TSimMove& move) {
  // The rapid speed is read anew at each move, so a definition changed between moves times later
  // rapids with the new value.
  Tally.SetRapidSpeed(ReaderRef.Definition().RapidFeedrate);
  Tally.Moved(move, Segments);
  for (TSimMoveSink* sink : Sinks) sink->Moved(move, Segments);
}

void TSimulatore2D::AddSink(TSimMoveSink& sink) {
  // Sinks are held as pointers, not owned: a sink has to be removed before it goes away.
  if (!Feeds(sink)) Sinks.push_back(&sink);
}

void TSimulatore2D::RemoveSink(TSimMoveSink& sink) {
  Sinks.erase(std::remove(Sinks.begin(), Sinks.end(), &sink), Sinks.end());
}

bool TSimulatore2D::Feeds(const TSimMoveSink& sink) const {
  return std::find(Sinks.begin(), Sinks.end(), &sink) != Sinks.end();
}

void TSimulatore2D::RestartSinks() {
  for (TSimMoveSink* sink : Sinks) sink->Restarted();
}

void TSimulatore2D::ArcFromReader(int line, TSimMove& move) {
  const TGCodeState& r = ReaderRef.State();
  const TPostProcessor& definition = ReaderRef.Definition();
  const TPointXY p = move.From;
  const TPointXY t = move.To;
  move.ArcKind = ReaderRef.Block().Motion == Motion::CounterClockwiseArc ? VertexKind::ArcCCW : VertexKind::ArcCW;
  if (r.R != 0) {
    // The centre on the perpendicular bisector of the chord; a positive radius takes the short arc.
    const double d = DistanceXY(p, t);
    const double half = d / 2;
    // A zero-length chord leaves no centre to find, so the move falls back to a straight feed.
    if (d <= SystemTol) {
      Report(line, "R arc that ends where it starts: drawn as a straight move");
      move.Kind = TSimMoveKind::Feed;
      return;
    }
    // The tolerance adds the rounding of the written radius: with 3 decimals, chord 10 and R
    // 4.9995 pass (limit 4.9994), h then comes out 0 and the centre sits at the chord's midpoint.
    if (std::fabs(r.R) < half - SystemTol - ArcRounding(definition.ArcFormat)) {
      Report(line, "R arc whose radius is shorter than half its chord: drawn as a straight move");
      move.Kind = TSimMoveKind::Feed;
      return;
    }
    const TPointXY m = MidPointXY(p, t);
    // Unit normal to the chord, to the right of the way from start to end; the centre is tried on
    // that side first.
    const TPointXY n{(t.Y - p.Y) / d, (p.X - t.X) / d};
    const double h = std::sqrt(std::max(0.0, r.R * r.R - half * half));
    move.Centre = AddXY(m, ScaleXY(n, h));
    const double sweep = SimArcSweep(p, t, move.Centre, move.ArcKind);
    constexpr double Eps = 1e-9;
    // The other side is taken when the first gives the wrong arc: a positive R wants a sweep up to
    // a half turn, and a negative R one beyond it. Eps keeps an exact half circle on the first
    // side.
    if ((r.R > 0 && sweep > Pi + Eps) || (r.R < 0 && sweep <= Pi + Eps)) move.Centre = SubXY(m, ScaleXY(n, h));
    return;
  }
  switch (definition.ArcCenter) {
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
  const TGCodeState& r = ReaderRef.State();
  const std::int32_t motion = ReaderRef.Block().Motion;
  const std::uint8_t result = ReaderRef.Block().Result;
  if (result == ReadResult::ToolInfo) {
    SimOperation.Tool.Diameter = r.ToolDiameter;
    SimOperation.CompOffset = r.ToolDiameter / 2;
    // A comment with an angle announces a V-bit; one without it a tool that cuts its own diameter.
    const bool cone = ValidConeAngle(r.ToolAngle);
    SimOperation.Tool.ToolType = cone ? ToolType::Conical : ToolType::Flat;
    SimOperation.Tool.Angle = cone ? r.ToolAngle : 0;
    SimOperation.Tool.FlatDiameter = cone ? r.ToolFlatDiameter : 0;
    // A new tool starts at the rapid plane. An incremental program goes on from where the last move
    // left the tool, so its position stays.
    // ToolZ stays: a comment moves nothing, and the next move starts where the tool really is.
    if (!ReaderRef.Definition().IncrementalMode) {
      CurrentZ = SimOperation.ZRapid;
      ReaderRef.PlaceZ(SimOperation.ZRapid);
    }
    return;
  }
  if (result != ReadResult::Values) return;

  TSimMove move;
  move.Line = line;
  move.From = Position.Point;
  move.To = {r.X, r.Y};
  move.FromZ = ToolZ;
  move.ToZ = r.Z;
  move.Feed = r.FeedPerMinute();
  bool drawn = true;
  switch (motion) {
    case Motion::Rapid:
      move.Kind = TSimMoveKind::Rapid;
      if (ReaderRef.Definition().LaserRapidOff) move.Power = BeamPower();
      break;
    case Motion::Linear:
      move.Kind = TSimMoveKind::Feed;
      move.Power = BeamPower();
      break;
    case Motion::ClockwiseArc:
    case Motion::CounterClockwiseArc:
      move.Kind = TSimMoveKind::Arc;
      move.Power = BeamPower();
      ArcFromReader(line, move);
      break;
    default:
      // Canned cycles up to 89; the cycle's R plane becomes the rapid plane that later tool
      // changes return to.
      if (motion >= ReadMotion::FirstCycle && motion <= 89) {
        SimOperation.ZRapid = r.CycleR;
        move.Kind = TSimMoveKind::Hole;
        move.CycleZ = r.CycleR;
        move.Cycle = motion;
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
    SimMoveSegments(move, Segments);
    Position.Point = move.To;
    // After a hole the last segment ends back up, so ToolZ follows the segments' last end Z while
    // move.ToZ keeps the depth.
    ToolZ = Segments.empty() ? move.ToZ : Segments.back().EndZ;
    Emit(move);
  }
  // Runs for undrawn lines too, and the listener hears only of a change.
  if (r.Z != CurrentZ) {
    CurrentZ = r.Z;
    if (OnZChanged) OnZChanged(r.Z);
  }
}

TToolShape TSimulatore2D::ToolShape() const {
  TToolShape shape = ToolShapeOf(SimOperation.Tool, TopZ);
  shape.Radius = ToolRadius();
  return shape;
}

void TSimulatore2D::ComputeExtents() {
  const TSimExtents& e = Tally.Extents();
  // Centre is the middle of each range and size its span: X from -5 to 15 gives centre 5 and size
  // 20.
  ExtentsCentre = {(double(e.XMin) + e.XMax) / 2, (double(e.YMin) + e.YMax) / 2};
  ExtentsSize = {double(e.XMax) - e.XMin, double(e.YMax) - e.YMin};
  ExtentsDone = true;
  for (TSimMoveSink* sink : Sinks) sink->Finished(e);
  if (OnExtentsDone) OnExtentsDone();
}

}  // namespace vorlan

#pragma once
// The program simulator: plays a part program back line by line through the G-code reader, turns what
// the reader reports into moves (rapid, feed, arc, drilled hole), and tracks the position, the current
// Z, the extents, the counts and lengths of the moves and what the program holds that the reader could
// not use. It draws nothing itself: each move goes to OnMove, which the view's drawer (SimPainter.h)
// or a test listens to.
//
// Play is driven from outside, one line per call of PlayNext, so that the window's timer paces it and
// the window stays usable; a stop takes effect before the next line. Stepping plays one chosen line.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/ACurva.h"
#include "machining/ParametriOperazione.h"
#include "nc/LeggeGCode.h"
#include "platform/Canvas.h"

namespace vorlan {

enum class TSimMoveKind : std::uint8_t { Rapid, Feed, Arc, Hole };

// One move as the simulation draws it. An arc runs from From to To about Centre, counter-clockwise for
// ArcKind 1 and clockwise for -1; To equal to From is a full circle. A hole is reached at rapid from
// From and drilled at To from the rapid plane CycleZ down to ToZ.
struct TSimMove {
  TSimMoveKind Kind = TSimMoveKind::Rapid;
  TPointXY From;
  TPointXY To;
  double FromZ = 0;
  double ToZ = 0;
  TPointXY Centre;
  std::int32_t ArcKind = VertexKind::ArcCCW;
  double CycleZ = 0;
  int Line = 0;  // 0-based program line
  // The feed in force in units per minute, 0 when the program gave none.
  double Feed = 0;
  // A hole: its cycle (81 to 86), the Z the tool was at before it (the cycle retracts there with
  // RetractToStart, G98), the peck depth and whether the program is in inches (the peck's clearance).
  std::int32_t Cycle = 0;
  double StartZ = 0;
  double Peck = 0;
  bool RetractToStart = false;
  bool Inch = false;
};

// One straight or circular piece of a move as the control runs it, from where the one before ended.
struct TSimSegment {
  bool Rapid = true;
  bool Arc = false;
  TPointXY End;
  double EndZ = 0;
  TPointXY Centre;
  std::int32_t ArcKind = VertexKind::ArcCCW;
  double Feed = 0;  // units per minute, 0 unknown; rapids have none
};

// The pieces of a move from (From, FromZ): a rapid, feed or arc move is one; a hole is the canned cycle
// as LinuxCNC runs it: up to the rapid plane first when below it, across at rapid, down to the rapid
// plane, then simple drilling (81, 82) feeds down and comes back at rapid, peck drilling (83) feeds one
// peck at a time from the rapid plane with rapids back to it and down again to a clearance of 0.254 mm
// (0.01 in) above the last peck, tapping and boring (84, 85) feed back out, 86 comes back at rapid; the
// last retract goes to the rapid plane, or with G98 to the height before the hole when that is higher.
void SimMoveSegments(const TSimMove& move, std::vector<TSimSegment>& segments);

// The limits of everything played. They start at 99999 (minima) and -99999 (maxima), as 32-bit floats.
struct TSimExtents {
  float XMin = 99999, XMax = -99999;
  float YMin = 99999, YMax = -99999;
  float ZMin = 99999, ZMax = -99999;
  bool Empty() const { return XMin > XMax; }
  void AddXY(double x, double y);
  void AddZ(double z);
};

// What was played: the moves, the lengths run at rapid and at feed, and the time they take: feed lengths
// over their programmed feeds, rapid lengths over the definition's RapidFeedrate, in minutes, with no
// accelerations. A feed length the program gives no feed for (or rapids without a rapid speed) is
// counted as untimed instead.
struct TSimCounts {
  std::int64_t Rapid = 0;
  std::int64_t Feed = 0;
  std::int64_t Arc = 0;
  std::int64_t Drill = 0;
  double RapidLength = 0;
  double FeedLength = 0;
  double RapidMinutes = 0;
  double FeedMinutes = 0;
  double UntimedLength = 0;
  double Minutes() const { return RapidMinutes + FeedMinutes; }
};

// Something of the program the simulation could not use as it stands: a word the reader does not know,
// or an arc it drew as a straight move.
struct TSimReport {
  int Line = 0;  // 0-based program line
  std::string Text;
};

// The sweep of an arc from its start to its end about its centre in its own direction (positive), a
// full turn when the end is the start.
double SimArcSweep(const TPointXY& from, const TPointXY& to, const TPointXY& centre, std::int32_t arcKind);

// The segments an arc of radius a and sweep s is drawn with: the angular step 2 acos((a - tol) / a),
// rounded up, at least 1 and at most 200. A tolerance not above 0 gives no step and the finest drawing,
// 200 segments; one at or above twice the radius gives a step of a full turn; a radius of 0 one segment.
int SimArcSegments(double radius, double sweep, double tol);

class TSimPath3D;

class TSimulatore2D {
 public:
  explicit TSimulatore2D(TLeggeGCode& reader);

  // The program lines played; the simulator keeps the pointer, the caller keeps the lines alive and
  // calls Reset after changing them.
  void SetProgram(const std::vector<std::string>* lines);
  std::size_t LineCount() const { return Lines ? Lines->size() : 0; }
  TLeggeGCode& Reader() { return ReaderRef; }

  // Settings read at each move: the swept drawing, the arc tolerance and the tolerance of equal points.
  bool Solid = false;
  double SimulTol = 0.1;
  double SystemTol = 0.0001;

  // The session: layer lends its pen style to the drawing of the moves (in the simulation's own colours,
  // aqua with a silver brush and yellow for rapids); the layer itself is never changed, so nothing of it
  // needs restoring and a project saved meanwhile keeps its colours.
  void StartSession(int layer);
  void EndSession();
  // 1 to 9: the pause after each line, from 500 ms down to 1.
  void SetSpeed(int level);

  // Play: BeginPlay, then PlayNext until it answers false (the end, or a stop), then EndPlay.
  void BeginPlay();
  // Plays line LineIndex and moves on; false when there is nothing more to play or play was stopped.
  bool PlayNext();
  // The loop is over: unless stopped, the next play starts again at the first line; the extents
  // summary is made once.
  void EndPlay();
  void Stop() { Running = false; }
  // Plays every line from LineIndex to the end without pausing.
  void PlayToEnd();
  // Plays the line line (the caret's) and sets LineIndex to the one after it.
  void Step(int line);
  // Back to the first line: the drawing without the simulation, the counters and extents anew.
  void Reset();
  void ToStart() { Reset(); }

  // Parses one line and interprets it; what the reader could not use is reported.
  void PlayLine(int line);
  // Plays a whole program held as one text (lines ended by LF or CR LF) without a list of its lines, as
  // a batch run does; the lines are numbered from 0. Returns the number of lines.
  std::size_t PlayText(std::string_view text);
  // Acts on the reader's state after a successful ParseLine.
  void Interpret(int line);

  std::int32_t DelayMs = 1;
  std::int32_t SpeedLevel = 9;
  bool Running = false;
  bool Active = false;
  bool ExtentsDone = false;
  // The simulated operation: its tool's diameter, the drawn tool radius (CompOffset) and the rapid plane.
  TParametriOperazione SimOperation;
  int LineIndex = 0;
  TAVertice Position;
  double CurrentZ = 0;
  // Where the tool really is in Z: CurrentZ shows a hole's depth, while the tool has gone back up.
  double ToolZ = 0;
  std::uint8_t SimLayer = 0;
  // While Show3D is on, every move is appended to Path3D, a reset clears it and the extents summary
  // scales its axis marker. The path belongs to the 3D view and outlives the simulator.
  bool Show3D = false;
  TSimPath3D* Path3D = nullptr;

  TSimExtents Extents;
  TSimCounts Counts;
  // Reports in line order; at most MaxReports are kept, ReportCount counts them all.
  std::vector<TSimReport> Reports;
  std::int64_t ReportCount = 0;
  static constexpr std::size_t MaxReports = 1000;
  // The summary of the extents, once a play has finished.
  TPointXY ExtentsCentre;
  TPointXY ExtentsSize;

  // Listeners: each drawn move; a change of the current Z; a reset (the view is redrawn without the
  // simulation); the extents summary.
  std::function<void(const TSimMove&)> OnMove;
  std::function<void(double z)> OnZChanged;
  std::function<void()> OnReset;
  std::function<void()> OnExtentsDone;

  double ToolRadius() const { return SimOperation.CompOffset; }

 private:
  void Report(int line, std::string text);
  void PlayLineText(int line, std::string_view text);
  void Emit(const TSimMove& move);
  void ArcFromReader(int line, TSimMove& move);
  void ComputeExtents();
  void Count(const TSimMove& move);

  std::vector<TSimSegment> Segments;  // reused for every move

  TLeggeGCode& ReaderRef;
  const std::vector<std::string>* Lines = nullptr;
};

}  // namespace vorlan

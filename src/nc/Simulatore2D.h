#pragma once
// The program simulator: plays a part program back line by line through the G-code reader, turns what
// the reader reports into moves (rapid, feed, arc, drilled hole), and tracks the position, the current
// Z, the extents, the counts and lengths of the moves and what the program holds that the reader could
// not use. It draws nothing itself: each move goes to its tally (the counts and extents) and then to the
// sinks attached to it (the drawing on the 2D view, display/SimViewDrawer.h; the 3D path, SimPath3D.h; a
// test's recorder), each a small class of its own.
//
// Play is driven from outside, one line per call of PlayNext, so that the window's timer paces it and
// the window stays usable; a stop takes effect before the next line. Stepping plays one chosen line.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "machining/ParametriOperazione.h"
#include "nc/LeggeGCode.h"
#include "nc/ProgramLines.h"
#include "nc/SimMove.h"
#include "nc/SimTally.h"
#include "nc/ToolShape.h"
#include "platform/Canvas.h"

namespace vorlan {

// Something of the program the simulation could not use as it stands: a word the reader does not know,
// or an arc it drew as a straight move.
struct TSimReport {
  int Line = 0;  // 0-based program line
  std::string Text;
};

class TSimulatore2D {
 public:
  explicit TSimulatore2D(TLeggeGCode& reader);

  // The program lines played; the simulator keeps the pointer, the caller keeps the lines alive and
  // calls Reset after changing them. The lines are read in order as they play, and a program read from
  // its file (ProgramLines.h) plays in the memory of one line.
  void SetProgram(const TProgramLines* lines);
  void SetProgram(const std::vector<std::string>* lines);
  std::size_t LineCount() const { return Lines ? Lines->Count() : 0; }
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
  // Plays a program line by line as it is read from in, without holding it: a program of any size plays
  // in the memory of one line (the sinks keep what they keep). Lines and numbering as PlayText.
  std::size_t PlayStream(std::istream& in, const std::function<void(std::size_t line)>& lineDone = {});
  // Plays a whole program held as one text (lines ended by LF or CR LF) without a list of its lines, as
  // a batch run does; the lines are numbered from 0. lineDone, when given, hears of each line once it has
  // been played. Returns the number of lines.
  std::size_t PlayText(std::string_view text, const std::function<void(std::size_t line)>& lineDone = {});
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
  // The counts and extents of what was played since the session started or the simulator was reset.
  const TSimCounts& Counts() const { return Tally.Counts(); }
  const TSimExtents& Extents() const { return Tally.Extents(); }

  // Reports in line order; at most MaxReports are kept, ReportCount counts them all.
  std::vector<TSimReport> Reports;
  std::int64_t ReportCount = 0;
  static constexpr std::size_t MaxReports = 1000;
  // The summary of the extents, once a play has finished.
  TPointXY ExtentsCentre;
  TPointXY ExtentsSize;

  // Sinks take every move played after the tally; a reset restarts them and the end of a play hands them
  // the extents. A sink is attached once however often it is added.
  void AddSink(TSimMoveSink& sink);
  void RemoveSink(TSimMoveSink& sink);
  bool Feeds(const TSimMoveSink& sink) const;
  // The sinks start anew (another program is opened); the counts stay.
  void RestartSinks();

  // Listeners: a change of the current Z; a reset (the view is redrawn without the simulation); the
  // extents summary.
  std::function<void(double z)> OnZChanged;
  std::function<void()> OnReset;
  std::function<void()> OnExtentsDone;

  // A laser, as the program drives it: whether the definition has a laser power word (PowerMax above 0),
  // whether the beam is switched on (M3 or M4 until M5, M2 or M30) and the power word S in force. The
  // moves carry the power they burn with (TSimMove::Power): in GRBL's laser mode a rapid never burns, nor
  // does a move at S0; a control without a laser mode ([Laser] RapidOff) burns on rapids as well.
  bool Laser() const { return ReaderRef.Definition().PowerMax > 0; }
  bool BeamOn = false;
  // The power a move at feed burns with now, 0 to 1.
  double BeamPower() const;

  double ToolRadius() const { return SimOperation.CompOffset; }
  // The simulated tool's cut: a V-bit's widens with the depth below TopZ, the top of the part (programs
  // are written with Z 0 there).
  TToolShape ToolShape() const;
  double TopZ = 0;

 private:
  void Report(int line, std::string text);
  void PlayLineText(int line, std::string_view text);
  void Emit(const TSimMove& move);
  // Follows the spindle (the beam) words of the line just read.
  void FollowSpindle();
  void ArcFromReader(int line, TSimMove& move);
  void ComputeExtents();

  std::vector<TSimSegment> Segments;  // reused for every move
  TSimTally Tally;
  std::vector<TSimMoveSink*> Sinks;

  TLeggeGCode& ReaderRef;
  const TProgramLines* Lines = nullptr;
  // The borrowed list of the second SetProgram.
  std::unique_ptr<TProgramLineList> ListLines;
};

}  // namespace vorlan

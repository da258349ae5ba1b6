#pragma once
// A move of a played program and what it is made of, and the interface of whatever takes the moves as
// the simulator plays them: the counts and extents (SimTally.h), the drawing on the 2D view, the path of
// the 3D view.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "geometry/ACurva.h"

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
  // A laser's beam while the move runs, as a fraction of the definition's full power (0 to 1): the S in
  // force over PowerMax while the beam is on (M3 or M4). 0 with the beam off, at S0, with a definition
  // that drives no laser, and on rapids unless the control has no laser mode ([Laser] RapidOff: its beam
  // burns on rapids too).
  double Power = 0;
  // The move leaves a burn.
  bool Burns() const { return Power > 0 && Kind != TSimMoveKind::Hole; }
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
  // The length of the moves that burn (a laser's moves at feed with the beam on), and their count; the
  // beam-off moves at feed (a laser's overscan) count in FeedLength and FeedMinutes all the same.
  std::int64_t Burn = 0;
  double BurnLength = 0;
  double Minutes() const { return RapidMinutes + FeedMinutes; }
};

// The sweep of an arc from its start to its end about its centre in its own direction (positive), a
// full turn when the end is the start.
double SimArcSweep(const TPointXY& from, const TPointXY& to, const TPointXY& centre, std::int32_t arcKind);

// The segments an arc of radius a and sweep s is drawn with: the angular step 2 acos((a - tol) / a),
// rounded up, at least 1 and at most 200. A tolerance not above 0 gives no step and the finest drawing,
// 200 segments; one at or above twice the radius gives a step of a full turn; a radius of 0 one segment.
int SimArcSegments(double radius, double sweep, double tol);

// Takes the moves of a simulation as they are played. A sink is attached to a simulator, which it
// outlives or leaves before it goes.
class TSimMoveSink {
 public:
  virtual ~TSimMoveSink() = default;
  // One move played, and the pieces the control runs it in, from where the tool was (move.FromZ).
  virtual void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) = 0;
  // The simulation starts again at its first line (or on another program).
  virtual void Restarted() {}
  // A play has finished; extents hold everything played since the last start.
  virtual void Finished(const TSimExtents& extents) { (void)extents; }
};

// A sink that hands each move to a function: a window's listener, a test's list of moves.
class TSimMoveListener : public TSimMoveSink {
 public:
  explicit TSimMoveListener(std::function<void(const TSimMove&)> onMove) : OnMove(std::move(onMove)) {}
  void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) override {
    (void)segments;
    if (OnMove) OnMove(move);
  }

 private:
  std::function<void(const TSimMove&)> OnMove;
};

}  // namespace vorlan

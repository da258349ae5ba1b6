#pragma once
// How the tool enters the material: straight down (a plunge), down a ramp along the path, or down a
// helix. The entry moves are added in front of a finished NC curve and carry their heights in VertexZ;
// after them the tool stands at the curve's start at its cutting height, so the cut itself is the same
// whatever the entry. The same helix bores holes larger than the tool.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry/PolygonClipper.h"
#include "machining/CurvaNci.h"
#include "machining/ParametriOperazione.h"

namespace vorlan {

namespace EntryKind {
constexpr std::uint8_t Plunge = 0;
constexpr std::uint8_t Ramp = 1;
constexpr std::uint8_t Helix = 2;
constexpr std::uint8_t Kinds = 3;
}  // namespace EntryKind

constexpr double DefaultRampAngle = 3;
constexpr double DefaultHelixPercent = 50;

// The entry kind stored in Reserved2; a value this version does not know enters by a plunge.
std::uint8_t EntryOf(const TParametriOperazione& params);
void SetEntry(TParametriOperazione& params, std::uint8_t kind);
// The stored values, or their defaults for 0.
double RampAngleOf(const TParametriOperazione& params);
double HelixPercentOf(const TParametriOperazione& params);
// "plunge", "ramp", "helix".
const char* EntryName(std::uint8_t kind);

// The message for a ramp angle outside 0 to 90 degrees or a helix percentage of 0 or less, when the
// operation uses them; empty when they are fine.
std::string EntryParamsProblem(const TParametriOperazione& params, std::uint8_t opKind);

// A generator met entry values it cannot use: nothing is computed.
class EEntryParams : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What entry one feature (a chain of a contour, a region of a pocket, a bored hole) got, and why it
// got less than asked.
struct TEntryNote {
  std::string Feature;  // "chain 3", "region 1", "hole 2"
  std::uint8_t Kind = EntryKind::Plunge;
  std::string Reason;  // empty: what was asked
};
using TEntryNotes = std::vector<TEntryNote>;

// Merges one entry into the feature's note: the note keeps the weakest entry and the first reason.
void NoteEntry(TEntryNotes& notes, const std::string& feature, std::uint8_t kind, const std::string& reason);

// ------------------------------------------------------------------------------------- the moves

// Puts a ramp in front of the curve: from fromZ at its start, back and forth along its first segments
// (an even number of runs, so it ends at the start) down to curve.Z, never steeper than angleDeg.
// Returns false, changing nothing, when the path has no length to ramp along or would need more than
// MaxRampRuns runs.
constexpr int MaxRampRuns = 2000;
bool AddRampEntry(TCurvaNci& curve, double fromZ, double angleDeg);

// Puts a helix in front of the curve: about centre with the given radius, from fromZ down to curve.Z
// in whole turns never steeper than angleDeg, a full turn at the bottom, then a straight move to the
// curve's start (none when the helix ends there). Counter-clockwise when ccw.
void AddHelixEntry(TCurvaNci& curve, const TPointXY& centre, double radius, double fromZ, double angleDeg, bool ccw);

// The centre nearest to p of a circle of the radius that lies within the region (non-zero) with the
// straight move from the circle to p inside it too, or none.
std::optional<TPointXY> HelixCentreInside(const TPolygonSetXY& allowed, const TPointXY& p, double radius, double chord);

// The point where a helix about centre through towards p starts and ends.
TPointXY HelixStart(const TPointXY& centre, double radius, const TPointXY& p);

// ----------------------------------------------------------------------------- entering curves

// Where a helix goes for one curve: its centre and its turning sense.
struct THelixPlace {
  TPointXY Centre;
  bool Ccw = true;
};
using THelixFinder = std::function<std::optional<THelixPlace>(const TCurvaNci& curve, double radius)>;

struct TEntryPlan {
  std::uint8_t Asked = EntryKind::Plunge;
  double Top = 0;  // the top of the part: where an entry from above starts
  double AngleDeg = DefaultRampAngle;
  double HelixRadius = 0;
};

// The entry plan of an operation (its kind, angle and helix radius from the tool's diameter).
TEntryPlan EntryPlanOf(const TParametriOperazione& params);

// Gives curves[first] and those after it their entries. A curve that starts where the one before it
// ended (previous for the first) continues from that one's last height, down a ramp when the plan is
// not a plunge; any other curve is entered from the top of the part: down a helix where the finder
// places one, else down a ramp, else by a plunge, the reason of each fallback going into the feature's
// note. A curve at or above where it is entered from needs no entry.
void AddEntries(TListaCurveNci& curves, std::size_t first, const TCurvaNci* previous, const TEntryPlan& plan,
                const THelixFinder& finder, TEntryNotes* notes, const std::string& feature);

}  // namespace vorlan

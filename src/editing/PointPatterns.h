#pragma once
// Patterns of points: a rectangular point grid and a bolt circle, built as a container that the user
// places with the mouse (its members then become entities of their own), and points or holes spread
// evenly along a chain. The pattern builders are pure functions of the panel's numbers; the commands
// start the placing task with what they built.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editing/CommandTable.h"
#include "editing/EditResult.h"
#include "model/Container2D.h"

namespace vorlan {

class TACurva;
class TCatena;
class TListaCatene;
struct TChainContext;
class TInfoEdit;
class TQZViewport2D;

// No pattern holds more points than this: a typed count beyond it is cut to it, with a message, so that
// a slip of the keyboard cannot use up the memory.
inline constexpr int MaxPatternPoints = 100000;

// Why a pattern made nothing or less than asked (String keys); 0: nothing to report.
namespace PatternMessage {
inline constexpr int None = 0;
inline constexpr int BadNumber = 465;
inline constexpr int ChainWithoutLength = 2404;
inline constexpr int CountCapped = 2405;  // "%d" is the limit
}  // namespace PatternMessage

struct TPattern {
  std::unique_ptr<TContainer2D> Container;  // none when the numbers give no finite pattern
  int Message = PatternMessage::None;
};

// The grid of ny rows of nx points (counts truncated), spacing along a row along the direction
// angleDegrees and spacing between rows at right angles to it; its first point lies at the origin and
// its reference point puts that point on the cursor when it is placed.
TPattern MakePointGrid(double spacing, double rowSpacing, double perRow, double rows, double angleDegrees);

// count points on the circle of the radius about the origin, from firstDegrees on by stepDegrees (a
// negative step runs clockwise), each with a circle of holeDiameter about it when that is above 0.
TPattern MakeBoltCircle(double radius, double firstDegrees, double stepDegrees, double count, double holeDiameter);

// Where count points spread evenly along the contour lie: the first at its start, the last at its end,
// which is left out when the contour ends where it starts (within 0.0001 per coordinate). Nothing for a
// count below 2; a count beyond MaxPatternPoints is cut to it.
struct TPointsAlong {
  std::vector<TPointXY> Points;
  double Length = 0;
  double Spacing = 0;
  int Message = PatternMessage::None;
};
TPointsAlong PointsAlongContour(const TACurva& contour, int count);

// The panel's choices for points along a chain.
struct TPointsAlongOptions {
  int Count = 3;
  bool Points = false;
  bool Holes = false;
  double HoleRadius = 1;  // the field is called a diameter, but its value has always been the radius
};

// The entities of the points along every chain: a circle and a point entity for each point as the options
// say. Kind Create: one undo step holds them all.
TEditResult PointsAlongEntities(const std::vector<TPointXY>& points, const TPointsAlongOptions& options,
                                std::uint8_t layer);

// Draws the entities on the view in the current layer's pen made red, which is then restored.
void PreviewPointsAlong(TQZViewport2D& view, TEditResult& preview);

// The points along every chain of the list, as entities on the layer; the length and the spacing are
// those of the last chain (the page shows them), the message the first one a chain gave.
struct TPointsAlongChains {
  TEditResult Result;
  double Length = 0;
  double Spacing = 0;
  int Message = PatternMessage::None;
};
TPointsAlongChains PointsAlongChains(const TListaCatene& chains, const TPointsAlongOptions& options,
                                     std::uint8_t layer);

// What the points-along command shares with its page: the page's choices, and the hook that shows it.
struct TPointsAlongSettings {
  TPointsAlongOptions Options;
  std::function<void()> OnShowPage;
};

// The page's chain button: the picked entity's chain replaces every working chain and goes to onChain.
void StartPointsAlongPick(TQZPrg2D& program, TChainContext& chains, std::function<void(TCatena& chain)> onChain);

// Adds the points along the chains to the drawing on its current layer with one undo step of them all,
// or shows the message of a chain that gave none. Returns how many entities were added.
std::size_t CommitPointsAlong(TQZPrg2D& program, const TListaCatene& chains, const TPointsAlongOptions& options);

// Shows a pattern message (String key) in a warning box; the count cap gets its limit filled in.
void ShowPatternMessage(TQZPrg2D& program, int message);

// The ids of the pattern commands.
namespace CommandId {
inline constexpr int PointGrid = 102;
inline constexpr int BoltCircle = 103;
inline constexpr int PointsAlongChain = 104;
inline constexpr int LinePerpendicular = 203;
inline constexpr int LineTangent2Arcs = 204;
inline constexpr int LineTangentAngle = 205;
inline constexpr int CircleTangent1 = 407;
inline constexpr int CircleTangent2 = 408;
}  // namespace CommandId

// The panel's parameters of the point grid (5 to 9) and of the bolt circle (10 to 14).
inline constexpr int PointGridMode = 2;
inline constexpr int BoltCircleMode = 3;

// Build the pattern from the panel and start placing it; a pattern that cannot be built is reported and
// nothing starts.
void StartPointGridCommand(TQZPrg2D& program, TInfoEdit& panel);
void StartBoltCircleCommand(TQZPrg2D& program, TInfoEdit& panel);

// The rows of the point grid, the bolt circle and the points along a chain (the Point drop-down). The
// last clears the working chains and shows its page through the command context's settings.
std::vector<TCommandRow> PatternCommandRows();

}  // namespace vorlan

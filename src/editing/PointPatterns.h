#pragma once
// Patterns of points: a rectangular point grid and a bolt circle, built as a container that the user
// places with the mouse (its members then become entities of their own), and points or holes spread
// evenly along a chain. The pattern builders are pure functions of the panel's numbers; the commands
// start the placing task with what they built.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editing/CommandTable.h"
#include "editing/EditResult.h"
#include "model/Container2D.h"
#include "platform/LanguageKeys.h"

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

// Why a pattern made nothing or less than asked; none: nothing to report.
namespace PatternMessage {
inline constexpr LangKey BadNumber = LangKey::InvalidNumber;
inline constexpr LangKey ChainWithoutLength = LangKey::ChainHasNoLength;
inline constexpr LangKey CountCapped = LangKey::PatternCountCut;  // "%d" is the limit
}  // namespace PatternMessage

struct TPattern {
  std::unique_ptr<TContainer2D> Container;  // none when the numbers give no finite pattern
  std::optional<LangKey> Message;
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
  std::optional<LangKey> Message;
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
  std::optional<LangKey> Message;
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

// Shows a pattern message in a warning box; the count cap gets its limit filled in.
void ShowPatternMessage(TQZPrg2D& program, std::optional<LangKey> message);

// Build the pattern from the panel and start placing it; a pattern that cannot be built is reported and
// nothing starts.
void StartPointGridCommand(TQZPrg2D& program, TInfoEdit& panel);
void StartBoltCircleCommand(TQZPrg2D& program, TInfoEdit& panel);

// The rows of the point grid, the bolt circle and the points along a chain (the Point drop-down). The
// last clears the working chains and shows its page through the command context's settings.
std::vector<TCommandRow> PatternCommandRows();

}  // namespace vorlan

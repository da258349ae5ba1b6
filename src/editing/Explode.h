#pragma once
// Explode: block references give up their members as entities of their own, frames become their four
// sides and polylines their segments. The geometry is a pure function of the selected entities; the
// state TQZ2D_Esplode applies it with one undo step, so that an explode can be taken back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editing/EditResult.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

class TBlock2D;
class TLanguage;
class TQZCmp2D;

struct TExplodeCounts {
  int Processed = 0;  // selected entities other than images
  int Lines = 0;
  int ArcsAndCircles = 0;
  int Polylines = 0;
  int Others = 0;  // members of other classes a block gave up (texts, ellipses, splines, blocks ...)
  bool MadeAnything() const { return Lines + ArcsAndCircles + Polylines + Others > 0; }
};

// The entities of a block reference in world coordinates, new and without IDs. Lines, polylines,
// points and splines get world points; arcs and circles stay arcs and circles where the transform
// keeps circles round, and become polylines of their outline where it does not (a non-uniform scale
// or a shear); members of other classes keep their own points and carry the whole transform. Counts
// what was made.
std::vector<std::unique_ptr<TObject2D>> ExplodeBlock(const TBlock2D& block, TExplodeCounts& counts);

// The four sides of a frame, in order from its first corner: up, across, down and back (world
// coordinates; a turned frame gives its turned sides).
std::vector<std::unique_ptr<TObject2D>> ExplodeFrame(const TObject2D& frame);
// The segments of a polyline (world coordinates); a polygon gets its closing side too.
std::vector<std::unique_ptr<TObject2D>> ExplodePolyline(const TObject2D& polyline);

// What exploding the entities does: one step of kind Explode per exploded entity (its ID, then its
// parts), as the undo manager takes it back. Block members go on currentLayer, the sides and segments on
// the layer of their entity. Images and entities of other classes are left as they are.
struct TExplodePlan {
  std::vector<TEditResult> Steps;
  TExplodeCounts Counts;
};
TExplodePlan PlanExplode(const std::vector<TObject2D*>& objects, std::uint8_t currentLayer);

// The report of the explode panel: the counts with their texts (frmToolWin 301 to 304), or "nothing
// to explode" (frmToolWin 300).
std::string ExplodeReport(const TExplodeCounts& counts, const TLanguage* language);

// What the explode state tells the window when it has run.
struct TExplodeSettings {
  std::function<void(const TExplodeCounts& counts)> OnExploded;
};

class TQZ2D_Esplode : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Esplode)
 public:
  // Does its work at once and ends the operation. The selection's link holds a TExplodeSettings or none.
  TQZ2D_Esplode(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

}  // namespace vorlan

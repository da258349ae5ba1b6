#pragma once
// The offset command: a parallel copy of one picked entity at a distance, on a side the user can flip,
// shown as a live preview until it is committed. Lines, arcs and circles are offset exactly; frames,
// polylines and other curves go through their contour and come back as polylines (closed ones grown or
// shrunk as a region, open ones moved to one side). In move mode the picked entity goes once an offset
// was made.
//
// The command's working object, TGeoOffset, outlives the pick: the tool window's offset panel changes
// its distance, flips its side and commits it after the selection has ended. It knows its source by ID
// only, so an entity deleted meanwhile simply gives nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editing/CommandTable.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

class TQZCmp2D;

// The new entities (ID -1, no layer given) that offsetting the source by distance makes; flipped takes
// the other side. Unflipped, a positive distance moves a line to the left of its direction, brings an
// arc or a circle closer to its centre, grows a closed outline and moves an open one to the right of
// its direction. chordTol is how closely arcs of a contour are followed (0: a default). Classes with no
// offset give nothing.
std::vector<std::unique_ptr<TObject2D>> OffsetEntity(TObject2D& source, double distance, bool flipped,
                                                     double chordTol = 0);

class TGeoOffset {
 public:
  TGeoOffset(TQZPrg2D& program, double distance, double arcChordTol = 0);

  std::int32_t SourceID = -1;  // none until an entity is picked
  double Distance;
  bool Flipped = false;
  bool Committing = false;
  double ArcChordTol;

  // Each changes what the preview shows, and shows it again.
  void SetSource(std::int32_t id);
  void SetDistance(double d);
  void FlipSide();
  // Repaints the view and draws the offset over it, on the current layer; nothing is added.
  void Preview();
  // Adds the offset to the drawing on the current layer with one undo step (kind 17, or 16 with the
  // source deleted in move mode) and repaints. Gives the IDs of the new entities; when there are none
  // (no source, or an offset that vanished) nothing changes, the source included.
  std::vector<std::int32_t> Commit(bool moveMode);

 private:
  TObject2D* Source() const;
  TQZPrg2D& Program;
};

// The offset panel's values, read when the command starts and commits, and the running command's
// working object, which the panel drives. A new command replaces the working object.
struct TOffsetSettings {
  double Distance = 1;
  bool MoveMode = false;
  // The chord tolerance the arc filter last used; 0 until it ran.
  double ArcChordTol = 0;
  std::shared_ptr<TGeoOffset> Current;
  // The command starts: the panel is shown.
  std::function<void()> OnShowPanel;
};

// The selection's parameter: where the picked entity goes. The working object may be discarded while
// the selection runs (the panel closed); the pick then goes nowhere.
class TOffsetSelectParam : public TQZD2D_SelectObjectsParam {
 public:
  TOffsetSelectParam(const TCADStateClass* afterState, std::weak_ptr<TGeoOffset> offset);
  std::weak_ptr<TGeoOffset> Offset;
  std::shared_ptr<TGeoOffset> Owned;  // a command without the panel keeps its working object here
};

// After the pick: every selected entity becomes the source in turn (the last one stays), the offset is
// previewed, and the program goes back to idle.
class TQZ2D_SelOffset : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_SelOffset)
 public:
  TQZ2D_SelOffset(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// Starts the command: live read-outs off and the parameter panel hidden, the offset panel shown, a new
// working object with the panel's distance, and the pick of one entity. Without settings the command
// previews with a distance of 1 and cannot be committed.
void StartOffsetCommand(TQZPrg2D& program, TInfoEdit& panel, TOffsetSettings* settings);

// The command's row (in the Modify drop-down).
TCommandRow OffsetCommandRow();

}  // namespace vorlan

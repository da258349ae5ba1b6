#pragma once
// Deleting entities the user picks one by one or takes in a window: the selection task hands its list
// to TMyCancella, which records one undo step per entity and deletes them as one batch. Image entities
// are never deleted this way.

#include "interaction/ViewTasks.h"

namespace vorlan {

class TInfoEdit;

class TMyCancella : public TCADState {
  VORLAN_CAD_STATE(TMyCancella)
 public:
  // Does its work at once and ends the operation.
  TMyCancella(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The delete commands: picking with an aperture of 5 pixels (Enter deletes what was picked), or a
// window (deleting what lies wholly inside it). Picked objects are shown highlighted until then.
void StartDeleteCommand(TQZPrg2D& program, TInfoEdit& panel, bool window);

}  // namespace vorlan

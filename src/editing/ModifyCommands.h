#pragma once
// The commands of the Modify drop-down: fillet, trim, extend, break, divide and join. Each starts a
// selection (two entities, or one for extend and divide) whose parameter carries the
// command parameter panel, so that the editing state reads the radius or length the user typed while
// picking. Picked entities are shown highlighted until the command runs.

#include <vector>

#include "editing/CommandTable.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

class TInfoEdit;

class TModifyParam : public TQZD2D_SelectObjectsParam {
 public:
  TModifyParam(const TCADStateClass* afterState, TInfoEdit* panel, bool construction = false);
  TInfoEdit* Panel;   // where the radius or the length is read; none reads 0
  bool Construction;  // fillet only: add the tangent circle and leave the two entities as they are
};

// A modifying state's input: the selected entities (by ID from the drawing, in the order they were
// picked) and its parameter. Raises ETesrakException with "<state>: Invalid param" for another class.
struct TModifyInput {
  TModifyParam* Param = nullptr;
  std::vector<TObject2D*> Entities;
};
TModifyInput ModifyInput(TCADPrg& program, TCADPrgParam* param, const char* stateName);

// Starts the selection of the command with its parameter: two entities, or one for extend.
void StartModifySelection(TQZPrg2D& program, const TCADStateClass& editState, TInfoEdit* panel, bool twoEntities,
                          bool construction = false);

// The rows of the Modify drop-down, in the order of its entries.
std::vector<TCommandRow> ModifyCommandRows();

}  // namespace vorlan

#include "machining/OpManager.h"
#include "nc/ScriveGCode.h"

namespace vorlan {

// The picture engraving's program body: its moves are written here as they are made, line by line.
void TScriveGCode::WriteLaserImage(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = &op.Params.Tool;
  ToolChangeIfNeeded(op);
  Fail("engraving pictures is not available in this version");
}

}  // namespace vorlan

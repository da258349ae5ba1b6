#pragma once
// A small project with a drawing and three machining operations: a contour of a rectangle (with tabs
// and lead-in and lead-out), a spiral pocket in a circle and a peck-drilling of three points, each with
// its chains and NC curves. The same every time: its bytes are a golden file.

#include "machining/OpManager.h"
#include "model/QZCmp2D.h"

namespace vorlan::test {

// The drawing: a 60 x 40 polygon from (0, 0), a circle of radius 10 about (30, 20) and three points.
void FillSampleProjectDrawing(TQZCmp2D& doc);
// Appends the three operations to ops.
void AddSampleOperations(TOpManager& ops);

}  // namespace vorlan::test

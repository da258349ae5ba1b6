#pragma once
// Drawings for tests and previews, built the same way every time.

#include "model/QZCmp2D.h"

namespace vorlan {
class TVectFont;
}

namespace vorlan::test {

// One object of every class, each in its own 100 x 100 cell of a 5 x 4 grid (cells numbered from the
// lower left, row by row), on a few layers of their own colours, with a block definition placed twice
// (once rotated) and a transformed container. The vector text uses the given font, registered at
// index 0 of the installed registry.
void FillEveryEntityDrawing(TQZCmp2D& doc, const TVectFont* font);

}  // namespace vorlan::test

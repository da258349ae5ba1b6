#pragma once
// The 256 colours of the DXF colour index (ACI) that layer colours in DXF files refer to.

#include <array>
#include <cstdint>

#include "platform/Canvas.h"

namespace vorlan {

using TDxfColorTable = std::array<TColor, 256>;

// The whole palette, built once on first use.
const TDxfColorTable& DXFColorTable();

// The colour of a colour number as DXF files write it: a negative number (a layer that is off) gives
// the colour of its magnitude, and a number beyond the table is clamped to its nearest end, so that no
// file can index past it.
TColor DxfColor(std::int64_t colorNumber);

}  // namespace vorlan

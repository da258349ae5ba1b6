#pragma once
// Engraving: cutting on the line of every chain, open or closed (single-line text, centre-line traces,
// any line work), at a depth with depth passes. It is the contour operation with the compensation side
// "on the line" (CompensationSide::None); a V-bit can instead be given the width of the line, and the
// depth follows from its angle.

#include "machining/DatiUtensile.h"

namespace vorlan {

// The included angle a conical tool may have: above 0 and below 180 degrees.
bool ValidConeAngle(double degrees);

// How deep below the top a V-bit (Angle, FlatDiameter) goes to cut a line of the given width: the
// width less the flat tip, halved, over tan(Angle / 2); 0 for a line no wider than the tip.
double EngraveDepth(const TDatiUtensile& vbit, double lineWidth);

}  // namespace vorlan

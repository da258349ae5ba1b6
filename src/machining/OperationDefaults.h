#pragma once
// What a new operation starts with beyond its kind's parameters: a tool that suits the kind and a
// compensation side that suits its chains. The window asks here before it shows the operation's pages.

#include <cstdint>

#include "geometry/Chains.h"
#include "machining/DatiUtensile.h"
#include "machining/ParametriOperazione.h"
#include "machining/ToolLibrary.h"

namespace vorlan {

// The tool a new operation of the kind is given: the tool page's one, except that a pocket is not
// cleared with a drill. Then the first tool of the library that is not a drill takes its place, with
// its own depth per pass; without one the page's tool stays.
const TDatiUtensile& ToolForNewOperation(std::uint8_t kind, const TDatiUtensile& pageTool, const TToolList& library);

// A contour whose chains are all open (single-line text, a path) has no outside or inside: it starts on
// the line. Anything else keeps the side the kind's parameters gave.
void SideForChains(TParametriOperazione& params, std::uint8_t kind, const TListaCatene& chains);

}  // namespace vorlan

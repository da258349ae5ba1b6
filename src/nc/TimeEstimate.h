#pragma once
// The machining time of a program as the simulation counts it: every line played through the reader of
// a definition from the origin at Z 0, feed lengths over their programmed feeds, rapid lengths over the
// definition's RapidFeedrate, accelerations, tool changes and pauses not counted. The posting commands
// report it, and the simulation shows it beside the program it plays.

#include <string>
#include <string_view>
#include <vector>

#include "nc/Simulatore2D.h"

namespace vorlan {

class TPostProcessor;

// The counts of the whole program (moves, lengths, minutes, untimed length).
TSimCounts EstimateProgram(const TPostProcessor& definition, const std::vector<std::string>& lines, double systemTol);
TSimCounts EstimateProgramText(const TPostProcessor& definition, std::string_view text, double systemTol);

// Minutes as "H:MM:SS", rounded to the second: 61.5 minutes give "1:01:30".
std::string FormatDuration(double minutes);

}  // namespace vorlan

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
class TProgress;

// The counts of the whole program (moves, lengths, minutes, untimed length).
TSimCounts EstimateProgram(const TPostProcessor& definition, const std::vector<std::string>& lines, double systemTol);
// Lines of any kind, read by a reader of their own; progress, when given, is looked at every few
// thousand lines (ECancelled).
TSimCounts EstimateProgram(const TPostProcessor& definition, const TProgramLines& lines, double systemTol,
                           const TProgress* progress = nullptr);
TSimCounts EstimateProgramText(const TPostProcessor& definition, std::string_view text, double systemTol);

// The time the program has taken by the end of each of its lines (split at LF, a CR before it dropped):
// element i holds the minutes of lines 1 to i + 1, so the last is the whole program's. What is left of a
// program once line n is done is the last element less element n - 1.
std::vector<double> EstimateLineMinutes(const TPostProcessor& definition, std::string_view text, double systemTol);

// Minutes as "H:MM:SS", rounded to the second: 61.5 minutes give "1:01:30".
std::string FormatDuration(double minutes);

}  // namespace vorlan

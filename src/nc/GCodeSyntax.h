#pragma once
// The colouring of a G-code line for the editor: each word is classed by its letter (motion words G0 to
// G3, other G and M codes, coordinates, feeds and speeds, block numbers) and comments in parentheses or
// after ";" run to their close or to the end of the line. Only the lines on screen are classed, so a
// program of any length costs the same per paint.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlan {

enum class TGCodeClass : std::uint8_t { Text, Motion, Code, Coordinate, FeedSpeed, BlockNumber, Comment };

struct TGCodeSpan {
  int Start = 0;  // byte offset into the line
  int Length = 0;
  TGCodeClass Class = TGCodeClass::Text;
};

// The classed words and comments of line, in order; what lies between them is plain text. spans is
// cleared first (a caller reuses it from line to line).
void ClassifyGCodeLine(std::string_view line, std::vector<TGCodeSpan>& spans);

}  // namespace vorlan

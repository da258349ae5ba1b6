#pragma once
// Colours as SVG files write them: "#rrggbb" (and the short "#rgb"), "rgb(r, g, b)" and the 148 colour
// keywords.

#include <cstdint>
#include <string_view>

namespace vorlan {

struct TSvgRgba {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t A = 255;
  friend bool operator==(const TSvgRgba&, const TSvgRgba&) = default;
};

// The colour a fill or stroke value names. Hexadecimal digits after "#" are read as one number
// (0xRRGGBB), except that three digits are the short form and double up ("#f00" is "#ff0000"). rgb()
// takes three integer components, each clamped to 0-255 (a component written with "%" is a percentage
// of 255). A keyword that is not one of the 148 gives the first of the table, aliceblue.
TSvgRgba ParseSvgColor(std::string_view text);

// The keyword table, in alphabetical order: name and colour.
struct TSvgNamedColor {
  const char* Name;
  TSvgRgba Color;
};
const TSvgNamedColor* SvgNamedColors(std::size_t& count);

}  // namespace vorlan

/*
 * Turns an SVG fill or stroke value into an RGBA colour. ParseSvgColor trims the text and chooses
 * a reader by how it starts: "#" goes to ParseHex, a leading "rgb(" to ParseRgb, and anything else
 * is lowercased and looked up by binary search in the keyword table, whose first entry is also the
 * answer for an unknown keyword. No path reports a failure: unreadable parts become 0 or that
 * fallback colour.
 */
#include "files/SvgColors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace vorlan {

namespace {

// Must stay sorted by strcmp of its lowercase names, because ParseSvgColor searches it with
// std::lower_bound under that order; an entry out of place can hide its neighbours. Spellings such
// as gray and grey are separate entries.
const TSvgNamedColor NamedColors[] = {
    {"aliceblue", {240, 248, 255, 255}},
    {"antiquewhite", {250, 235, 215, 255}},
    {"aqua", {0, 255, 255, 255}},
    {"aquamarine", {127, 255, 212, 255}},
    {"azure", {240, 255, 255, 255}},
    {"beige", {245, 245, 220, 255}},
    {"bisque", {255, 228, 196, 255}},
    {"black", {0, 0, 0, 255}},
    {"blanchedalmond", {255, 235, 205, 255}},
    {"blue", {0, 0, 255, 255}},
    {"blueviolet", {138, 43, 226, 255}},
    {"brown", {165, 42, 42, 255}},
    {"burlywood", {222, 184, 135, 255}},
    {"cadetblue", {95, 158, 160, 255}},
    {"chartreuse", {127, 255, 0, 255}},
    {"chocolate", {210, 105, 30, 255}},
    {"coral", {255, 127, 80, 255}},
    {"cornflowerblue", {100, 149, 237, 255}},
    {"cornsilk", {255, 248, 220, 255}},
    {"crimson", {220, 20, 60, 255}},
    {"cyan", {0, 255, 255, 255}},
    {"darkblue", {0, 0, 139, 255}},
    {"darkcyan", {0, 139, 139, 255}},
    {"darkgoldenrod", {184, 134, 11, 255}},
    {"darkgray", {169, 169, 169, 255}},
    {"darkgreen", {0, 100, 0, 255}},
    {"darkgrey", {169, 169, 169, 255}},
    {"darkkhaki", {189, 183, 107, 255}},
    {"darkmagenta", {139, 0, 139, 255}},
    {"darkolivegreen", {85, 107, 47, 255}},
    {"darkorange", {255, 140, 0, 255}},
    {"darkorchid", {153, 50, 204, 255}},
    {"darkred", {139, 0, 0, 255}},
    {"darksalmon", {233, 150, 122, 255}},
    {"darkseagreen", {143, 188, 143, 255}},
    {"darkslateblue", {72, 61, 139, 255}},
    {"darkslategray", {47, 79, 79, 255}},
    {"darkslategrey", {47, 79, 79, 255}},
    {"darkturquoise", {0, 206, 209, 255}},
    {"darkviolet", {148, 0, 211, 255}},
    {"deeppink", {255, 20, 147, 255}},
    {"deepskyblue", {0, 191, 255, 255}},
    {"dimgray", {105, 105, 105, 255}},
    {"dimgrey", {105, 105, 105, 255}},
    {"dodgerblue", {30, 144, 255, 255}},
    {"firebrick", {178, 34, 34, 255}},
    {"floralwhite", {255, 250, 240, 255}},
    {"forestgreen", {34, 139, 34, 255}},
    {"fuchsia", {255, 0, 255, 255}},
    {"gainsboro", {220, 220, 220, 255}},
    {"ghostwhite", {248, 248, 255, 255}},
    {"gold", {255, 215, 0, 255}},
    {"goldenrod", {218, 165, 32, 255}},
    {"gray", {128, 128, 128, 255}},
    {"green", {0, 128, 0, 255}},
    {"greenyellow", {173, 255, 47, 255}},
    {"grey", {128, 128, 128, 255}},
    {"honeydew", {240, 255, 240, 255}},
    {"hotpink", {255, 105, 180, 255}},
    {"indianred", {205, 92, 92, 255}},
    {"indigo", {75, 0, 130, 255}},
    {"ivory", {255, 255, 240, 255}},
    {"khaki", {240, 230, 140, 255}},
    {"lavender", {230, 230, 250, 255}},
    {"lavenderblush", {255, 240, 245, 255}},
    {"lawngreen", {124, 252, 0, 255}},
    {"lemonchiffon", {255, 250, 205, 255}},
    {"lightblue", {173, 216, 230, 255}},
    {"lightcoral", {240, 128, 128, 255}},
    {"lightcyan", {224, 255, 255, 255}},
    {"lightgoldenrodyellow", {250, 250, 210, 255}},
    {"lightgray", {211, 211, 211, 255}},
    {"lightgreen", {144, 238, 144, 255}},
    {"lightgrey", {211, 211, 211, 255}},
    {"lightpink", {255, 182, 193, 255}},
    {"lightsalmon", {255, 160, 122, 255}},
    {"lightseagreen", {32, 178, 170, 255}},
    {"lightskyblue", {135, 206, 250, 255}},
    {"lightslategray", {119, 136, 153, 255}},
    {"lightslategrey", {119, 136, 153, 255}},
    {"lightsteelblue", {176, 196, 222, 255}},
    {"lightyellow", {255, 255, 224, 255}},
    {"lime", {0, 255, 0, 255}},
    {"limegreen", {50, 205, 50, 255}},
    {"linen", {250, 240, 230, 255}},
    {"magenta", {255, 0, 255, 255}},
    {"maroon", {128, 0, 0, 255}},
    {"mediumaquamarine", {102, 205, 170, 255}},
    {"mediumblue", {0, 0, 205, 255}},
    {"mediumorchid", {186, 85, 211, 255}},
    {"mediumpurple", {147, 112, 219, 255}},
    {"mediumseagreen", {60, 179, 113, 255}},
    {"mediumslateblue", {123, 104, 238, 255}},
    {"mediumspringgreen", {0, 250, 154, 255}},
    {"mediumturquoise", {72, 209, 204, 255}},
    {"mediumvioletred", {199, 21, 133, 255}},
    {"midnightblue", {25, 25, 112, 255}},
    {"mintcream", {245, 255, 250, 255}},
    {"mistyrose", {255, 228, 225, 255}},
    {"moccasin", {255, 228, 181, 255}},
    {"navajowhite", {255, 222, 173, 255}},
    {"navy", {0, 0, 128, 255}},
    {"oldlace", {253, 245, 230, 255}},
    {"olive", {128, 128, 0, 255}},
    {"olivedrab", {107, 142, 35, 255}},
    {"orange", {255, 165, 0, 255}},
    {"orangered", {255, 69, 0, 255}},
    {"orchid", {218, 112, 214, 255}},
    {"palegoldenrod", {238, 232, 170, 255}},
    {"palegreen", {152, 251, 152, 255}},
    {"paleturquoise", {175, 238, 238, 255}},
    {"palevioletred", {219, 112, 147, 255}},
    {"papayawhip", {255, 239, 213, 255}},
    {"peachpuff", {255, 218, 185, 255}},
    {"peru", {205, 133, 63, 255}},
    {"pink", {255, 192, 203, 255}},
    {"plum", {221, 160, 221, 255}},
    {"powderblue", {176, 224, 230, 255}},
    {"purple", {128, 0, 128, 255}},
    {"rebeccapurple", {102, 51, 153, 255}},
    {"red", {255, 0, 0, 255}},
    {"rosybrown", {188, 143, 143, 255}},
    {"royalblue", {65, 105, 225, 255}},
    {"saddlebrown", {139, 69, 19, 255}},
    {"salmon", {250, 128, 114, 255}},
    {"sandybrown", {244, 164, 96, 255}},
    {"seagreen", {46, 139, 87, 255}},
    {"seashell", {255, 245, 238, 255}},
    {"sienna", {160, 82, 45, 255}},
    {"silver", {192, 192, 192, 255}},
    {"skyblue", {135, 206, 235, 255}},
    {"slateblue", {106, 90, 205, 255}},
    {"slategray", {112, 128, 144, 255}},
    {"slategrey", {112, 128, 144, 255}},
    {"snow", {255, 250, 250, 255}},
    {"springgreen", {0, 255, 127, 255}},
    {"steelblue", {70, 130, 180, 255}},
    {"tan", {210, 180, 140, 255}},
    {"teal", {0, 128, 128, 255}},
    {"thistle", {216, 191, 216, 255}},
    {"tomato", {255, 99, 71, 255}},
    {"turquoise", {64, 224, 208, 255}},
    {"violet", {238, 130, 238, 255}},
    {"wheat", {245, 222, 179, 255}},
    {"white", {255, 255, 255, 255}},
    {"whitesmoke", {245, 245, 245, 255}},
    {"yellow", {255, 255, 0, 255}},
    {"yellowgreen", {154, 205, 50, 255}},
};

// The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::uint8_t Clamped(long value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}

TSvgRgba ParseHex(std::string_view digits) {
  // Only the leading run of hex digits counts: "#12zz" reads as 0x12, a blue of 18. An empty run
  // leaves value at 0, black, since std::from_chars finds no digits and leaves value untouched.
  std::size_t count = 0;
  while (count < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[count]))) ++count;
  digits = digits.substr(0, count);
  // Exactly three digits double up and go round again as six: "#f0a" becomes "ff00aa". Other
  // counts are one number: "#12345" is 0x012345, red 1, green 0x23, blue 0x45.
  if (digits.size() == 3) {
    const std::string doubled{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    return ParseHex(doubled);
  }
  // Only the last eight digits can matter to a 32-bit number; longer runs wrap as the number would.
  if (digits.size() > 8) digits.remove_prefix(digits.size() - 8);
  std::uint32_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // The casts keep the low 24 bits; with eight digits the top byte is lost, so "#ff123456" gives
  // red 0x12, green 0x34, blue 0x56.
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value), 255};
}

TSvgRgba ParseRgb(std::string_view args) {
  // Parsing stops at the first component std::from_chars cannot read and the rest stay 0, so
  // "rgb(10, x, 30)" gives (10, 0, 0).
  long components[3] = {0, 0, 0};
  for (long& component : components) {
    // Any number of spaces and commas separate components, so "rgb(1 2 3)" and "rgb(1,,2,3)" read
    // alike.
    while (!args.empty() && (std::isspace(static_cast<unsigned char>(args.front())) || args.front() == ','))
      args.remove_prefix(1);
    // std::from_chars rejects a leading '+', so it is dropped here; a '-' is read as part of the
    // number.
    if (!args.empty() && args.front() == '+') args.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(args.data(), args.data() + args.size(), value);
    // Text such as "inf" parses to a value that is not finite and stops the parse like unreadable
    // text.
    if (error != std::errc() || !std::isfinite(value)) break;
    args.remove_prefix(static_cast<std::size_t>(end - args.data()));
    if (!args.empty() && args.front() == '%') {
      // A percentage is scaled before truncation: "50%" gives 127.5, then 127.
      value = value * 255 / 100;
      args.remove_prefix(1);
    }
    // Holding the value in -1 to 256 first keeps the conversion to long from overflowing; it then
    // truncates toward zero and is limited to 0-255: 300 gives 255, -0.5 gives 0, 12.9 gives 12.
    component = std::clamp(static_cast<long>(std::clamp(value, -1.0, 256.0)), 0L, 255L);
  }
  return {Clamped(components[0]), Clamped(components[1]), Clamped(components[2]), 255};
}

}  // namespace

const TSvgNamedColor* SvgNamedColors(std::size_t& count) {
  // The table has static storage, so the returned pointer stays valid for the whole program.
  count = std::size(NamedColors);
  return NamedColors;
}

TSvgRgba ParseSvgColor(std::string_view text) {
  text = Trim(text);
  // The "#" test comes after trimming, and "#" alone gives black.
  if (!text.empty() && text.front() == '#') return ParseHex(text.substr(1));
  // The prefix is compared before lowercasing and case-sensitively, so "RGB(1,2,3)" and
  // "rgba(...)" go to the keyword lookup, find nothing and give the fallback colour.
  if (text.size() >= 4 && text.substr(0, 4) == "rgb(") return ParseRgb(text.substr(4));
  std::string name(text);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto* end = std::end(NamedColors);
  const auto* found = std::lower_bound(
      std::begin(NamedColors), end, name,
      [](const TSvgNamedColor& entry, const std::string& key) { return std::strcmp(entry.Name, key.c_str()) < 0; });
  // lower_bound only gives the first entry not before the name, so equality is checked; a miss,
  // empty text included, falls back to the first entry.
  if (found != end && name == found->Name) return found->Color;
  return NamedColors[0].Color;
}

}  // namespace vorlan

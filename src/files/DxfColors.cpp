/*
 * Builds the 256-entry DXF colour index palette once and maps colour numbers onto it. Entries 0 to
 * 9 are fixed. Entries 10 to 249 form 24 hue groups of ten shades: a pure hue scaled to five
 * brightness levels, each level followed by a paled variant. Entries 250 to 255 are six greys.
 */
#include "files/DxfColors.h"

#include <cmath>
#include <cstdlib>

namespace vorlan {

namespace {

// The pure colour of hue group g (0 to 23, 15 degrees apart, starting at red) at full brightness.
TColor HueColor(int group) {
  const double hue = group * 15.0;
  const int sector = static_cast<int>(hue / 60.0);
  const double f = hue / 60.0 - sector;
  // Truncated, as the palette has always had it: 15 degrees give (255, 63, 0).
  const auto up = static_cast<std::uint8_t>(255 * f);
  const auto down = static_cast<std::uint8_t>(255 * (1 - f));
  switch (sector) {
    case 0:
      return RGBColor(255, up, 0);
    case 1:
      return RGBColor(down, 255, 0);
    case 2:
      return RGBColor(0, 255, up);
    case 3:
      return RGBColor(0, down, 255);
    case 4:
      return RGBColor(up, 0, 255);
    default:
      return RGBColor(255, 0, down);
  }
}

// Scales a channel to level/255 of itself, rounded: 63 at level 189 gives 46.7, so 47.
std::uint8_t Scaled(std::uint8_t component, int level) {
  return static_cast<std::uint8_t>(std::lround(component * level / 255.0));
}

TDxfColorTable BuildTable() {
  TDxfColorTable table{};
  table[0] = RGBColor(0, 0, 0);
  table[1] = RGBColor(255, 0, 0);
  table[2] = RGBColor(255, 255, 0);
  table[3] = RGBColor(0, 255, 0);
  table[4] = RGBColor(0, 255, 255);
  table[5] = RGBColor(0, 0, 255);
  table[6] = RGBColor(255, 0, 255);
  table[7] = RGBColor(255, 255, 255);
  table[8] = RGBColor(65, 65, 65);
  table[9] = RGBColor(128, 128, 128);
  constexpr int Levels[5] = {255, 189, 129, 104, 79};
  // Each pair of steps shares one level. Index 14 is group 0, step 4, level 129, giving (129, 0,
  // 0); index 20 is group 1 at full level, the 15-degree hue (255, 63, 0).
  for (int index = 10; index < 250; ++index) {
    const int group = (index - 10) / 10;
    const int step = (index - 10) % 10;
    const int level = Levels[step / 2];
    const TColor pure = HueColor(group);
    std::uint8_t r = Scaled(RedOf(pure), level);
    std::uint8_t g = Scaled(GreenOf(pure), level);
    std::uint8_t b = Scaled(BlueOf(pure), level);
    if (step % 2 == 1) {
      // The pale entry keeps the brightness and a third of the saturation: (255, 0, 0) -> (255, 170, 170).
      auto pale = [level](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(c + (level - c) * 2.0 / 3.0));
      };
      r = pale(r);
      g = pale(g);
      b = pale(b);
    }
    table[static_cast<std::size_t>(index)] = RGBColor(r, g, b);
  }
  constexpr std::uint8_t Greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) table[static_cast<std::size_t>(250 + i)] = RGBColor(Greys[i], Greys[i], Greys[i]);
  return table;
}

}  // namespace

const TDxfColorTable& DXFColorTable() {
  static const TDxfColorTable table = BuildTable();
  return table;
}

TColor DxfColor(std::int64_t colorNumber) {
  // The sign is dropped first, with INT64_MIN mapped to INT64_MAX because its negation overflows.
  // Anything above 255 then reads entry 255, so both -300 and 300 give the last grey.
  std::int64_t index = colorNumber < 0 ? (colorNumber == INT64_MIN ? INT64_MAX : -colorNumber) : colorNumber;
  if (index > 255) index = 255;
  return DXFColorTable()[static_cast<std::size_t>(index)];
}

}  // namespace vorlan

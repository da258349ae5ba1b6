#pragma once
// One cutting tool: its number, cutting data (spindle speed and direction, feed and plunge rates,
// coolant), its shape (type, diameter, corner radius, angle) and its name. Every machining operation
// carries its own copy inside the project file, and the tool libraries (.tlb) hold lists of them, so the
// binary record below must keep its exact bytes:
//
//   offset  size  field
//   0       4     ToolNumber (int32)
//   4       4     SpindleSpeed (int32, revolutions per minute)
//   8       4     SpindleDir (int32: 0 clockwise, 1 counter-clockwise, 2 off)
//   12      8     FeedRate (float64)
//   20      8     PlungeRate (float64)
//   28      1     Coolant (0 or 1)
//   29      4     name length N (int32; below 1 means an empty name)
//   33      N     name bytes, no terminator
//   33+N    4     ToolType (int32, 0 to 5)
//   37+N    8     Diameter
//   45+N    8     CornerRadius
//   53+N    8     Angle
//   61+N    8     FlatDiameter
//   69+N    8     PassZ
//   77+N    80    reserved: zeros from this version; kept as read and written back
//
// A record is 157 + N bytes long. All lengths are in the drawing unit. Values this version has no
// meaning for (a spindle direction or type beyond the list, a coolant byte above 1) are kept as read and
// written back unchanged; where they are used they count as the first choice (coolant: on).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan {

class TAppConfig;
class TStream;

namespace ToolType {
constexpr std::int32_t Flat = 0;
constexpr std::int32_t Toroidal = 1;  // bull-nose: a flat end with rounded corners
constexpr std::int32_t Ball = 2;
constexpr std::int32_t Conical = 3;  // V-bit and engraving tools
constexpr std::int32_t Drill = 4;
constexpr std::int32_t Undefined = 5;
constexpr std::int32_t Count = 6;
}  // namespace ToolType

namespace SpindleDirection {
constexpr std::int32_t Clockwise = 0;
constexpr std::int32_t CounterClockwise = 1;
constexpr std::int32_t Off = 2;
constexpr std::int32_t Count = 3;
}  // namespace SpindleDirection

// The longest name a tool keeps, in bytes of its UTF-8 text.
constexpr std::size_t MaxToolNameLength = 50;
// The bytes of a record besides its name.
constexpr std::size_t ToolRecordFixedBytes = 157;
constexpr std::size_t ToolReservedBytes = 80;

// The bytes of a flag as a record held it: a byte above 1 stays as it was as long as the flag keeps its
// meaning (any byte but 0 is on).
inline std::uint8_t FlagByte(bool value, std::uint8_t asRead) {
  return (asRead != 0) == value ? asRead : static_cast<std::uint8_t>(value ? 1 : 0);
}

// A list index as a page shows it: one it has no item for shows the first.
inline int ShownChoice(std::int32_t value, std::int32_t count) {
  return value >= 0 && value < count ? static_cast<int>(value) : 0;
}

// The defaults are those of an empty tool page.
struct TDatiUtensile {
  std::int32_t ToolNumber = 0;
  std::int32_t SpindleSpeed = 300;
  std::int32_t SpindleDir = SpindleDirection::Clockwise;
  double FeedRate = 100;
  double PlungeRate = 50;
  bool Coolant = false;
  std::string ToolName;
  std::int32_t ToolType = ToolType::Flat;
  double Diameter = 4;
  double CornerRadius = 0;
  double Angle = 0;         // included angle of a conical tool, in degrees as the page shows it
  double FlatDiameter = 0;  // the flat tip of a conical tool
  double PassZ = 1;         // the tool's own depth per pass
  // What the record held beyond the values above, written back as it was. Not part of the tool's value:
  // two tools that differ only here are equal.
  struct TAsRead {
    std::uint8_t Coolant = 0;
    std::string Reserved;
    bool operator==(const TAsRead&) const { return true; }
  } AsRead;

  bool operator==(const TDatiUtensile&) const = default;
};

// Copies every field of source onto target: an operation takes the page's tool this way and keeps it
// as its own, untouched by later edits of the library.
void CopyTool(const TDatiUtensile& source, TDatiUtensile& target);

// The name cut to MaxToolNameLength bytes, never in the middle of a character.
std::string CutToolName(std::string_view name);

// Reads one record into tool, cutting a longer name to MaxToolNameLength. A record that ends early or a
// name length larger than what is left of the stream raises ECADFileNotValid "LoadFromStream: Invalid stream." and
// leaves tool as it was.
void ReadTool(TStream& stream, TDatiUtensile& tool);
// Writes one record; the name is stored cut to MaxToolNameLength.
void WriteTool(TStream& stream, const TDatiUtensile& tool);

// Which shape fields the tool page offers for a tool type. The flat-tip diameter is never offered.
struct TToolShapeFields {
  bool CornerRadiusShown = false;
  bool CornerRadiusEditable = false;
  bool CornerRadiusFromDiameter = false;  // a ball tool's corner radius is half its diameter
  bool AngleShown = false;
};
TToolShapeFields ShapeFieldsFor(std::int32_t toolType);

// The caption of a tool in the tool list: the name (trailing blanks dropped), a blank, then "(" +
// diameterWord + " " + the diameter as a length + ")"; a tool without a name shows the parenthesis alone.
std::string ToolCaption(const TDatiUtensile& tool, std::string_view diameterWord, const TAppConfig& config);

}  // namespace vorlan

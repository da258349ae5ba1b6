#include "machining/DatiUtensile.h"

#include "model/TesrakException.h"
#include "platform/AppConfig.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

[[noreturn]] void InvalidStream() {
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

// The fields after the name: type, five lengths and the reserved block.
constexpr std::size_t BytesAfterName = 4 + 5 * 8 + ToolReservedBytes;

}  // namespace

void CopyTool(const TDatiUtensile& source, TDatiUtensile& target) {
  target = source;
}

std::string CutToolName(std::string_view name) {
  if (name.size() <= MaxToolNameLength) return std::string(name);
  std::size_t cut = MaxToolNameLength;
  // Back over the continuation bytes of a UTF-8 character that the limit would split; a name of other
  // bytes (an old file in an 8-bit code page) is simply cut at the limit.
  std::size_t start = cut;
  while (start > 0 && cut - start < 3 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
  if (start < cut && (static_cast<unsigned char>(name[start]) & 0xC0) == 0xC0) cut = start;
  return std::string(name.substr(0, cut));
}

void ReadTool(TStream& stream, TDatiUtensile& tool) {
  TDatiUtensile read;
  try {
    read.ToolNumber = stream.ReadI32();
    read.SpindleSpeed = stream.ReadI32();
    read.SpindleDir = stream.ReadI32();
    read.FeedRate = stream.ReadF64();
    read.PlungeRate = stream.ReadF64();
    const std::uint8_t coolant = stream.ReadU8();
    const std::int32_t nameLength = stream.ReadI32();
    // Checked before anything is allocated: a damaged length must not ask for more than the file holds.
    if (nameLength > 0 && std::uint64_t(nameLength) + BytesAfterName > stream.Remaining()) InvalidStream();
    if (nameLength > 0) read.ToolName = CutToolName(stream.ReadBytes(std::size_t(nameLength)));
    read.ToolType = stream.ReadI32();
    read.Diameter = stream.ReadF64();
    read.CornerRadius = stream.ReadF64();
    read.Angle = stream.ReadF64();
    read.FlatDiameter = stream.ReadF64();
    read.PassZ = stream.ReadF64();
    read.AsRead.Reserved = stream.ReadBytes(ToolReservedBytes);
    // A direction or type beyond the lists is kept: a later version may know it, and the page shows it
    // as its first item.
    read.Coolant = coolant != 0;
    read.AsRead.Coolant = coolant;
  } catch (const EStreamError&) {
    InvalidStream();
  }
  tool = std::move(read);
}

void WriteTool(TStream& stream, const TDatiUtensile& tool) {
  stream.WriteI32(tool.ToolNumber);
  stream.WriteI32(tool.SpindleSpeed);
  stream.WriteI32(tool.SpindleDir);
  stream.WriteF64(tool.FeedRate);
  stream.WriteF64(tool.PlungeRate);
  stream.WriteU8(FlagByte(tool.Coolant, tool.AsRead.Coolant));
  const std::string name = CutToolName(tool.ToolName);
  stream.WriteI32(static_cast<std::int32_t>(name.size()));
  stream.WriteBytes(name);
  stream.WriteI32(tool.ToolType);
  stream.WriteF64(tool.Diameter);
  stream.WriteF64(tool.CornerRadius);
  stream.WriteF64(tool.Angle);
  stream.WriteF64(tool.FlatDiameter);
  stream.WriteF64(tool.PassZ);
  stream.WriteBytes(tool.AsRead.Reserved.size() == ToolReservedBytes ? tool.AsRead.Reserved
                                                                     : std::string(ToolReservedBytes, '\0'));
}

TToolShapeFields ShapeFieldsFor(std::int32_t toolType) {
  TToolShapeFields fields;
  switch (toolType) {
    case ToolType::Toroidal:
      fields.CornerRadiusShown = true;
      fields.CornerRadiusEditable = true;
      break;
    case ToolType::Ball:
      fields.CornerRadiusShown = true;
      fields.CornerRadiusFromDiameter = true;
      break;
    case ToolType::Conical:
      fields.AngleShown = true;
      break;
    default:
      break;
  }
  return fields;
}

std::string ToolCaption(const TDatiUtensile& tool, std::string_view diameterWord, const TAppConfig& config) {
  std::string name = tool.ToolName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::string size = "(" + std::string(diameterWord) + " " + config.FormatLength(tool.Diameter) + ")";
  return name.empty() ? size : name + " " + size;
}

}  // namespace vorlan

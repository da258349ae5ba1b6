/*
 * Reads and writes tool libraries as an int32 count followed by that many tool records, and finds
 * the library file. Reading checks the count against the bytes left before allocating, and rejects
 * trailing bytes. Saving builds the whole file in memory, then writes it atomically.
 */
#include "machining/ToolLibrary.h"

#include <filesystem>

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

[[noreturn]] void InvalidLibrary() {
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

}  // namespace

TToolList ReadToolLibrary(TStream& stream) {
  std::int32_t count = 0;
  try {
    count = stream.ReadI32();
  } catch (const EStreamError&) {
    InvalidLibrary();
  }
  // Each record needs at least ToolRecordFixedBytes, so a huge count is refused before any
  // allocation.
  if (count < 0 || std::uint64_t(count) > stream.Remaining() / ToolRecordFixedBytes) InvalidLibrary();
  TToolList tools(static_cast<std::size_t>(count));
  for (TDatiUtensile& tool : tools) ReadTool(stream, tool);
  // Leftover bytes mean the count and the records disagree.
  if (stream.Remaining() != 0) InvalidLibrary();
  return tools;
}

void WriteToolLibrary(TStream& stream, const TToolList& tools) {
  stream.WriteI32(static_cast<std::int32_t>(tools.size()));
  for (const TDatiUtensile& tool : tools) WriteTool(stream, tool);
}

TToolList LoadToolLibrary(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::TMode::Read);
  return ReadToolLibrary(file);
}

void SaveToolLibrary(const std::string& fileName, const TToolList& tools) {
  TMemoryStream stream;
  WriteToolLibrary(stream, tools);
  WriteFileAtomically(fileName, stream.Bytes());
}

std::string ToolLibraryPath(const std::string& userFolder, const std::string& toolsLib) {
  const std::filesystem::path path(toolsLib);
  if (path.is_absolute()) return toolsLib;
  // A relative name is taken to be inside the tools folder.
  return (std::filesystem::path(userFolder) / "tools" / path).string();
}

}  // namespace vorlan

#pragma once
// Tool library files (.tlb): the tools a user keeps for reuse, in the user's order. The file is the
// count of tools (int32) followed by that many tool records (see DatiUtensile.h) and nothing else.
// Libraries live in the "tools" folder of the user data folder; the configuration's ToolsLib names the
// current one.

#include <string>
#include <vector>

#include "machining/DatiUtensile.h"

namespace vorlan {

class TStream;

using TToolList = std::vector<TDatiUtensile>;

// Reads a whole library from the stream's position to its end. A negative count, a count the bytes left
// cannot hold, a damaged record or bytes after the last record raise ECADFileNotValid; nothing is
// returned then, so a caller's list stays as it was.
TToolList ReadToolLibrary(TStream& stream);
void WriteToolLibrary(TStream& stream, const TToolList& tools);

// The same on files. Loading raises EStreamError when the file cannot be read and ECADFileNotValid when
// its contents are damaged. Saving writes a temporary file beside the target and renames it over the
// target, so a failure (raised as EStreamError) leaves the previous library whole.
TToolList LoadToolLibrary(const std::string& fileName);
void SaveToolLibrary(const std::string& fileName, const TToolList& tools);

// The library file the configuration means: ToolsLib itself when it is an absolute path, else that
// name in userFolder/tools.
std::string ToolLibraryPath(const std::string& userFolder, const std::string& toolsLib);

}  // namespace vorlan

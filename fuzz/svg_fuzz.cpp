// Fuzz target: any bytes as an SVG file, read, converted and added to a document, and the drawing
// written as a drawing stream. The reader must end on every input, with a drawing or a message, and
// nothing below it may read or write out of bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/SvgImport.h"
#include "files/SvgParser.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  TQZCmp2D document;
  try {
    TSvgPathStorage storage;
    TSvgParser(storage).ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
    AddSvgDrawing(document, ConvertSvg(storage, [](int) {}));
  } catch (const ESvgError&) {
    return 0;
  }
  TMemoryStream stream;
  document.SaveToStream(stream);
  return 0;
}

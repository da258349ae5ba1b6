// Fuzz target: any bytes as a DXF file, imported into a document and into a container, and the
// resulting drawing written as a drawing stream. The reader must end on every input, with a result or
// a message, and nothing below it may read or write out of bounds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/DXF2DImport.h"
#include "model/Container2D.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  // Texts need a registered font to be written.
  static TVectFontRegistry* registry = [] {
    auto* r = new TVectFontRegistry();
    r->RegisterFont(0, std::make_unique<TVectFont>());
    return r;
  }();
  static TFontRegistryScope scope(registry);
  const TVectFont& font = *registry->FontAt(0);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TQZCmp2D document;
  TDXF2DImport importer(std::make_unique<TMemoryStream>(bytes), &document, [](const std::string&) {});
  if (importer.OpenFailed()) return 0;
  importer.SetTextFont(&font);
  importer.ImportIntoDocument();
  TMemoryStream stream;
  document.SaveToStream(stream);
  TDXF2DImport asContainer(std::make_unique<TMemoryStream>(bytes), &document, [](const std::string&) {});
  asContainer.OffsetX = 3;
  asContainer.ImportAsContainer();
  return 0;
}

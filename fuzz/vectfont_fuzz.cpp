// Fuzz target: any bytes as a single-line font file. Reading must end with the font or with the
// reader's documented errors (ECADOutOfBound for a glyph code outside 0-255, EStreamError for a
// truncated record or an impossible count); a font that was read must write a file that reads back to
// the same file, and must lay out a text with every character code.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/JustifiedVectText2D.h"
#include "model/TesrakException.h"
#include "model/VectFont.h"
#include "platform/Stream.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "vectfont_fuzz: %s\n", what);
  std::abort();
}

std::string Save(const vorlan::TVectFont& font) {
  vorlan::TMemoryStream stream;
  font.SaveToStream(stream);
  return stream.TakeBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  TVectFont font;
  TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    font.LoadFromStream(stream);
  } catch (const ECADOutOfBound&) {
    return 0;
  } catch (const EStreamError&) {
    return 0;
  }
  const std::string written = Save(font);
  TVectFont again;
  TMemoryStream readBack(written);
  again.LoadFromStream(readBack);
  if (Save(again) != written) Fault("a font read back writes a different file");

  std::string text;
  for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
  TJustifiedVectText2D layout(0, text, 2.5, MakeRect2D(0, 0, 100, 20), &font);
  layout.TextBox();
  return 0;
}

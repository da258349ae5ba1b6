// Fuzz target: any bytes as a file opened in the G-code editor. The text must save back the very bytes
// it was read from; then the input drives edits (inserts, removals and replacements at positions taken
// from the bytes), find, replace all and the line numbers, and undoing every step must give the bytes
// back, redoing them the edited text again. Each line is coloured as the editor paints it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nc/EditorText.h"
#include "nc/GCodeSyntax.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "edittext_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TEditorText text;
  text.Load(bytes);
  if (text.Save() != bytes) Fault("an unedited text does not save its bytes");
  std::vector<TGCodeSpan> spans;
  for (int l = 0; l < text.LineCount(); ++l) {
    ClassifyGCodeLine(text.Line(l), spans);
    int end = 0;
    for (const TGCodeSpan& s : spans) {
      if (s.Start < end || s.Length <= 0 || s.Start + s.Length > static_cast<int>(text.Line(l).size()))
        Fault("coloured spans overlap or leave the line");
      end = s.Start + s.Length;
    }
  }
  // Edits steered by the bytes themselves.
  int steps = 0;
  for (std::size_t i = 0; i + 3 < size && steps < 40; i += 4, ++steps) {
    const TTextPos a = text.Clamp({data[i + 1] % (text.LineCount() + 1), data[i + 2] % 40});
    const TTextPos b = text.Clamp({a.Line + data[i + 3] % 3, data[i + 3] % 17});
    const std::string piece = bytes.substr(i, data[i] % 7);
    switch (data[i] % 5) {
      case 0:
        text.Insert(a, piece, data[i] & 8);
        break;
      case 1:
        text.Remove(a, b);
        break;
      case 2:
        text.Replace(a, b, piece);
        break;
      case 3:
        text.ReplaceAll(piece.substr(0, 2), piece, {.MatchCase = (data[i] & 16) != 0});
        break;
      default:
        text.AddLineNumbers();
        break;
    }
    TTextPos s, e;
    if (text.Find(piece.substr(0, 1), a, {.Backward = (data[i] & 32) != 0}, s, e) && e < s)
      Fault("a match ends before it starts");
  }
  const std::string edited = text.Save();
  while (text.Undo()) {
  }
  if (text.Save() != bytes) Fault("undoing every edit does not give the bytes back");
  while (text.Redo()) {
  }
  if (text.Save() != edited) Fault("redoing every edit does not give the edited text");
  return 0;
}

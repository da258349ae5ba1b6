#pragma once
// The SVG reader: Expat parses the file into a light element tree, which is then walked in document
// order with the attribute stack of the path storage. Groups ("g", and the "svg" element itself) pass
// their presentation attributes and transforms down; "path", "rect", "circle", "line", "polyline" and
// "polygon" become vertices; "use" draws the element or group it refers to. Nothing inside "defs",
// "clipPath", "mask", "symbol", "marker", "pattern" or an Inkscape flow region is drawn where it
// stands, nor anything with display:none. Other elements are skipped, their children are not.

#include <functional>
#include <string>
#include <string_view>

#include "files/SvgPathStorage.h"

namespace vorlan {

class TSvgParser {
 public:
  explicit TSvgParser(TSvgPathStorage& storage) : Storage(storage) {}

  // Reads the whole file. Raises ESvgError with the reason (and the line where there is one); the
  // storage is then incomplete and must be dropped.
  void Parse(const std::string& fileName);
  void ParseText(std::string_view text);

  // Told the share of the text parsed (0 to 100) between pieces of a megabyte, outside the XML
  // library, so it may raise (ECancelled) to stop a long parse.
  std::function<void(int percent)> OnProgress;

  // Deeper nesting of elements (or of "use" references) is refused.
  static constexpr int MaxDepth = 1024;
  // "use" references may repeat at most this many vertices in all, so that references of references
  // cannot multiply a small file into an endless drawing.
  static constexpr std::size_t MaxInstancedVertices = 1'000'000;

 private:
  TSvgPathStorage& Storage;
};

}  // namespace vorlan

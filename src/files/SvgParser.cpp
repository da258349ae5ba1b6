/*
 * Reads SVG text with Expat into a flat tree of nodes, then walks that tree to feed the path
 * storage. The Expat callbacks only record each element's name, attributes, line and child
 * indices, the first element of each id, and up to 255 bytes of title text. Exceptions are caught
 * inside the callbacks, stored, and the parser is stopped, so that nothing is thrown through
 * Expat; ParseText rethrows them. The walk starts only after the whole text is parsed, so a "use"
 * can refer to an element that comes later in the file.
 */
#include "files/SvgParser.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace vorlan {

namespace {

// One element: Children are indices into TTree::Nodes, and Line is where Expat reported the start
// tag, used in error messages.
struct TNode {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<std::uint32_t> Children;
  std::uint32_t Line = 0;
};

// The element tree as Expat reports it, with the elements that carry an id.
struct TTree {
  // Elements in the order their start tags arrived, so a parent's index is always lower than its
  // children's.
  std::vector<TNode> Nodes;
  // Elements with no open parent, normally only the outer svg element.
  std::vector<std::uint32_t> Roots;
  // try_emplace keeps the first element of a repeated id, so a "use" of a duplicate id draws the
  // earliest one.
  std::unordered_map<std::string, std::uint32_t> ById;
  // Elements whose end tag has not come yet; the back one is the parent of the next start tag.
  std::vector<std::uint32_t> Open;
  // Kept so that the callbacks can ask for the line number and stop the parse.
  XML_Parser Parser = nullptr;
  // Where title text is appended; text is ignored while it is null.
  std::string* Title = nullptr;
  // Counts open elements from a title element inward, so text in elements nested inside a title
  // counts too; 0 outside any title.
  int TitleDepth = 0;
  // The first exception raised in a callback, held until ParseText can rethrow it outside Expat.
  std::exception_ptr Failure;
};

// Title text beyond this many bytes is dropped.
constexpr std::size_t MaxTitleLength = 255;

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& tree = *static_cast<TTree*>(data);
  try {
    // The index is taken before emplace_back, so it is the new node's position.
    const auto index = static_cast<std::uint32_t>(tree.Nodes.size());
    TNode& node = tree.Nodes.emplace_back();
    node.Name = name;
    node.Line = static_cast<std::uint32_t>(XML_GetCurrentLineNumber(tree.Parser));
    // Expat passes attributes as name/value pairs ending with a null name.
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
      node.Attributes.emplace_back(a[0], a[1]);
      if (std::string_view(a[0]) == "id") tree.ById.try_emplace(a[1], index);
    }
    if (tree.Open.empty()) {
      tree.Roots.push_back(index);
    } else {
      tree.Nodes[tree.Open.back()].Children.push_back(index);
    }
    tree.Open.push_back(index);
    // Once a title is open, every nested start tag raises the depth, so the matching end tags
    // bring it back to 0.
    if (std::string_view(name) == "title" || tree.TitleDepth > 0) ++tree.TitleDepth;
  } catch (...) {
    tree.Failure = std::current_exception();
    XML_StopParser(tree.Parser, XML_FALSE);
  }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  auto& tree = *static_cast<TTree*>(data);
  if (!tree.Open.empty()) tree.Open.pop_back();
  if (tree.TitleDepth > 0) --tree.TitleDepth;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto& tree = *static_cast<TTree*>(data);
  if (tree.TitleDepth == 0 || !tree.Title) return;
  try {
    // Expat may deliver text in several pieces, so the room left is measured each time: a title of
    // 250 bytes and a piece of 10 takes only 5.
    const std::size_t room = MaxTitleLength - std::min(MaxTitleLength, tree.Title->size());
    tree.Title->append(text, std::min(room, static_cast<std::size_t>(std::max(length, 0))));
  } catch (...) {
    tree.Failure = std::current_exception();
    XML_StopParser(tree.Parser, XML_FALSE);
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The first attribute with that name, or null when the element has none.
const std::string* Attribute(const TNode& node, std::string_view name) {
  for (const auto& [key, value] : node.Attributes)
    if (key == name) return &value;
  return nullptr;
}

// A length or coordinate attribute: its number, whatever unit follows; 0 when there is none.
double Number(const TNode& node, std::string_view name) {
  const std::string* text = Attribute(node, name);
  if (!text) return 0;
  // Unit text after the number is ignored, so "12px" gives 12; text that does not start with a
  // number gives 0.
  std::string_view rest = Trim(*text);
  double value = 0;
  return ParseSvgNumber(rest, value) ? value : 0;
}

// Calls handle(name, value) for each "name: value" declaration of a style attribute.
template <class F>
void ForEachDeclaration(std::string_view style, F handle) {
  // For "fill: red; stroke:none;" the handler gets ("fill", "red") and ("stroke", "none"); a piece
  // without a colon, such as the empty one after the last semicolon, is skipped.
  while (!style.empty()) {
    const std::size_t end = style.find(';');
    const std::string_view declaration = style.substr(0, end);
    const std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos)
      handle(Trim(declaration.substr(0, colon)), Trim(declaration.substr(colon + 1)));
    if (end == std::string_view::npos) break;
    style.remove_prefix(end + 1);
  }
}

// The display attribute and display declarations in style are checked in attribute order, and a
// later one overrides an earlier, so "display:inline" after "none" shows the element.
bool IsDisplayNone(const TNode& node) {
  bool none = false;
  for (const auto& [key, value] : node.Attributes) {
    if (key == "display") {
      none = Trim(value) == "none";
    } else if (key == "style") {
      ForEachDeclaration(value, [&none](std::string_view name, std::string_view v) {
        if (name == "display") none = v == "none";
      });
    }
  }
  return none;
}

// Elements whose content is drawn only where something refers to it, or never.
bool IsHiddenContainer(std::string_view name) {
  return name == "defs" || name == "clipPath" || name == "mask" || name == "symbol" || name == "marker" ||
         name == "pattern" || name == "flowRegion";
}

bool IsShape(std::string_view name) {
  return name == "path" || name == "rect" || name == "circle" || name == "line" || name == "polyline" ||
         name == "polygon";
}

// An unreadable or non-finite value gives full opacity; 0.5 becomes lround(127.5) = 128.
std::uint8_t Opacity(std::string_view text) {
  double value = 1;
  if (!ParseSvgNumber(text, value) || !std::isfinite(value)) value = 1;
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// Walks the tree in document order, keeping the storage's attribute stack in step with the nesting
// of groups and references.
class TWalker {
 public:
  TWalker(const TTree& tree, TSvgPathStorage& storage) : Tree(tree), Storage(storage) {}

  void Walk(std::uint32_t index, int depth) {
    // The depth is checked before the node is touched, so a deep tree is refused instead of
    // recursing further.
    if (depth > TSvgParser::MaxDepth)
      throw ESvgError(fmt::format("svg: elements nested more than {} deep at line {}", TSvgParser::MaxDepth,
                                  Tree.Nodes[index].Line),
                      true);
    const TNode& node = Tree.Nodes[index];
    // The whole subtree is skipped, children included.
    if (IsDisplayNone(node) || IsHiddenContainer(node.Name)) return;
    if (node.Name == "g" || node.Name == "svg") {
      Group(node, depth);
    } else if (IsShape(node.Name)) {
      Shape(node);
    } else if (node.Name == "use") {
      Use(node, depth);
    } else {
      // Other elements apply none of their own attributes, but their children are still drawn.
      for (std::uint32_t child : node.Children) Walk(child, depth + 1);
    }
  }

 private:
  // Adds the node's line to an ESvgError that has none; an error that already has a line passes
  // unchanged, so the innermost element's line is kept.
  template <class F>
  void AtLine(const TNode& node, F action) {
    try {
      action();
    } catch (const ESvgError& e) {
      if (e.HasLine) throw;
      throw ESvgError(fmt::format("{} at line {}", e.what(), node.Line), true);
    }
  }

  // Fill and stroke keep the alpha already set by an opacity, so "fill-opacity" works whether it
  // comes before or after "fill". Unknown cap or join names leave the inherited value, and a
  // transform is composed into the inherited matrix rather than replacing it.
  void Presentation(std::string_view name, std::string_view value) {
    TSvgAttributes& attr = Storage.CurAttr();
    if (name == "fill") {
      if (value == "none") {
        attr.Fill = false;
      } else {
        const std::uint8_t alpha = attr.FillColor.A;
        attr.FillColor = ParseSvgColor(value);
        attr.FillColor.A = alpha;
        attr.Fill = true;
      }
    } else if (name == "fill-opacity") {
      attr.FillColor.A = Opacity(value);
    } else if (name == "fill-rule") {
      attr.EvenOdd = value == "evenodd";
    } else if (name == "stroke") {
      if (value == "none") {
        attr.Stroke = false;
      } else {
        const std::uint8_t alpha = attr.StrokeColor.A;
        attr.StrokeColor = ParseSvgColor(value);
        attr.StrokeColor.A = alpha;
        attr.Stroke = true;
      }
    } else if (name == "stroke-opacity") {
      attr.StrokeColor.A = Opacity(value);
    } else if (name == "stroke-width") {
      double width = 1;
      if (ParseSvgNumber(value, width)) attr.StrokeWidth = width;
    } else if (name == "stroke-linecap") {
      if (value == "butt") attr.LineCap = TSvgLineCap::Butt;
      if (value == "round") attr.LineCap = TSvgLineCap::Round;
      if (value == "square") attr.LineCap = TSvgLineCap::Square;
    } else if (name == "stroke-linejoin") {
      if (value == "miter") attr.LineJoin = TSvgLineJoin::Miter;
      if (value == "round") attr.LineJoin = TSvgLineJoin::Round;
      if (value == "bevel") attr.LineJoin = TSvgLineJoin::Bevel;
    } else if (name == "stroke-miterlimit") {
      double limit = 4;
      if (ParseSvgNumber(value, limit)) attr.MiterLimit = limit;
    } else if (name == "transform") {
      ParseSvgTransform(value, attr.Transform);
    }
  }

  // The element's presentation attributes and style declarations into the current attributes.
  void Attributes(const TNode& node) {
    for (const auto& [key, value] : node.Attributes) {
      // Style declarations are applied at the style attribute's place among the others, so
      // whichever comes later wins.
      if (key == "style") {
        ForEachDeclaration(value, [this](std::string_view name, std::string_view v) { Presentation(name, v); });
      } else {
        // Attribute values are trimmed here; declaration values are already trimmed by
        // ForEachDeclaration.
        Presentation(key, Trim(value));
      }
    }
  }

  // Children inherit a copy of the group's attributes, and PopAttr drops that copy so nothing the
  // group sets reaches its siblings.
  void Group(const TNode& node, int depth) {
    Storage.PushAttr();
    AtLine(node, [&] { Attributes(node); });
    for (std::uint32_t child : node.Children) Walk(child, depth + 1);
    Storage.PopAttr();
  }

  // BeginPath pushes a copy of the attributes, so the shape's own attributes go into that copy and
  // are recorded and popped by EndPath.
  void Shape(const TNode& node) {
    const std::size_t before = Storage.VertexCount();
    AtLine(node, [&] {
      Storage.BeginPath();
      Attributes(node);
      // Set after Attributes so that nothing in the element can change it.
      Storage.CurAttr().Line = node.Line;
      if (node.Name == "path") {
        // A path without "d" still gets a record, with no vertices.
        if (const std::string* d = Attribute(node, "d")) Storage.ParsePathData(*d);
      } else if (node.Name == "rect") {
        Rect(node);
      } else if (node.Name == "circle") {
        const double r = Number(node, "r");
        // !(r > 0) also refuses a missing radius, which reads as 0, and NaN.
        if (!(r > 0)) throw ESvgError(fmt::format("parse_circle: Invalid radius: {}", r));
        Storage.Circle(Number(node, "cx"), Number(node, "cy"), r);
        Storage.ClosePath();
      } else if (node.Name == "line") {
        Storage.MoveTo(Number(node, "x1"), Number(node, "y1"));
        Storage.LineTo(Number(node, "x2"), Number(node, "y2"));
      } else {
        Poly(node, node.Name == "polygon");
      }
      Storage.EndPath();
    });
    // Only vertices made inside a reference count, and the total runs over the whole walk, so
    // nested references that repeat a shape many times add up to the limit.
    if (InstanceDepth > 0) {
      Instanced += Storage.VertexCount() - before;
      if (Instanced > TSvgParser::MaxInstancedVertices)
        throw ESvgError(fmt::format("use: the references repeat more than {} vertices at line {}",
                                    TSvgParser::MaxInstancedVertices, node.Line),
                        true);
    }
  }

  void Rect(const TNode& node) {
    const double x = Number(node, "x"), y = Number(node, "y");
    const double w = Number(node, "width"), h = Number(node, "height");
    // A zero width or height draws nothing, but the shape still gets an empty record from EndPath.
    if (w == 0 || h == 0) return;
    if (w < 0) throw ESvgError(fmt::format("parse_rect: Invalid width: {}", w));
    if (h < 0) throw ESvgError(fmt::format("parse_rect: Invalid height: {}", h));
    Storage.MoveTo(x, y);
    Storage.LineTo(x + w, y);
    Storage.LineTo(x + w, y + h);
    Storage.LineTo(x, y + h);
    Storage.ClosePath();
  }

  // Commas and whitespace separate the numbers, and reading stops at the first text that is not a
  // number: "0,0 10,0 10,10" gives a move and two lines.
  void Poly(const TNode& node, bool close) {
    const std::string* text = Attribute(node, "points");
    std::string_view points = text ? std::string_view(*text) : std::string_view();
    std::vector<double> numbers;
    for (;;) {
      while (!points.empty() && (std::isspace(static_cast<unsigned char>(points.front())) || points.front() == ','))
        points.remove_prefix(1);
      double value = 0;
      if (!ParseSvgNumber(points, value)) break;
      numbers.push_back(value);
    }
    if (numbers.size() < 2) throw ESvgError("parse_poly: Too few coordinates");
    if (numbers.size() % 2 != 0) throw ESvgError("parse_poly: Odd number of coordinates");
    Storage.MoveTo(numbers[0], numbers[1]);
    for (std::size_t i = 2; i < numbers.size(); i += 2) Storage.LineTo(numbers[i], numbers[i + 1]);
    if (close) Storage.ClosePath();
  }

  void Use(const TNode& node, int depth) {
    const std::string* href = Attribute(node, "href");
    if (!href) href = Attribute(node, "xlink:href");
    if (!href) return;
    const std::string_view reference = Trim(*href);
    if (reference.size() < 2 || reference.front() != '#') return;  // only references into this file
    // Only ids of elements in this tree can be found.
    const auto found = Tree.ById.find(std::string(reference.substr(1)));
    if (found == Tree.ById.end()) return;
    const std::uint32_t target = found->second;
    // A reference to itself or to an element that contains it would never end: it is skipped.
    if (std::find(Active.begin(), Active.end(), target) != Active.end()) return;
    const TNode& element = Tree.Nodes[target];
    // A hidden target draws nothing, and no attributes are pushed.
    if (IsDisplayNone(element)) return;

    Storage.PushAttr();
    AtLine(node, [&] {
      Attributes(node);
      // Premultiplying applies x and y to the points before the reference's own transform and the
      // inherited ones.
      Storage.CurAttr().Transform.premultiply(agg::trans_affine_translation(Number(node, "x"), Number(node, "y")));
    });
    Active.push_back(target);
    ++InstanceDepth;
    // A symbol is drawn through Group directly, so the hidden-container check that Walk makes does
    // not stop it.
    if (element.Name == "symbol" || element.Name == "g" || element.Name == "svg") {
      // Calling Group directly bypasses the depth check in Walk, so it is repeated here.
      if (depth + 1 > TSvgParser::MaxDepth)
        throw ESvgError(
            fmt::format("svg: elements nested more than {} deep at line {}", TSvgParser::MaxDepth, node.Line), true);
      Group(element, depth + 1);
    } else if (IsShape(element.Name) || element.Name == "use") {
      Walk(target, depth + 1);
    }
    --InstanceDepth;
    Active.pop_back();
    Storage.PopAttr();
  }

  const TTree& Tree;
  TSvgPathStorage& Storage;
  std::vector<std::uint32_t> Active;  // the targets of the references being drawn
  int InstanceDepth = 0;
  std::size_t Instanced = 0;
};

}  // namespace

// The file is read whole in 64 KiB blocks; a short read ends the loop, and ferror then tells a
// read error from the end of the file.
void TSvgParser::Parse(const std::string& fileName) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!file) throw ESvgError(fmt::format("Couldn't open file {}", fileName));
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) throw ESvgError(fmt::format("Couldn't open file {}", fileName));
  ParseText(text);
}

void TSvgParser::ParseText(std::string_view text) {
  TTree tree;
  // The title goes straight into the storage.
  tree.Title = &Storage.Title;
  // The parser is freed on every way out, thrown errors included.
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                                  &XML_ParserFree);
  if (!parser) throw ESvgError("Couldn't allocate memory for parser");
  tree.Parser = parser.get();
  XML_SetUserData(parser.get(), &tree);
  XML_SetElementHandler(parser.get(), &StartElement, &EndElement);
  XML_SetCharacterDataHandler(parser.get(), &CharacterData);
  // The text goes in pieces of a megabyte, so that a big file can tell how far it is and be stopped
  // between them (Expat also takes the length as an int).
  constexpr std::size_t Piece = 1u << 20;
  const std::size_t whole = text.size();
  bool done = false;
  while (!done) {
    // Reported before each piece: a 3 MB text reports 0, 33 and 66.
    if (OnProgress && whole > 0) OnProgress(static_cast<int>((whole - text.size()) * 100 / whole));
    const std::size_t piece = std::min(text.size(), Piece);
    // The last piece is marked final, so Expat checks that the document is complete.
    done = piece == text.size();
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(piece), done ? 1 : 0) == XML_STATUS_ERROR) {
      // An exception from a callback takes precedence over the error that Expat reports for the
      // stop.
      if (tree.Failure) std::rethrow_exception(tree.Failure);
      throw ESvgError(fmt::format("{} at line {}", XML_ErrorString(XML_GetErrorCode(parser.get())),
                                  XML_GetCurrentLineNumber(parser.get())),
                      true);
    }
    text.remove_prefix(piece);
  }
  // The tree is complete here, so every id a "use" names is already in ById.
  TWalker walker(tree, Storage);
  for (std::uint32_t root : tree.Roots) walker.Walk(root, 0);
}

}  // namespace vorlan

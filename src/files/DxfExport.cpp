/*
 * Turns a document into the text of an ASCII DXF file of version AC1015. Write first gathers the
 * document's export pieces and resolves their block references into definitions, nested ones
 * first, dropping any that draw nothing or place themselves. It then fixes layer names, allots
 * block-record handles and writes tables, blocks, entities and objects into a body string. The
 * header is written last into a separate string and put in front, because its $HANDSEED must
 * exceed every handle in the body. A report counts layers, blocks and entities by type as they are
 * written.
 */
#include "files/DxfExport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "files/DxfColors.h"
#include "files/ExportGeometry.h"
#include "model/Container2D.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Text in the file is plain ASCII: every other character is written as the \U+XXXX escape that DXF
// readers of every version understand.
std::string EscapeText(std::string_view text) {
  // Control characters become spaces. An é, bytes C3 A9, decodes to 0xE9 and is written \U+00E9;
  // characters beyond U+FFFF, which four hex digits cannot hold, become "?".
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += c < 32 ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence; a byte that starts none stands for itself (Latin-1).
    std::uint32_t code = c;
    std::size_t length = 1;
    if ((c & 0xE0) == 0xC0)
      code = c & 0x1F, length = 2;
    else if ((c & 0xF0) == 0xE0)
      code = c & 0x0F, length = 3;
    else if ((c & 0xF8) == 0xF0)
      code = c & 0x07, length = 4;
    // A lead byte whose continuation bytes are missing or malformed falls back to a one-byte
    // Latin-1 code: a lone E9 before "x" is written \U+00E9, and the "x" is kept.
    bool valid = length > 1 && i + length <= text.size();
    for (std::size_t j = 1; valid && j < length; ++j) {
      const auto next = static_cast<unsigned char>(text[i + j]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) code = c, length = 1;
    out += code > 0xFFFF ? std::string("?") : fmt::format("\\U+{:04X}", code);
    i += length;
  }
  return out;
}

// A table name DXF accepts: the characters it forbids, blanks at the ends and anything beyond ASCII
// become underscores.
std::string SymbolName(std::string_view name) {
  // Works byte by byte, so a letter taking two UTF-8 bytes becomes two underscores. Inner spaces
  // stay and only the ends are trimmed, so " A/B " gives "A_B".
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool bad =
        c < 33 ? c != ' ' : c > 126 || std::string_view("<>/\\\":;?*|=`,").find(ch) != std::string_view::npos;
    out += bad ? '_' : ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out;
}

// Raises ASCII letters only; names are compared through it, so two names differing only in case
// count as a clash.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// One writer serves one call of Write: the pieces, block list, layer names and handle counter it
// fills are not reset.
class TDxfWriter {
 public:
  explicit TDxfWriter(TQZCmp2D& document) : Document(document) {}

  std::string Write(TDxfExportReport& report);

 private:
  struct TBlockEntry {
    std::string Name;
    std::uint64_t RecordHandle = 0;
    std::vector<TExportPiece> Pieces;
  };

  std::uint64_t NewHandle() { return NextHandle++; }
  // Each pair is two lines, the code right-aligned in three columns and then the value: code 0
  // with "SECTION" gives "  0" and "SECTION".
  void Pair(int code, std::string_view value) { fmt::format_to(std::back_inserter(*Out), "{:>3}\n{}\n", code, value); }
  void Pair(int code, double value) {
    // Shortest text that reads back as the same number, in C locale whatever the user's is; minus zero
    // is written as zero.
    fmt::format_to(std::back_inserter(*Out), "{:>3}\n{}\n", code, value == 0 ? 0.0 : value);
  }
  void Int(int code, std::int64_t value) { fmt::format_to(std::back_inserter(*Out), "{:>3}\n{}\n", code, value); }
  void Handle(int code, std::uint64_t handle) {
    fmt::format_to(std::back_inserter(*Out), "{:>3}\n{:X}\n", code, handle);
  }
  // Writes X, Y and a zero Z under code, code+10 and code+20, so Point(11, p) gives groups 11, 21
  // and 31.
  void Point(int code, const TPointXY& p) {
    Pair(code, p.X);
    Pair(code + 10, p.Y);
    Pair(code + 20, 0.0);
  }

  void CollectLayers();
  // Defines the block (and first the blocks it places); false when it draws nothing.
  bool DefineBlock(TSourceBlock2D* block, int depth);
  void CollectInserts(std::vector<TExportPiece>& pieces, int depth);
  void WriteHeader(const std::string& body);
  void WriteTables();
  void WriteBlocks();
  void WriteEntity(const TExportPiece& piece, std::uint64_t owner);
  void EntityStart(std::string_view type, std::uint8_t layer, std::uint64_t owner, std::string_view subclass);
  void Table(std::string_view name, std::uint64_t handle, int count, std::string_view subclass2 = {});
  void Record(std::string_view type, std::uint64_t tableHandle, std::string_view subclass);

  TQZCmp2D& Document;
  std::string* Out = nullptr;
  std::uint64_t NextHandle = 0x20;
  TDxfExportReport* Report = nullptr;
  // Drawing layer -> DXF layer name; the LAYER table lists layers 0 to the last one used, in order, so
  // that a reader that numbers layers by their place in the table puts each on the same layer again.
  std::vector<std::string> LayerNames;
  int LastLayer = 0;
  bool ExtraZeroLayer = false;
  std::vector<TExportPiece> ModelPieces;
  std::unordered_map<const TSourceBlock2D*, int> BlockIndex;  // -1 while being defined or empty
  std::vector<TBlockEntry> Blocks;
  std::set<std::string> BlockNamesUsed;
  std::uint64_t ModelSpaceRecord = 0;
  std::uint64_t PaperSpaceRecord = 0;
};

// Names layers 0 to LastLayer from the document. An empty or clashing name, compared without case,
// becomes LAYER_i, with underscores added until it is free: with layers "Walls" and "walls", layer
// 1 becomes LAYER_1. The 256 slots cover any uint8_t layer of a piece.
void TDxfWriter::CollectLayers() {
  std::set<std::string> used;
  LayerNames.assign(256, std::string());
  bool hasZero = false;
  for (int i = 0; i <= LastLayer; ++i) {
    std::string name = SymbolName(Document.Layers.Item(i).Name());
    if (name.empty() || used.count(Upper(name))) name = fmt::format("LAYER_{}", i);
    while (used.count(Upper(name))) name += "_";
    used.insert(Upper(name));
    hasZero = hasZero || name == "0";
    LayerNames[std::size_t(i)] = name;
  }
  // Every DXF file has a layer "0" (block definitions stand on it); it goes after the drawing's layers.
  ExtraZeroLayer = !hasZero;
}

void TDxfWriter::CollectInserts(std::vector<TExportPiece>& pieces, int depth) {
  // Erases every Insert whose block cannot be defined, so no INSERT names a block missing from the
  // BLOCKS section.
  std::erase_if(pieces, [&](const TExportPiece& piece) {
    return piece.Kind == TExportKind::Insert && !DefineBlock(piece.Block, depth);
  });
}

// A block already met answers from BlockIndex. The -1 entered before recursing makes a block that
// places itself, directly or through others, see false and drop that reference. A failed depth
// check is not recorded, so the same block reached later at a shallower depth can still be
// defined.
bool TDxfWriter::DefineBlock(TSourceBlock2D* block, int depth) {
  if (const auto it = BlockIndex.find(block); it != BlockIndex.end()) return it->second >= 0;
  // A block that places itself, or nests deeper than drawings may, is left out with its references.
  if (depth > MaxNestingDepth) return false;
  BlockIndex[block] = -1;
  std::vector<TExportPiece> pieces;
  BlockPieces(*block, [&pieces](TExportPiece&& piece) { pieces.push_back(std::move(piece)); });
  CollectInserts(pieces, depth + 1);
  // A definition without entities would be dropped by readers, and its references with it: it draws
  // nothing, so neither is written.
  if (pieces.empty()) return false;
  std::string name = SymbolName(block->Name.Text());
  // Names starting with "*" belong to *Model_Space and *Paper_Space. Such names, empty names and
  // clashes all become BLOCKn, with n the number of blocks defined so far.
  if (name.empty() || name.front() == '*' || BlockNamesUsed.count(Upper(name)))
    name = fmt::format("BLOCK{}", Blocks.size());
  while (BlockNamesUsed.count(Upper(name))) name += "_";
  BlockNamesUsed.insert(Upper(name));
  // The index is taken after the nested blocks were pushed, so inner definitions precede the
  // blocks that place them, both in Blocks and in the file.
  BlockIndex[block] = static_cast<int>(Blocks.size());
  Blocks.push_back({name, 0, std::move(pieces)});
  return true;
}

// Starts a table with its own handle, owner 0 and the record count in group 70. Among the calls
// below, only DIMSTYLE passes the second subclass marker.
void TDxfWriter::Table(std::string_view name, std::uint64_t handle, int count, std::string_view subclass2) {
  Pair(0, "TABLE");
  Pair(2, name);
  Handle(5, handle);
  Handle(330, 0);
  Pair(100, "AcDbSymbolTable");
  Int(70, count);
  if (!subclass2.empty()) Pair(100, subclass2);
}

void TDxfWriter::Record(std::string_view type, std::uint64_t tableHandle, std::string_view subclass) {
  Pair(0, type);
  // DIMSTYLE records carry their handle in group 105 rather than 5. Each record takes a fresh
  // handle and points back to its table through group 330.
  Handle(type == "DIMSTYLE" ? 105 : 5, NewHandle());
  Handle(330, tableHandle);
  Pair(100, "AcDbSymbolTableRecord");
  Pair(100, subclass);
}

void TDxfWriter::WriteTables() {
  Pair(0, "SECTION");
  Pair(2, "TABLES");

  std::uint64_t table = NewHandle();
  Table("VPORT", table, 1);
  Record("VPORT", table, "AcDbViewportTableRecord");
  Pair(2, "*Active");
  Int(70, 0);
  TRect2D box{};
  Document.GetExtent(box);
  Pair(10, 0.0);
  Pair(20, 0.0);
  Pair(11, 1.0);
  Pair(21, 1.0);
  // The active viewport centres on the drawing's extent, with a height 10% above the extent's
  // height. An extent from 0 to 100 in Y gives 110; a flat or empty extent gives at least 1.
  Pair(12, (box.Left() + box.Right()) / 2);
  Pair(22, (box.Bottom() + box.Top()) / 2);
  Pair(40, std::max(1.0, (box.Top() - box.Bottom()) * 1.1));
  Pair(41, 1.5);
  Pair(0, "ENDTAB");

  table = NewHandle();
  Table("LTYPE", table, 3);
  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
    Record("LTYPE", table, "AcDbLinetypeTableRecord");
    Pair(2, name);
    Int(70, 0);
    Pair(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
    Int(72, 65);
    Int(73, 0);
    Pair(40, 0.0);
  }
  Pair(0, "ENDTAB");

  table = NewHandle();
  // The count covers layers 0 to LastLayer plus the added "0" layer, and the records follow in
  // that order. Their colours come from NearestDxfColor; the extra "0" layer gets colour 7.
  Table("LAYER", table, LastLayer + 1 + (ExtraZeroLayer ? 1 : 0));
  auto layer = [&](const std::string& name, int color) {
    Record("LAYER", table, "AcDbLayerTableRecord");
    Pair(2, name);
    Int(70, 0);
    Int(62, color);
    Pair(6, "Continuous");
    ++Report->Layers;
  };
  for (int i = 0; i <= LastLayer; ++i)
    layer(LayerNames[std::size_t(i)], NearestDxfColor(Document.Layers.Item(i).Pen.Color));
  if (ExtraZeroLayer) layer("0", 7);
  Pair(0, "ENDTAB");

  table = NewHandle();
  Table("STYLE", table, 1);
  Record("STYLE", table, "AcDbTextStyleTableRecord");
  Pair(2, "Standard");
  Int(70, 0);
  Pair(40, 0.0);
  Pair(41, 1.0);
  Pair(50, 0.0);
  Int(71, 0);
  Pair(42, 2.5);
  Pair(3, "txt");
  Pair(4, "");
  Pair(0, "ENDTAB");

  Table("VIEW", NewHandle(), 0);
  Pair(0, "ENDTAB");
  Table("UCS", NewHandle(), 0);
  Pair(0, "ENDTAB");

  table = NewHandle();
  Table("APPID", table, 1);
  Record("APPID", table, "AcDbRegAppTableRecord");
  Pair(2, "ACAD");
  Int(70, 0);
  Pair(0, "ENDTAB");

  table = NewHandle();
  Table("DIMSTYLE", table, 1, "AcDbDimStyleTable");
  Record("DIMSTYLE", table, "AcDbDimStyleTableRecord");
  Pair(2, "Standard");
  Int(70, 0);
  Pair(0, "ENDTAB");

  table = NewHandle();
  // These record handles were allotted in Write before any writing. BLOCK, ENDBLK and every entity
  // name their owner record through group 330, so the records here must carry the same values.
  Table("BLOCK_RECORD", table, 2 + static_cast<int>(Blocks.size()));
  auto blockRecord = [&](std::string_view name, std::uint64_t handle) {
    Pair(0, "BLOCK_RECORD");
    Handle(5, handle);
    Handle(330, table);
    Pair(100, "AcDbSymbolTableRecord");
    Pair(100, "AcDbBlockTableRecord");
    Pair(2, name);
  };
  blockRecord("*Model_Space", ModelSpaceRecord);
  blockRecord("*Paper_Space", PaperSpaceRecord);
  for (const TBlockEntry& block : Blocks) blockRecord(block.Name, block.RecordHandle);
  Pair(0, "ENDTAB");

  Pair(0, "ENDSEC");
}

void TDxfWriter::WriteBlocks() {
  Pair(0, "SECTION");
  Pair(2, "BLOCKS");
  // Each definition is a BLOCK, with its own handle and owned by its block record, on layer "0"
  // with its base point at the origin. It is followed by its entities, then by an ENDBLK with
  // another handle. Paper space adds group 67 of 1.
  auto block = [&](std::string_view name, std::uint64_t record, bool paper, const std::vector<TExportPiece>* pieces) {
    Pair(0, "BLOCK");
    Handle(5, NewHandle());
    Handle(330, record);
    Pair(100, "AcDbEntity");
    if (paper) Int(67, 1);
    Pair(8, "0");
    Pair(100, "AcDbBlockBegin");
    Pair(2, name);
    Int(70, 0);
    Point(10, {0, 0});
    Pair(3, name);
    Pair(1, "");
    if (pieces)
      for (const TExportPiece& piece : *pieces) WriteEntity(piece, record);
    Pair(0, "ENDBLK");
    Handle(5, NewHandle());
    Handle(330, record);
    Pair(100, "AcDbEntity");
    if (paper) Int(67, 1);
    Pair(8, "0");
    Pair(100, "AcDbBlockEnd");
  };
  // Model and paper space are written empty here. The model's entities go to the ENTITIES section,
  // still owned by the *Model_Space record.
  block("*Model_Space", ModelSpaceRecord, false, nullptr);
  block("*Paper_Space", PaperSpaceRecord, true, nullptr);
  for (const TBlockEntry& entry : Blocks) {
    block(entry.Name, entry.RecordHandle, false, &entry.Pieces);
    ++Report->Blocks;
  }
  Pair(0, "ENDSEC");
}

void TDxfWriter::EntityStart(std::string_view type, std::uint8_t layer, std::uint64_t owner,
                             std::string_view subclass) {
  // Writes the common head of every entity: type, a fresh handle, owner, layer name and subclass.
  // The report counts entities per type here, including those inside block definitions.
  Pair(0, type);
  Handle(5, NewHandle());
  Handle(330, owner);
  Pair(100, "AcDbEntity");
  Pair(8, LayerNames[layer]);
  Pair(100, subclass);
  ++Report->Entities[std::string(type)];
}

void TDxfWriter::WriteEntity(const TExportPiece& piece, std::uint64_t owner) {
  auto degrees = [](double a) {
    double d = std::fmod(RadToDeg(a), 360.0);
    return d < 0 ? d + 360 : d;
  };
  switch (piece.Kind) {
    case TExportKind::Point:
      EntityStart("POINT", piece.Layer, owner, "AcDbPoint");
      Point(10, piece.Points[0]);
      return;
    case TExportKind::Line:
      EntityStart("LINE", piece.Layer, owner, "AcDbLine");
      Point(10, piece.Points[0]);
      Point(11, piece.Points[1]);
      return;
    case TExportKind::Polyline:
      EntityStart("LWPOLYLINE", piece.Layer, owner, "AcDbPolyline");
      // Each vertex gets X and Y only. Group 43 of 0 gives the polyline zero width, and group 70
      // of 1 closes it.
      Int(90, static_cast<std::int64_t>(piece.Points.size()));
      Int(70, piece.Closed ? 1 : 0);
      Pair(43, 0.0);
      for (const TPointXY& p : piece.Points) {
        Pair(10, p.X);
        Pair(20, p.Y);
      }
      return;
    case TExportKind::Conic: {
      const TExportConic& c = piece.Conic;
      TPointXY u = c.U, v = c.V;
      double t1 = c.T1, t2 = c.T2;
      const double det = u.X * v.Y - u.Y * v.X;
      if (!(std::abs(det) > 0) || !std::isfinite(det)) {
        // Squeezed flat by its transform: what it draws is a line there and back.
        TExportPiece flat = piece;
        flat.Kind = TExportKind::Polyline;
        // Only the first part that FlattenPiece returns, at tolerance 1e-6, is written. Fewer than
        // two points leaves a POINT.
        flat.Points = FlattenPiece(piece, 1e-6).front();
        if (flat.Points.size() < 2) flat.Kind = TExportKind::Point;
        WriteEntity(flat, owner);
        return;
      }
      if (det < 0) {
        // Mirrored: the same points with V turned round and the parameter running backwards.
        v = {-v.X, -v.Y};
        // The range (t1, t2) becomes (-t2, -t1), so it still runs upward: (0, pi/2) becomes
        // (-pi/2, 0).
        const double from = -t2;
        t2 = -t1;
        t1 = from;
      }
      // The principal axes: the parameter t0 where the half-diameters are perpendicular.
      const double uu = u.X * u.X + u.Y * u.Y, vv = v.X * v.X + v.Y * v.Y, uv = u.X * v.X + u.Y * v.Y;
      // With U (2, 0) and V (0, 1), uv is 0 and uu - vv is 3, so t0 is 0. That gives a = (2, 0), b
      // = (0, 1), la 2 and lb 1; b is the half-diameter a quarter turn past a.
      const double t0 = 0.5 * std::atan2(2 * uv, uu - vv);
      const TPointXY a{u.X * std::cos(t0) + v.X * std::sin(t0), u.Y * std::cos(t0) + v.Y * std::sin(t0)};
      const TPointXY b{-u.X * std::sin(t0) + v.X * std::cos(t0), -u.Y * std::sin(t0) + v.Y * std::cos(t0)};
      const double la = std::hypot(a.X, a.Y), lb = std::hypot(b.X, b.Y);
      const double s1 = t1 - t0, s2 = t2 - t0;
      // Axes equal within a relative 1e-12 make a circle, whose end angles are a's direction plus
      // s1 and s2, the ends measured from t0. For U (r, 0) and V (0, r), t0 and phi are 0, so the
      // arc spans t1 to t2 in degrees.
      if (std::abs(la - lb) <= 1e-12 * std::max(la, lb)) {
        const double phi = std::atan2(a.Y, a.X);
        if (c.Whole()) {
          EntityStart("CIRCLE", piece.Layer, owner, "AcDbCircle");
          Point(10, c.Centre);
          Pair(40, la);
          return;
        }
        EntityStart("ARC", piece.Layer, owner, "AcDbCircle");
        Point(10, c.Centre);
        Pair(40, la);
        Pair(100, "AcDbArc");
        Pair(50, degrees(phi + s1));
        Pair(51, degrees(phi + s2));
        return;
      }
      // The longer half-diameter goes to group 11 as a vector from the centre, and the minor/major
      // ratio goes to 40: the example above writes (2, 0) and 0.5. When b is longer, its
      // parameters start a quarter turn later, hence the shift of pi/2.
      const bool alongA = la >= lb;
      const TPointXY major = alongA ? a : b;
      const double shift = alongA ? 0 : Pi / 2;
      EntityStart("ELLIPSE", piece.Layer, owner, "AcDbEllipse");
      Point(10, c.Centre);
      Point(11, major);
      Pair(210, 0.0);
      Pair(220, 0.0);
      Pair(230, 1.0);
      Pair(40, alongA ? lb / la : la / lb);
      if (c.Whole()) {
        Pair(41, 0.0);
        Pair(42, TwoPi);
      } else {
        // p1 is brought into [0, 2pi) and p2 keeps the span, wrapping once. For example, s1 of
        // -pi/2 and s2 of pi/2 give a p1 of 3pi/2 and a p2 of 5pi/2, written as pi/2.
        double p1 = std::fmod(s1 - shift, TwoPi);
        if (p1 < 0) p1 += TwoPi;
        double p2 = p1 + (s2 - s1);
        if (p2 > TwoPi) p2 -= TwoPi;
        Pair(41, p1);
        Pair(42, p2);
      }
      return;
    }
    case TExportKind::Spline: {
      const TExportSpline& s = piece.Spline;
      // Weights are written only when some weight differs from 1, which also sets flag 4. Flag 8
      // marks the spline planar, 1 closed and 2 periodic; no fit points are written (74 is 0).
      const bool rational = std::any_of(s.Weights.begin(), s.Weights.end(), [](double w) { return w != 1.0; });
      EntityStart("SPLINE", piece.Layer, owner, "AcDbSpline");
      Pair(210, 0.0);
      Pair(220, 0.0);
      Pair(230, 1.0);
      Int(70, 8 | (s.Closed ? 1 : 0) | (s.Periodic ? 2 : 0) | (rational ? 4 : 0));
      Int(71, s.Degree);
      Int(72, static_cast<std::int64_t>(s.Knots.size()));
      Int(73, static_cast<std::int64_t>(piece.Points.size()));
      Int(74, 0);
      Pair(42, 1e-10);
      Pair(43, 1e-10);
      for (const double k : s.Knots) Pair(40, k);
      if (rational)
        for (const double w : s.Weights) Pair(41, w);
      for (const TPointXY& p : piece.Points) Point(10, p);
      return;
    }
    case TExportKind::Text:
      EntityStart("TEXT", piece.Layer, owner, "AcDbText");
      Point(10, piece.Points[0]);
      Pair(40, piece.Height);
      Pair(1, EscapeText(piece.Text));
      if (piece.Rotation != 0) Pair(50, degrees(piece.Rotation));
      Pair(7, "Standard");
      Pair(100, "AcDbText");
      return;
    case TExportKind::Insert:
      EntityStart("INSERT", piece.Layer, owner, "AcDbBlockReference");
      // at() finds a non-negative index, because CollectInserts has already removed every Insert
      // whose block failed.
      Pair(2, Blocks[std::size_t(BlockIndex.at(piece.Block))].Name);
      Point(10, piece.Points[0]);
      Pair(41, piece.ScaleX);
      Pair(42, piece.ScaleY);
      Pair(43, 1.0);
      if (piece.Rotation != 0) Pair(50, degrees(piece.Rotation));
      return;
  }
}

// Sets the version, code page, millimetre units, metric measurement and extent. It runs after the
// body is complete, so the NextHandle in $HANDSEED is above every handle written.
void TDxfWriter::WriteHeader(const std::string& body) {
  (void)body;
  TRect2D box{};
  Document.GetExtent(box);
  Pair(0, "SECTION");
  Pair(2, "HEADER");
  Pair(9, "$ACADVER");
  Pair(1, "AC1015");
  Pair(9, "$DWGCODEPAGE");
  Pair(3, "ANSI_1252");
  Pair(9, "$INSBASE");
  Point(10, {0, 0});
  Pair(9, "$EXTMIN");
  Point(10, ToPointXY(box.Corner1));
  Pair(9, "$EXTMAX");
  Point(10, ToPointXY(box.Corner2));
  Pair(9, "$INSUNITS");
  Int(70, 4);  // millimetres
  Pair(9, "$MEASUREMENT");
  Int(70, 1);
  Pair(9, "$HANDSEED");
  Handle(5, NextHandle);
  Pair(0, "ENDSEC");
}

std::string TDxfWriter::Write(TDxfExportReport& report) {
  Report = &report;
  DocumentPieces(Document, true, [this](TExportPiece&& piece) { ModelPieces.push_back(std::move(piece)); });
  CollectInserts(ModelPieces, 0);
  // LastLayer is the highest layer any piece uses, in the model or in a block, so each LayerNames
  // lookup in EntityStart finds a named layer.
  for (const TExportPiece& piece : ModelPieces) LastLayer = std::max<int>(LastLayer, piece.Layer);
  for (const TBlockEntry& block : Blocks)
    for (const TExportPiece& piece : block.Pieces) LastLayer = std::max<int>(LastLayer, piece.Layer);
  CollectLayers();
  // The two space records and each block's record get their handles before any text is written,
  // since the tables and blocks refer to them.
  ModelSpaceRecord = NewHandle();
  PaperSpaceRecord = NewHandle();
  for (TBlockEntry& block : Blocks) block.RecordHandle = NewHandle();

  std::string body;
  body.reserve(ModelPieces.size() * 160 + 4096);
  Out = &body;
  WriteTables();
  WriteBlocks();
  Pair(0, "SECTION");
  Pair(2, "ENTITIES");
  for (const TExportPiece& piece : ModelPieces) WriteEntity(piece, ModelSpaceRecord);
  Pair(0, "ENDSEC");
  Pair(0, "SECTION");
  Pair(2, "OBJECTS");
  // OBJECTS holds a root dictionary whose single ACAD_GROUP entry points, through group 350, to an
  // empty group dictionary owned by the root.
  const std::uint64_t root = NewHandle(), groups = NewHandle();
  Pair(0, "DICTIONARY");
  Handle(5, root);
  Handle(330, 0);
  Pair(100, "AcDbDictionary");
  Int(281, 1);
  Pair(3, "ACAD_GROUP");
  Handle(350, groups);
  Pair(0, "DICTIONARY");
  Handle(5, groups);
  Handle(330, root);
  Pair(100, "AcDbDictionary");
  Int(281, 1);
  Pair(0, "ENDSEC");
  Pair(0, "EOF");

  std::string text;
  Out = &text;
  WriteHeader(body);
  text += body;
  return text;
}

}  // namespace

// Finds the palette entry nearest in squared RGB distance, scanning 1 to 255 and keeping the first
// of equals, so pure red gives 1. For a grey, only 8, 9, 250 to 255 and, for white alone, 7 are
// tried. Black therefore gives 250, (51, 51, 51), and white gives 7 rather than 255, as 7 comes
// first at distance 0.
int NearestDxfColor(std::uint32_t color) {
  const TDxfColorTable& table = DXFColorTable();
  // Greys stay grey (black becomes the darkest grey, not a dark red); 7 is shown black on a white
  // background and white on a black one, so only white maps to it.
  const bool grey = RedOf(color) == GreenOf(color) && GreenOf(color) == BlueOf(color);
  int best = 7;
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    if (i == 7 ? color != ColorWhite : grey && i != 8 && i != 9 && i < 250) continue;
    const TColor c = table[std::size_t(i)];
    const long dr = long(RedOf(c)) - RedOf(color), dg = long(GreenOf(c)) - GreenOf(color),
               db = long(BlueOf(c)) - BlueOf(color);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// A caller passing no report gets the counts in a local report that is then dropped.
std::string DxfExportText(TQZCmp2D& document, TDxfExportReport* report) {
  TDxfExportReport local;
  TDxfWriter writer(document);
  std::string text = writer.Write(report ? *report : local);
  return text;
}

// The whole text is built in memory and then handed to WriteFileAtomically in one call; the report
// returns the counts.
TDxfExportReport WriteDxfFile(const std::string& fileName, TQZCmp2D& document) {
  TDxfExportReport report;
  const std::string text = DxfExportText(document, &report);
  WriteFileAtomically(fileName, text);
  return report;
}

}  // namespace vorlan

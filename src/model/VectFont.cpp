/*
 * Builds single-stroke glyphs and fonts, reads and writes them as .fnd records, and keeps the
 * registry that maps indexes to fonts. LoadFromFile pulls the whole file into memory, so
 * LoadFromStream can check every count against the bytes left before reading. Each record becomes
 * a TVectChar through AddStroke and goes into its slot through SetChar. The program registers the
 * main font at index 0 and the folder fonts from 1 on. A TFontRegistryScope publishes one registry
 * through a global pointer and restores the previous one when destroyed, so scopes must end in
 * reverse order of creation.
 */
#include "model/VectFont.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

constexpr std::int32_t EndOfFontCode = -1;
constexpr std::uint64_t StrokeHeaderSize = sizeof(std::uint16_t);
constexpr std::uint64_t GlyphHeaderSize = 2 * sizeof(std::int32_t);

// The byte position in the message locates the damaged record in the file.
[[noreturn]] void Damaged(const TStream& stream, const std::string& what) {
  throw EStreamError(fmt::format("TVectFont.LoadFromStream: {} at byte {}", what, stream.Position()));
}

}  // namespace

TVectChar::TVectChar() : ExtentValue(MakeRect2D(0, 0, 0, 0)) {}

void TVectChar::AddStroke(const std::vector<TPoint2D>& points) {
  // The size is checked before narrowing to uint16_t, so an oversized stroke cannot wrap to a
  // small count.
  if (points.size() > TPointsSet2D::MaxPoints) throw ECADOutOfBound("TVectChar.AddStroke: Vector out of bound");
  auto stroke = std::make_unique<TPointsSet2D>(static_cast<std::uint16_t>(points.size()));
  for (std::uint32_t i = 0; i < points.size(); ++i) stroke->Put(i, points[i]);
  stroke->GrowingEnabled = false;
  // The extent starts at (0,0)-(0,0), so it always holds the origin. A stroke (1,0)-(1,2) gives
  // (0,0)-(1,2).
  if (stroke->Count() > 0) ExtentValue = RectUnion2D(ExtentValue, stroke->Extent());
  const std::int32_t index = StrokeList.Count();
  StrokeList.SetCount(index + 1);
  StrokeList.SetObject(index, std::move(stroke));
}

const TPointsSet2D& TVectChar::Stroke(std::int32_t index) const {
  const TPointsSet2D* stroke = StrokeList.GetObject(index);
  if (!stroke) throw ECADOutOfBound("TVectChar.Stroke: Index out of bounds.");
  return *stroke;
}

const TVectChar& DefaultVectChar() {
  // A constant built once; it holds no program state.
  static const auto bar = [] {
    auto glyph = std::make_unique<TVectChar>();
    glyph->AddStroke({MakePoint2D(0, 0), MakePoint2D(0, 0.8)});
    return glyph;
  }();
  return *bar;
}

TVectFont::TVectFont() : Chars(CharCount) {}

const TVectChar* TVectFont::GetChar(std::int32_t code) const {
  // An out-of-range code gives null, just like an empty slot, instead of raising.
  if (code < 0 || code >= CharCount) return nullptr;
  return Chars.GetObject(code);
}

void TVectFont::SetChar(std::int32_t code, std::unique_ptr<TVectChar> glyph) {
  // The list's own check also refuses negative codes, which the file format must never reach it with.
  if (code < 0 || code >= CharCount) throw ECADOutOfBound("TIndexedObjectList.SetObject: Index out of bounds.");
  delete Chars.GetObject(code);
  Chars.SetObject(code, glyph.release());
}

std::int32_t TVectFont::GlyphCount() const {
  std::int32_t n = 0;
  // The bool adds 0 or 1 for each occupied slot.
  for (std::int32_t code = 0; code < CharCount; ++code) n += Chars.GetObject(code) != nullptr;
  return n;
}

void TVectFont::LoadFromStream(TStream& stream) {
  for (;;) {
    // Each field is checked against Remaining before it is read. A stream that runs out without
    // the -1 record is reported as damaged rather than read past its end.
    if (stream.Remaining() < sizeof(std::int32_t)) Damaged(stream, "Font file ends without its closing record");
    const std::int32_t code = stream.ReadI32();
    if (code == EndOfFontCode) return;
    if (code < 0 || code >= CharCount)
      throw ECADOutOfBound(fmt::format("TVectFont.LoadFromStream: Glyph code {} out of bounds (0-255)", code));
    if (stream.Remaining() < sizeof(std::int32_t)) Damaged(stream, fmt::format("Glyph {} ends early", code));
    const std::int32_t strokeCount = stream.ReadI32();
    // Every stroke needs at least its point count, so a count the bytes left cannot hold is refused
    // before anything is allocated for it.
    if (strokeCount < 0 || std::uint64_t(strokeCount) * StrokeHeaderSize > stream.Remaining())
      Damaged(stream, fmt::format("Glyph {} has an impossible stroke count {}", code, strokeCount));
    auto glyph = std::make_unique<TVectChar>();
    std::vector<TPoint2D> points;
    for (std::int32_t s = 0; s < strokeCount; ++s) {
      if (stream.Remaining() < StrokeHeaderSize) Damaged(stream, fmt::format("Glyph {} ends early", code));
      const std::uint16_t pointCount = stream.ReadU16();
      // At most 65535 points, so the 64-bit product cannot overflow. The points vector is reused
      // from stroke to stroke.
      if (std::uint64_t(pointCount) * sizeof(TPoint2D) > stream.Remaining())
        Damaged(stream, fmt::format("Glyph {}, stroke {} has {} points but the file ends first", code, s, pointCount));
      points.resize(pointCount);
      if (pointCount) stream.Read(points.data(), std::size_t(pointCount) * sizeof(TPoint2D));
      // A stroke without points draws nothing; it is not kept.
      if (pointCount) glyph->AddStroke(points);
    }
    // The glyph is stored only after all its strokes were read. A failure inside a record leaves
    // the earlier glyph of that code in place.
    SetChar(code, std::move(glyph));
  }
}

void TVectFont::SaveToStream(TStream& stream) const {
  for (std::int32_t code = 0; code < CharCount; ++code) {
    const TVectChar* glyph = Chars.GetObject(code);
    // Empty slots are skipped, and codes are written in ascending order. A loaded file with
    // repeated codes is saved with one record per code.
    if (!glyph) continue;
    stream.WriteI32(code);
    stream.WriteI32(glyph->StrokesCount());
    for (std::int32_t s = 0; s < glyph->StrokesCount(); ++s) {
      const TPointsSet2D& stroke = glyph->Stroke(s);
      stream.WriteU16(stroke.Count());
      if (stroke.Count()) stream.Write(stroke.Data(), std::size_t(stroke.Count()) * sizeof(TPoint2D));
    }
  }
  stream.WriteI32(EndOfFontCode);
}

std::unique_ptr<TVectFont> TVectFont::LoadFromFile(const std::string& fileName) {
  TMemoryStream stream(ReadWholeFile(fileName));
  auto font = std::make_unique<TVectFont>();
  try {
    // Only these two exception types are rewrapped. Each keeps its type and gains the file name as
    // a prefix. On an error the partly filled font is dropped.
    font->LoadFromStream(stream);
  } catch (const ECADOutOfBound& e) {
    throw ECADOutOfBound(fmt::format("{}: {}", fileName, e.what()));
  } catch (const EStreamError& e) {
    throw EStreamError(fmt::format("{}: {}", fileName, e.what()));
  }
  return font;
}

void TVectFont::SaveToFile(const std::string& fileName) const {
  TMemoryStream stream;
  SaveToStream(stream);
  // The whole file is built in memory before anything is written.
  WriteFileAtomically(fileName, stream.Bytes());
}

TVectFontRegistry::TVectFontRegistry(TVectFontMessageSink onMessage) : OnMessage(std::move(onMessage)) {}

bool TVectFontRegistry::RegisterFontFromFile(int index, const std::string& fileName) {
  if (index < 0 || index > MaxIndex)
    throw ECADOutOfBound("TesrakRegisterFontFromFile: Out of bound registration index");
  if (Fonts[std::size_t(index)]) throw ECADObjClassNotFound("TesrakRegisterFontFromFile: Font index already allocated");
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; both take the "File
  // not found!" path. The slot is assigned only after the load returns, so a malformed file leaves
  // it empty.
  if (!std::filesystem::is_regular_file(fileName, ec)) {
    ShowMessage("File not found!\r\n" + fileName);
    return false;
  }
  Fonts[std::size_t(index)] = TVectFont::LoadFromFile(fileName);
  return true;
}

void TVectFontRegistry::RegisterFont(int index, std::unique_ptr<TVectFont> font) {
  if (index < 0 || index > MaxIndex)
    throw ECADOutOfBound("TesrakRegisterFontFromFile: Out of bound registration index");
  if (Fonts[std::size_t(index)]) throw ECADObjClassNotFound("TesrakRegisterFontFromFile: Font index already allocated");
  Fonts[std::size_t(index)] = std::move(font);
}

int TVectFontRegistry::FindFontIndex(const TVectFont* font) const {
  // A null font goes straight to the throw. Otherwise slots are searched from 0 upward.
  if (font)
    for (int i = 0; i <= MaxIndex; ++i)
      if (Fonts[std::size_t(i)].get() == font) return i;
  throw ECADObjClassNotFound("TesrakFindFontIndex: Font not found");
}

const TVectFont* TVectFontRegistry::FindFontByIndex(int index) const {
  if (const TVectFont* font = FontAt(index)) return font;
  // An empty or out-of-range index falls back to the default font. The call throws only when that
  // is empty too.
  if (const TVectFont* font = DefaultFont()) return font;
  throw ECADObjClassNotFound("TesrakFindFontByIndex: Font not registered");
}

const TVectFont* TVectFontRegistry::FontAt(int index) const {
  if (index < 0 || index > MaxIndex) return nullptr;
  return Fonts[std::size_t(index)].get();
}

void TVectFontRegistry::ShowMessage(const std::string& text) const {
  // With no sink set, the message is dropped.
  if (OnMessage) OnMessage(text);
}

bool RegisterMainVectFont(TVectFontRegistry& registry, const std::filesystem::path& programDir) {
  return registry.RegisterFontFromFile(0, (programDir / MainVectFontFile).string());
}

namespace {

bool HasFontExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The extension is lower-cased first, so ".FND" matches as well.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".fnd";
}

}  // namespace

std::vector<TSingleLineFontEntry> RegisterSingleLineFonts(TVectFontRegistry& registry,
                                                          const std::filesystem::path& programDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A missing folder sets ec, so the loop never runs and the result is empty.
  for (std::filesystem::directory_iterator it(programDir / SingleLineFontFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && HasFontExtension(it->path())) files.push_back(it->path());
  }
  // Byte order of the names, independent of the locale and of the order the folder lists them in.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });

  std::vector<TSingleLineFontEntry> entries;
  int index = 1;
  for (const auto& file : files) {
    if (index > TVectFontRegistry::MaxIndex) break;
    TSingleLineFontEntry entry{index, file.stem().string(), false};
    // Other exception types pass to the caller. A failed entry still uses its index, so later
    // fonts keep theirs.
    try {
      entry.Registered = registry.RegisterFontFromFile(index, file.string());
    } catch (const ECADOutOfBound& e) {
      registry.ShowMessage(e.what());
    } catch (const EStreamError& e) {
      registry.ShowMessage(e.what());
    }
    entries.push_back(std::move(entry));
    ++index;
  }
  return entries;
}

std::vector<TSingleLineFontEntry> RegisterProgramFonts(TVectFontRegistry& registry,
                                                       const std::filesystem::path& programDir) {
  // Its result is not used. A missing main font is only reported through the sink.
  RegisterMainVectFont(registry, programDir);
  return RegisterSingleLineFonts(registry, programDir);
}

namespace {
// The one program-wide link; the registry itself belongs to whoever installed it.
const TVectFontRegistry* installedRegistry = nullptr;
}  // namespace

const TVectFontRegistry* InstalledFontRegistry() {
  return installedRegistry;
}

TFontRegistryScope::TFontRegistryScope(const TVectFontRegistry* registry) : Previous(installedRegistry) {
  installedRegistry = registry;
}

TFontRegistryScope::~TFontRegistryScope() {
  installedRegistry = Previous;
}

}  // namespace vorlan

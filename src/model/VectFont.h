#pragma once
// Single-stroke vector fonts: glyphs made of open polylines in glyph units (a capital is about 1 high,
// the baseline is y = 0 and x grows to the right from 0), the .fnd file form they are kept in, and the
// registry through which drawings refer to a font by a small index.
//
// The .fnd file is a sequence of little-endian glyph records, closed by a record whose code is -1:
//   I32 code (0-255, -1 ends), I32 stroke count S, then S times: U16 point count N, N x TPoint2D.
// A later record for the same code replaces the earlier glyph.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Geometry2D.h"
#include "model/IndexedObjectList.h"
#include "model/PointsSet2D.h"

namespace vorlan {

class TStream;

// One glyph: its strokes and the box that holds them and the origin.
class TVectChar {
 public:
  TVectChar();

  // Appends an open polyline (at most TPointsSet2D::MaxPoints points) and grows the extent to hold it.
  void AddStroke(const std::vector<TPoint2D>& points);

  std::int32_t StrokesCount() const { return StrokeList.Count(); }
  const TPointsSet2D& Stroke(std::int32_t index) const;
  const TIndexedObjectList<TPointsSet2D>& Strokes() const { return StrokeList; }
  // The union of the strokes' extents, starting from the box (0, 0)-(0, 0).
  const TRect2D& Extent() const { return ExtentValue; }

 private:
  TIndexedObjectList<TPointsSet2D> StrokeList;
  TRect2D ExtentValue;
};

// The glyph drawn for every character a font lacks: a bar from (0, 0) to (0, 0.8).
const TVectChar& DefaultVectChar();

// A font: 256 glyph slots indexed by character code; an empty slot means the font has no glyph there.
class TVectFont {
 public:
  static constexpr std::int32_t CharCount = 256;

  TVectFont();
  TVectFont(const TVectFont&) = delete;
  TVectFont& operator=(const TVectFont&) = delete;

  // The glyph of a character code, or none.
  const TVectChar* GetChar(std::int32_t code) const;
  const TVectChar* GetChar(char c) const { return GetChar(std::int32_t(static_cast<unsigned char>(c))); }
  // Replaces (and frees) the glyph of a code; none empties the slot. Codes outside 0-255 raise
  // ECADOutOfBound.
  void SetChar(std::int32_t code, std::unique_ptr<TVectChar> glyph);
  std::int32_t GlyphCount() const;

  // Reads glyph records up to the closing -1 record into this font. Every count and code is checked
  // against its range and against the bytes left before anything is allocated: a code outside 0-255
  // raises ECADOutOfBound, a truncated record or an impossible count raises EStreamError. On an error
  // the font keeps the glyphs read before it.
  void LoadFromStream(TStream& stream);
  // Writes every glyph in code order and the closing record.
  void SaveToStream(TStream& stream) const;

  // Reads a whole .fnd file; the errors name the file.
  static std::unique_ptr<TVectFont> LoadFromFile(const std::string& fileName);
  // Writes a .fnd file without ever leaving a half-written one behind.
  void SaveToFile(const std::string& fileName) const;

 private:
  TIndexedObjectList<TVectChar> Chars;
};

// Receives the messages the registry and the texts that use it have for the user ("File not found!",
// "Font class not found. Font not assigned"); the shell shows them in a message box.
using TVectFontMessageSink = std::function<void(const std::string&)>;

// The fonts a drawing can name: 513 slots (0 to 512) and a default font that stands in for an empty
// slot. The registry owns its fonts; one instance lives as long as the documents that use it.
class TVectFontRegistry {
 public:
  static constexpr int MaxIndex = 512;

  explicit TVectFontRegistry(TVectFontMessageSink onMessage = {});
  TVectFontRegistry(const TVectFontRegistry&) = delete;
  TVectFontRegistry& operator=(const TVectFontRegistry&) = delete;

  // Reads the file and stores the font at the index. An index outside 0-512 raises ECADOutOfBound, an
  // occupied one ECADObjClassNotFound. A missing file reports "File not found!\r\n" + the name through
  // the message sink, registers nothing and returns false. A malformed file raises (ECADOutOfBound or
  // EStreamError, naming the file) and registers nothing.
  bool RegisterFontFromFile(int index, const std::string& fileName);
  // The same checks for a font already in memory.
  void RegisterFont(int index, std::unique_ptr<TVectFont> font);

  // The first index holding the font; ECADObjClassNotFound when it is not registered here.
  int FindFontIndex(const TVectFont* font) const;
  // The font at the index, or the default font when the slot is empty or the index is outside 0-512;
  // ECADObjClassNotFound when that is none too.
  const TVectFont* FindFontByIndex(int index) const;
  // The font at the index without any stand-in; none when empty or out of range.
  const TVectFont* FontAt(int index) const;
  bool IsRegistered(int index) const { return FontAt(index) != nullptr; }

  // The default font is one of the registered fonts; -1 (or an empty slot) means none.
  void SetDefaultFontIndex(int index) { DefaultIndex = index; }
  const TVectFont* DefaultFont() const { return FontAt(DefaultIndex); }

  void SetMessageSink(TVectFontMessageSink onMessage) { OnMessage = std::move(onMessage); }
  void ShowMessage(const std::string& text) const;

 private:
  std::array<std::unique_ptr<TVectFont>, MaxIndex + 1> Fonts;
  int DefaultIndex = -1;
  TVectFontMessageSink OnMessage;
};

// The registry the program's texts use when none was given to them (texts read from files, texts
// copied from others). The program installs its registry for the run with a TFontRegistryScope; with
// none installed, texts read from files keep their font index and draw as empty boxes.
const TVectFontRegistry* InstalledFontRegistry();

class TFontRegistryScope {
 public:
  explicit TFontRegistryScope(const TVectFontRegistry* registry);
  ~TFontRegistryScope();
  TFontRegistryScope(const TFontRegistryScope&) = delete;
  TFontRegistryScope& operator=(const TFontRegistryScope&) = delete;

 private:
  const TVectFontRegistry* Previous;
};

// The file names the program's fonts live under, relative to the program folder.
inline constexpr const char* MainVectFontFile = "RomanC.fnd";
inline constexpr const char* SingleLineFontFolder = "SFonts";

// A single-line font of the program folder as registered: its index and its name without extension.
struct TSingleLineFontEntry {
  int Index = 0;
  std::string Name;
  bool Registered = false;  // false when the file could not be read (the error went to the sink)
};

// Registers "RomanC.fnd" of the program folder at index 0; false (and the message) when it is missing.
bool RegisterMainVectFont(TVectFontRegistry& registry, const std::filesystem::path& programDir);
// Registers every "SFonts/*.fnd" file of the program folder at 1, 2, ... in sorted file-name order, so
// that the index a drawing stores names the same font on every machine. A file that cannot be read
// keeps its index (the following fonts do not move) and its error goes to the message sink. Files past
// index 512 are left out.
std::vector<TSingleLineFontEntry> RegisterSingleLineFonts(TVectFontRegistry& registry,
                                                          const std::filesystem::path& programDir);
// Both of the above, as the program does at start.
std::vector<TSingleLineFontEntry> RegisterProgramFonts(TVectFontRegistry& registry,
                                                       const std::filesystem::path& programDir);

}  // namespace vorlan

#pragma once
// TrueType (and OpenType) glyph outlines as straight strokes. Fonts are found through fontconfig by
// family and style, or named by their file, and read with FreeType at 1024 units to the em, unhinted;
// curve pieces are flattened into a fixed number of straight steps each.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan {

// A font that cannot be found or read. The message names the family or the file.
class ETrueTypeFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which outline font to use: a family (with an optional style, "Bold", "Italic", ...) looked up among
// the installed fonts, or a font file. A file wins when both are given.
struct TTrueTypeFont {
  std::string Family = "DejaVu Sans";
  std::string Style;
  std::string File;
  int FaceIndex = 0;  // the face within a collection file

  static TTrueTypeFont FromFamily(std::string family, std::string style = {});
  static TTrueTypeFont FromFile(std::string file);
  std::string Describe() const;
};

// The font file of an installed family (and style). The family must match one that is installed: a
// family fontconfig would only stand another font in for raises ETrueTypeFontError.
TTrueTypeFont FindInstalledFont(const std::string& family, const std::string& style = {});
// The families of the installed scalable fonts, sorted and without repeats.
std::vector<std::string> InstalledFontFamilies();

// One straight piece of a glyph outline, in glyph units (Y upwards).
struct TStroke {
  std::int32_t Contour = 0;  // the outline contour it belongs to, from 0
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// An integer box: Left = the least X, Right = the greatest, Top = the least Y, Bottom = the greatest.
struct TStrokeBounds {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TStrokeBounds&) const = default;
};

// The strokes of one glyph, in outline order.
class TStrokeCollection {
 public:
  void Add(const TStroke& stroke) { Strokes.push_back(stroke); }
  std::size_t Count() const { return Strokes.size(); }
  // The stroke at the index, or none outside the range.
  const TStroke* Stroke(std::size_t index) const { return index < Strokes.size() ? &Strokes[index] : nullptr; }
  // The box over every end point; all zeros when there are no strokes.
  TStrokeBounds Bounds() const;
  void Clear() { Strokes.clear(); }
  const std::vector<TStroke>& All() const { return Strokes; }

 private:
  std::vector<TStroke> Strokes;
};

// The points of a quadratic piece from a through control b to c, at t = 1/steps, 2/steps, ... 1 (the
// start is not repeated). The last t is exactly 1 whatever rounding the steps leave.
struct TGlyphPoint {
  double X = 0, Y = 0;
};
std::vector<TGlyphPoint> FlattenQuadratic(TGlyphPoint a, TGlyphPoint b, TGlyphPoint c, int steps);
// The same for a cubic piece with controls b1 and b2.
std::vector<TGlyphPoint> FlattenCubic(TGlyphPoint a, TGlyphPoint b1, TGlyphPoint b2, TGlyphPoint c, int steps);

// Glyph outlines to strokes.
class TTTFConv {
 public:
  static constexpr int UnitsPerEm = 1024;

  TTTFConv();
  virtual ~TTTFConv();
  TTTFConv(const TTTFConv&) = delete;
  TTTFConv& operator=(const TTTFConv&) = delete;

  // Reads the font (a family is looked up first). Raises ETrueTypeFontError with a clear message when
  // it cannot be found or read; the converter then keeps the font it had.
  void SetFont(const TTrueTypeFont& font);
  bool HasFont() const;
  const TTrueTypeFont& Font() const { return FontValue; }

  // Straight pieces per curve piece, 1 to 100; other values are ignored.
  void SetSteps(int steps);
  int Steps() const { return StepsValue; }

  // The glyph of a Unicode code point (8-bit codes are Latin-1) as strokes, or none when there is no
  // font, no glyph, or the glyph has no outline (a blank). Every contour is closed: its last stroke
  // ends where its first begins.
  virtual std::unique_ptr<TStrokeCollection> GlyphStrokes(char32_t code) const;

  // Font metrics in glyph units, for fonts that lack the glyphs the layout measures with: the height of
  // a capital (the cap height, else the ascent) and the width of an average character.
  double CapHeight() const;
  double AverageWidth() const;

 private:
  struct TFace;
  std::unique_ptr<TFace> Face;
  TTrueTypeFont FontValue;
  int StepsValue = 8;
};

// The characters of a UTF-8 text as code points. A byte that does not start a valid UTF-8 sequence
// stands for itself (Latin-1), so texts in the 8-bit form convert as before.
std::u32string DecodeText(const std::string& text);

}  // namespace vorlan

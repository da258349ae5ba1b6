/*
 * Turns outline-font glyphs into straight strokes with integer ends. A font named by family is
 * first resolved to a file through a fontconfig configuration made for that one look-up. SetFont
 * then opens the file with FreeType, chooses a character map and sets a 1024-unit em, and replaces
 * the held face only once every step has worked. GlyphStrokes loads one unhinted glyph and passes
 * its outline through FreeType's decomposer callbacks into a TOutlineWalk, which flattens curves
 * with FlattenQuadratic or FlattenCubic and rounds each piece. The metrics read the OS/2 table
 * with fixed fallbacks, and DecodeText turns UTF-8, or stray Latin-1 bytes, into code points.
 */
#include "files/TTFConv.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace vorlan {

TTrueTypeFont TTrueTypeFont::FromFamily(std::string family, std::string style) {
  TTrueTypeFont font;
  font.Family = std::move(family);
  font.Style = std::move(style);
  return font;
}

TTrueTypeFont TTrueTypeFont::FromFile(std::string file) {
  TTrueTypeFont font;
  // The default family is cleared so the record names only the file.
  font.Family.clear();
  font.File = std::move(file);
  return font;
}

std::string TTrueTypeFont::Describe() const {
  // A file is described in preference to a family, just as SetFont looks a family up only when
  // File is empty.
  if (!File.empty()) return "\"" + File + "\"";
  return "\"" + Family + (Style.empty() ? "" : " " + Style) + "\"";
}

namespace {

// Case-insensitive equality; the four-iterator std::equal is false when the lengths differ, so
// "dejavu sans" matches "DejaVu Sans" but "DejaVu" does not.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The pattern objects fontconfig hands out, freed however a look-up ends.
struct TFcPattern {
  FcPattern* P = nullptr;
  ~TFcPattern() {
    if (P) FcPatternDestroy(P);
  }
};

// A configuration of its own for each look-up, freed with it: the program-wide one would stay
// allocated for the whole run (and is the toolkit's to free).
struct TFcConfig {
  FcConfig* C = nullptr;
  // Because the constructor throws on a null configuration, the destructor only ever runs on one
  // that loaded.
  TFcConfig() : C(FcInitLoadConfigAndFonts()) {
    if (!C) throw ETrueTypeFontError("The installed fonts cannot be listed: fontconfig has no configuration.");
  }
  ~TFcConfig() { FcConfigDestroy(C); }
};

}  // namespace

TTrueTypeFont FindInstalledFont(const std::string& family, const std::string& style) {
  if (family.empty()) throw ETrueTypeFontError("No font family given.");
  TFcConfig config;
  TFcPattern pattern{FcPatternCreate()};
  FcPatternAddString(pattern.P, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty()) FcPatternAddString(pattern.P, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcPatternAddBool(pattern.P, FC_SCALABLE, FcTrue);
  // The configuration substitutions and then the defaults fill in the pattern before FcFontMatch
  // compares fonts against it.
  FcConfigSubstitute(config.C, pattern.P, FcMatchPattern);
  FcDefaultSubstitute(pattern.P);
  FcResult result = FcResultNoMatch;
  TFcPattern match{FcFontMatch(config.C, pattern.P, &result)};
  // One message serves both failures: no match at all, and a match from another family.
  const std::string missing = "The font \"" + family + (style.empty() ? "" : " " + style) + "\" is not installed.";
  if (!match.P) throw ETrueTypeFontError(missing);

  // fontconfig always answers with some font; only a face of the family asked for will do.
  bool familyMatches = false;
  FcChar8* name = nullptr;
  // Every family value of the match is checked, index by index, until fontconfig reports none; any
  // of them matching case-insensitively is enough.
  for (int i = 0; FcPatternGetString(match.P, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (SameName(reinterpret_cast<const char*>(name), family)) familyMatches = true;
  FcChar8* file = nullptr;
  if (!familyMatches || FcPatternGetString(match.P, FC_FILE, 0, &file) != FcResultMatch)
    throw ETrueTypeFontError(missing);

  // The result keeps the family and style as asked, not as fontconfig spells them.
  TTrueTypeFont font = TTrueTypeFont::FromFamily(family, style);
  font.File = reinterpret_cast<const char*>(file);
  int index = 0;
  // A match without an index keeps face 0.
  if (FcPatternGetInteger(match.P, FC_INDEX, 0, &index) == FcResultMatch) font.FaceIndex = index;
  return font;
}

std::vector<std::string> InstalledFontFamilies() {
  TFcConfig config;
  TFcPattern pattern{FcPatternCreate()};
  FcPatternAddBool(pattern.P, FC_SCALABLE, FcTrue);
  // Only the family is requested per font, and the object set is released as soon as the list
  // exists.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config.C, pattern.P, objects);
  FcObjectSetDestroy(objects);
  // A set sorts the names and merges the repeats that come from the several styles of one family.
  std::set<std::string> families;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      // The first family name is the font's own; the others are translations of it.
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
        families.insert(reinterpret_cast<const char*>(name));
    }
    FcFontSetDestroy(set);
  }
  return {families.begin(), families.end()};
}

TStrokeBounds TStrokeCollection::Bounds() const {
  if (Strokes.empty()) return {};
  // The box is seeded from a real point so it never stretches toward 0,0; strokes (10,5)-(30,-2)
  // and (30,-2)-(10,5) give Left 10, Right 30, Top -2, Bottom 5.
  TStrokeBounds b{Strokes[0].X1, Strokes[0].Y1, Strokes[0].X1, Strokes[0].Y1};
  auto grow = [&b](std::int32_t x, std::int32_t y) {
    b.Left = std::min(b.Left, x);
    b.Right = std::max(b.Right, x);
    b.Top = std::min(b.Top, y);
    b.Bottom = std::max(b.Bottom, y);
  };
  for (const TStroke& s : Strokes) {
    grow(s.X1, s.Y1);
    grow(s.X2, s.Y2);
  }
  return b;
}

namespace {

// The parameter values 1/steps, 2/steps, ..., with the last one exactly 1: once t comes within half a
// step of the end it is set to 1 and the walk stops there.
template <typename F>
void ForEachStep(int steps, F&& f) {
  // With steps 3 the walk calls f at 0.333, 0.667 and then at 0.999…, which lies past 1 - 1/6 and
  // so becomes exactly 1; with steps 1 it calls f once at 1. Steps must be at least 1, which both
  // callers ensure.
  const double s = 1.0 / steps;
  for (double t = s;; t += s) {
    if (t > 1 - s / 2) t = 1;
    f(t);
    if (t == 1) break;
  }
}

}  // namespace

std::vector<TGlyphPoint> FlattenQuadratic(TGlyphPoint a, TGlyphPoint b, TGlyphPoint c, int steps) {
  std::vector<TGlyphPoint> points;
  ForEachStep(std::max(steps, 1), [&](double t) {
    // The power form a + t²(a - 2b + c) + t(2b - 2a) equals the Bernstein form; at t = 1 it
    // reduces to c.
    points.push_back({a.X + t * t * (a.X - 2 * b.X + c.X) + t * (2 * b.X - 2 * a.X),
                      a.Y + t * t * (a.Y - 2 * b.Y + c.Y) + t * (2 * b.Y - 2 * a.Y)});
  });
  return points;
}

std::vector<TGlyphPoint> FlattenCubic(TGlyphPoint a, TGlyphPoint b1, TGlyphPoint b2, TGlyphPoint c, int steps) {
  std::vector<TGlyphPoint> points;
  ForEachStep(std::max(steps, 1), [&](double t) {
    const double u = 1 - t;
    // The Bernstein weights sum to 1, and at t = 1 only w3 is nonzero, so the last point is
    // exactly c.
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    points.push_back({w0 * a.X + w1 * b1.X + w2 * b2.X + w3 * c.X, w0 * a.Y + w1 * b1.Y + w2 * b2.Y + w3 * c.Y});
  });
  return points;
}

struct TTTFConv::TFace {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  bool SymbolMap = false;
  ~TFace() {
    // The face is released before the library that created it.
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
  // Glyph units per font unit.
  double Scale() const { return double(UnitsPerEm) / Face->units_per_EM; }
};

TTTFConv::TTTFConv() = default;
TTTFConv::~TTTFConv() = default;

void TTTFConv::SetFont(const TTrueTypeFont& font) {
  TTrueTypeFont found = font.File.empty() ? FindInstalledFont(font.Family, font.Style) : font;
  // The new face is built apart from the held one and moved in only at the end; if any step
  // throws, this local frees it and the previous face and FontValue stay.
  auto face = std::make_unique<TFace>();
  if (FT_Init_FreeType(&face->Library) != 0) throw ETrueTypeFontError("The font engine cannot be started.");
  if (FT_New_Face(face->Library, found.File.c_str(), found.FaceIndex, &face->Face) != 0 || !face->Face)
    throw ETrueTypeFontError("The font file \"" + found.File + "\" cannot be read: it is missing or not a font.");
  if (!FT_IS_SCALABLE(face->Face) || face->Face->units_per_EM == 0)
    throw ETrueTypeFontError("The font file \"" + found.File + "\" holds no outline font.");
  // Glyphs are looked up by Unicode; symbol fonts only have their own map, at 0xF000 and up.
  if (FT_Select_Charmap(face->Face, FT_ENCODING_UNICODE) != 0) {
    // Without a Unicode map a symbol map is tried and marked, so that GlyphStrokes retries at
    // 0xF000 and up; failing that, the first map the font has is used.
    if (FT_Select_Charmap(face->Face, FT_ENCODING_MS_SYMBOL) == 0)
      face->SymbolMap = true;
    else if (face->Face->num_charmaps > 0)
      FT_Set_Charmap(face->Face, face->Face->charmaps[0]);
  }
  // 1024 units to the em: one 26.6 pixel unit per 1/64 glyph unit.
  if (FT_Set_Char_Size(face->Face, 0, FT_F26Dot6(UnitsPerEm) * 64, 72, 72) != 0)
    throw ETrueTypeFontError("The font file \"" + found.File + "\" cannot be scaled.");
  Face = std::move(face);
  FontValue = std::move(found);
}

bool TTTFConv::HasFont() const {
  return Face != nullptr;
}

void TTTFConv::SetSteps(int steps) {
  // Out-of-range values are dropped silently, so the previous value stays.
  if (steps >= 1 && steps <= 100) StepsValue = steps;
}

namespace {

// Collects the outline's pieces as strokes; the current point stays unrounded so that rounding never
// adds up along a contour.
struct TOutlineWalk {
  TStrokeCollection* Strokes = nullptr;
  int Steps = 8;
  // -1 before the first MoveTo, so a Close that comes first adds nothing and the first contour
  // gets 0.
  int Contour = -1;
  TGlyphPoint Start, Current;

  // FreeType reports 26.6 fixed point; at the size SetFont sets, one pixel is one glyph unit, so
  // dividing by 64 gives glyph units.
  static TGlyphPoint P(const FT_Vector* v) { return {v->x / 64.0, v->y / 64.0}; }
  void LineTo(TGlyphPoint p) {
    // Only the ends are rounded. A piece from 10.2 to 10.4 rounds to 10 at both ends and adds no
    // stroke, yet Current still moves to 10.4.
    const auto x1 = std::int32_t(std::lround(Current.X)), y1 = std::int32_t(std::lround(Current.Y));
    const auto x2 = std::int32_t(std::lround(p.X)), y2 = std::int32_t(std::lround(p.Y));
    if (x1 != x2 || y1 != y2) Strokes->Add({Contour, x1, y1, x2, y2});
    Current = p;
  }
  void Close() {
    // This adds the line back to the contour's start, which FreeType does not report itself.
    if (Contour >= 0) LineTo(Start);
  }
};

TOutlineWalk& Walk(void* user) {
  return *static_cast<TOutlineWalk*>(user);
}

int MoveTo(const FT_Vector* to, void* user) {
  TOutlineWalk& w = Walk(user);
  // A new contour first closes the previous one, then takes the next number.
  w.Close();
  ++w.Contour;
  w.Start = w.Current = TOutlineWalk::P(to);
  // Zero tells FT_Outline_Decompose to go on; any other value stops it with an error.
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  Walk(user).LineTo(TOutlineWalk::P(to));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  TOutlineWalk& w = Walk(user);
  // The flattened points leave out the start, which already is Current, so each LineTo continues
  // from the walk's own point.
  for (TGlyphPoint p : FlattenQuadratic(w.Current, TOutlineWalk::P(control), TOutlineWalk::P(to), w.Steps)) w.LineTo(p);
  return 0;
}

// Cubic pieces (most OpenType fonts) are flattened with the same number of steps.
int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  TOutlineWalk& w = Walk(user);
  for (TGlyphPoint p :
       FlattenCubic(w.Current, TOutlineWalk::P(control1), TOutlineWalk::P(control2), TOutlineWalk::P(to), w.Steps))
    w.LineTo(p);
  return 0;
}

}  // namespace

std::unique_ptr<TStrokeCollection> TTTFConv::GlyphStrokes(char32_t code) const {
  if (!Face) return nullptr;
  FT_Face face = Face->Face;
  FT_UInt index = FT_Get_Char_Index(face, code);
  // On a symbol-map font an 8-bit code is retried in its private range, so 'A' (0x41) is looked up
  // at 0xF041.
  if (index == 0 && Face->SymbolMap && code < 0x100) index = FT_Get_Char_Index(face, 0xF000 | code);
  if (index == 0) return nullptr;
  // No hinting keeps the outline free of grid fitting, and NO_BITMAP demands the outline rather
  // than an embedded bitmap.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  // Blanks such as the space have no contours and give null, which callers take as nothing to
  // draw.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours <= 0) return nullptr;

  auto strokes = std::make_unique<TStrokeCollection>();
  TOutlineWalk walk;
  walk.Strokes = strokes.get();
  walk.Steps = StepsValue;
  // Value-initialised, so shift and delta are zero and coordinates come through unchanged.
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk) != 0) return nullptr;
  // The last contour is closed here because no later MoveTo closes it.
  walk.Close();
  // An outline whose pieces all rounded away is treated like a blank.
  if (strokes->Count() == 0) return nullptr;
  return strokes;
}

double TTTFConv::CapHeight() const {
  if (!Face) return 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face->Face, FT_SFNT_OS2));
  // sCapHeight exists only from OS/2 version 2; otherwise the ascender, and failing that 0.7 em
  // (716.8 units).
  if (os2 && os2->version >= 2 && os2->sCapHeight > 0) return os2->sCapHeight * Face->Scale();
  if (Face->Face->ascender > 0) return Face->Face->ascender * Face->Scale();
  return UnitsPerEm * 0.7;
}

double TTTFConv::AverageWidth() const {
  if (!Face) return 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face->Face, FT_SFNT_OS2));
  // Without the table the width is half an em, 512 units.
  if (os2 && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth * Face->Scale();
  return UnitsPerEm * 0.5;
}

std::u32string DecodeText(const std::string& text) {
  std::u32string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // Lead bytes F0–F4 begin four-byte sequences, E0–EF three-byte and C2–DF two-byte; every other
    // byte (ASCII, continuation bytes, C0, C1, F5 and up) gets 0 and is taken alone.
    int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    bool valid = extra > 0;
    if (valid) {
      for (int k = 1; k <= extra; ++k) {
        // A truncated sequence or a byte that is no continuation leaves only the lead byte
        // standing for itself, so "\xC3A" becomes U+00C3 then 'A', while "\xC3\xA9" decodes to
        // (0x03 << 6) | 0x29 = U+00E9.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        code = (code << 6) | (s[i + k] & 0x3F);
      }
    }
    // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8: such bytes stand for themselves.
    if (valid && ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
                  (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (valid) {
      out.push_back(code);
      i += extra + 1;
    } else {
      // A byte taken alone becomes the code of the same value, so 0x80–0xFF map to U+0080–U+00FF.
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace vorlan

#pragma once
// Text drawn with a single-stroke vector font: the text a machining job can cut. Control points P0
// and P1 are opposite corners of the layout frame; the text box is laid out in it by the two
// justifications and drawn glyph stroke by glyph stroke.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Primitive2D.h"

namespace vorlan {

class TVectFont;
class TVectFontRegistry;

// What a justified text takes over from a text of another kind (the text drawn with an operating-system
// font): its characters, height and box flag; the box corners come from the source's control points.
// A text class that can be copied into a justified text derives from this as well.
class TTextContent {
 public:
  virtual ~TTextContent() = default;
  virtual const std::string& ContentText() const = 0;
  virtual double ContentHeight() const = 0;
  virtual bool ContentDrawBox() const = 0;
};

class TJustifiedVectText2D : public TPrimitive2D {
  VORLAN_GRAPHIC_CLASS(TJustifiedVectText2D)
 public:
  static constexpr char CarriageReturn = '\r';
  static constexpr char LineFeed = '\n';

  TJustifiedVectText2D();
  // The registry is where the font is looked up by index when the text is written; without one only a
  // text that was read with its font index can be written.
  TJustifiedVectText2D(std::int32_t id, const std::string& text, double height, const TRect2D& frame,
                       const TVectFont* font, const TVectFontRegistry* fonts = nullptr);

  // A carriage return starts a new line; a line feed directly after it is skipped. Bytes index the
  // font's 256 glyphs. Call UpdateAndNotify after changing a field.
  std::string Text;
  std::uint8_t HJustification = 0;  // 0 left, 1 right, 2 centred (others act as 0)
  std::uint8_t VJustification = 0;  // 0 top, 1 bottom, 2 middle (others act as 0)
  double Height = 0;                // character height in drawing units
  bool DrawBox = false;             // draws the text box outline

  // Extra space after each character and between lines, in units of Height.
  double CharSpace() const { return CharSpaceValue; }
  void SetCharSpace(double value);
  double InterLine() const { return InterLineValue; }
  void SetInterLine(double value);

  // The font (not owned); none draws every character as an empty cell box.
  const TVectFont* Font() const { return FontValue; }
  void SetFont(const TVectFont* font);
  // The registry the font belongs to. Attaching one to a text read without it resolves the stored index.
  const TVectFontRegistry* FontRegistry() const { return Fonts; }
  void SetFontRegistry(const TVectFontRegistry* fonts);
  // The font index the text was read with; it is written back as it was, even when that font is missing
  // here. Cleared when another font is set.
  std::optional<std::int32_t> StoredFontIndex() const { return StoredIndex; }

  // The laid-out text box in object space (drawing units).
  TRect2D TextBox() const;
  // The layout origin: (frame left, frame top minus the text box top).
  TPoint2D BasePoint() const;
  // The box of a text in units of the height, with its own origin at (0, 0): Left 0, Right the widest
  // line, Top 1, Bottom below the last line.
  static TRect2D UnitTextBox(const TVectFont& font, std::string_view text, double charSpace, double interLine);

  // Calls onStroke for every stroke that is drawn, in object space: the box outline first when DrawBox
  // is set (closed), then each glyph stroke (open) with the matrix that places the glyph and the box of
  // the glyph (or of the text) before that matrix.
  using TStrokeSink = std::function<void(const TPoint2D* points, std::size_t count, bool closed,
                                         const TMatrix2D& placement, const TRect2D& extent)>;
  void ForEachStroke(const TStrokeSink& onStroke) const;

  void UpdateExtent() override;
  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 private:
  // The font the layout and drawing use: the text's own, or empty cell boxes when it has none.
  const TVectFont& LayoutFont() const;
  TRect2D Frame() const;
  void ResolveFont();

  double CharSpaceValue = 0.1;
  double InterLineValue = 0.02;
  const TVectFont* FontValue = nullptr;
  const TVectFontRegistry* Fonts = nullptr;
  // The given registry, else the program's installed one.
  const TVectFontRegistry* Registry() const;
  std::optional<std::int32_t> StoredIndex;
};

// The stand-in font of texts whose font is missing: every code but the line breaks is an empty cell box
// 0.6 wide and 1 high; the space has no glyph, as in the program's fonts.
const TVectFont& MissingFontBoxes();

}  // namespace vorlan

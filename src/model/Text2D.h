#pragma once
// Text drawn with a font of the desktop (as opposed to the single-line vector text of machining).
// The font is described by the 60-byte record drawing files store.

#include <array>
#include <string>

#include "model/JustifiedVectText2D.h"
#include "model/Primitive2D.h"
#include "platform/Canvas.h"

namespace vorlan {

// The stored font description: lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight (32-bit),
// lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
// lfPitchAndFamily (bytes) and a 32-character face name; 60 bytes, read and written as stored.
struct TLogFont {
  std::int32_t Height = -11;
  std::int32_t Width = 0;
  std::int32_t Escapement = 0;
  std::int32_t Orientation = 0;
  std::int32_t Weight = 400;
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
  std::uint8_t CharSet = 1;
  std::uint8_t OutPrecision = 0;
  std::uint8_t ClipPrecision = 0;
  std::uint8_t Quality = 0;
  std::uint8_t PitchAndFamily = 0;
  std::array<char, 32> FaceName{};

  std::string Face() const;
  void SetFace(const std::string& face);
};
static_assert(sizeof(TLogFont) == 60);

// The font of a text: its stored description and the canvas font made from it.
class TExtendedFont {
 public:
  // The default interface font described with the face "Small Font".
  TExtendedFont();
  TLogFont LogFont;
  void SetHeight(std::int32_t height) { LogFont.Height = height; }
  void Assign(const TExtendedFont& other) { LogFont = other.LogFont; }
  TFontDesc Desc() const;
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);
};

class TText2D : public TPrimitive2D, public TTextContent {
  VORLAN_GRAPHIC_CLASS(TText2D)
 public:
  const std::string& ContentText() const override { return Text; }
  double ContentHeight() const override { return Height; }
  bool ContentDrawBox() const override { return DrawBox; }

  TText2D() = default;
  TText2D(std::int32_t id, const TRect2D& box, double height, std::string text);

  std::string Text;
  double Height = 0;
  TExtendedFont Font;
  bool DrawBox = false;
  bool RecalcBox = false;  // recompute the box from the rendered text at every draw (not stored)
  std::uint32_t Format = 0;

  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;
};

}  // namespace vorlan

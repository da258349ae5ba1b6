/*
 * Draws text in a desktop font. TLogFont keeps the face name in a fixed 32-character array, and
 * TExtendedFont turns that stored record into the canvas's TFontDesc. TText2D draws its string
 * inside the box of its two control points, sizes the font to the view on every draw and can
 * rewrite the box from the measured text. The stream methods write the text fields after the
 * primitive's own fields, in one order that load and save must share.
 */
#include "model/Text2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/Frame2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TText2D, TPrimitive2D)

std::string TLogFont::Face() const {
  // When the array holds no NUL, all 32 characters are taken.
  const auto end = std::find(FaceName.begin(), FaceName.end(), '\0');
  return std::string(FaceName.begin(), end);
}

void TLogFont::SetFace(const std::string& face) {
  // Zeroing first and copying at most 31 characters keeps a terminator, so a 40-character face is
  // cut to its first 31.
  FaceName.fill('\0');
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), FaceName.size() - 1), FaceName.begin());
}

TExtendedFont::TExtendedFont() {
  LogFont.SetFace("Small Font");
}

TFontDesc TExtendedFont::Desc() const {
  TFontDesc desc;
  desc.Face = LogFont.Face();
  desc.Height = LogFont.Height;
  desc.Weight = LogFont.Weight;
  desc.Italic = LogFont.Italic != 0;
  desc.Underline = LogFont.Underline != 0;
  desc.StrikeOut = LogFont.StrikeOut != 0;
  desc.Escapement = LogFont.Escapement;
  return desc;
}

void TExtendedFont::SaveToStream(TStream& stream) const {
  stream.Write(&LogFont, sizeof LogFont);
}
void TExtendedFont::LoadFromStream(TStream& stream) {
  stream.Read(&LogFont, sizeof LogFont);
}

TText2D::TText2D(std::int32_t id, const TRect2D& box, double height, std::string text)
    : Text(std::move(text)), Height(height) {
  ID = id;
  InitPoints({box.Corner1, box.Corner2}, false);
}

void TText2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& /*clip*/) {
  if (ControlPoints().Count() < 2) return;
  const TMatrix2D m = DrawingMatrix(view);
  // The pixel height is the screen length of (0,0)-(Height,0) under the view. With a view scaling
  // by 2 and Height 5 the points lie 10 apart, so RoundToScreen gets 10.
  const TPoint2D a = NormalizePoint2D(ApplyMatrix2D({0, 0, 1}, view));
  const TPoint2D b = NormalizePoint2D(ApplyMatrix2D({Height, 0, 1}, view));
  const int pixelHeight = RoundToScreen(std::hypot(b.X - a.X, b.Y - a.Y));
  // Height 0 or a collapsed view draws nothing and leaves the canvas font untouched.
  if (pixelHeight <= 0) return;
  TExtendedFont font = Font;
  font.SetHeight(pixelHeight);
  const TFontDesc previous = canvas.Font();
  TFontDesc desc = font.Desc();
  desc.Color = canvas.Pen().Color;
  canvas.SetFont(desc);
  TScreenRect box = RectToScreen(ApplyMatrixRect2D({ControlPoints()[0], ControlPoints()[1]}, m));
  if (RecalcBox) {
    // The measured rectangle is mapped back through the inverse drawing matrix, with Left/Bottom
    // going to corner 0 and Right/Top to corner 1. Notifications stay off across both Puts, so
    // listeners get one Notify for the finished box.
    const TScreenRect measured = canvas.DrawText(box, Text, Format | TextFormat::CalcRect);
    const TMatrix2D inverse = InverseMatrix2D(m);
    TPointsSet2D& points = ControlPoints();
    points.DisableNotifications(true);
    points.Put(0, NormalizePoint2D(ApplyMatrix2D({double(measured.Left), double(measured.Bottom), 1}, inverse)));
    points.Put(1, NormalizePoint2D(ApplyMatrix2D({double(measured.Right), double(measured.Top), 1}, inverse)));
    points.DisableNotifications(false);
    points.Notify();
    box = measured;
  }
  const bool xorPen = canvas.Pen().Mode == TPenMode::Xor;
  // With an XOR pen only the outline is drawn. It repeats its first corner to close.
  if (!xorPen) canvas.DrawText(box, Text, Format);
  if (DrawBox || xorPen) {
    const std::vector<TScreenPoint> outline{{box.Left, box.Top},
                                            {box.Right, box.Top},
                                            {box.Right, box.Bottom},
                                            {box.Left, box.Bottom},
                                            {box.Left, box.Top}};
    canvas.Polyline(outline);
  }
  canvas.SetFont(previous);
}

int TText2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  const int result = TObject2D::PickTest(p, aperture, distance);
  return result == PickInExtent ? PickInside : result;
}

void TText2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  // A TText2D source gives every text field, including RecalcBox. A TFrame2D source gives only its
  // control points. Any other source stops after the base Assign.
  if (const auto* text = dynamic_cast<const TText2D*>(&source)) {
    Text = text->Text;
    Height = text->Height;
    DrawBox = text->DrawBox;
    RecalcBox = text->RecalcBox;
    Format = text->Format;
    Font.Assign(text->Font);
  } else if (!source.Is<TFrame2D>()) {
    return;
  }
  ControlPoints().CopyFrom(static_cast<const TPrimitive2D&>(source).ControlPoints(), 0, 1);
}

void TText2D::LoadFromStream(TStream& stream, const std::string& version) {
  TPrimitive2D::LoadFromStream(stream, version);
  const std::int32_t length = stream.ReadI32();
  // The read order mirrors SaveToStream. A negative length is refused before any text bytes are
  // read.
  if (length < 0) throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  Text = stream.ReadBytes(static_cast<std::size_t>(length));
  Font.LoadFromStream(stream);
  Format = stream.ReadU32();
  DrawBox = stream.ReadBool();
  Height = stream.ReadF64();
}

void TText2D::SaveToStream(TStream& stream) {
  TPrimitive2D::SaveToStream(stream);
  stream.WriteI32(static_cast<std::int32_t>(Text.size()));
  stream.WriteBytes(Text);
  Font.SaveToStream(stream);
  stream.WriteU32(Format);
  stream.WriteBool(DrawBox);
  stream.WriteF64(Height);
}

}  // namespace vorlan

/*
 * Lays out, draws, picks and streams a text written with a single-stroke vector font. UnitTextBox
 * measures the text in units of Height, and TextBox scales that box and places it in the frame of
 * P0 and P1. UpdateExtent, ForEachStroke, Draw and PickTest all build on that box. WalkText and
 * SplitLines break lines by the same rule, so measured and drawn lines agree, and a text without a
 * font is laid out with MissingFontBoxes.
 */
#include "model/JustifiedVectText2D.h"

#include <algorithm>

#include "model/TesrakException.h"
#include "model/VectFont.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TJustifiedVectText2D, TPrimitive2D)

namespace {

// Calls onChar for every character that is drawn and onBreak at every line break: a carriage return,
// together with a line feed directly after it.
template <typename OnChar, typename OnBreak>
void WalkText(std::string_view text, OnChar onChar, OnBreak onBreak) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == TJustifiedVectText2D::CarriageReturn) {
      onBreak();
      // A lone line feed is not a break and reaches onChar like any other byte, so "A\r\nB" gives
      // A, one break, then B.
      if (i + 1 < text.size() && text[i + 1] == TJustifiedVectText2D::LineFeed) ++i;
      continue;
    }
    onChar(c);
  }
}

// Gives one line more than there are breaks, using WalkText's rule: "A\r\nB" gives "A" and "B",
// and "A\r" gives "A" and an empty last line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != TJustifiedVectText2D::CarriageReturn) continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i + 1] == TJustifiedVectText2D::LineFeed) ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(std::min(start, text.size())));
  return lines;
}

constexpr double SpaceBoxWidth = 0.5;  // a space without glyph, in the text box
constexpr double SpaceAdvance = 0.4;   // a space as drawn, whether or not the font has a glyph for it
constexpr double MissingCellWidth = 0.6;

}  // namespace

const TVectFont& MissingFontBoxes() {
  // A constant built once; it holds no program state.
  static const auto font = [] {
    auto boxes = std::make_unique<TVectFont>();
    for (std::int32_t code = 0; code < TVectFont::CharCount; ++code) {
      if (code == ' ' || code == TJustifiedVectText2D::CarriageReturn || code == TJustifiedVectText2D::LineFeed)
        continue;
      auto cell = std::make_unique<TVectChar>();
      // Each cell is one stroke that traces the rectangle from (0, 0) to (0.6, 1) and back to its
      // start.
      cell->AddStroke({MakePoint2D(0, 0), MakePoint2D(MissingCellWidth, 0), MakePoint2D(MissingCellWidth, 1),
                       MakePoint2D(0, 1), MakePoint2D(0, 0)});
      boxes->SetChar(code, std::move(cell));
    }
    return boxes;
  }();
  // The unique_ptr lives in a function-local static, so the font is built on the first call and
  // stays valid for the rest of the program.
  return *font;
}

TJustifiedVectText2D::TJustifiedVectText2D() = default;

TJustifiedVectText2D::TJustifiedVectText2D(std::int32_t id, const std::string& text, double height,
                                           const TRect2D& frame, const TVectFont* font, const TVectFontRegistry* fonts)
    : Text(text), Height(height), FontValue(font), Fonts(fonts) {
  ID = id;
  InitPoints({frame.Corner1, frame.Corner2}, false);
}

void TJustifiedVectText2D::SetCharSpace(double value) {
  CharSpaceValue = value;
  UpdateAndNotify();
}

void TJustifiedVectText2D::SetInterLine(double value) {
  InterLineValue = value;
  UpdateAndNotify();
}

void TJustifiedVectText2D::SetFont(const TVectFont* font) {
  FontValue = font;
  // The stored index named the font read from the stream, so clearing it makes SaveToStream look
  // the new font up in the registry instead.
  StoredIndex.reset();
  UpdateAndNotify();
}

void TJustifiedVectText2D::SetFontRegistry(const TVectFontRegistry* fonts) {
  Fonts = fonts;
  if (!FontValue) {
    ResolveFont();
    UpdateAndNotify();
  }
}

const TVectFontRegistry* TJustifiedVectText2D::Registry() const {
  return Fonts ? Fonts : InstalledFontRegistry();
}

void TJustifiedVectText2D::ResolveFont() {
  const TVectFontRegistry* fonts = Registry();
  // A text that was not read from a stream, or a program with no registry at all, keeps its
  // current font.
  if (!StoredIndex || !fonts) return;
  try {
    FontValue = fonts->FindFontByIndex(*StoredIndex);
  } catch (const ECADObjClassNotFound&) {
    // A failed lookup leaves the text without a font, so it is laid out with MissingFontBoxes,
    // while the stored index is kept for writing back.
    FontValue = nullptr;
    fonts->ShowMessage("Font class not found. Font not assigned");
  }
}

const TVectFont& TJustifiedVectText2D::LayoutFont() const {
  return FontValue ? *FontValue : MissingFontBoxes();
}

// Sums each line's advances in w and keeps its tallest glyph in h. At a break, the line width
// minus its trailing character space goes into widest, and bottom drops by h plus interLine.
// Example with charSpace 0.1, interLine 0.02 and glyphs 0.5 wide spanning 0 to 1: "A\rB" leaves
// bottom at -0.02 after A and returns (0, -1.02, 0.5, 1).
TRect2D TJustifiedVectText2D::UnitTextBox(const TVectFont& font, std::string_view text, double charSpace,
                                          double interLine) {
  double w = 0, h = 0, widest = 0, bottom = 1;
  const double top = 1;
  WalkText(
      text,
      [&](char c) {
        const TVectChar* glyph = font.GetChar(c);
        if (!glyph && c == ' ') {
          w += charSpace + SpaceBoxWidth;
          return;
        }
        // A missing character is drawn as the default bar, so it counts with the bar's height too:
        // otherwise a line of missing characters would have no height and its bars would stand outside
        // the extent (never redrawn, never picked).
        if (!glyph) glyph = &DefaultVectChar();
        w += charSpace + glyph->Extent().Right();
        h = std::max(h, 1 - glyph->Extent().Bottom());
      },
      [&] {
        widest = std::max(widest, w - charSpace);
        bottom -= interLine + h;
        w = 0;
        h = 0;
      });
  // The last line has no break after it, so it is counted here; with a non-negative charSpace an
  // empty text gives the box (0, 1, 0, 1).
  widest = std::max(widest, w - charSpace);
  return MakeRect2D(0, bottom - h, widest, top);
}

TRect2D TJustifiedVectText2D::Frame() const {
  if (ControlPoints().Count() < 2) return MakeRect2D(0, 0, 0, 0);
  return SortRect2D({ControlPoints().Data()[0], ControlPoints().Data()[1]});
}

TRect2D TJustifiedVectText2D::TextBox() const {
  const TRect2D unit = UnitTextBox(LayoutFont(), Text, CharSpaceValue, InterLineValue);
  // The unit box is scaled by Height with its top at Height, so x and y below place the box.
  // Example: a frame from 0 to 10 with a box 4 wide gives x 0 for left, 6 for right and 3 for
  // centred.
  const TRect2D box = MakeRect2D(0, Height * unit.Bottom(), Height * unit.Right(), Height);
  const TRect2D f = Frame();
  const double width = box.Right() - box.Left();
  double x = f.Left();
  if (HJustification == 1)
    x = f.Right() - width;
  else if (HJustification == 2)
    x = (f.Left() + f.Right() - width) / 2;
  // By default the box top meets the frame top, while bottom justification puts the box bottom on
  // the frame bottom.
  double y = f.Top() - box.Top();
  if (VJustification == 1)
    y = f.Bottom() - box.Bottom();
  else if (VJustification == 2)
    y = (f.Top() + f.Bottom()) / 2;
  return MakeRect2D(box.Left() + x, box.Bottom() + y, box.Right() + x, box.Top() + y);
}

TPoint2D TJustifiedVectText2D::BasePoint() const {
  const TRect2D f = Frame();
  return MakePoint2D(f.Left(), f.Top() - Height);
}

void TJustifiedVectText2D::UpdateExtent() {
  BoxValue = BoundingBoxOfTransformed2D(TextBox(), GetModelMatrix());
}

void TJustifiedVectText2D::ForEachStroke(const TStrokeSink& onStroke) const {
  const TVectFont& font = LayoutFont();
  const TRect2D textBox = TextBox();
  if (DrawBox) {
    const TPoint2D corners[4] = {textBox.Corner1, MakePoint2D(textBox.Left(), textBox.Top()), textBox.Corner2,
                                 MakePoint2D(textBox.Right(), textBox.Bottom())};
    onStroke(corners, 4, true, IdentityMatrix2D, textBox);
  }
  // The pen starts one Height below the box top; each glyph, 0 to 1 in its own units, is scaled by
  // Height and moved to the pen.
  TPoint2D pen = MakePoint2D(textBox.Left(), textBox.Top() - Height);
  for (const std::string_view line : SplitLines(Text)) {
    for (const char c : line) {
      // A space is never drawn, even when the font has a glyph for it: the pen moves by (CharSpace
      // + 0.4) × Height, which is 5 units for Height 10 and CharSpace 0.1.
      if (c == ' ') {
        pen.X += Height * (CharSpaceValue + SpaceAdvance);
        continue;
      }
      const TVectChar* glyph = font.GetChar(c);
      if (!glyph) glyph = &DefaultVectChar();
      const TMatrix2D g = ComposeMatrix2D(ScalingMatrix2D(Height, Height), TranslationMatrix2D(pen.X, pen.Y));
      for (std::int32_t s = 0; s < glyph->StrokesCount(); ++s) {
        const TPointsSet2D& stroke = glyph->Stroke(s);
        onStroke(stroke.Data(), stroke.Count(), false, g, glyph->Extent());
      }
      pen.X += Height * (CharSpaceValue + glyph->Extent().Right());
    }
    const TRect2D lineBox = UnitTextBox(font, line, CharSpaceValue, InterLineValue);
    pen.X = textBox.Left();
    pen.Y -= Height * (lineBox.Top() - lineBox.Bottom()) + Height * InterLineValue;
  }
}

void TJustifiedVectText2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& clip) {
  const TMatrix2D m = DrawingMatrix(view);
  ForEachStroke(
      [&](const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& placement, const TRect2D& extent) {
        const TMatrix2D g = ComposeMatrix2D(placement, m);
        // The glyph matrix, or the identity for the box outline, comes before the object's
        // transform and the view; the closed outline skips the touch test.
        const TRect2D worldBox = BoundingBoxOfTransformed2D(extent, g);
        // Glyphs may reach above the text box (accents, brackets), so each is tested for clipping on its own.
        if (closed || RectsTouch2D(worldBox, clip))
          DrawClippedPolyline(canvas, points, count, closed, g, worldBox, clip);
      });
}

int TJustifiedVectText2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  int result = TObject2D::PickTest(p, aperture, distance);
  // A miss or a control-point hit from the base test is final, so only a point inside the inflated
  // extent is tested against the text box.
  if (result != PickInExtent) return result;
  const TRect2D box = TextBox();
  const TPoint2D loop[4] = {box.Corner1, MakePoint2D(box.Left(), box.Top()), box.Corner2,
                            MakePoint2D(box.Right(), box.Bottom())};
  const bool transformed = HasTransform();
  const TMatrix2D toWorld = transformed ? GetModelMatrix() : IdentityMatrix2D;
  double edge = aperture;
  if (PickSegments(loop, 4, true, toWorld, transformed, p, aperture, edge) == PickOnOutline) {
    distance = edge;
    return PickOnOutline;
  }
  if (PointInsideLoop(loop, 4, toWorld, transformed, p)) {
    distance = aperture;
    return PickInside;
  }
  return result;
}

void TJustifiedVectText2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  // A justified source brings every field, including its font, registry and stored index; a
  // TTextContent source brings only text, height and box flag, and the font stays as it was.
  if (const auto* text = dynamic_cast<const TJustifiedVectText2D*>(&source)) {
    Text = text->Text;
    Height = text->Height;
    CharSpaceValue = text->CharSpaceValue;
    InterLineValue = text->InterLineValue;
    DrawBox = text->DrawBox;
    FontValue = text->FontValue;
    Fonts = text->Fonts;
    StoredIndex = text->StoredIndex;
    HJustification = text->HJustification;
    VJustification = text->VJustification;
  } else if (const auto* content = dynamic_cast<const TTextContent*>(&source)) {
    Text = content->ContentText();
    Height = content->ContentHeight();
    DrawBox = content->ContentDrawBox();
  } else {
    return;
  }
  const auto& points = static_cast<const TPrimitive2D&>(source).ControlPoints();
  ControlPoints().GrowingEnabled = true;
  // Growing is on only for the copy, which takes at most the source's first two points (the frame
  // corners); a source with one point gives one.
  if (points.Count() > 0) ControlPoints().CopyFrom(points, 0, std::min<std::uint32_t>(1, points.Count() - 1u));
  ControlPoints().GrowingEnabled = false;
  UpdateAndNotify();
}

void TJustifiedVectText2D::LoadFromStream(TStream& stream, const std::string& version) {
  TPrimitive2D::LoadFromStream(stream, version);
  // After the base fields come the length-prefixed text, the font index, two justification bytes,
  // the box flag, and then height, interline and character space as doubles, in the same order
  // SaveToStream writes them.
  const std::int32_t length = stream.ReadI32();
  if (length < 0) throw EStreamError("Stream read error");
  std::string text = stream.ReadBytes(std::size_t(length));
  const std::int32_t fontIndex = stream.ReadI32();
  const std::uint8_t hJustification = stream.ReadU8();
  const std::uint8_t vJustification = stream.ReadU8();
  const bool drawBox = stream.ReadBool();
  const double height = stream.ReadF64();
  const double interLine = stream.ReadF64();
  const double charSpace = stream.ReadF64();
  // Fields are assigned only after the whole record is read, so a read that throws leaves the
  // text's own fields unchanged.
  Text = std::move(text);
  HJustification = hJustification;
  VJustification = vJustification;
  DrawBox = drawBox;
  Height = height;
  InterLineValue = interLine;
  CharSpaceValue = charSpace;
  // The index is kept as read, whatever it names here: a negative or unknown one is looked up like an
  // empty slot (the default font or none) and written back unchanged.
  StoredIndex = fontIndex;
  FontValue = nullptr;
  ResolveFont();
}

void TJustifiedVectText2D::SaveToStream(TStream& stream) {
  // The index is settled first, so that a text that cannot be written leaves nothing of itself behind.
  std::int32_t fontIndex = 0;
  if (StoredIndex)
    fontIndex = *StoredIndex;
  else if (const TVectFontRegistry* fonts = Registry())
    fontIndex = fonts->FindFontIndex(FontValue);
  else
    throw ECADObjClassNotFound("TesrakFindFontIndex: Font not found");
  TPrimitive2D::SaveToStream(stream);
  stream.WriteI32(static_cast<std::int32_t>(Text.size()));
  stream.WriteBytes(Text);
  stream.WriteI32(fontIndex);
  stream.WriteU8(HJustification);
  stream.WriteU8(VJustification);
  stream.WriteBool(DrawBox);
  stream.WriteF64(Height);
  stream.WriteF64(InterLineValue);
  stream.WriteF64(CharSpaceValue);
}

}  // namespace vorlan

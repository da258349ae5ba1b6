/*
 * Lays out lines of text as 2D polylines gathered in one container, either from an outline font
 * through TTTFConv or from a single-line vector font in a registry. The setters check and store
 * the height, gaps, rotation and curve steps that both converters read. Each converter moves down
 * line by line from the origin and moves a pen along each line by glyph width plus the character
 * gap. It hands every polyline to a TTextBuilder, which applies the single rotation and collects
 * it for the returned container.
 */
#include "files/Testo2Container.h"

#include <cmath>
#include <optional>

#include "model/Container2D.h"
#include "model/Polyline2D.h"
#include "model/VectFont.h"

namespace vorlan {

bool TTesto2Container::SetTextHeight(double value) {
  // NaN, infinities and non-positive heights are refused and leave the old value; the gaps below
  // may be negative.
  if (!std::isfinite(value) || value <= 0) return false;
  TextHeightValue = value;
  return true;
}

bool TTesto2Container::SetCharGap(double value) {
  if (!std::isfinite(value)) return false;
  CharGapValue = value;
  return true;
}

bool TTesto2Container::SetLineGap(double value) {
  if (!std::isfinite(value)) return false;
  LineGapValue = value;
  return true;
}

bool TTesto2Container::SetRotation(double value) {
  if (!std::isfinite(value)) return false;
  RotationValue = value;
  return true;
}

bool TTesto2Container::SetCurveSteps(int value) {
  // The range TTTFConv::SetSteps accepts, so a stored value is never ignored there.
  if (value < 1 || value > 100) return false;
  CurveStepsValue = value;
  return true;
}

// Splits on '\n' and drops one trailing '\r'. There is always at least one line: "" gives {""} and
// "a\n" gives {"a", ""}, and the empty last line still moves the next line down in both
// converters.
std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

namespace {

// Collects the polylines of a text and turns them, all at once, about the origin.
class TTextBuilder {
 public:
  explicit TTextBuilder(double rotationDegrees) {
    // A zero rotation leaves Rotation empty, so points skip the matrix.
    if (rotationDegrees != 0) Rotation = RotationMatrix2D(DegToRad(rotationDegrees));
  }
  void Add(std::vector<TPoint2D> points) {
    // A polyline needs two points; this also drops the empty vector flushed before a glyph's first
    // contour.
    if (points.size() < 2) return;
    if (Rotation)
      for (TPoint2D& p : points) p = NormalizePoint2D(ApplyMatrix2D(p, *Rotation));
    Objects.push_back(std::make_unique<TPolyline2D>(-1, points));
  }
  std::unique_ptr<TContainer2D> Finish() { return std::make_unique<TContainer2D>(-1, std::move(Objects)); }

 private:
  std::optional<TMatrix2D> Rotation;
  std::vector<std::unique_ptr<TObject2D>> Objects;
};

}  // namespace

std::unique_ptr<TContainer2D> TTesto2Container::TrueTypeToContainer(const std::vector<std::string>& lines,
                                                                    const TTrueTypeFont& font) const {
  // Empty input returns before any font is looked up; SetFont's ETrueTypeFontError passes on to
  // the caller.
  if (lines.empty()) return nullptr;
  TTTFConv conv;
  conv.SetFont(font);
  return TrueTypeToContainer(lines, conv);
}

std::unique_ptr<TContainer2D> TTesto2Container::TrueTypeToContainer(const std::vector<std::string>& lines,
                                                                    TTTFConv& conv) const {
  if (lines.empty()) return nullptr;
  // The caller's converter keeps this step count afterwards.
  conv.SetSteps(CurveStepsValue);
  TTextBuilder builder(RotationValue);

  // The capital "A" sets the scale and the ink of "0" the width of a blank; a font without them (a
  // symbol font) takes both from its metrics.
  double k = 0, blankWidth = 0;
  bool measured = false;
  // Measured on the first non-empty line only, so text of empty lines loads no glyph. With a
  // height of 14 and an "A" 700 units high, k is 0.02; a "0" 560 units wide then makes a blank
  // 11.2 wide.
  auto measure = [&] {
    if (measured) return;
    measured = true;
    const auto a = conv.GlyphStrokes(U'A');
    const double h = a ? a->Bounds().Bottom - a->Bounds().Top : 0;
    k = TextHeightValue / (h > 0 ? h : conv.CapHeight());
    const auto zero = conv.GlyphStrokes(U'0');
    blankWidth = zero ? zero->Bounds().Right - zero->Bounds().Left : conv.AverageWidth();
  };

  double x = 0, y = 0;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      measure();
      for (char32_t code : DecodeText(line)) {
        // Space and every control code move the pen by a blank.
        if (code <= 32) {
          x += blankWidth * k + CharGapValue;
          continue;
        }
        const auto glyph = conv.GlyphStrokes(code);
        if (!glyph) continue;  // no outline: nothing drawn, the pen stays
        std::vector<TPoint2D> points;
        std::int32_t contour = -1;
        auto point = [&](std::int32_t gx, std::int32_t gy) { return TPoint2D{gx * k + x, gy * k + y, 1}; };
        for (const TStroke& s : glyph->All()) {
          // A new polyline begins at each change of contour; at the first stroke the empty vector
          // is flushed and ignored.
          if (s.Contour != contour || points.empty()) {
            builder.Add(std::move(points));
            points.clear();
            contour = s.Contour;
            points.push_back(point(s.X1, s.Y1));
          }
          points.push_back(point(s.X2, s.Y2));
        }
        builder.Add(std::move(points));
        const TStrokeBounds b = glyph->Bounds();
        // The pen moves by the glyph's ink width (its stroke bounds) times k, plus the gap.
        x += (b.Right - b.Left) * k + CharGapValue;
      }
      x = 0;
    }
    // Empty lines move down too, so they leave vertical space; the first line sits at y = 0.
    y -= TextHeightValue + LineGapValue;
  }
  return builder.Finish();
}

std::unique_ptr<TContainer2D> TTesto2Container::SingleLineToContainer(const std::vector<std::string>& lines,
                                                                      const TVectFontRegistry& fonts) const {
  if (lines.empty()) return nullptr;
  // A missing font index falls back to the default font; with neither, there is no result.
  const TVectFont* font = fonts.FontAt(SingleLineFontValue);
  if (!font) font = fonts.DefaultFont();
  if (!font) return nullptr;

  TTextBuilder builder(RotationValue);
  // Glyph units are about one capital high: the text height is the scale.
  const double f = TextHeightValue;
  // This layout starts one text height below the origin, while the outline layout starts at 0.
  double y = -TextHeightValue;
  for (const std::string& line : lines) {
    double x = 0;
    for (char32_t code : DecodeText(line)) {
      // Codes at or past CharCount get no glyph and only the default advance of 0.4 text heights.
      const TVectChar* glyph = code < TVectFont::CharCount ? font->GetChar(std::int32_t(code)) : nullptr;
      double advance = 0.4 * f;
      if (glyph) {
        for (std::int32_t n = 0; n < glyph->StrokesCount(); ++n) {
          const TPointsSet2D& stroke = glyph->Stroke(n);
          std::vector<TPoint2D> points;
          for (std::uint32_t i = 0; i < stroke.Count(); ++i) {
            const TPoint2D p = NormalizePoint2D(stroke[i]);
            points.push_back({p.X * f + x, p.Y * f + y, 1});
          }
          builder.Add(std::move(points));
        }
        // A glyph's advance is the X of its extent's second corner, scaled like its points.
        advance = glyph->Extent().Corner2.X * f;
      }
      x += advance + CharGapValue;
    }
    y -= TextHeightValue + LineGapValue;
  }
  return builder.Finish();
}

}  // namespace vorlan

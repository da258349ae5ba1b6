#pragma once
// Lines of text laid out as polylines in a container, from an outline font or from one of the
// program's single-line fonts, with the height, spacing, rotation and curve steps both text panels
// share. The result is placed in the drawing and exploded there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/TTFConv.h"

namespace vorlan {

class TContainer2D;
class TVectFontRegistry;

class TTesto2Container {
 public:
  // The numbers are drawing units (rotation in degrees). A value that is not finite, or a height or
  // curve-step count that is not positive, is refused (false) and the old value stays.
  bool SetTextHeight(double value);
  bool SetCharGap(double value);
  bool SetLineGap(double value);
  bool SetRotation(double value);
  bool SetCurveSteps(int value);
  void SetSingleLineFont(std::int16_t index) { SingleLineFontValue = index; }

  double TextHeight() const { return TextHeightValue; }
  double CharGap() const { return CharGapValue; }
  double LineGap() const { return LineGapValue; }
  double Rotation() const { return RotationValue; }
  int CurveSteps() const { return CurveStepsValue; }
  std::int16_t SingleLineFont() const { return SingleLineFontValue; }

  // The lines in the outline font; none when there are no lines. The first line's baseline is y = 0 and
  // each glyph contour becomes one closed polyline. A font that cannot be read raises
  // ETrueTypeFontError.
  std::unique_ptr<TContainer2D> TrueTypeToContainer(const std::vector<std::string>& lines,
                                                    const TTrueTypeFont& font) const;
  // The same with a converter whose font is already set (its steps are set to CurveSteps).
  std::unique_ptr<TContainer2D> TrueTypeToContainer(const std::vector<std::string>& lines, TTTFConv& conv) const;

  // The lines in the single-line font SingleLineFont of the registry (its default font when that slot
  // is empty); none when there are no lines or no such font. Each glyph stroke becomes an open polyline.
  std::unique_ptr<TContainer2D> SingleLineToContainer(const std::vector<std::string>& lines,
                                                      const TVectFontRegistry& fonts) const;

 private:
  double TextHeightValue = 10.0;
  double CharGapValue = 2.0;
  double LineGapValue = 2.0;
  double RotationValue = 0;
  int CurveStepsValue = 6;
  std::int16_t SingleLineFontValue = 1;
};

// The lines of a typed text: split at line feeds, a carriage return before one dropped.
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace vorlan

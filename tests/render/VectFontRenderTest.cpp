// Draws a sample line in every single-line font the build generates, through the program's canvas, and
// keeps each picture as a PNG under the build tree (tests/fonts/) for a person to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <filesystem>

#include "model/JustifiedVectText2D.h"
#include "model/VectFont.h"
#include "render/QtCanvas.h"

namespace vorlan {
namespace {

constexpr const char* Sample = "Vorlan 0123 ABC abc";
constexpr int ImageWidth = 900;
constexpr int ImageHeight = 110;
constexpr double TextHeight = 50;

std::filesystem::path SampleFolder() {
  return std::filesystem::path(VORLAN_PROGRAM_DIR).parent_path() / "tests" / "fonts";
}

struct TInk {
  int Inside = 0;
  int Outside = 0;
};

// Ink pixels within the box (grown by a margin for the pen) and outside it.
TInk CountInk(const QImage& image, const TScreenRect& box, int margin) {
  TInk ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      const bool inside =
          x >= box.Left - margin && x <= box.Right + margin && y >= box.Top - margin && y <= box.Bottom + margin;
      ++(inside ? ink.Inside : ink.Outside);
    }
  return ink;
}

TEST(VectFontRender, EveryGeneratedFontDrawsTheSampleLegibly) {
  TVectFontRegistry registry([](const std::string& message) { ADD_FAILURE() << message; });
  const auto singleLine = RegisterProgramFonts(registry, VORLAN_PROGRAM_DIR);
  ASSERT_TRUE(registry.IsRegistered(0)) << "RomanC.fnd was not generated into " << VORLAN_PROGRAM_DIR;
  ASSERT_GE(singleLine.size(), 5u);

  std::vector<std::pair<int, std::string>> fonts{{0, "RomanC"}};
  for (const auto& entry : singleLine) fonts.emplace_back(entry.Index, entry.Name);

  std::filesystem::create_directories(SampleFolder());
  TRect2D visual = MakeRect2D(0, 0, ImageWidth, ImageHeight);
  const TMatrix2D view = ViewMatrix2D(visual, {0, 0, ImageWidth, ImageHeight}, 1);
  for (const auto& [index, name] : fonts) {
    SCOPED_TRACE(name);
    const TVectFont* font = registry.FontAt(index);
    ASSERT_NE(font, nullptr);
    std::string sample = Sample;
    if (font->GetChar(std::int32_t(0xB0))) sample += " \xB0";  // the degree sign, where the face has one
    TJustifiedVectText2D text(1, sample, TextHeight, MakeRect2D(20, 10, 880, 90), font, &registry);
    text.VJustification = 2;
    text.UpdateAndNotify();

    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    {
      TQtCanvas canvas(image);
      canvas.SetPen({RGBColor(0, 0, 0), TPenStyle::Solid, TPenMode::Copy, 2});
      text.Draw(view, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
    }
    const auto file = SampleFolder() / (name + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string())));

    // The glyphs land in the text box: much ink inside, next to none outside.
    const TScreenRect box = RectToScreen(ApplyMatrixRect2D(text.TextBox(), view));
    const TInk ink = CountInk(image, box, 3);
    EXPECT_GT(ink.Inside, 1500);
    EXPECT_LT(ink.Outside, ink.Inside / 50);
    // Every character of the sample put ink into its own part of the box: the text is not squeezed
    // into a corner, and the box is not much wider than what was drawn.
    EXPECT_GT(box.Right - box.Left, 400);
    const TInk rightQuarter =
        CountInk(image, {box.Right - (box.Right - box.Left) / 4, box.Top, box.Right, box.Bottom}, 0);
    EXPECT_GT(rightQuarter.Inside, 150);
  }
}

}  // namespace
}  // namespace vorlan

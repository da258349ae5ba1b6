// Light and dark: the drawing view's colours take a dark form that stays readable, the window's palette
// and the icons follow the "Theme" setting, and the setting is kept in the configuration file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "interaction/QZViewport2D.h"
#include "platform/IniFile.h"
#include "shell/main/Icons.h"
#include "shell/main/MainWindow.h"
#include "shell/main/Theme.h"
#include "shell/panels/SettingsPanel.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// Lines must be found on their background: grid and axes, previews, the handles of the selection.
void ExpectReadable(const TViewColours& colours, const char* theme) {
  SCOPED_TRACE(theme);
  EXPECT_GE(ContrastRatio(colours.Grid, colours.Background), 2.0);
  EXPECT_GE(ContrastRatio(colours.Rubber, colours.Background), 2.0);
  EXPECT_GE(ContrastRatio(colours.ControlPoints, colours.Background), 2.0);
  // The axes' arrows and scale are yellow.
  EXPECT_GE(ContrastRatio(ColorYellow, colours.Background), theme[0] == 'd' ? 4.5 : 1.5);
}

TEST(ViewColours, TheDarkFormDiffersAndBothStayReadable) {
  EXPECT_DOUBLE_EQ(ContrastRatio(ColorBlack, ColorWhite), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(ColorSilver, ColorSilver), 1);
  struct TCase {
    TColorRef Background, Grid;
    bool LightReadable;  // the user's own light colours are theirs to choose
  };
  // The defaults, the Reset colours (navy on grey), and a user's light background with a light grid.
  const TCase cases[] = {{MakeColorRef(192, 192, 192), MakeColorRef(128, 128, 128), true},
                         {MakeColorRef(128, 128, 128), MakeColorRef(0, 0, 128), false},
                         {MakeColorRef(255, 255, 255), MakeColorRef(200, 200, 200), false}};
  for (const TCase& c : cases) {
    TAppConfig config("unused.ini", TIniFile());
    config.BackgroundColor = c.Background;
    config.GridColor = c.Grid;
    const TViewColours light = ViewColoursFor(config, false);
    const TViewColours dark = ViewColoursFor(config, true);
    EXPECT_EQ(light.Background, c.Background) << "the light form is the configuration's";
    EXPECT_EQ(light.Grid, c.Grid);
    EXPECT_NE(dark.Background, light.Background);
    EXPECT_LT(ContrastRatio(dark.Background, ColorBlack), ContrastRatio(light.Background, ColorBlack));
    if (c.LightReadable) ExpectReadable(light, "light");
    ExpectReadable(dark, "dark");
  }
  // A dark background the user chose stays, and so does a grid readable on it.
  TAppConfig config("unused.ini", TIniFile());
  config.BackgroundColor = MakeColorRef(0, 0, 64);
  config.GridColor = MakeColorRef(0, 160, 160);
  EXPECT_EQ(ViewColoursFor(config, true).Background, config.BackgroundColor);
  EXPECT_EQ(ViewColoursFor(config, true).Grid, config.GridColor);
}

// The lightness of the darkest and the lightest opaque pixel of an icon drawn at 48 pixels.
std::pair<int, int> IconLightness(const QIcon& icon) {
  const QImage image = icon.pixmap(48, 48).toImage();
  int least = 255, most = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() < 200) continue;
      least = std::min(least, c.lightness());
      most = std::max(most, c.lightness());
    }
  return {least, most};
}

struct Theme : test::TWindowTest {};

TEST_F(Theme, TheSettingSwitchesPaletteViewAndIconsAndIsKept) {
  ShowWindow();
  const TColor lightBackground = window.Viewport().BackGroundColor();
  auto* choice = window.SettingsPanel().findChild<QComboBox*>("cboTheme");
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->count(), 3);
  EXPECT_EQ(choice->itemText(0), "System");
  EXPECT_EQ(choice->itemText(1), "Light");
  EXPECT_EQ(choice->itemText(2), "Dark");
  const QIcon icon = CommandIcon("move");

  window.ShowSettings();
  choice->setCurrentIndex(2);
  EXPECT_EQ(context.Config().Theme, 2);
  EXPECT_TRUE(window.DarkTheme());
  EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
  EXPECT_NE(window.Viewport().BackGroundColor(), lightBackground);
  // The icon's lines are light now: its darkest drawn pixel is lighter than the window behind it.
  EXPECT_GT(IconLightness(icon).first, QApplication::palette().color(QPalette::Window).lightness());

  choice->setCurrentIndex(1);
  EXPECT_FALSE(window.DarkTheme());
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));
  EXPECT_EQ(window.Viewport().BackGroundColor(), lightBackground);
  EXPECT_LT(IconLightness(icon).first, QApplication::palette().color(QPalette::Window).lightness());

  choice->setCurrentIndex(2);
  context.SaveConfig();
  EXPECT_EQ(TAppConfig(context.Config().FileName).Theme, 2);
  choice->setCurrentIndex(0);
  context.SaveConfig();
  EXPECT_EQ(TAppConfig(context.Config().FileName).Theme, 0);
  // System: the desktop's palette comes back (a light one where the tests run).
  EXPECT_FALSE(window.DarkTheme());
}

TEST(ThemedIcons, OnlyTheLineColourChanges) {
  const QByteArray svg = "<svg stroke=\"#2b2f36\"><path stroke=\"#1f78d1\"/><rect fill=\"#2b2f36\"/></svg>";
  EXPECT_EQ(CommandIconSvg(svg, false), svg);
  const QByteArray dark = CommandIconSvg(svg, true);
  EXPECT_EQ(dark.count("#2b2f36"), 0);
  EXPECT_EQ(dark.count("#d6dae0"), 2);
  EXPECT_EQ(dark.count("#1f78d1"), 1);
}

}  // namespace
}  // namespace vorlan

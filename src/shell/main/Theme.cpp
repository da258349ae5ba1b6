/*
 * Works out the colours the drawing view paints with and the application palette for the light and
 * dark themes. Contrast is judged by relative luminance: Channel linearises one 8-bit sRGB
 * channel, Luminance weights the three channels, and ContrastRatio compares two luminances.
 * ViewColoursFor keeps the configured colours for a light window; for a dark one it swaps a light
 * background for a dark one and replaces each colour that falls below the readable ratio. TTheme
 * remembers the palette the application had when it was made, so that choosing System can put it
 * back after a forced light or dark palette.
 */
#include "shell/main/Theme.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

// The dark form's background, and the light forms colours take when they would vanish on it.
constexpr TColor DarkBackground = RGBColor(38, 40, 44);
constexpr TColor DarkGrid = RGBColor(120, 126, 136);
constexpr TColor DarkRubber = RGBColor(255, 96, 96);
constexpr TColor DarkControlPoints = RGBColor(230, 230, 230);
// Below this a line is hard to find on its background.
constexpr double ReadableContrast = 2.0;

double Channel(std::uint8_t value) {
  const double c = value / 255.0;
  // Example: 255 gives 1.0 and 0 gives 0.0; values at or below the 0.03928 threshold take the
  // straight division, brighter ones the power curve.
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) {
  return 0.2126 * Channel(RedOf(c)) + 0.7152 * Channel(GreenOf(c)) + 0.0722 * Channel(BlueOf(c));
}

TColor Readable(TColor colour, TColor background, TColor fallback) {
  return ContrastRatio(colour, background) >= ReadableContrast ? colour : fallback;
}

}  // namespace

double ContrastRatio(TColor a, TColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Adding 0.05 to both keeps pure black from dividing by zero. Example: white on black gives (1 +
  // 0.05) / (0 + 0.05) = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TViewColours ViewColoursFor(const TAppConfig& config, bool dark) {
  // The mask keeps only the low 24 colour bits of the configured values; rubber bands and control
  // points always start as red and black, whatever the configuration holds.
  TViewColours colours{config.BackgroundColor & 0xFFFFFF, config.GridColor & 0xFFFFFF, ColorRed, ColorBlack};
  if (!dark) return colours;
  // A background at least as light as mid grey is the light form's.
  if (Luminance(colours.Background) > 0.18) colours.Background = DarkBackground;
  // Each colour is checked against the background as it stands after the swap above, so a
  // configured white grid on a replaced background stays white.
  colours.Grid = Readable(colours.Grid, colours.Background, DarkGrid);
  colours.Rubber = Readable(colours.Rubber, colours.Background, DarkRubber);
  colours.ControlPoints = Readable(colours.ControlPoints, colours.Background, DarkControlPoints);
  return colours;
}

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette LightPalette() {
  // Without a style, a palette built from one light grey is used.
  return QApplication::style() ? QApplication::style()->standardPalette() : QPalette(QColor(239, 239, 239));
}

QPalette DarkPalette() {
  QPalette p;
  const QColor window(45, 47, 51), base(30, 32, 35), text(225, 227, 230), disabled(128, 132, 138);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, QColor(60, 63, 68));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(55, 58, 63));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(255, 110, 110));
  p.setColor(QPalette::Light, QColor(75, 78, 84));
  p.setColor(QPalette::Midlight, QColor(62, 65, 70));
  p.setColor(QPalette::Mid, QColor(90, 94, 100));
  p.setColor(QPalette::Dark, QColor(25, 26, 28));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Highlight, QColor(42, 110, 190));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(110, 170, 255));
  p.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
  // Disabled text of every kind shares one grey, so greyed-out items look alike on buttons, in
  // fields and in highlights.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
    p.setColor(QPalette::Disabled, role, disabled);
  p.setColor(QPalette::Disabled, QPalette::Button, window);
  return p;
}

// IsDark is set from System, so System must stay declared before IsDark for the palette to be read
// after it is stored.
TTheme::TTheme() : System(QApplication::palette()), IsDark(IsDarkPalette(System)) {}

bool TTheme::Apply(int choice) {
  // Any value other than Light or Dark, including an integer outside the enum, is treated as the
  // desktop's own theme.
  const auto theme = static_cast<TThemeChoice>(choice);
  if (theme != TThemeChoice::Dark && theme != TThemeChoice::Light) {
    // The desktop's own: left alone until a forced one was set, so that it keeps following the desktop.
    if (Forced) QApplication::setPalette(System);
    Forced = false;
    // This reads the application's current palette rather than System, since the desktop's palette
    // may have changed since start-up.
    IsDark = IsDarkPalette(QApplication::palette());
    return IsDark;
  }
  const QPalette palette = theme == TThemeChoice::Dark ? DarkPalette() : LightPalette();
  QApplication::setPalette(palette);
  Forced = true;
  IsDark = IsDarkPalette(palette);
  return IsDark;
}

}  // namespace vorlan

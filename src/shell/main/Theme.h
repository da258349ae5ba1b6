#pragma once
// Light and dark: the window follows the desktop's palette or, as the "Theme" setting asks, a light or a
// dark one of its own; the drawing view's colours and the command icons take a form that stays readable
// on whichever is in use.

#include <QPalette>

#include "platform/AppConfig.h"
#include "platform/Canvas.h"

namespace vorlan {

// The values of the "Theme" setting.
enum class TThemeChoice : int { System = 0, Light = 1, Dark = 2 };

// The colours the drawing view paints with besides the layers' own.
struct TViewColours {
  TColor Background = 0;
  TColor Grid = 0;           // grid and axes
  TColor Rubber = 0;         // previews and rubber bands (drawn XOR on the background)
  TColor ControlPoints = 0;  // the handles of selected objects
  bool operator==(const TViewColours&) const = default;
};

// The contrast ratio of two colours by their relative luminance, from 1 (the same) to 21 (black on white).
double ContrastRatio(TColor a, TColor b);

// Light: the colours as configured. Dark: a configured background that is light gives way to a dark
// one, and a colour that would then (nearly) vanish on the background gets a light form; the colours
// the user chose that stay readable are kept.
TViewColours ViewColoursFor(const TAppConfig& config, bool dark);

// True for a palette whose windows are darker than their text.
bool IsDarkPalette(const QPalette& palette);
QPalette LightPalette();
QPalette DarkPalette();

// The application's palette for the setting: the desktop's own (as it was when the program started)
// for System, else the light or dark one. Returns whether the result is dark.
class TTheme {
 public:
  // Takes the application's palette as the desktop's; make it before any other call changes it.
  TTheme();
  bool Apply(int choice);
  bool Dark() const { return IsDark; }
  const QPalette& SystemPalette() const { return System; }
  // A light or dark palette of ours is set (the desktop's is to come back).
  bool ForcedPalette() const { return Forced; }

 private:
  QPalette System;
  bool IsDark = false;
  bool Forced = false;
};

}  // namespace vorlan

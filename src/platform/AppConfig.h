#pragma once
// The user's settings: units and the number format that goes with them, the geometric tolerances, grid
// and snap steps, colours, language, post-processor, external editor, tool library and the last used
// folders. One object lives for the whole run; the settings panel and the commands change its fields
// directly, and the program writes it back to "vorlan.ini" at exit. The tolerance fields are what
// SystemTol(), ChainTol() and MaxCurveSeg() read once the owner has installed a TToleranceScope on them,
// so the object never moves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/Tolerances.h"

namespace vorlan {

// A colour as the configuration and the drawing store it: red in the low byte, then green, then blue.
using TColorRef = std::uint32_t;

constexpr TColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<TColorRef>(red) | (static_cast<TColorRef>(green) << 8) | (static_cast<TColorRef>(blue) << 16);
}

class TAppConfig {
 public:
  // Reads the file; a missing file or a missing key gives the defaults. Raises EStreamError only when
  // the file exists but cannot be read.
  explicit TAppConfig(std::string fileName);
  // Reads the settings from INI text already in memory; Save still goes to fileName.
  TAppConfig(std::string fileName, const TIniFile& ini);

  TAppConfig(const TAppConfig&) = delete;
  TAppConfig& operator=(const TAppConfig&) = delete;

  // Writes every key into the file, keeping every other section and key the file holds (the toolbar
  // layout, the recent files, anything a later version added), and creates the folder when it is
  // missing. The file is replaced in one step, so a failed save leaves the previous one whole. Raises
  // EStreamError on failure: the caller tells the user.
  void Save() const;
  // Writes every key of the configuration into ini, in the file's order.
  void WriteTo(TIniFile& ini) const;

  void SetUnit(bool isMM);
  bool IsMM() const { return UnitIsMM; }
  void ReapplyUnit() { SetUnit(UnitIsMM); }

  // Lengths as text: NumberFormat ("%0.3f" in millimetres, "%0.4f" in inches) with trailing zeros and
  // then a trailing point removed ("2.500" gives "2.5", "3.000" gives "3").
  std::string FormatLength(double value) const;
  std::string FormatLengthX(double value) const { return "X" + FormatLength(value); }
  std::string FormatLengthY(double value) const { return "Y" + FormatLength(value); }
  // A blank, then the value with trailing zeros removed but the point kept ("3.000" gives " 3.").
  std::string FormatLengthPadded(double value) const;

  TToleranceRefs ToleranceRefs() const { return {&SystemTol, &ChainTol, &MaxCurveSeg}; }

  std::string FileName;
  bool UnitIsMM = true;
  std::string ToolsLib;
  std::string NumberFormat;
  std::string UnitName;
  double SystemTol = DefaultSystemTol;
  double ChainTol = DefaultChainTol;
  int MaxCurveSeg = DefaultMaxCurveSeg;
  double SimulTol = 0.1;
  TColorRef BackgroundColor = MakeColorRef(128, 128, 128);
  TColorRef GridColor = MakeColorRef(0, 0, 128);
  TColorRef DefLayersColor = MakeColorRef(0, 255, 0);
  bool ShowGrid = true;
  double GridX = 10;
  double GridY = 10;
  double SubGridX = 0;  // the grid dialog's last subdivisions; not stored in the file
  double SubGridY = 0;
  bool ShowAxis = true;
  double SnapX = 10;
  double SnapY = 10;
  bool SnapToGrid = false;  // not stored in the file
  bool TbrImagesOnly = true;
  // Where the main window's toolbars and docks were when it closed, as the window encodes it (text
  // without line breaks); empty: the built-in layout, and nothing is written.
  std::string ToolbarLayout;
  std::string SkinName;
  std::string Pst;
  std::string Language;
  bool UseExtEditor = false;
  std::string ExtEditor;
  std::string FilePathGeo;
  std::string FilePathCnc;
  // The machining part of the window (menu, tab, post-processor buttons); off unless the user switched
  // it on in the settings.
  bool Machining = false;
  // The user has picked the post-processor definition (Pst) on the post-processor page. Until then the
  // window asks for one when machining is switched on and before it posts; Pst keeps its default for
  // the command-line tool.
  bool PstChosen = false;
  // The height of contour tabs above the final depth: 1 mm or 0.04 in unless set.
  double TabHeight = 1;
  // The files opened or saved last, newest first (section "MRURF").
  std::vector<std::string> RecentFiles;
  static constexpr std::size_t MaxRecentFiles = 8;
  // Puts fileName first, without a second entry for it, keeping MaxRecentFiles.
  void AddRecentFile(const std::string& fileName);

 private:
  void ReadFrom(const TIniFile& ini);
};

// Formats value with a printf-style format of the form "%[flags][width][.precision]f" (the forms the
// configuration uses), always with "." as decimal separator. Any other format text gives 3 decimals.
std::string FormatNumber(std::string_view format, double value);

}  // namespace vorlan

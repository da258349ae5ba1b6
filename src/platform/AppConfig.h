#pragma once
// The user's settings: units and the number format that goes with them, the geometric tolerances, grid
// and snap steps, colours, language, post-processor, external editor, tool library and the last used
// folders. One object lives for the whole run; the settings panel and the commands change its fields
// directly, and the program writes it back to "vorlan.ini" at exit. Every stored key is one row of
// SettingsTable(): the row gives its section and key, the field, the default, and the control of the
// settings panel that shows it, so reading, writing, the defaults and the panel follow one list. The tolerance fields
// are what SystemTol(), ChainTol() and MaxCurveSeg() read once the owner has installed a TToleranceScope on them, so
// the object never moves.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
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

  // The stored fields take their defaults from SettingsTable() when the file is read.
  std::string FileName;
  bool UnitIsMM = true;
  std::string ToolsLib;
  std::string NumberFormat;
  std::string UnitName;
  double SystemTol = DefaultSystemTol;
  double ChainTol = DefaultChainTol;
  int MaxCurveSeg = DefaultMaxCurveSeg;
  double SimulTol = 0;
  TColorRef BackgroundColor = 0;
  TColorRef GridColor = 0;
  TColorRef DefLayersColor = 0;
  bool ShowGrid = false;
  double GridX = 0;
  double GridY = 0;
  double SubGridX = 0;  // the grid dialog's last subdivisions; not stored in the file
  double SubGridY = 0;
  bool ShowAxis = false;
  double SnapX = 0;
  double SnapY = 0;
  bool SnapToGrid = false;  // not stored in the file
  bool TbrImagesOnly = false;
  // Where the main window's toolbars and docks were when it closed, as the window encodes it (text
  // without line breaks); empty: the built-in layout, and nothing is written.
  std::string ToolbarLayout;
  std::string SkinName;
  // The window's palette: 0 the desktop's, 1 light, 2 dark (TThemeChoice); other values count as 0.
  int Theme = 0;
  std::string Pst;
  std::string Language;
  bool UseExtEditor = false;
  // The program that opens posted programs while UseExtEditor is on; empty: the built-in editor.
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
  double TabHeight = 0;
  // The machine dock's connection: the serial port (or host:port) and the baud rate it last connected
  // with; an empty port leaves the dock to propose one.
  std::string MachinePort;
  int MachineBaud = 0;
  // The files opened or saved last, newest first (section "MRURF").
  std::vector<std::string> RecentFiles;
  static constexpr std::size_t MaxRecentFiles = 8;
  // Puts fileName first, without a second entry for it, keeping MaxRecentFiles.
  void AddRecentFile(const std::string& fileName);

 private:
  void ReadFrom(const TIniFile& ini);
};

// How the settings panel shows a setting.
enum class TSettingWidget : std::uint8_t {
  None,      // not on the panel
  Check,     // a check box
  Colour,    // a drop-down of named colours
  Number,    // a box for a number of zero or more
  Integer,   // a box for a whole number
  Choice,    // a drop-down of the texts of Choices ('|' between them); a Boolean is true at the first
  Language,  // a drop-down of the language files of the program folder
  Skin,      // a drop-down of the widget styles
  Radio,     // a pair of radio buttons: Control is true, Choices names the other ("name|caption")
  Text,      // a line of text with a button that chooses a file
};

// The pages of the settings panel, in their order.
enum class TSettingPage : std::uint8_t { General, Colours, Toolbars, Editor };

// The value of one setting, of the type of its field.
using TSettingValue = std::variant<bool, int, double, std::string, TColorRef>;

// One stored setting of TAppConfig.
struct TSetting {
  // The field it fills; a TColorRef field is written as a colour (a signed 32-bit number).
  using TField = std::variant<bool TAppConfig::*, int TAppConfig::*, double TAppConfig::*, std::string TAppConfig::*,
                              TColorRef TAppConfig::*>;

  const char* Section;
  const char* Key;
  TField Field;
  // The value a file without the key (or with a value that is no number) gives; DefaultFrom, when set,
  // works it out from the settings read before it instead.
  TSettingValue Default;
  TSettingValue (*DefaultFrom)(const TAppConfig& config) = nullptr;
  // The object name of the settings panel's control that shows the setting; empty: not on the panel.
  const char* Control = "";
  // The panel's Reset puts the default back.
  bool Reset = false;
  // Runs once the value is read (the unit brings its number format and tolerances).
  void (*AfterRead)(TAppConfig& config) = nullptr;
  // An empty text removes the key from the file instead of writing it.
  bool DropWhenEmpty = false;
  // The field's name, the key of `vorlan-cli config`.
  const char* Name = "";
  // Where and how the panel shows it: the page, the kind of control, the label (object name and text;
  // a check box or radio button carries the text itself), and the place on the page, smallest first.
  TSettingWidget Widget = TSettingWidget::None;
  TSettingPage Page = TSettingPage::General;
  const char* Label = "";
  const char* Caption = "";
  int Place = 0;
  const char* Choices = "";

  TSettingValue DefaultOf(const TAppConfig& config) const { return DefaultFrom ? DefaultFrom(config) : Default; }
  TSettingValue Get(const TAppConfig& config) const;
  // Sets the field; a value of another type than the field's is ignored.
  void Set(TAppConfig& config, const TSettingValue& value) const;
};

// Every stored setting, in the order the file is read and written (a setting whose default follows
// another comes after it).
std::span<const TSetting> SettingsTable();
// The row of the key, or nullptr.
const TSetting* FindSetting(std::string_view key);
// Whether the external editor's setting names none: empty, or the Windows editor that older
// configuration files carry as their default ("Notepad.exe"); the built-in G-code editor is used then.
bool IsBuiltInEditorSetting(std::string_view editor);

// Formats value with a printf-style format of the form "%[flags][width][.precision]f" (the forms the
// configuration uses), always with "." as decimal separator. Any other format text gives 3 decimals.
std::string FormatNumber(std::string_view format, double value);

}  // namespace vorlan

/*
 * Keeps the application settings and moves them to and from an INI file. One table ties each
 * setting's section and key to a field of TAppConfig through a pointer to member, together with
 * its default, an optional default worked from fields already read, a hook run after reading, and
 * what the settings dialog shows. ReadFrom and WriteTo walk that table in order and switch on the
 * field's type. Save reloads the file before writing, so keys that other code wrote survive.
 * Number formatting turns the printf-style unit format into an fmt spec and trims the result for
 * display.
 */
#include "platform/AppConfig.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <type_traits>

#include "platform/Stream.h"

namespace vorlan {

namespace {

// Section names as they appear in the file; the recent files list has its own section.
constexpr const char* SectionDefault = "Default";
constexpr const char* SectionColor = "Color";
constexpr const char* SectionToolbar = "Toolbar";
constexpr const char* SectionMachine = "Machine";
constexpr const char* SectionRecentFiles = "MRURF";

// The unit-dependent values; the millimetre row doubles as the default of the tolerance keys.
struct TUnitDefaults {
  const char* NumberFormat;
  const char* UnitName;
  double SystemTol;
  double ChainTol;
  double SimulTol;
};
// Inch tolerances are not a conversion of the millimetre ones: 0.0001 mm against 0.000005 inch,
// and 0.1 mm against 0.005 inch for the simulation.
constexpr TUnitDefaults MillimetreDefaults{"%0.3f", "mm", 0.0001, 0.002, 0.1};
constexpr TUnitDefaults InchDefaults{"%0.4f", "inch", 0.000005, 0.0001, 0.005};

TColorRef ReadColor(const TIniFile& ini, const char* section, const char* key, TColorRef defaultValue) {
  // Colours were written as signed 32-bit numbers; the bits are what counts.
  const auto value = ini.ReadInteger(section, key, defaultValue);
  // Anything outside the range from the smallest signed to the largest unsigned 32-bit value falls
  // back to the default; inside it, a negative number that WriteColor wrote is accepted.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
    return defaultValue;
  return static_cast<TColorRef>(value);
}

void WriteColor(TIniFile& ini, const char* section, const char* key, TColorRef value) {
  // Written signed, so a colour with its top bit set is stored as a negative number.
  ini.WriteInteger(section, key, static_cast<std::int32_t>(value));
}

// The settings, in the order of the file. The tolerance keys fall back to the millimetre values
// whatever the unit: a file that names the unit but no tolerances has always been read so.
using enum TSettingWidget;
constexpr TSettingPage General = TSettingPage::General;
constexpr TSettingPage Colours = TSettingPage::Colours;
constexpr TSettingPage Toolbars = TSettingPage::Toolbars;
constexpr TSettingPage EditorPage = TSettingPage::Editor;

// Rows are read and written top to bottom, and a default worked from the config sees only fields
// that earlier rows filled. Unit comes first so that SetUnit has set UnitName before ToolsLib
// builds its file name, and UnitIsMM before TabHeight chooses 1.0 or 0.04; Machining comes before
// PstChosen. Each Default must hold the field's own type, since ReadFrom takes it out with
// std::get.
const TSetting SettingRows[] = {
    {.Section = SectionDefault,
     .Key = "Unit",
     .Field = &TAppConfig::UnitIsMM,
     .Default = true,
     .Control = "cboUnits",
     .AfterRead = [](TAppConfig& config) { config.SetUnit(config.UnitIsMM); },
     .Name = "UnitIsMM",
     .Widget = Choice,
     .Label = "lblUnits",
     .Caption = "Units",
     .Place = 1,
     .Choices = "mm|inch"},
    {.Section = SectionDefault,
     .Key = "ChainTol",
     .Field = &TAppConfig::ChainTol,
     .Default = MillimetreDefaults.ChainTol,
     .Control = "txtChainTol",
     .Name = "ChainTol",
     .Widget = Number,
     .Label = "lblChainTol",
     .Caption = "Chain tolerance",
     .Place = 3},
    {.Section = SectionDefault,
     .Key = "MaxCurveSeg",
     .Field = &TAppConfig::MaxCurveSeg,
     .Default = DefaultMaxCurveSeg,
     .Control = "txtMaxCurveSeg",
     .Name = "MaxCurveSeg",
     .Widget = Integer,
     .Label = "lblMaxCurveSeg",
     .Caption = "Curve segments",
     .Place = 5},
    {.Section = SectionDefault,
     .Key = "SimulTol",
     .Field = &TAppConfig::SimulTol,
     .Default = MillimetreDefaults.SimulTol,
     .Control = "txtSimulTol",
     .Name = "SimulTol",
     .Widget = Number,
     .Label = "lblSimulTol",
     .Caption = "Simulation tolerance",
     .Place = 4},
    {.Section = SectionDefault,
     .Key = "SystemTol",
     .Field = &TAppConfig::SystemTol,
     .Default = MillimetreDefaults.SystemTol,
     .Control = "txtSystemTol",
     .Name = "SystemTol",
     .Widget = Number,
     .Label = "lblSystemTol",
     .Caption = "System tolerance",
     .Place = 2},
    {.Section = SectionDefault,
     .Key = "Language",
     .Field = &TAppConfig::Language,
     .Default = std::string("english"),
     .Control = "nol_cboLang",
     .Name = "Language",
     .Widget = Language,
     .Label = "lblLanguage",
     .Caption = "Language",
     .Place = 6},
    {.Section = SectionDefault, .Key = "SGrid", .Field = &TAppConfig::ShowGrid, .Default = true, .Name = "ShowGrid"},
    {.Section = SectionDefault, .Key = "GridX", .Field = &TAppConfig::GridX, .Default = 10.0, .Name = "GridX"},
    {.Section = SectionDefault, .Key = "GridY", .Field = &TAppConfig::GridY, .Default = 10.0, .Name = "GridY"},
    {.Section = SectionDefault, .Key = "SAxis", .Field = &TAppConfig::ShowAxis, .Default = true, .Name = "ShowAxis"},
    {.Section = SectionDefault, .Key = "SnapX", .Field = &TAppConfig::SnapX, .Default = 10.0, .Name = "SnapX"},
    {.Section = SectionDefault, .Key = "SnapY", .Field = &TAppConfig::SnapY, .Default = 10.0, .Name = "SnapY"},
    {.Section = SectionDefault,
     .Key = "Pst",
     .Field = &TAppConfig::Pst,
     .Default = std::string("Fanuc_mm"),
     .Name = "Pst"},
    {.Section = SectionDefault,
     .Key = "UseExtEditor",
     .Field = &TAppConfig::UseExtEditor,
     .Default = false,
     .Control = "chkUseExtEditor",
     .Reset = true,
     .Name = "UseExtEditor",
     .Widget = Check,
     .Page = EditorPage,
     .Caption = "Use an external editor",
     .Place = 1},
    // Empty: the built-in editor. The Windows editor older files name as the default counts as empty.
    {.Section = SectionDefault,
     .Key = "ExtEditor",
     .Field = &TAppConfig::ExtEditor,
     .Default = std::string(),
     .Control = "txtExtEditor",
     .Reset = true,
     .AfterRead =
         [](TAppConfig& config) {
           if (IsBuiltInEditorSetting(config.ExtEditor)) config.ExtEditor.clear();
         },
     .Name = "ExtEditor",
     .Widget = Text,
     .Page = EditorPage,
     .Label = "lblExtEditor",
     .Caption = "External editor",
     .Place = 2},
    {.Section = SectionDefault,
     .Key = "ToolsLib",
     .Field = &TAppConfig::ToolsLib,
     .Default = std::string(),
     .DefaultFrom = [](const TAppConfig& config) -> TSettingValue { return "Tools_" + config.UnitName + ".tlb"; },
     .Name = "ToolsLib"},
    {.Section = SectionColor,
     .Key = "DefLayers",
     .Field = &TAppConfig::DefLayersColor,
     .Default = MakeColorRef(0, 255, 0),
     .Control = "ColorBoxDefLayers",
     .Reset = true,
     .Name = "DefLayersColor",
     .Widget = Colour,
     .Page = Colours,
     .Label = "lblDefLayers",
     .Caption = "Layers",
     .Place = 2},
    {.Section = SectionColor,
     .Key = "BackGround",
     .Field = &TAppConfig::BackgroundColor,
     .Default = MakeColorRef(128, 128, 128),
     .Control = "ColorBoxBackground",
     .Reset = true,
     .Name = "BackgroundColor",
     .Widget = Colour,
     .Page = Colours,
     .Label = "lblBackground",
     .Caption = "Background",
     .Place = 1},
    {.Section = SectionColor,
     .Key = "Grid",
     .Field = &TAppConfig::GridColor,
     .Default = MakeColorRef(0, 0, 128),
     .Control = "ColorBoxGrid",
     .Reset = true,
     .Name = "GridColor",
     .Widget = Colour,
     .Page = Colours,
     .Label = "lblGridColour",
     .Caption = "Grid",
     .Place = 3},
    {.Section = SectionColor,
     .Key = "SkinName",
     .Field = &TAppConfig::SkinName,
     .Default = std::string("Default"),
     .Control = "cboSkin",
     .Name = "SkinName",
     .Widget = Skin,
     .Page = Colours,
     .Label = "lblSkin",
     .Caption = "Skin",
     .Place = 4},
    {.Section = SectionColor,
     .Key = "Theme",
     .Field = &TAppConfig::Theme,
     .Default = 0,
     .Control = "cboTheme",
     .Reset = true,
     .AfterRead = [](TAppConfig& config) { config.Theme = config.Theme >= 0 && config.Theme <= 2 ? config.Theme : 0; },
     .Name = "Theme",
     .Widget = Choice,
     .Page = Colours,
     .Label = "lblTheme",
     .Caption = "Theme",
     .Place = 5,
     .Choices = "System|Light|Dark"},
    {.Section = SectionToolbar,
     .Key = "TbrImagesOnly",
     .Field = &TAppConfig::TbrImagesOnly,
     .Default = true,
     .Control = "rbtTbrSetStyle2",
     .Name = "TbrImagesOnly",
     .Widget = Radio,
     .Page = Toolbars,
     .Caption = "Images only",
     .Place = 1,
     .Choices = "rbtTbrSetStyle1|Images and text"},
    {.Section = SectionToolbar,
     .Key = "Layout",
     .Field = &TAppConfig::ToolbarLayout,
     .Default = std::string(),
     .DropWhenEmpty = true,
     .Name = "ToolbarLayout"},
    {.Section = SectionDefault,
     .Key = "FilePath_Geo",
     .Field = &TAppConfig::FilePathGeo,
     .Default = std::string(),
     .Name = "FilePathGeo"},
    {.Section = SectionDefault,
     .Key = "FilePath_Cnc",
     .Field = &TAppConfig::FilePathCnc,
     .Default = std::string(),
     .Name = "FilePathCnc"},
    {.Section = SectionDefault,
     .Key = "Machining",
     .Field = &TAppConfig::Machining,
     .Default = false,
     .Control = "chkMachining",
     .Name = "Machining",
     .Widget = Check,
     .Caption = "Machining",
     .Place = 7},
    // A configuration from before the key: who had machining on has been posting with its Pst.
    {.Section = SectionDefault,
     .Key = "PstChosen",
     .Field = &TAppConfig::PstChosen,
     .Default = false,
     .DefaultFrom = [](const TAppConfig& config) -> TSettingValue { return config.Machining; },
     .Name = "PstChosen"},
    {.Section = SectionDefault,
     .Key = "TabHeight",
     .Field = &TAppConfig::TabHeight,
     .Default = 1.0,
     .DefaultFrom = [](const TAppConfig& config) -> TSettingValue { return config.UnitIsMM ? 1.0 : 0.04; },
     .Name = "TabHeight"},
    {.Section = SectionMachine,
     .Key = "Port",
     .Field = &TAppConfig::MachinePort,
     .Default = std::string(),
     .Name = "MachinePort"},
    {.Section = SectionMachine,
     .Key = "Baud",
     .Field = &TAppConfig::MachineBaud,
     .Default = 115200,
     .Name = "MachineBaud"},
};

// A text of a "-" followed only by zeros and a point is a value that rounded to zero: no sign.
void DropSignOfZero(std::string& text) {
  // -0.000 loses its sign and -0.001 keeps it; a lone - is left alone, since the size must exceed
  // 1.
  if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
}

void RemoveTrailingZeros(std::string& text) {
  // Only texts with a point lose trailing zeros, so 100 stays 100 while 1.500 becomes 1.5, and
  // 2.000 becomes 2. with the point left for the caller.
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
}

}  // namespace

std::span<const TSetting> SettingsTable() {
  // A view over the rows in file order.
  return SettingRows;
}

bool IsBuiltInEditorSetting(std::string_view editor) {
  // An empty or blank text means the built-in editor; otherwise spaces and tabs are trimmed and
  // ASCII letters lowered, so padding and letter case do not matter.
  const auto first = editor.find_first_not_of(" \t");
  if (first == std::string_view::npos) return true;
  editor = editor.substr(first, editor.find_last_not_of(" \t") - first + 1);
  std::string lower(editor);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "notepad.exe" || lower == "notepad";
}

const TSetting* FindSetting(std::string_view key) {
  // Matches the key alone, whatever its section, and returns the first row that has it; nullptr
  // when none does.
  for (const TSetting& setting : SettingRows)
    if (key == setting.Key) return &setting;
  return nullptr;
}

TSettingValue TSetting::Get(const TAppConfig& config) const {
  // Reads the field the row points at and wraps it in the variant under its own type.
  return std::visit([&](auto member) { return TSettingValue(config.*member); }, Field);
}

void TSetting::Set(TAppConfig& config, const TSettingValue& value) const {
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(config.*member)>;
        // A value of another type leaves the field as it is, silently: an int handed to a double
        // field changes nothing.
        if (const T* typed = std::get_if<T>(&value)) config.*member = *typed;
      },
      Field);
}

std::string FormatNumber(std::string_view format, double value) {
  // Only the first % is looked at; the text before it and the text after the f are copied round
  // the number.
  const auto percent = format.find('%');
  std::string spec;
  std::string_view prefix, suffix;
  bool parsed = false;
  if (percent != std::string_view::npos) {
    prefix = format.substr(0, percent);
    std::size_t i = percent + 1;
    bool leftAlign = false, zeroPad = false, alternate = false;
    char sign = 0;
    // Flags come in any order; + wins over a space whichever comes first.
    for (; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '-')
        leftAlign = true;
      else if (c == '0')
        zeroPad = true;
      else if (c == '#')
        alternate = true;
      else if (c == '+')
        sign = '+';
      else if (c == ' ')
        sign = sign ? sign : ' ';
      else
        break;
    }
    std::size_t widthStart = i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    const std::string_view width = format.substr(widthStart, i - widthStart);
    // No point gives printf's default of 6 places, and a point with no digits gives 0.
    std::string_view precision = "6";
    if (i < format.size() && format[i] == '.') {
      const std::size_t precisionStart = ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
      precision = format.substr(precisionStart, i - precisionStart);
      if (precision.empty()) precision = "0";
    }
    // Anything but an f conversion, or a precision over 2 digits or a width over 3, falls back to
    // 3 decimals with no prefix or suffix.
    if (i < format.size() && (format[i] == 'f' || format[i] == 'F') && precision.size() <= 2 && width.size() <= 3) {
      suffix = format.substr(i + 1);
      if (leftAlign) spec += '<';
      if (sign) spec += sign;
      if (alternate) spec += '#';
      // Zero padding needs a width and is dropped when aligned left: %08.3f gives 08.3f, %-8.3f
      // gives <8.3f, and %0.3f gives only .3f.
      if (zeroPad && !leftAlign && !width.empty()) spec += '0';
      spec += width;
      spec += '.';
      spec += precision;
      spec += 'f';
      parsed = true;
    }
  }
  if (!parsed) return fmt::format("{:.3f}", value);
  // runtime is needed because the spec is built at run time; for X=%0.3f mm and 1.5 the result is
  // X=1.500 mm.
  return fmt::format("{}{}{}", prefix, fmt::format(fmt::runtime("{:" + spec + "}"), value), suffix);
}

TAppConfig::TAppConfig(std::string fileName) : FileName(std::move(fileName)) {
  ReadFrom(TIniFile::LoadFromFile(FileName));
}

TAppConfig::TAppConfig(std::string fileName, const TIniFile& ini) : FileName(std::move(fileName)) {
  ReadFrom(ini);
}

// Sets the number format, unit name and tolerances of the unit together; the Unit row calls it
// after reading, and the tolerance rows read later then override these values.
void TAppConfig::SetUnit(bool isMM) {
  const TUnitDefaults& unit = isMM ? MillimetreDefaults : InchDefaults;
  UnitIsMM = isMM;
  NumberFormat = unit.NumberFormat;
  UnitName = unit.UnitName;
  SystemTol = unit.SystemTol;
  ChainTol = unit.ChainTol;
  SimulTol = unit.SimulTol;
}

void TAppConfig::ReadFrom(const TIniFile& ini) {
  for (const TSetting& setting : SettingsTable()) {
    // Worked out before the field is read, from the fields that earlier rows have filled.
    const TSettingValue fallback = setting.DefaultOf(*this);
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(this->*member)>;
          const T defaultValue = std::get<T>(fallback);
          if constexpr (std::is_same_v<T, bool>) {
            this->*member = ini.ReadBool(setting.Section, setting.Key, defaultValue);
          } else if constexpr (std::is_same_v<T, int>) {
            const auto value = ini.ReadInteger(setting.Section, setting.Key, defaultValue);
            // An integer outside int's range falls back to the default rather than wrapping.
            this->*member = (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                                ? defaultValue
                                : static_cast<int>(value);
          } else if constexpr (std::is_same_v<T, double>) {
            this->*member = ini.ReadFloat(setting.Section, setting.Key, defaultValue);
          } else if constexpr (std::is_same_v<T, std::string>) {
            this->*member = ini.ReadString(setting.Section, setting.Key, defaultValue);
          } else {
            // Every other field type goes through ReadColor.
            this->*member = ReadColor(ini, setting.Section, setting.Key, defaultValue);
          }
        },
        setting.Field);
    // AfterRead runs right after its own row, so it may correct that field or set others that
    // later rows build on.
    if (setting.AfterRead) setting.AfterRead(*this);
  }
  RecentFiles.clear();
  for (std::size_t i = 1; i <= MaxRecentFiles; ++i) {
    // Keys run from File1 up to MaxRecentFiles; empty ones are skipped, so gaps in the numbering
    // close up in the list.
    std::string file = ini.ReadString(SectionRecentFiles, "File" + std::to_string(i), "");
    if (!file.empty()) RecentFiles.push_back(std::move(file));
  }
  // Sub-grid and snap are not in the file and start off at each read.
  SubGridX = 0;
  SubGridY = 0;
  SnapToGrid = false;
}

void TAppConfig::WriteTo(TIniFile& ini) const {
  for (const TSetting& setting : SettingsTable()) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(this->*member)>;
          const T& value = this->*member;
          if constexpr (std::is_same_v<T, bool>) {
            ini.WriteBool(setting.Section, setting.Key, value);
          } else if constexpr (std::is_same_v<T, int>) {
            ini.WriteInteger(setting.Section, setting.Key, value);
          } else if constexpr (std::is_same_v<T, double>) {
            ini.WriteFloat(setting.Section, setting.Key, value);
          } else if constexpr (std::is_same_v<T, std::string>) {
            // Only string rows can be dropped; an empty toolbar layout removes its key instead of
            // writing an empty one.
            if (setting.DropWhenEmpty && value.empty())
              ini.DeleteKey(setting.Section, setting.Key);
            else
              ini.WriteString(setting.Section, setting.Key, value);
          } else {
            WriteColor(ini, setting.Section, setting.Key, value);
          }
        },
        setting.Field);
  }
  for (std::size_t i = 1; i <= MaxRecentFiles; ++i) {
    const std::string key = "File" + std::to_string(i);
    // Entries beyond the list's length are deleted, so a shorter list leaves no old File keys
    // behind.
    if (i <= RecentFiles.size())
      ini.WriteString(SectionRecentFiles, key, RecentFiles[i - 1]);
    else
      ini.DeleteKey(SectionRecentFiles, key);
  }
}

void TAppConfig::Save() const {
  // Read the file again rather than keep a copy from the start: the sections that the window writes
  // (toolbar layout, recent files) may have changed in the meantime and must survive.
  TIniFile ini = TIniFile::LoadFromFile(FileName);
  WriteTo(ini);
  // A bare file name has no parent folder and skips the creation.
  const auto folder = std::filesystem::path(FileName).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that cannot be made throws before anything is written.
    if (ec) throw EStreamError("cannot create the folder " + folder.string() + ": " + ec.message());
  }
  ini.SaveToFile(FileName);
}

std::string TAppConfig::FormatLength(double value) const {
  std::string text = FormatNumber(NumberFormat, value);
  RemoveTrailingZeros(text);
  // 2.000 becomes 2. and then 2; -0.0001 with %0.3f becomes -0.000, then -0, and finally 0.
  if (text.ends_with('.')) text.pop_back();
  DropSignOfZero(text);
  return text;
}

std::string TAppConfig::FormatLengthPadded(double value) const {
  std::string text = FormatNumber(NumberFormat, value);
  RemoveTrailingZeros(text);
  DropSignOfZero(text);
  // The point of a whole number stays and a space leads: 2 gives a space followed by 2.
  return " " + text;
}

void TAppConfig::AddRecentFile(const std::string& fileName) {
  // A file already in the list moves to the front: a, b, c plus b gives b, a, c; the oldest
  // entries beyond MaxRecentFiles fall off.
  std::erase(RecentFiles, fileName);
  RecentFiles.insert(RecentFiles.begin(), fileName);
  if (RecentFiles.size() > MaxRecentFiles) RecentFiles.resize(MaxRecentFiles);
}

}  // namespace vorlan

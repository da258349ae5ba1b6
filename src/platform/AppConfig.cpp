#include "platform/AppConfig.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>

#include "platform/Stream.h"

namespace vorlan {

namespace {

constexpr const char* SectionDefault = "Default";
constexpr const char* SectionColor = "Color";
constexpr const char* SectionToolbar = "Toolbar";
constexpr const char* SectionRecentFiles = "MRURF";

// The unit-dependent values; the millimetre row doubles as the default of the tolerance keys.
struct TUnitDefaults {
  const char* NumberFormat;
  const char* UnitName;
  double SystemTol;
  double ChainTol;
  double SimulTol;
};
constexpr TUnitDefaults MillimetreDefaults{"%0.3f", "mm", 0.0001, 0.002, 0.1};
constexpr TUnitDefaults InchDefaults{"%0.4f", "inch", 0.000005, 0.0001, 0.005};

TColorRef ReadColor(const TIniFile& ini, const char* key, TColorRef defaultValue) {
  // Colours were written as signed 32-bit numbers; the bits are what counts.
  const auto value = ini.ReadInteger(SectionColor, key, defaultValue);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
    return defaultValue;
  return static_cast<TColorRef>(value);
}

void WriteColor(TIniFile& ini, const char* key, TColorRef value) {
  ini.WriteInteger(SectionColor, key, static_cast<std::int32_t>(value));
}

// A text of a "-" followed only by zeros and a point is a value that rounded to zero: no sign.
void DropSignOfZero(std::string& text) {
  if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
}

void RemoveTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
}

}  // namespace

std::string FormatNumber(std::string_view format, double value) {
  const auto percent = format.find('%');
  std::string spec;
  std::string_view prefix, suffix;
  bool parsed = false;
  if (percent != std::string_view::npos) {
    prefix = format.substr(0, percent);
    std::size_t i = percent + 1;
    bool leftAlign = false, zeroPad = false, alternate = false;
    char sign = 0;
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
    std::string_view precision = "6";
    if (i < format.size() && format[i] == '.') {
      const std::size_t precisionStart = ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
      precision = format.substr(precisionStart, i - precisionStart);
      if (precision.empty()) precision = "0";
    }
    if (i < format.size() && (format[i] == 'f' || format[i] == 'F') && precision.size() <= 2 && width.size() <= 3) {
      suffix = format.substr(i + 1);
      if (leftAlign) spec += '<';
      if (sign) spec += sign;
      if (alternate) spec += '#';
      if (zeroPad && !leftAlign && !width.empty()) spec += '0';
      spec += width;
      spec += '.';
      spec += precision;
      spec += 'f';
      parsed = true;
    }
  }
  if (!parsed) return fmt::format("{:.3f}", value);
  return fmt::format("{}{}{}", prefix, fmt::format(fmt::runtime("{:" + spec + "}"), value), suffix);
}

TAppConfig::TAppConfig(std::string fileName) : FileName(std::move(fileName)) {
  ReadFrom(TIniFile::LoadFromFile(FileName));
}

TAppConfig::TAppConfig(std::string fileName, const TIniFile& ini) : FileName(std::move(fileName)) {
  ReadFrom(ini);
}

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
  SetUnit(ini.ReadBool(SectionDefault, "Unit", true));
  // The tolerance keys fall back to the millimetre values whatever the unit: a file that names the unit
  // but no tolerances has always been read so.
  ChainTol = ini.ReadFloat(SectionDefault, "ChainTol", MillimetreDefaults.ChainTol);
  const auto segments = ini.ReadInteger(SectionDefault, "MaxCurveSeg", DefaultMaxCurveSeg);
  MaxCurveSeg = (segments < std::numeric_limits<int>::min() || segments > std::numeric_limits<int>::max())
                    ? DefaultMaxCurveSeg
                    : static_cast<int>(segments);
  SimulTol = ini.ReadFloat(SectionDefault, "SimulTol", MillimetreDefaults.SimulTol);
  SystemTol = ini.ReadFloat(SectionDefault, "SystemTol", MillimetreDefaults.SystemTol);
  Language = ini.ReadString(SectionDefault, "Language", "english");
  ShowGrid = ini.ReadBool(SectionDefault, "SGrid", true);
  GridX = ini.ReadFloat(SectionDefault, "GridX", 10);
  GridY = ini.ReadFloat(SectionDefault, "GridY", 10);
  ShowAxis = ini.ReadBool(SectionDefault, "SAxis", true);
  SnapX = ini.ReadFloat(SectionDefault, "SnapX", 10);
  SnapY = ini.ReadFloat(SectionDefault, "SnapY", 10);
  Pst = ini.ReadString(SectionDefault, "Pst", "Fanuc_mm");
  UseExtEditor = ini.ReadBool(SectionDefault, "UseExtEditor", false);
  ExtEditor = ini.ReadString(SectionDefault, "ExtEditor", "Notepad.exe");
  ToolsLib = ini.ReadString(SectionDefault, "ToolsLib", "Tools_" + UnitName + ".tlb");
  DefLayersColor = ReadColor(ini, "DefLayers", MakeColorRef(0, 255, 0));
  BackgroundColor = ReadColor(ini, "BackGround", MakeColorRef(128, 128, 128));
  GridColor = ReadColor(ini, "Grid", MakeColorRef(0, 0, 128));
  SkinName = ini.ReadString(SectionColor, "SkinName", "Default");
  TbrImagesOnly = ini.ReadBool(SectionToolbar, "TbrImagesOnly", true);
  ToolbarLayout = ini.ReadString(SectionToolbar, "Layout", "");
  FilePathGeo = ini.ReadString(SectionDefault, "FilePath_Geo", "");
  FilePathCnc = ini.ReadString(SectionDefault, "FilePath_Cnc", "");
  Machining = ini.ReadBool(SectionDefault, "Machining", false);
  // A configuration from before the key: who had machining on has been posting with its Pst.
  PstChosen = ini.ReadBool(SectionDefault, "PstChosen", Machining);
  TabHeight = ini.ReadFloat(SectionDefault, "TabHeight", UnitIsMM ? 1 : 0.04);
  RecentFiles.clear();
  for (std::size_t i = 1; i <= MaxRecentFiles; ++i) {
    std::string file = ini.ReadString(SectionRecentFiles, "File" + std::to_string(i), "");
    if (!file.empty()) RecentFiles.push_back(std::move(file));
  }
  SubGridX = 0;
  SubGridY = 0;
  SnapToGrid = false;
}

void TAppConfig::WriteTo(TIniFile& ini) const {
  ini.WriteBool(SectionDefault, "Unit", UnitIsMM);
  ini.WriteFloat(SectionDefault, "ChainTol", ChainTol);
  ini.WriteInteger(SectionDefault, "MaxCurveSeg", MaxCurveSeg);
  ini.WriteFloat(SectionDefault, "SimulTol", SimulTol);
  ini.WriteFloat(SectionDefault, "SystemTol", SystemTol);
  ini.WriteString(SectionDefault, "Language", Language);
  ini.WriteBool(SectionDefault, "SGrid", ShowGrid);
  ini.WriteFloat(SectionDefault, "GridX", GridX);
  ini.WriteFloat(SectionDefault, "GridY", GridY);
  ini.WriteBool(SectionDefault, "SAxis", ShowAxis);
  ini.WriteFloat(SectionDefault, "SnapX", SnapX);
  ini.WriteFloat(SectionDefault, "SnapY", SnapY);
  ini.WriteString(SectionDefault, "Pst", Pst);
  ini.WriteBool(SectionDefault, "UseExtEditor", UseExtEditor);
  ini.WriteString(SectionDefault, "ExtEditor", ExtEditor);
  ini.WriteString(SectionDefault, "ToolsLib", ToolsLib);
  WriteColor(ini, "DefLayers", DefLayersColor);
  WriteColor(ini, "BackGround", BackgroundColor);
  WriteColor(ini, "Grid", GridColor);
  ini.WriteString(SectionColor, "SkinName", SkinName);
  ini.WriteBool(SectionToolbar, "TbrImagesOnly", TbrImagesOnly);
  if (ToolbarLayout.empty())
    ini.DeleteKey(SectionToolbar, "Layout");
  else
    ini.WriteString(SectionToolbar, "Layout", ToolbarLayout);
  ini.WriteString(SectionDefault, "FilePath_Geo", FilePathGeo);
  ini.WriteString(SectionDefault, "FilePath_Cnc", FilePathCnc);
  ini.WriteBool(SectionDefault, "Machining", Machining);
  ini.WriteBool(SectionDefault, "PstChosen", PstChosen);
  ini.WriteFloat(SectionDefault, "TabHeight", TabHeight);
  for (std::size_t i = 1; i <= MaxRecentFiles; ++i) {
    const std::string key = "File" + std::to_string(i);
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
  const auto folder = std::filesystem::path(FileName).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw EStreamError("cannot create the folder " + folder.string() + ": " + ec.message());
  }
  ini.SaveToFile(FileName);
}

std::string TAppConfig::FormatLength(double value) const {
  std::string text = FormatNumber(NumberFormat, value);
  RemoveTrailingZeros(text);
  if (text.ends_with('.')) text.pop_back();
  DropSignOfZero(text);
  return text;
}

std::string TAppConfig::FormatLengthPadded(double value) const {
  std::string text = FormatNumber(NumberFormat, value);
  RemoveTrailingZeros(text);
  DropSignOfZero(text);
  return " " + text;
}

void TAppConfig::AddRecentFile(const std::string& fileName) {
  std::erase(RecentFiles, fileName);
  RecentFiles.insert(RecentFiles.begin(), fileName);
  if (RecentFiles.size() > MaxRecentFiles) RecentFiles.resize(MaxRecentFiles);
}

}  // namespace vorlan

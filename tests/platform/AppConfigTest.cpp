/*
 * Tests for TAppConfig, which holds the program's settings and is built from a file name plus the
 * parsed TIniFile text. One table of TSetting rows, each with a section, key, name, choices and
 * Get, Set and DefaultOf, drives both reading and WriteTo. Save writes the file and keeps sections
 * and keys the table does not know. SetUnit and ReapplyUnit rewrite the unit-dependent tolerances,
 * name and number format, and TToleranceScope exposes the live fields through free functions.
 * Length formatting and the saved file are also checked under a comma-decimal locale, along with
 * recent files, the theme and the external editor.
 */
#include "platform/AppConfig.h"

#include <algorithm>
#include <clocale>
#include <fstream>
#include <locale>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "platform/Tolerances.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Builds a configuration from ini text alone; no test that uses it calls Save, so the file name
// given is never written.
TAppConfig FromText(const std::string& text) {
  return TAppConfig("unused.ini", TIniFile::Parse(text));
}

// The exact text Save gives for a configuration with no file: 29 keys in table order, with an
// empty line between sections. The toolbar Layout key, which the saving test shows is written once
// set, does not appear with its empty default. Colours use the byte order of MakeColorRef:
// Grid=8388608 is 128 << 16, the blue byte of MakeColorRef(0, 0, 128).
const char* const FreshFile =
    "[Default]\n"
    "Unit=1\n"
    "ChainTol=0.002\n"
    "MaxCurveSeg=200\n"
    "SimulTol=0.1\n"
    "SystemTol=0.0001\n"
    "Language=english\n"
    "SGrid=1\n"
    "GridX=10\n"
    "GridY=10\n"
    "SAxis=1\n"
    "SnapX=10\n"
    "SnapY=10\n"
    "Pst=Fanuc_mm\n"
    "UseExtEditor=0\n"
    "ExtEditor=\n"
    "ToolsLib=Tools_mm.tlb\n"
    "FilePath_Geo=\n"
    "FilePath_Cnc=\n"
    "Machining=0\n"
    "PstChosen=0\n"
    "TabHeight=1\n"
    "\n"
    "[Color]\n"
    "DefLayers=65280\n"
    "BackGround=8421504\n"
    "Grid=8388608\n"
    "SkinName=Default\n"
    "Theme=0\n"
    "\n"
    "[Toolbar]\n"
    "TbrImagesOnly=1\n"
    "\n"
    "[Machine]\n"
    "Port=\n"
    "Baud=115200\n";

TEST(AppConfig, AFreshInstallationStartsWithTheDefaultsAndWritesEveryKeyInOrder) {
  test::TTempDir dir;
  const auto fileName = dir.File("user/vorlan.ini");  // the folder does not exist yet
  TAppConfig config(fileName);
  EXPECT_TRUE(config.IsMM());
  EXPECT_EQ(config.SystemTol, 0.0001);
  EXPECT_EQ(config.ChainTol, 0.002);
  EXPECT_EQ(config.SimulTol, 0.1);
  EXPECT_EQ(config.MaxCurveSeg, 200);
  EXPECT_EQ(config.Language, "english");
  EXPECT_EQ(config.NumberFormat, "%0.3f");
  EXPECT_EQ(config.UnitName, "mm");
  EXPECT_EQ(config.DefLayersColor, MakeColorRef(0, 255, 0));
  EXPECT_EQ(config.BackgroundColor, MakeColorRef(128, 128, 128));
  EXPECT_EQ(config.GridColor, MakeColorRef(0, 0, 128));
  EXPECT_EQ(config.SubGridX, 0);
  EXPECT_FALSE(config.SnapToGrid);
  // Save has to create the missing user folder before writing the whole table, byte for byte as
  // FreshFile.
  config.Save();
  EXPECT_EQ(ReadWholeFile(fileName), FreshFile);
}

// Only the unit name, number format and tool library follow Unit=0 here; tolerances missing from
// the file keep the millimetre values, not the inch ones SetUnit gives.
TEST(AppConfig, AnInchFileWithoutToleranceKeysReadsTheMillimetreTolerances) {
  const auto config = FromText("[Default]\nUnit=0\n");
  EXPECT_FALSE(config.IsMM());
  EXPECT_EQ(config.UnitName, "inch");
  EXPECT_EQ(config.NumberFormat, "%0.4f");
  EXPECT_EQ(config.ToolsLib, "Tools_inch.tlb");
  EXPECT_EQ(config.SystemTol, 0.0001);
  EXPECT_EQ(config.ChainTol, 0.002);
  EXPECT_EQ(config.SimulTol, 0.1);
}

TEST(AppConfig, SwitchingTheUnitSetsItsFormatNameAndTolerances) {
  auto config = FromText("[Default]\nSystemTol=0.5\nMaxCurveSeg=77\n");
  // SetUnit replaces all three tolerances with the inch values even though the file gave
  // SystemTol=0.5, while MaxCurveSeg keeps its value.
  config.SetUnit(false);
  EXPECT_EQ(config.SystemTol, 0.000005);
  EXPECT_EQ(config.ChainTol, 0.0001);
  EXPECT_EQ(config.SimulTol, 0.005);
  EXPECT_EQ(config.UnitName, "inch");
  EXPECT_EQ(config.MaxCurveSeg, 77);  // not a unit value
  EXPECT_EQ(FormatNumber("%0.6f", config.SystemTol), "0.000005");
  EXPECT_EQ(FormatNumber("%0.6f", config.ChainTol), "0.000100");
  config.SystemTol = 1;
  // ReapplyUnit puts the current unit's tolerance back over a value set by hand, so 1 becomes
  // 0.000005 again.
  config.ReapplyUnit();
  EXPECT_EQ(config.SystemTol, 0.000005);
  config.SetUnit(true);
  EXPECT_EQ(config.SystemTol, 0.0001);
  EXPECT_EQ(config.NumberFormat, "%0.3f");
}

TEST(AppConfig, ValuesThatAreNotNumbersFallBackToTheirDefaults) {
  const auto config = FromText(
      "[Default]\nUnit=yes\nGridX=ten\nMaxCurveSeg=1e3\nSnapX=2,5\nSGrid=0\nChainTol=0.01\n"
      "[Color]\nGrid=-16777201\nBackGround=4294967295\nDefLayers=99999999999\n");
  // Unparsable values fall back: "yes" leaves the unit mm, "ten" and "2,5" leave the grid and snap
  // at 10, and "1e3" is not taken as an integer, so MaxCurveSeg stays 200.
  EXPECT_TRUE(config.IsMM());
  EXPECT_EQ(config.GridX, 10);
  EXPECT_EQ(config.MaxCurveSeg, 200);
  EXPECT_EQ(config.SnapX, 10);
  EXPECT_FALSE(config.ShowGrid);
  EXPECT_EQ(config.ChainTol, 0.01);
  // The negative colour keeps its 32-bit pattern: -16777201 + 4294967296 = 4278190095 =
  // 0xFF00000F. A value wider than 32 bits, like 99999999999, falls back to green.
  EXPECT_EQ(config.GridColor, 0xFF00000Fu);  // a system colour written signed keeps its bits
  EXPECT_EQ(config.BackgroundColor, 0xFFFFFFFFu);
  EXPECT_EQ(config.DefLayersColor, MakeColorRef(0, 255, 0));
}

// The plain form rounds to 3 decimals in mm and 4 in inch and drops trailing zeros and a lone
// point. The padded form adds a leading space and keeps the point on whole numbers ("100."). A
// value that rounds to zero loses its sign, so -0.0004 gives "0".
TEST(AppConfig, FormatsLengthsInBothUnits) {
  auto config = FromText("");
  const struct {
    bool MM;
    double Value;
    const char* Plain;
    const char* Padded;
  } cases[] = {
      {true, 0.1, "0.1", " 0.1"},
      {true, 100, "100", " 100."},
      {true, 2.5, "2.5", " 2.5"},
      {true, 3, "3", " 3."},
      {true, 1.23456, "1.235", " 1.235"},
      {true, -12.25, "-12.25", " -12.25"},
      {true, 0.0004, "0", " 0."},
      {true, -0.0004, "0", " 0."},
      {true, 1234567.5, "1234567.5", " 1234567.5"},
      {false, 1.23456, "1.2346", " 1.2346"},
      {false, 0.5, "0.5", " 0.5"},
      {false, 100, "100", " 100."},
      {false, 0.00004, "0", " 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    config.SetUnit(c.MM);
    EXPECT_EQ(config.FormatLength(c.Value), c.Plain);
    EXPECT_EQ(config.FormatLengthPadded(c.Value), c.Padded);
  }
  config.SetUnit(true);
  // The axis variants put the letter in front of the plain form.
  EXPECT_EQ(config.FormatLengthX(12.5), "X12.5");
  EXPECT_EQ(config.FormatLengthY(-3), "Y-3");
}

// FormatNumber reads the flags, width and precision itself. Zero padding goes after the sign, "-"
// pads on the right, and text after the conversion is kept. A conversion other than f, or an empty
// format, gives three decimals.
TEST(AppConfig, ReadsPrintfStyleNumberFormatsWithoutTheCLibrary) {
  EXPECT_EQ(FormatNumber("%0.3f", 2.5), "2.500");
  EXPECT_EQ(FormatNumber("%8.2f", 2.5), "    2.50");
  EXPECT_EQ(FormatNumber("%08.2f", -2.5), "-0002.50");
  EXPECT_EQ(FormatNumber("%-6.1f|", 2.5), "2.5   |");
  EXPECT_EQ(FormatNumber("%+.1f mm", 2.5), "+2.5 mm");
  EXPECT_EQ(FormatNumber("%f", 2.5), "2.500000");
  EXPECT_EQ(FormatNumber("%d", 2.5), "2.500");  // not a format for reals: 3 decimals
  EXPECT_EQ(FormatNumber("", 2.5), "2.500");
}

// The file starts with sections and keys the table does not own, including an unknown key and a
// comment line. All of them must survive Save.
TEST(AppConfig, SavingKeepsTheOtherSectionsAndReadsBackEveryField) {
  test::TTempDir dir;
  const auto fileName = dir.File("vorlan.ini");
  WriteFileAtomically(fileName,
                      "[Toolbar]\nDock1=Left\n\n[MRURF]\nFile1=/home/a/b.dxf\n\n[Default]\nUnit=1\nFuture=kept\n"
                      "; a comment\n[Later]\nX=1\n");
  {
    TAppConfig config(fileName);
    config.SetUnit(false);
    config.SystemTol = 0.00002;
    config.MaxCurveSeg = 345;
    config.GridX = 12.5;
    config.SnapY = 0.25;
    config.ShowGrid = false;
    config.ShowAxis = false;
    config.TbrImagesOnly = false;
    config.ToolbarLayout = "AAAA/w==";
    config.UseExtEditor = true;
    config.ExtEditor = "/usr/bin/gedit";
    config.Language = "deutsch";
    config.Pst = "Heidenhain";
    config.SkinName = "Dark";
    config.BackgroundColor = MakeColorRef(1, 2, 3);
    // The semicolon in the path checks that a value is read back whole and not cut where a comment
    // might start.
    config.FilePathGeo = "/home/me/drawings; old";
    config.FilePathCnc = "/home/me/nc";
    config.Save();
  }
  const auto text = ReadWholeFile(fileName);
  // Offset 0 shows the Toolbar section stays first, with Dock1 kept ahead of the keys the
  // configuration writes into it.
  EXPECT_EQ(text.find("[Toolbar]\nDock1=Left\nTbrImagesOnly=0\nLayout=AAAA/w==\n"), 0u) << text;
  EXPECT_NE(text.find("[MRURF]\nFile1=/home/a/b.dxf\n"), std::string::npos);
  EXPECT_NE(text.find("Future=kept\n"), std::string::npos);
  EXPECT_NE(text.find("; a comment\n[Later]\nX=1\n"), std::string::npos);

  const TAppConfig again(fileName);
  EXPECT_FALSE(again.IsMM());
  EXPECT_EQ(again.SystemTol, 0.00002);
  EXPECT_EQ(again.ChainTol, 0.0001);
  EXPECT_EQ(again.MaxCurveSeg, 345);
  EXPECT_EQ(again.GridX, 12.5);
  EXPECT_EQ(again.SnapY, 0.25);
  EXPECT_FALSE(again.ShowGrid);
  EXPECT_FALSE(again.ShowAxis);
  EXPECT_FALSE(again.TbrImagesOnly);
  EXPECT_EQ(again.ToolbarLayout, "AAAA/w==");
  EXPECT_TRUE(again.UseExtEditor);
  EXPECT_EQ(again.ExtEditor, "/usr/bin/gedit");
  EXPECT_EQ(again.Language, "deutsch");
  EXPECT_EQ(again.Pst, "Heidenhain");
  EXPECT_EQ(again.SkinName, "Dark");
  EXPECT_EQ(again.BackgroundColor, MakeColorRef(1, 2, 3));
  EXPECT_EQ(again.FilePathGeo, "/home/me/drawings; old");
  EXPECT_EQ(again.FilePathCnc, "/home/me/nc");
  EXPECT_EQ(again.ToolsLib, "Tools_mm.tlb");  // written when the unit was still mm
}

TEST(AppConfig, FilesThatCannotBeWrittenOrReadRaise) {
  test::TTempDir dir;
  std::ofstream(dir.File("blocker")) << "a file where the folder should be";
  // A path below a regular file cannot become a folder, so Save throws EStreamError.
  EXPECT_THROW(TAppConfig(dir.File("blocker/vorlan.ini")).Save(), EStreamError);

  // A file that exists but cannot be read is an error, not an empty configuration to write over.
  std::filesystem::create_directory(dir.File("folder.ini"));
  // A directory with the file's name makes the constructor throw; the next line checks it is left
  // in place rather than replaced.
  EXPECT_THROW(TAppConfig(dir.File("folder.ini")), EStreamError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));
}

TEST(AppConfig, TheToleranceScopeMakesChangedFieldsVisibleAtOnce) {
  auto config = FromText("[Default]\nSystemTol=0.003\nMaxCurveSeg=64\n");
  // The scope holds references to the configuration's fields, so SystemTol() and ChainTol() see
  // the SetUnit call made after the scope was built.
  TToleranceScope scope(config.ToleranceRefs());
  EXPECT_EQ(SystemTol(), 0.003);
  EXPECT_EQ(MaxCurveSeg(), 64);
  config.SetUnit(false);
  EXPECT_EQ(SystemTol(), 0.000005);
  EXPECT_EQ(ChainTol(), 0.0001);
}

// Switches both the C locale and the C++ global locale to German, whose decimal separator is a
// comma, and restores both in TearDown. The test is skipped when that locale is missing.
class CommaLocaleConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name setlocale returns is copied into a string because the next setlocale call may
    // overwrite the buffer it points to.
    Saved = std::setlocale(LC_ALL, nullptr);
    SavedGlobal = std::locale();
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    std::locale::global(std::locale("de_DE.UTF-8"));
  }
  void TearDown() override {
    std::setlocale(LC_ALL, Saved.c_str());
    std::locale::global(SavedGlobal);
  }
  std::string Saved;
  std::locale SavedGlobal;
};

// Under the comma locale, formatting, saving and reading must all keep the point: 12.5 is written
// as "GridX=12.5" and read back as 12.5.
TEST_F(CommaLocaleConfig, LengthsAndTheSavedFileKeepThePoint) {
  test::TTempDir dir;
  TAppConfig config(dir.File("vorlan.ini"));
  config.GridX = 12.5;
  EXPECT_EQ(config.FormatLength(12.5), "12.5");
  EXPECT_EQ(config.FormatLengthPadded(1234.5), " 1234.5");
  config.Save();
  EXPECT_NE(ReadWholeFile(dir.File("vorlan.ini")).find("GridX=12.5\n"), std::string::npos);
  EXPECT_EQ(TAppConfig(dir.File("vorlan.ini")).GridX, 12.5);
}

// The window asks a new user to pick a definition; a configuration from before the key had machining
// on and has been posting with its Pst, so it counts as chosen.
TEST(AppConfigPstChosen, IsReadOrFollowsMachiningInAnOlderFile) {
  // A PstChosen key wins whenever it is present; without it, the value follows Machining.
  EXPECT_FALSE(FromText("[Default]\nPst=Fanuc_mm\n").PstChosen);
  EXPECT_TRUE(FromText("[Default]\nMachining=1\n").PstChosen);
  EXPECT_FALSE(FromText("[Default]\nMachining=1\nPstChosen=0\n").PstChosen);
  EXPECT_TRUE(FromText("[Default]\nMachining=0\nPstChosen=1\n").PstChosen);
  TAppConfig config("unused.ini", TIniFile());
  config.PstChosen = true;
  TIniFile written;
  config.WriteTo(written);
  EXPECT_EQ(written.Find("Default", "PstChosen"), std::optional<std::string>("1"));
  // Pst falls back to Fanuc_mm even though the written ini holds no Pst key.
  EXPECT_EQ(TAppConfig("unused.ini", written).Pst, "Fanuc_mm");
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

TEST(AppConfigMachining, TheMachiningSwitchAndTheRecentFilesAreKept) {
  const TIniFile defaults = TIniFile::Parse("");
  TAppConfig fresh("unused.ini", defaults);
  EXPECT_FALSE(fresh.Machining);
  EXPECT_TRUE(fresh.RecentFiles.empty());

  const TIniFile ini = TIniFile::Parse("[Default]\nMachining=1\n[MRURF]\nFile1=/a/one.fwp\nFile2=/a/two.dxf\n");
  TAppConfig config("unused.ini", ini);
  EXPECT_TRUE(config.Machining);
  ASSERT_EQ(config.RecentFiles, (std::vector<std::string>{"/a/one.fwp", "/a/two.dxf"}));
  // A file used again moves to the front; the list keeps the newest eight.
  config.AddRecentFile("/a/two.dxf");
  EXPECT_EQ(config.RecentFiles.front(), "/a/two.dxf");
  EXPECT_EQ(config.RecentFiles.size(), 2u);
  // Ten more files push the list to its cap, with the newest at the front.
  for (int i = 0; i < 10; ++i) config.AddRecentFile("/b/" + std::to_string(i));
  EXPECT_EQ(config.RecentFiles.size(), TAppConfig::MaxRecentFiles);
  EXPECT_EQ(config.RecentFiles.front(), "/b/9");

  config.Machining = false;
  // The target already holds File8=old; the eight recent files written replace it, so reading back
  // gives the same list.
  TIniFile written = TIniFile::Parse("[MRURF]\nFile8=old\n");
  config.WriteTo(written);
  TAppConfig again("unused.ini", written);
  EXPECT_FALSE(again.Machining);
  EXPECT_EQ(again.RecentFiles, config.RecentFiles);
  // Shrinking the list to one and writing again must remove File2 and the entries after it, not
  // leave stale ones behind.
  config.RecentFiles.resize(1);
  config.WriteTo(written);
  EXPECT_FALSE(written.Find("MRURF", "File2").has_value());
}

TEST(AppConfigTabHeight, DefaultsToOneMillimetreOrFourHundredthsOfAnInch) {
  // The TabHeight default depends on the unit read before it, 1 for mm and 0.04 for inch, and an
  // explicit key overrides both.
  EXPECT_DOUBLE_EQ(TAppConfig("", TIniFile::Parse("[Default]\nUnit=1\n")).TabHeight, 1);
  EXPECT_DOUBLE_EQ(TAppConfig("", TIniFile::Parse("[Default]\nUnit=0\n")).TabHeight, 0.04);
  EXPECT_DOUBLE_EQ(TAppConfig("", TIniFile::Parse("[Default]\nUnit=0\nTabHeight=0.1\n")).TabHeight, 0.1);
}

// The table is the one list of stored keys: a key twice would be written twice and read from the one
// place, and a setting's value only goes into a field of its own type.
TEST(AppConfigTable, EachKeyOnceAndValuesOnlyOfTheFieldsType) {
  std::set<std::pair<std::string, std::string>> keys;
  for (const TSetting& setting : SettingsTable())
    EXPECT_TRUE(keys.emplace(setting.Section, setting.Key).second) << setting.Section << "/" << setting.Key;
  EXPECT_EQ(keys.size(), 30u);

  TAppConfig config = FromText("");
  const TSetting* grid = FindSetting("GridX");
  ASSERT_NE(grid, nullptr);
  grid->Set(config, 2.5);
  EXPECT_DOUBLE_EQ(config.GridX, 2.5);
  // The variant holds a string while GridX holds a double, so Set leaves the field at 2.5.
  grid->Set(config, std::string("7"));  // not a number field's type: ignored
  EXPECT_EQ(grid->Get(config), TSettingValue(2.5));
  EXPECT_EQ(FindSetting("NoSuchKey"), nullptr);
  // A default worked out from the settings before it.
  EXPECT_EQ(FindSetting("ToolsLib")->DefaultOf(FromText("[Default]\nUnit=0\n")),
            TSettingValue(std::string("Tools_inch.tlb")));
}

// Every row of the table goes into the file and comes back: a value other than its default, of the
// field's type, is read again as written.
TEST(AppConfigTable, EveryRowRoundTripsThroughTheFile) {
  // Each row gets a value different from its default and of its own type, is set and read back,
  // and then the whole configuration goes through a fresh TIniFile.
  TAppConfig written = FromText("");
  std::set<std::string> names;
  for (const TSetting& setting : SettingsTable()) {
    EXPECT_TRUE(names.emplace(setting.Name).second) << setting.Key << " has no name of its own";
    // A choice among texts takes the next one of them.
    const std::string_view texts = setting.Choices;
    // The choice count is the separators plus one: "a|b|c" gives 3, so an int choice cycles (value
    // + 1) % 3 and stays in range, while a free int adds 7.
    const int choices = texts.empty() ? 0 : static_cast<int>(std::count(texts.begin(), texts.end(), '|')) + 1;
    const TSettingValue other = std::visit(
        [choices](const auto& value) -> TSettingValue {
          using T = std::decay_t<decltype(value)>;
          // Booleans flip and doubles add 0.5. Texts gain a slash, a space and a semicolon to test
          // how values are written. Any other type gets the colour 0x123456.
          if constexpr (std::is_same_v<T, bool>)
            return !value;
          else if constexpr (std::is_same_v<T, int>)
            return choices > 0 ? (value + 1) % choices : value + 7;
          else if constexpr (std::is_same_v<T, double>)
            return value + 0.5;
          else if constexpr (std::is_same_v<T, std::string>)
            return value + "/a b;c";
          else
            return TColorRef{0x123456};
        },
        setting.DefaultOf(written));
    setting.Set(written, other);
    ASSERT_EQ(setting.Get(written), other) << setting.Key;
  }
  TIniFile ini;
  written.WriteTo(ini);
  const TAppConfig read("unused.ini", ini);
  for (const TSetting& setting : SettingsTable())
    EXPECT_EQ(setting.Get(read), setting.Get(written)) << setting.Section << "/" << setting.Key;
}

// The external editor is empty unless the user names one: empty means the built-in G-code editor, and
// the Windows editor older files carry as their default counts as empty.
TEST(AppConfig, TheExternalEditorOfOlderFilesCountsAsNone) {
  EXPECT_EQ(FromText("").ExtEditor, "");
  // Empty, blank and any spacing or case of Notepad, with or without .exe, read as no editor; a
  // path that merely contains "notepad" is kept.
  for (const char* stored : {"Notepad.exe", "notepad.exe", " NOTEPAD ", "", "  "})
    EXPECT_EQ(FromText(std::string("[Default]\nExtEditor=") + stored + "\n").ExtEditor, "") << stored;
  EXPECT_EQ(FromText("[Default]\nExtEditor=/usr/bin/notepadqq\n").ExtEditor, "/usr/bin/notepadqq");
}

TEST(AppConfig, TheThemeIsOneOfItsThreeChoices) {
  EXPECT_EQ(FromText("").Theme, 0);
  EXPECT_EQ(FromText("[Color]\nTheme=2\n").Theme, 2);
  // A Theme outside 0 to 2, or one that is not a number, reads as 0.
  for (const char* stored : {"3", "-1", "dark"})
    EXPECT_EQ(FromText(std::string("[Color]\nTheme=") + stored + "\n").Theme, 0) << stored;
  // IsBuiltInEditorSetting trims spaces and tabs and ignores case and the .exe suffix.
  EXPECT_TRUE(IsBuiltInEditorSetting(" notepad.EXE\t"));
  EXPECT_FALSE(IsBuiltInEditorSetting("kate"));
}

}  // namespace
}  // namespace vorlan

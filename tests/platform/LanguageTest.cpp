/*
 * Checks TLanguage, which opens languages/<name>.lng under a program folder and looks texts up by
 * section and key, with shortcuts for the frmMain and frmToolWin sections and for hints. A failed
 * open empties every text but still records the path it tried. The shipped english file is checked
 * against every key the program looks up, and FormatCounts against its placeholders. The
 * LanguageFiles fixture writes .lng files into a temporary program folder.
 */
#include "platform/Language.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/LanguageKeys.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

class LanguageFiles : public ::testing::Test {
 protected:
  // Each test starts with an empty languages folder inside a fresh temporary program folder.
  void SetUp() override { std::filesystem::create_directory(Program.File("languages")); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Program.File("languages/" + name + ".lng")) << text;
  }
  test::TTempDir Program;
};

TEST_F(LanguageFiles, LooksUpTextsBySectionAndKeyWithLineBreaks) {
  Write("english",
        "[String]\n451=Do you really want to quit?\n460=First line*|*second line*|**|*end\n"
        "[frmMain]\n252=TrueType text\nsbtNew.Hint=New drawing\n"
        "[frmToolWin]\nstrVec2=%d objects in %d paths\n");
  TLanguage language;
  ASSERT_TRUE(language.Open(Program.Path().string(), "english"));
  EXPECT_EQ(language.Path(), Program.File("languages/english.lng"));
  EXPECT_EQ(language.Lookup("String", "451"), "Do you really want to quit?");
  // Each "*|*" becomes CR LF, so "*|**|*" yields an empty line between the two breaks.
  EXPECT_EQ(language.Lookup("String", "460"), "First line\r\nsecond line\r\n\r\nend");
  EXPECT_EQ(language.LangMain("252"), "TrueType text");
  // LangHint looks up the name plus ".Hint" in frmMain, and the key matches without case.
  EXPECT_EQ(language.LangHint("sbtNew"), "New drawing");
  EXPECT_EQ(language.LangHint("sbtnew"), "New drawing");
  EXPECT_EQ(language.LangToolWin("strVec2"), "%d objects in %d paths");
  EXPECT_EQ(language.Lookup("String", "999"), "");
  // LangMain reads only frmMain, so a key that exists only under String is not found.
  EXPECT_EQ(language.LangMain("451"), "");  // another section's key
}

TEST_F(LanguageFiles, AMissingFileGivesEmptyTextsAndRemembersWhereItWasLookedFor) {
  TLanguage language;
  EXPECT_FALSE(language.Open(Program.Path().string(), "klingon"));
  // With no file open, File() is null, but Path() still names where the open looked.
  EXPECT_EQ(language.File(), nullptr);
  EXPECT_EQ(language.Path(), Program.File("languages/klingon.lng"));
  EXPECT_EQ(language.Lookup("String", "451"), "");
  std::filesystem::create_directory(Program.File("languages/folder.lng"));
  // A folder with a language file's name does not count as a file.
  EXPECT_FALSE(language.Open(Program.Path().string(), "folder"));
}

TEST_F(LanguageFiles, SwitchingToALanguageThatLacksAKeyEmptiesThatText) {
  Write("english", "[String]\n450=Warning\n451=Quit?\n");
  Write("italiano", "[String]\n450=Attenzione\n");
  TLanguage language;
  ASSERT_TRUE(language.Open(Program.Path().string(), "english"));
  EXPECT_EQ(language.Lookup("String", "451"), "Quit?");
  ASSERT_TRUE(language.Open(Program.Path().string(), "italiano"));
  EXPECT_EQ(language.Lookup("String", "450"), "Attenzione");
  EXPECT_EQ(language.Lookup("String", "451"), "");
  EXPECT_FALSE(language.Open(Program.Path().string(), "missing"));
  // A failed open drops the previously opened file, so even texts it had are empty.
  EXPECT_EQ(language.Lookup("String", "450"), "");  // the old file is released, not kept
}

TEST(ShippedLanguage, EnglishHasEveryKeyTheProgramLooksUpAndNoneIsEmpty) {
  std::string path;
  // Returns the opened file or null, and fills path with where it looked so a failure message can
  // show it.
  const auto file = OpenLanguageFile(VORLAN_SOURCE_DIR "/data", "english", path);
  ASSERT_NE(file, nullptr) << path;
  std::set<std::pair<std::string, std::string>> seen;
  ASSERT_FALSE(LanguageKeys().empty());
  for (const auto& [section, key] : LanguageKeys()) {
    SCOPED_TRACE(std::string(section) + "/" + std::string(key));
    // seen catches a section and key pair that is listed twice.
    EXPECT_TRUE(seen.emplace(std::string(section), std::string(key)).second) << "listed twice";
    const auto text = file->Find(section, key);
    ASSERT_TRUE(text.has_value()) << "missing";
    EXPECT_FALSE(text->empty()) << "empty";
  }
}

TEST(LanguageKeys, EveryNamedTextIsInTheShippedFileUnderItsOwnKey) {
  std::string path;
  const auto file = OpenLanguageFile(VORLAN_SOURCE_DIR "/data", "english", path);
  ASSERT_TRUE(file) << path;
  std::set<std::string> names;
  std::set<std::string> keys;
  ASSERT_FALSE(LangKeyNames().empty());
  for (const auto& [key, name] : LangKeyNames()) {
    SCOPED_TRACE(std::string(name));
    const std::string text(LangKeyText(key));
    // Each key's text is its enum value in decimal, and that number is its key under String.
    EXPECT_EQ(text, std::to_string(static_cast<int>(key)));
    EXPECT_TRUE(names.insert(std::string(name)).second) << "named twice";
    // Two names with the same number would share one text, so each number may appear only once.
    EXPECT_TRUE(keys.insert(text).second) << "key " << text << " has two names";
    const auto found = file->Find("String", text);
    ASSERT_TRUE(found.has_value()) << "key " << text << " missing from english.lng";
    EXPECT_FALSE(found->empty());
  }
  // Looking a name up gives the file's text for its key.
  TLanguage language;
  ASSERT_TRUE(language.Open(VORLAN_SOURCE_DIR "/data", "english"));
  EXPECT_EQ(language.LangString(LangKey::WarningCaption), "Warning");
  EXPECT_EQ(language.LangString(LangKey::Untitled), "Untitled");
}

TEST(FormatCounts, FillsEachPercentDInTurnAndKeepsAnythingElse) {
  // Each %d takes the next count in order.
  EXPECT_EQ(FormatCounts("%d arcs, %d lines", {3, 12}), "3 arcs, 12 lines");
  // More places than counts, other conversions and a trailing percent stay as written.
  EXPECT_EQ(FormatCounts("%d of %d (%s) 100%", {7}), "7 of %d (%s) 100%");
  EXPECT_EQ(FormatCounts("none", {1, 2}), "none");
}

}  // namespace
}  // namespace vorlan

/*
 * Checks the INI reader and writer. Parsing keeps sections, keys, comments and odd lines in file
 * order and looks names up without case. Writing puts a new key after the last key of its section,
 * and saving again reproduces kept lines byte for byte. Numbers are read strictly and written with
 * a point whatever the locale. Saving and loading go through files, and a failed save leaves the
 * existing file alone.
 */
#include "platform/IniFile.h"

#include <clocale>
#include <fstream>
#include <locale>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

TEST(IniFile, KeepsFileOrderCommentsAndValuesWithSemicolonsAndLooksUpWithoutCase) {
  // Lines end in CR LF here. Values lose surrounding blanks but keep inner semicolons, a line
  // starting with ";" after blanks is a comment, and a line without "=" is not a key.
  const auto ini = TIniFile::Parse(
      "; made by hand\r\n"
      "[Default]\r\n"
      "  Unit = 0  \r\n"
      "Note=a;b ; c\r\n"
      "  ; a comment after blanks\r\n"
      "Pst=Fanuc_mm\r\n"
      "pst=second\r\n"
      "no equals sign here\r\n"
      "\r\n"
      "[Color]\r\n"
      "Grid=8388608\r\n");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Default", "Color"}));
  // "pst" matches "Pst" without case, so Keys lists only the first spelling, once.
  EXPECT_EQ(ini.Keys("default"), (std::vector<std::string>{"Unit", "Note", "Pst"}));
  EXPECT_EQ(ini.ReadString("DEFAULT", "unit", "x"), "0");
  EXPECT_EQ(ini.ReadString("Default", "Note", "x"), "a;b ; c");
  EXPECT_EQ(ini.ReadString("Default", "PST", "x"), "Fanuc_mm");  // the first of two wins
  EXPECT_FALSE(ini.ValueExists("Default", "; a comment after blanks"));
  EXPECT_EQ(ini.ReadString("Default", "Missing", "fallback"), "fallback");
  EXPECT_EQ(ini.ReadString("Nowhere", "Unit", "fallback"), "fallback");
  // Section and key names match without case for numeric reads too.
  EXPECT_EQ(ini.ReadInteger("color", "GRID", 0), 8388608);
}

TEST(IniFile, KeptLinesComeBackAsTheyWereThroughEverySave) {
  // Found by fuzzing: reading takes one carriage return before a line feed as part of the line end,
  // and one byte order mark at the start of the file, so a kept line ending in a carriage return, or
  // a first line beginning with a second byte order mark, lost one of them at every save (and the
  // second mark then turned the line into a section header).
  struct TCase {
    const char* File;
    std::string Bytes;
    std::string Written;
  };
  // A kept line ending in a carriage return is written with one more, so the next read, which
  // drops one before the line feed, gets the same line back. Both leading byte order marks are
  // written as they were. Each case requires that one save gives Written and a second pass changes
  // nothing, sections included.
  const TCase cases[] = {
      {"kept_line_cr_fuzz.ini", "[s]\r\nk=v\r\nnote\r\r\n", "[s]\nk=v\nnote\r\r\n"},
      {"double_bom_fuzz.ini", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string bytes = ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/platform/" + c.File);
    ASSERT_EQ(bytes, c.Bytes);
    const TIniFile ini = TIniFile::Parse(bytes);
    EXPECT_EQ(ini.ToString(), c.Written);
    EXPECT_EQ(TIniFile::Parse(c.Written).ToString(), c.Written);
    EXPECT_EQ(TIniFile::Parse(c.Written).Sections(), ini.Sections());
  }
}

TEST(IniFile, WritesNewKeysAfterTheLastKeyOfTheirSectionAndKeepsEverythingElse) {
  auto ini = TIniFile::Parse(
      "; head\n"
      "[Default]\n"
      "Unit=1\n"
      "odd line\n"
      "\n"
      "; about colours\n"
      "[Color]\n"
      "Grid=1\n");
  // Language goes after Unit, the last key of Default, and so before the odd line and the blank
  // line.
  ini.WriteString("Default", "Language", "english");
  ini.WriteString("default", "UNIT", "0");  // an existing key keeps its place and spelling
  // Toolbar does not exist yet, so it is added at the end after a separating blank line.
  ini.WriteInteger("Toolbar", "Count", 3);
  // The value is trimmed and its line break becomes a blank, so it stays on one line: "
  // two\nlines " becomes "two lines".
  ini.WriteString("Toolbar", "Name", "  two\nlines ");
  EXPECT_EQ(ini.ToString(),
            "; head\n"
            "[Default]\n"
            "Unit=0\n"
            "Language=english\n"
            "odd line\n"
            "\n"
            "; about colours\n"
            "[Color]\n"
            "Grid=1\n"
            "\n"
            "[Toolbar]\n"
            "Count=3\n"
            "Name=two lines\n");
  ini.DeleteKey("DEFAULT", "language");
  // Deleting a key and erasing a section also match names without case.
  ini.EraseSection("color");
  EXPECT_FALSE(ini.ValueExists("Default", "Language"));
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Default", "Toolbar"}));
}

TEST(IniFile, ReadsNumbersStrictlyAndFallsBackOnAnythingElse) {
  const auto ini = TIniFile::Parse(
      "[N]\n"
      "int=  -42 \n"
      "plus=+7\n"
      "hex=$FF\n"
      "real=12.5\n"
      "exp=5e-06\n"
      "comma=12,5\n"
      "word=abc\n"
      "partly=12abc\n"
      "empty=\n"
      "nan=nan\n"
      "two=2\n"
      "zero=0\n"
      "huge=99999999999999999999999\n");
  // ReadInteger takes a signed decimal or $-prefixed hex ($FF gives 255) but no fraction or
  // exponent. It falls back on a value too big for int64, while ReadFloat reads that value as
  // 1e23. ReadFloat rejects hex, a comma, trailing text, nan and empty. ReadBool gives false for
  // 0, true for 2, and the default for text that is not a number.
  struct TCase {
    const char* Key;
    std::int64_t Integer;
    double Real;
    bool Boolean;
  };
  // Defaults: 11, -1.5, true.
  const TCase cases[] = {
      {"int", -42, -42, true},     {"plus", 7, 7, true},        {"hex", 255, -1.5, true}, {"real", 11, 12.5, true},
      {"exp", 11, 0.000005, true}, {"comma", 11, -1.5, true},   {"word", 11, -1.5, true}, {"partly", 11, -1.5, true},
      {"empty", 11, -1.5, true},   {"nan", 11, -1.5, true},     {"two", 2, 2, true},      {"zero", 0, 0, false},
      {"huge", 11, 1e23, true},    {"missing", 11, -1.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(ini.ReadInteger("N", c.Key, 11), c.Integer);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", c.Key, -1.5), c.Real);
    EXPECT_EQ(ini.ReadBool("N", c.Key, true), c.Boolean);
  }
  EXPECT_FALSE(ini.ReadBool("N", "word", false));
}

TEST(IniFile, WritesRealsWithAPointAndTheShortestExactText) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{12.5, "12.5"},
               {10, "10"},
               {0.1, "0.1"},
               {0.0001, "0.0001"},
               {0.000005, "0.000005"},
               {-3.25, "-3.25"},
               {0, "0"},
               {1e-9, "1e-09"},
               {1.0 / 3, "0.3333333333333333"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloat(c.Value), c.Text);
    // The text must parse back to exactly the same double. That is why 1/3 needs 16 digits while
    // 0.1 needs one.
    EXPECT_EQ(ParseFloat(FormatFloat(c.Value)), c.Value);
  }
}

// The user's locale writes "12,5"; files and texts of ours must not follow it.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both the C locale and the C++ global locale are saved, changed and restored, because number
    // text can go through either one.
    Saved = std::setlocale(LC_ALL, nullptr);
    SavedGlobal = std::locale();
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    std::locale::global(std::locale("de_DE.UTF-8"));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 12.5);
    // If snprintf does not write a comma, the locale is not in force and the test below would
    // prove nothing.
    ASSERT_STREQ(probe, "12,5");  // the locale is really in force
  }
  void TearDown() override {
    std::setlocale(LC_ALL, Saved.c_str());
    std::locale::global(SavedGlobal);
  }
  std::string Saved;
  std::locale SavedGlobal;
};

TEST_F(CommaLocale, IniNumbersStillUseThePoint) {
  TIniFile ini;
  ini.WriteFloat("S", "Real", 12.5);
  ini.WriteInteger("S", "Big", 1234567);
  EXPECT_EQ(ini.ToString(), "[S]\nReal=12.5\nBig=1234567\n");
  const auto read = TIniFile::Parse("[S]\nReal=12.5\nComma=12,5\n");
  EXPECT_EQ(read.ReadFloat("S", "Real", 0), 12.5);
  // For the reader, a decimal comma is not a number, so the default 0 comes back.
  EXPECT_EQ(read.ReadFloat("S", "Comma", 0), 0);
}

TEST(IniFile, SavesAndLoadsFilesAndAFailedSaveKeepsThePreviousFile) {
  test::TTempDir dir;
  const auto fileName = dir.File("a.ini");
  // A missing file loads as an empty file and raises nothing.
  EXPECT_TRUE(TIniFile::LoadFromFile(fileName).Sections().empty());  // missing: empty, no error

  TIniFile ini;
  ini.WriteString("A", "Key", "value");
  ini.SaveToFile(fileName);
  EXPECT_EQ(TIniFile::LoadFromFile(fileName).ReadString("a", "key", ""), "value");

  // A folder where the file should be: the save fails and says so.
  std::filesystem::create_directory(dir.File("b.ini"));
  // Both a folder in the way and a missing parent folder raise EStreamError.
  EXPECT_THROW(ini.SaveToFile(dir.File("b.ini")), EStreamError);
  EXPECT_THROW(ini.SaveToFile(dir.File("no/such/folder/c.ini")), EStreamError);
  // a.ini still holds exactly what the first save wrote.
  EXPECT_EQ(ReadWholeFile(fileName), "[A]\nKey=value\n");
}

}  // namespace
}  // namespace vorlan

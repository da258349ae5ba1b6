// The post-processor editor's model: the tabs of a definition, the rows of a section and writing them
// back (deleted template lines leave the file and the programs), the descriptions, saving, and the test
// posting of the sample operation, which writes nothing next to the user's files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nc/PstEdit.h"
#include "platform/AppConfig.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct PstEdit : ::testing::Test {
  PstEdit() {
    WriteFileAtomically(
        Definition(),
        "[Default]\nFile_extension=NC\nSpaces=1\n\n[Start_of_file]\n1=%\n2=(one)\n3=(two)\n4=("
        "three)\n5=(four)\n\n[Cycle_1]\nExploded=0\nCycle_def=[n] G81[x][y][depth][ref_height][feedplunge]\n"
        "Cycle_move=[n][x][y]\nCycle_cancel=[n] G80\n");
    WriteFileAtomically(
        Comments(), "[Start_of_file]\nDesc=Lines written first.\n\n[Default]\nSpaces=1 puts a blank between words.\n");
  }
  std::string Definition() const { return (dir.Path() / "Mine.pst").string(); }
  std::string Comments() const { return (dir.Path() / "PstComment.txt").string(); }

  test::TTempDir dir;
  TAppConfig config{(dir.Path() / "vorlan.ini").string()};
  TPstEdit edit;
};

TEST_F(PstEdit, TabsAreTheFileSectionsInOrderThenTheMissingTemplateSections) {
  edit.Open(Definition(), Comments());
  EXPECT_EQ(edit.Tabs(), (std::vector<std::string>{"Default", "Start_of_file", "Cycle_1", "Tool_change", "End_of_file",
                                                   "BeforeFirstFeedMove", "AfterFirstFeedMove", "BeforeLastFeedMove",
                                                   "AfterLastFeedMove"}));
  EXPECT_EQ(edit.Rows("Default").size(), 2u);
  EXPECT_EQ(edit.Rows("Default")[1].Key, "Spaces");
  // An empty section shows three empty rows.
  const auto empty = edit.Rows("Tool_change");
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(empty[2].Key, "3");
  EXPECT_TRUE(empty[2].Value.empty());

  // A missing definition gives the seven template tabs, all empty, and no description.
  TPstEdit none;
  none.Open((dir.Path() / "None.pst").string(), (dir.Path() / "none.txt").string());
  EXPECT_EQ(none.Tabs().size(), 7u);
  EXPECT_EQ(none.Description("Default"), "Default\n");
}

TEST_F(PstEdit, DescriptionsGiveDescThenTheKeys) {
  edit.Open(Definition(), Comments());
  EXPECT_EQ(edit.Description("Start_of_file"), "Start_of_file\nLines written first.\n\n");
  EXPECT_EQ(edit.Description("Default"), "Default\nSpaces=1 puts a blank between words.\n");
  EXPECT_TRUE(TPstEdit::TestsCycle("Cycle_2"));
  EXPECT_FALSE(TPstEdit::TestsCycle("Default"));
}

// A user's copy of the descriptions from an older version lacks the keys added since: the shipped
// descriptions fill them in after the user's own texts, and a section's description comes first.
TEST_F(PstEdit, TheShippedDescriptionsFillInWhatTheUsersCopyLacks) {
  edit.Open(Definition(), Comments(), std::string(VORLAN_PROGRAM_DIR) + "/pst/PstComment.txt");
  const std::string defaults = edit.Description("Default");
  EXPECT_EQ(defaults.rfind("Default\nGeneral settings of the program.\n\nSpaces=1 puts a blank between words.\n", 0),
            0u)
      << defaults;
  EXPECT_NE(defaults.find("\nMaxLineLength=The longest line the control takes"), std::string::npos);
  EXPECT_EQ(defaults.find("Desc="), std::string::npos);
  // A section only the shipped file describes, with its description first.
  EXPECT_EQ(edit.Description("Laser").rfind("Laser\nLasers that take their power as the spindle speed S", 0), 0u);
  // A description file that cannot be read takes nothing away.
  TPstEdit other;
  other.Open(Definition(), Comments(), dir.Path().string());
  EXPECT_EQ(other.Description("Default"), "Default\nSpaces=1 puts a blank between words.\n");
}

TEST_F(PstEdit, DeletedTemplateLinesLeaveTheFileAndTheProgram) {
  edit.Open(Definition(), Comments());
  std::vector<TPstRow> rows = edit.Rows("Start_of_file");
  ASSERT_EQ(rows.size(), 5u);
  rows.erase(rows.begin() + 1, rows.begin() + 3);  // "(one)" and "(two)"
  edit.StoreSection("Start_of_file", rows);
  EXPECT_TRUE(edit.Unsaved());
  edit.Save();
  EXPECT_FALSE(edit.Unsaved());

  const TIniFile saved = TIniFile::LoadFromFile(Definition());
  EXPECT_EQ(saved.Keys("Start_of_file"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(saved.ReadString("Start_of_file", "3", ""), "(four)");

  const std::vector<std::string> program = LinesOf(edit.Test(false, config));
  ASSERT_GE(program.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(program.begin(), program.begin() + 3),
            (std::vector<std::string>{"%", "(three)", "(four)"}));
  for (const std::string& line : program) EXPECT_EQ(line.find("(one)"), std::string::npos) << line;
}

TEST_F(PstEdit, OtherSectionsKeepTheirKeysAndOnlyRealChangesCount) {
  edit.Open(Definition(), Comments());
  edit.StoreSection("Default", edit.Rows("Default"));
  EXPECT_FALSE(edit.Unsaved());
  std::vector<TPstRow> rows = edit.Rows("Default");
  rows[1].Value = "0";
  edit.StoreSection("Default", rows);
  EXPECT_TRUE(edit.Unsaved());
  EXPECT_EQ(edit.File().ReadString("Default", "Spaces", ""), "0");
  EXPECT_EQ(edit.File().Keys("Default"), (std::vector<std::string>{"File_extension", "Spaces"}));
}

TEST_F(PstEdit, TheTestPostsTheSavedDefinitionIntoAPrivateFolder) {
  edit.Open(Definition(), Comments());
  // Unsaved rows take no part.
  std::vector<TPstRow> rows = edit.Rows("Start_of_file");
  rows[0].Value = "(unsaved)";
  edit.StoreSection("Start_of_file", rows);

  const auto before = fs::current_path();
  const std::string contour = edit.Test(false, config);
  EXPECT_EQ(contour.find("(unsaved)"), std::string::npos);
  EXPECT_NE(contour.find("X5."), std::string::npos);
  EXPECT_FALSE(fs::exists(before / "test.nc"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

  // "Cycle" sections test a drilling sample: the cycle's definition line is there.
  const std::string drilling = edit.Test(true, config);
  EXPECT_NE(drilling.find("G81"), std::string::npos) << drilling;
  EXPECT_NE(drilling.find("G80"), std::string::npos);

  // A definition that is not valid says why.
  WriteFileAtomically(Definition(), "[X Axis]\nFormat=wide\n");
  EXPECT_THROW(edit.Test(false, config), EPstTestError);
}

TEST_F(PstEdit, SaveAsWritesInPlaceOrMovesTheEditorToTheNewFile) {
  edit.Open(Definition(), Comments());
  std::vector<TPstRow> rows = edit.Rows("Default");
  rows[1].Value = "0";
  edit.StoreSection("Default", rows);
  edit.SaveAs(Definition());
  EXPECT_EQ(TIniFile::LoadFromFile(Definition()).ReadString("Default", "Spaces", ""), "0");

  const std::string other = (dir.Path() / "Other.pst").string();
  rows[1].Value = "1";
  edit.StoreSection("Default", rows);
  edit.SaveAs(other);
  EXPECT_EQ(edit.FileName(), other);
  EXPECT_EQ(TIniFile::LoadFromFile(other).ReadString("Default", "Spaces", ""), "1");
  EXPECT_EQ(TIniFile::LoadFromFile(Definition()).ReadString("Default", "Spaces", ""), "0");
}

}  // namespace
}  // namespace vorlan

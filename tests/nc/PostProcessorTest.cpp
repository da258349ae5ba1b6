// The post-processor definition: keys and defaults, the reading rules of the lists, the refusal of
// values that would move a machine somewhere unexpected, and the files of the pst folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nc/PostProcessor.h"
#include "support/NcTestSupport.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using test::LoadDefinition;

// Loading an empty text sets each key to its default. MotionCodes is indexed by motion number 0 to
// 3, so [3] is the counter-clockwise arc. Exploded holds one flag per cycle: cycle 0 is not
// exploded, the others are.
TEST(PostProcessor, AnEmptyDefinitionHoldsTheDefaultOfEveryKey) {
  TPostProcessor post;
  LoadDefinition(post, "");
  EXPECT_EQ(post.FileExtension, "nc");
  EXPECT_EQ(post.DialectCode, PostDialect::Iso);
  EXPECT_FALSE(post.OutputSeq);
  EXPECT_EQ(post.SeqPrefix, "N");
  EXPECT_EQ(post.SeqMax, 999999);
  EXPECT_EQ(post.XFormat, *ParseNumberFormat("1.3"));
  EXPECT_EQ(post.ToolFormat, *ParseNumberFormat("1.1"));
  EXPECT_EQ(post.FeedFormat, *ParseNumberFormat("1.0"));
  EXPECT_EQ(post.RotaryPrefix, "C");
  EXPECT_EQ(post.ArcOutput, 0);
  EXPECT_EQ(post.ArcCenter, 1);
  EXPECT_EQ(post.Tofflen, "H");
  EXPECT_EQ(post.RapidFeedrate, 2000);
  EXPECT_FALSE(post.HasRapidWord);
  EXPECT_EQ(post.Separator, " ");
  EXPECT_EQ(post.MotionCodes[3], "G3");
  EXPECT_EQ(post.ModalFlags, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_TRUE(post.FModal);
  EXPECT_FALSE(post.XYZModal);
  EXPECT_EQ(post.SpindleCWCoolOn, "M13");
  EXPECT_EQ(post.StartComment, "(");
  EXPECT_EQ(post.EndComment, ")");
  EXPECT_EQ(post.PeckPrefix, "Q");
  EXPECT_EQ(post.Exploded, (std::array<bool, 4>{false, true, true, true}));
  EXPECT_TRUE(post.StartOfFile.empty());
  EXPECT_FALSE(post.ScaleActive);
  EXPECT_FALSE(post.SinglePass());
}

// Each LoadDefinition starts again from the defaults, which is why G1Modal=0 only counts when it
// follows GModal=1 in the same text. The extension is lower-cased ("TAP" to "tap"). Spaces=0
// leaves no separator between words. Either Omit_Z=1 or LPJ_Post=1 makes the post single pass.
TEST(PostProcessor, KeysAsTheEdgeCasesSetThem) {
  TPostProcessor post;
  // GModal alone makes all four codes modal; G1Modal=0 then takes the linear code out.
  LoadDefinition(post, "[Default]\nGModal=1\n");
  EXPECT_EQ(post.ModalFlags, (std::array<bool, 4>{true, true, true, true}));
  LoadDefinition(post, "[Default]\nGModal=1\nG1Modal=0\n");
  EXPECT_EQ(post.ModalFlags, (std::array<bool, 4>{true, false, true, true}));
  LoadDefinition(post, "[Default]\nG2-G3Modal=1\n");
  EXPECT_EQ(post.ModalFlags, (std::array<bool, 4>{false, false, true, true}));
  // The dialect is compared exactly: lower case is some other dialect, written like ISO.
  LoadDefinition(post, "[Default]\nDialect=iso\n");
  EXPECT_EQ(post.DialectCode, PostDialect::Other);
  LoadDefinition(post, "[Default]\nDialect=HEI\n");
  EXPECT_EQ(post.DialectCode, PostDialect::Heidenhain);
  LoadDefinition(post, "[Default]\nDialect=SBO\n");
  EXPECT_EQ(post.DialectCode, PostDialect::ShopBot);
  LoadDefinition(post, "[Default]\nFile_extension=TAP\nSpaces=0\nOmit_Z=1\n");
  EXPECT_EQ(post.FileExtension, "tap");
  EXPECT_EQ(post.Separator, "");
  EXPECT_TRUE(post.SinglePass());
  LoadDefinition(post, "[Default]\nLPJ_Post=1\n[Feed]\nRapid=FMAX\n");
  EXPECT_TRUE(post.SinglePass());
  EXPECT_TRUE(post.HasRapidWord);
}

// Start_of_file keeps 5 after the gap at 3 and 4 but drops 21, and Tool_change keeps a lone 3.
// Post Comment instead ends at its first gap, so 4 is lost. A cycle key with an empty value gives
// an empty list, and so does a cycle that was never defined.
TEST(PostProcessor, TemplateListsAllowGapsAndTheDescriptionStopsAtTheFirst) {
  TPostProcessor post;
  LoadDefinition(post,
                 "[Start_of_file]\n1=%\n2=G21\n5=G90\n21=ignored\n"
                 "[Post Comment]\n1=first\n2=second\n4=after the gap\n"
                 "[Tool_change]\n3=M6\n"
                 "[Cycle_2]\nExploded=0\nCycle_def=G83 [depth]\nCycle_move=[x] [y]\nCycle_cancel=\n");
  EXPECT_EQ(post.StartOfFile, (std::vector<std::string>{"%", "G21", "G90"}));
  EXPECT_EQ(post.PostComment, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(post.ToolChange, (std::vector<std::string>{"M6"}));
  EXPECT_FALSE(post.Exploded[2]);
  EXPECT_EQ(post.CycleDefinition(2), (std::vector<std::string>{"G83 [depth]"}));
  EXPECT_EQ(post.CycleMove(2), (std::vector<std::string>{"[x] [y]"}));
  EXPECT_TRUE(post.CycleCancel(2).empty());
  EXPECT_TRUE(post.CycleDefinition(1).empty());
  // Reading again replaces the lists.
  LoadDefinition(post, "[Start_of_file]\n1=O100\n");
  // The second text names no [Post Comment] or [Cycle_2]. So their lists empty and Exploded[2]
  // returns to its default of true.
  EXPECT_EQ(post.StartOfFile, (std::vector<std::string>{"O100"}));
  EXPECT_TRUE(post.PostComment.empty());
  EXPECT_TRUE(post.Exploded[2]);
}

// A scale only a hair from 1, such as 1.00001 here, still leaves scaling off. After the second
// load Y is back at 1, as each load resets keys it does not name.
TEST(PostProcessor, AScaleOtherThanOneSwitchesScalingOn) {
  TPostProcessor post;
  LoadDefinition(post, "[X Axis]\nScale=1\n[Y Axis]\nScale=1.00001\n");
  EXPECT_FALSE(post.ScaleActive);
  LoadDefinition(post, "[X Axis]\nScale=25.4\n");
  EXPECT_TRUE(post.ScaleActive);
  EXPECT_EQ(post.XScale, 25.4);
  EXPECT_EQ(post.YScale, 1);
}

// The bad key comes before valid [Default] and [Start_of_file] keys. The checks after the catch
// show that none of them was applied. The message starts with the file name ("test.pst: ") and
// names the section, key and value.
TEST(PostProcessor, AValueThatIsNotOfItsKindRefusesTheWholeDefinition) {
  struct TCase {
    const char* ini;
    const char* message;
  };
  const TCase cases[] = {
      {"[X Axis]\nFormat=1.3f\n", "[X Axis] Format=1.3f is not a number format"},
      {"[Tool]\nFormat=%d%n\n", "[Tool] Format=%d%n is not a number format"},
      {"[Z Axis]\nScale=abc\n", "[Z Axis] Scale=abc is not a number"},
      {"[Block Numbering]\nSeqInc=1.5\n", "[Block Numbering] SeqInc=1.5 is not a whole number"},
      {"[Default]\nXYZModal=maybe\n", "[Default] XYZModal=maybe is not 0 or 1"},
      {"[ArcDef]\nArcCenter=5\n", "[ArcDef] ArcCenter=5 is outside 1 to 4"},
      {"[ArcDef]\nArcCenter=0\n", "[ArcDef] ArcCenter=0 is outside 1 to 4"},
      {"[ArcDef]\nArcOutput=3\n", "[ArcDef] ArcOutput=3 is outside 0 to 2"},
      {"[Default]\nFile_extension=../../bin/x\n", "[Default] File_extension=../../bin/x is not a plain file extension"},
      {"[Default]\nFile_extension=..\n", "is not a plain file extension"},
  };
  for (const TCase& c : cases) {
    TPostProcessor post;
    // A good definition first: a failed reading must leave it as it was, not half replaced.
    LoadDefinition(post, "[Default]\nFile_extension=H\nDialect=HEI\n[Start_of_file]\n1=BEGIN PGM\n");
    try {
      LoadDefinition(post, std::string(c.ini) + "[Default]\nDialect=ISO\n[Start_of_file]\n1=%\n");
      ADD_FAILURE() << "accepted: " << c.ini;
    } catch (const EPostProcessorError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("test.pst: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(post.FileExtension, "h") << c.ini;
    EXPECT_EQ(post.DialectCode, PostDialect::Heidenhain) << c.ini;
    EXPECT_EQ(post.StartOfFile, (std::vector<std::string>{"BEGIN PGM"})) << c.ini;
  }
  // Empty values keep the defaults, as they always did; booleans also read as words.
  TPostProcessor post;
  LoadDefinition(post, "[ArcDef]\nArcCenter=\n[Default]\nXYZModal=true\nFModal=no\n");
  EXPECT_EQ(post.ArcCenter, 1);
  EXPECT_TRUE(post.XYZModal);
  EXPECT_FALSE(post.FModal);
}

TEST(PostProcessor, FilesOfThePstFolder) {
  test::TTempDir dir;
  const std::string user = dir.Path().string();
  std::filesystem::create_directories(PostFolder(user));
  EXPECT_EQ(PostFileName(user, "Fanuc_mm"), user + "/pst/Fanuc_mm.pst");
  {
    std::ofstream(PostFileName(user, "Mill")) << "[Default]\r\nFile_extension=TAP\r\nDialect=HEI\r\n";
    std::ofstream(PostFileName(user, "Alpha")) << "";
    std::ofstream(dir.File("pst/PstComment.txt")) << "[Default]\n";
    std::filesystem::create_directories(dir.File("pst/Folder.pst"));
  }
  EXPECT_EQ(ListPostNames(PostFolder(user)), (std::vector<std::string>{"Alpha", "Mill"}));
  EXPECT_TRUE(ListPostNames(dir.File("none")).empty());
  EXPECT_EQ(PostNameOfFile("/a/b/Mill.pst"), "Mill");

  TPostProcessor post;
  // The file is written with CRLF line ends, and its keys still read.
  EXPECT_TRUE(post.LoadPostFile(PostFileName(user, "Mill"), 0.0001));
  EXPECT_EQ(post.FileExtension, "tap");
  EXPECT_EQ(post.DialectCode, PostDialect::Heidenhain);
  // A missing file is no error: the definition goes back to the defaults, and the caller learns of it.
  EXPECT_FALSE(post.LoadPostFile(PostFileName(user, "Mlil"), 0.0001));
  EXPECT_EQ(post.FileExtension, "nc");
  EXPECT_EQ(post.DialectCode, PostDialect::Iso);
  // Something that exists but cannot be read is.
  post.LoadPostFile(PostFileName(user, "Mill"), 0.0001);
  // Unlike the missing file, a throwing load keeps what the earlier load of Mill set: the
  // extension stays "tap" rather than returning to "nc".
  EXPECT_THROW(post.LoadPostFile(dir.File("pst/Folder.pst"), 0.0001), EPostProcessorError);
  EXPECT_EQ(post.FileExtension, "tap");
}

}  // namespace
}  // namespace vorlan

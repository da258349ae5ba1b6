// Every shipped post-processor definition posts the sample project (a contour with two depth passes,
// a spiral pocket and a peck drilling of three holes); the programs are the checked-in golden files,
// byte for byte. VORLAN_UPDATE_GOLDEN=1 rewrites them; a mismatch leaves the new program beside the
// golden one as *.actual.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "machining/OpManager.h"
#include "nc/ScriveGCode.h"
#include "platform/Stream.h"
#include "support/SampleProject.h"

namespace vorlan {
namespace {

class GoldenProgram : public testing::TestWithParam<const char*> {};

TEST_P(GoldenProgram, TheSampleProjectPostsTheCheckedInProgram) {
  const std::string name = GetParam();
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001)) << name << " is not shipped";
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddSampleOperations(ops);
  writer.OutputFile = "three-operations." + writer.FileExtension;
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  const std::string program = writer.ProgramText();

  const std::string golden = std::string(VORLAN_TEST_DATA_DIR) + "/nc/" + name + ".expected";
  if (std::getenv("VORLAN_UPDATE_GOLDEN")) WriteFileAtomically(golden, program);
  ASSERT_TRUE(std::filesystem::exists(golden)) << "run with VORLAN_UPDATE_GOLDEN=1 to create " << golden;
  const std::string expected = ReadWholeFile(golden);
  if (program != expected) WriteFileAtomically(golden + ".actual", program);
  EXPECT_EQ(program, expected) << "the new program is in " << golden << ".actual";
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenProgram,
                         testing::Values("Fanuc_mm", "Fanuc_inch", "Heidenhain_mm", "Xilog_mm", "ShopBot_mm"));

TEST(GoldenProgram, EveryShippedDefinitionIsInTheList) {
  EXPECT_EQ(ListPostNames(PostFolder(VORLAN_PROGRAM_DIR)),
            (std::vector<std::string>{"Fanuc_inch", "Fanuc_mm", "Heidenhain_mm", "ShopBot_mm", "Xilog_mm"}));
}

}  // namespace
}  // namespace vorlan

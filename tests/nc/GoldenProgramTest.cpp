// Every shipped post-processor definition posts the sample project (a contour with two depth passes,
// a spiral pocket and a peck drilling of three holes); the programs are the checked-in golden files,
// byte for byte. The laser definition, which refuses to drill, posts the contour and the pocket.
// VORLAN_UPDATE_GOLDEN=1 rewrites them; a mismatch leaves the new program beside the golden one as
// *.actual.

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

void ExpectGolden(const std::string& name, const std::string& program) {
  const std::string golden = std::string(VORLAN_TEST_DATA_DIR) + "/nc/" + name + ".expected";
  if (std::getenv("VORLAN_UPDATE_GOLDEN")) WriteFileAtomically(golden, program);
  ASSERT_TRUE(std::filesystem::exists(golden)) << "run with VORLAN_UPDATE_GOLDEN=1 to create " << golden;
  const std::string expected = ReadWholeFile(golden);
  if (program != expected) WriteFileAtomically(golden + ".actual", program);
  EXPECT_EQ(program, expected) << "the new program is in " << golden << ".actual";
}

TEST_P(GoldenProgram, TheSampleProjectPostsTheCheckedInProgram) {
  const std::string name = GetParam();
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001)) << name << " is not shipped";
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddSampleOperations(ops);
  writer.SetOutputFile("three-operations." + writer.Definition().FileExtension);
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  ExpectGolden(name, writer.ProgramText());
}

TEST(GoldenProgram, TheLaserCutsTheContourAndThePocketAndRefusesTheDrilling) {
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "GRBL_laser"), 0.0001));
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddSampleOperations(ops);
  // The sample's spindle speeds are above full power; a laser's tools have powers.
  ops.Operation(0).Params.Tool.SpindleSpeed = 900;
  ops.Operation(1).Params.Tool.SpindleSpeed = 400;
  ops.Operation(1).Params.Tool.Coolant = true;
  writer.SetOutputFile("three-operations." + writer.Definition().FileExtension);
  EXPECT_THROW(writer.PostList(ops), ENcWriteError);
  ops.DeleteOperation(2);
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  ExpectGolden("GRBL_laser", writer.ProgramText());
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenProgram,
                         testing::Values("Fanuc_mm", "Fanuc_inch", "Heidenhain_mm", "Xilog_mm", "ShopBot_mm", "GRBL_mm",
                                         "GRBL_inch", "LinuxCNC_mm"));

TEST(GoldenProgram, EveryShippedDefinitionIsInTheList) {
  EXPECT_EQ(ListPostNames(PostFolder(VORLAN_PROGRAM_DIR)),
            (std::vector<std::string>{"Fanuc_inch", "Fanuc_mm", "GRBL_inch", "GRBL_laser", "GRBL_mm", "Heidenhain_mm",
                                      "LinuxCNC_laser", "LinuxCNC_mm", "ShopBot_mm", "Xilog_mm"}));
}

}  // namespace
}  // namespace vorlan

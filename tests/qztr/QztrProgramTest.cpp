// The built program as the vectorize command runs it: a process with an argument vector.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "QztrTestSupport.h"
#include "model/BmpImage.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan::qztr {
namespace {

// Path of the built qztr executable; VORLAN_PROGRAM_DIR must be defined when the tests are built.
const std::string Program = std::string(VORLAN_PROGRAM_DIR) + "/qztr";

// Writes csq.bmp into dir and returns its path; palette index 0 is black, so the square reads as
// dark foreground.
std::string SquareBmp(const vorlan::test::TTempDir& dir) {
  // A 1-bit image as the vectorize command writes it: black square on white, 40 x 30.
  TBmpImage image = TBmpImage::Create(40, 30, 1);
  image.SetPalette({{0, 0, 0}, {255, 255, 255}});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.SetIndex(x, y, x >= 10 && x < 20 && y >= 5 && y < 15 ? 0 : 1);
  const std::string name = dir.File("csq.bmp");
  WriteFileAtomically(name, image.Encode());
  return name;
}

// Counts newline characters, so a message without a trailing newline counts as zero lines.
int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(QztrProgram, TracesTheVectorizeCommandLine) {
  vorlan::test::TTempDir dir;
  const std::string bmp = SquareBmp(dir);
  const std::string out = dir.File("csq.tmp");
  for (bool centre : {false, true}) {
    // The numbers use the padded exponent form with a leading space, so the option parser must
    // accept that form.
    std::vector<std::string> args{"-et",      "0.1", "-fi", " 1.00000000000000E+0000", "-ct", " 0.00000000000000E+0000",
                                  "-outfile", out};
    if (centre) args.push_back("-cline");
    args.push_back(bmp);
    const auto result = test::RunProgram(Program, args);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const auto polylines = test::ReadDxf(ReadWholeFile(out));
    ASSERT_FALSE(polylines.empty());
    if (!centre) {
      // The square of rows 5..14 from the top lies at y 15..25 with the origin at the lower left.
      ASSERT_EQ(polylines.size(), 1u);
      for (const TPointXY& v : polylines[0].Points) {
        // Columns 10 to 19 give edges at x 10 and 20, and corner threshold 0 allows no vertex
        // between them.
        EXPECT_TRUE(v.X == 10 || v.X == 20) << v.X;
        EXPECT_TRUE(v.Y == 15 || v.Y == 25) << v.Y;
      }
    }
  }
  // Help must succeed and mention the centreline switch.
  const auto help = test::RunProgram(Program, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("-cline"), std::string::npos);
}

TEST(QztrProgram, FailuresExitNonZeroWithOneLineAndKeepTheOldOutput) {
  vorlan::test::TTempDir dir;
  const std::string bmp = SquareBmp(dir);
  const std::string out = dir.File("csq.tmp");
  const std::string garbage = dir.File("garbage.bmp");
  WriteFileAtomically(garbage, "BM this is no bitmap");
  const std::string truncated = dir.File("truncated.bmp");
  WriteFileAtomically(truncated, ReadWholeFile(bmp).substr(0, 100));
  struct TCase {
    std::vector<std::string> Args;
    int Code;
  };
  // Code 2 covers bad or missing arguments, including no -outfile; 3 an unreadable input, whether
  // absent, not a bitmap, cut short or a folder; 4 an output that cannot be written.
  const TCase cases[] = {
      {{"-outfile", out, "-bogus", bmp}, 2},
      {{"-outfile", out, "-ct", "ninety", bmp}, 2},
      {{bmp}, 2},
      {{"-outfile", out, dir.File("missing.bmp")}, 3},
      {{"-outfile", out, garbage}, 3},
      {{"-outfile", out, truncated}, 3},
      {{"-outfile", out, dir.Path().string()}, 3},
      {{"-outfile", dir.File("no/such/folder.dxf"), bmp}, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[c.Args.size() - 1]);
    // The output is reset before each run, so every case shows on its own that a failure leaves it
    // untouched.
    WriteFileAtomically(out, "123456789\n");
    const auto result = test::RunProgram(Program, c.Args);
    EXPECT_EQ(result.ExitCode, c.Code);
    EXPECT_EQ(Lines(result.Err), 1) << result.Err;
    // An rfind at position 0 checks that the message starts with the program prefix.
    EXPECT_EQ(result.Err.rfind("qztr: ", 0), 0u) << result.Err;
    EXPECT_EQ(ReadWholeFile(out), "123456789\n");
  }
}

}  // namespace
}  // namespace vorlan::qztr

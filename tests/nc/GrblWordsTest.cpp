// The GRBL 1.1 word checker itself: what it takes and what it refuses, line by line and with the state a
// program carries (the feed set, where an arc starts).

#include <gtest/gtest.h>

#include <string>

#include "nc/GrblWords.h"

namespace vorlan {
namespace {

TEST(GrblWords, LinesGrblTakesAndRefuses) {
  struct TCase {
    const char* Line;
    const char* Refusal;  // a part of the reason; empty: taken
  };
  const TCase cases[] = {
      {"G17 G21 G90 G94", ""},
      {"(FLAT END MILL 6) ; a comment after the semicolon too", ""},
      {"S18000 M3 M8", ""},
      {"g0 x1.5 y-2 z+3", ""},
      {"M0 (TOOL 2) (FLAT END MILL 4)", ""},
      {"T2", ""},
      {"N10 G1 X1 F100", ""},
      {"G38.2 Z-10 F50", ""},
      {"", ""},
      {"%", "expects a letter"},
      {"O0001 (PART)", "letter O"},
      {"T1 M6", "M6 is not"},
      {"G43 H1 Z5", "G43 is not"},
      {"G98 G81 X10 Y50 Z-4 R5 F50", "G98 is not"},
      {"G83 X1 Y1 Z-1 R1 Q1 F10", "G83 is not"},
      {"M13", "M13 is not"},
      {"M7", "M7 is not"},
      {"G64 P0.01", "G64 is not"},
      {"G0 G1 X1", "modal group"},
      {"M3 M5", "modal group"},
      {"G20 G21", "modal group"},
      {"G1 X1 X2 F10", "letter X twice"},
      {"G1 X F10", "no number"},
      {"G1 X1 I2 F10", "I is used by no command"},
      {"S-100 M3", "S is negative"},
      {"T300", "above 255"},
      {"G28 G0 X1", "non-modal"},
      {"G4", "G4 without"},
      {"G1 X1 F10 !", "realtime command"},
      {"(WHY?)", "realtime command"},
      {"(FR\xC3\x84SER)", "not printable ASCII"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string reason = CheckGrblLine(c.Line);
    if (*c.Refusal == '\0')
      EXPECT_EQ(reason, "");
    else
      EXPECT_NE(reason.find(c.Refusal), std::string::npos) << reason;
  }
  // 79 characters are taken, 80 are not: the buffer keeps its terminator.
  const std::string line79 = "G1 X1 F100 (" + std::string(79 - 13, 'A') + ")";
  ASSERT_EQ(line79.size(), 79u);
  EXPECT_EQ(CheckGrblLine(line79), "");
  EXPECT_NE(CheckGrblLine(line79 + " ").find("80 characters long"), std::string::npos);
}

TEST(GrblWords, AProgramCarriesItsFeedItsPositionAndItsMotion) {
  // A feed move before any F, and an arc whose end is off its circle.
  EXPECT_EQ(CheckGrblProgram("G21 G90\r\nG0 X0 Y0\r\nG1 X5\r\n").size(), 1u);
  EXPECT_TRUE(CheckGrblProgram("G21 G90\nG0 X0 Y0\nG1 X10 F100\nG2 X20 Y0 I5 J0\nG3 X10 Y0 R5\n").empty());
  const auto refused = CheckGrblProgram("G21 G90\nG0 X0 Y0\nG2 X10 Y0 I4 J0 F100\n");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].Line, 3);
  EXPECT_NE(refused[0].Reason.find("not on its circle"), std::string::npos);
  // Inches are converted before the radius is compared; the modal arc needs its plane's axis words.
  EXPECT_TRUE(CheckGrblProgram("G20 G90\nG0 X0 Y0\nG2 X0.4 Y0 I0.2 J0 F10\n").empty());
  const auto noAxis = CheckGrblProgram("G21 G90\nG0 X0 Y0\nG2 X10 Y0 I5 J0 F100\nZ-1 I-5 J0\nI-5 J0\n");
  ASSERT_EQ(noAxis.size(), 2u);
  EXPECT_NE(noAxis[0].Reason.find("no axis word in its plane"), std::string::npos);
  // Without axis words the modal arc does not move, and its centre words are used by nothing.
  EXPECT_NE(noAxis[1].Reason.find("I is used by no command"), std::string::npos);
  // Axis words after G80 have no motion to use them; M30 puts the motion back to G1.
  EXPECT_EQ(CheckGrblProgram("G80\nX1\n").size(), 1u);
  EXPECT_TRUE(CheckGrblProgram("G80\nF100\nM30\nX1\n").empty());
}

}  // namespace
}  // namespace vorlan

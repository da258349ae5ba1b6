/*
 * Tests ParseCommandLine and ParseNumber. Options and the input file are accepted in any order,
 * and real values in the exponent form with a leading blank are read. Number parsing must not
 * depend on the process locale. Each command line in a table of invalid ones must throw EUsage,
 * and the message must contain the expected reason.
 */
#include "TraceOptions.h"

#include <gtest/gtest.h>

#include <clocale>

namespace vorlan::qztr {
namespace {

TEST(TraceOptions, ReadsTheVectorizeCommandLineInAnyOrder) {
  // As the vectorize command writes it: length form, and the real form whose leading blank makes it
  // an argument of its own or arrives lost after splitting on blanks.
  const TTraceOptions a = ParseCommandLine({"-et", "0.1", "-fi", " 1.00000000000000E+0000", "-ct",
                                            " 9.00000000000000E+0001", "-outfile", "/tmp/csq.tmp", "/tmp/csq.bmp"});
  // " 1.00000000000000E+0000" reads as 1 and " 9.00000000000000E+0001" as 90, despite the blank
  // and the exponent.
  EXPECT_EQ(a.ErrorThreshold, 0.1);
  EXPECT_EQ(a.FilterIterations, 1);
  EXPECT_EQ(a.CornerThreshold, 90);
  EXPECT_FALSE(a.CenterLine);
  EXPECT_EQ(a.OutFile, "/tmp/csq.tmp");
  EXPECT_EQ(a.InFile, "/tmp/csq.bmp");

  const TTraceOptions b = ParseCommandLine(
      {"in.bmp", "-cline", "-ct", "1.80000000000000E+0002", "-outfile", "o.dxf", "-fi", "5", "-et", "2.5"});
  EXPECT_EQ(b.ErrorThreshold, 2.5);
  EXPECT_EQ(b.FilterIterations, 5);
  EXPECT_EQ(b.CornerThreshold, 180);
  EXPECT_TRUE(b.CenterLine);
  EXPECT_EQ(b.InFile, "in.bmp");

  // Unset numbers keep the panel's defaults; "--" lets a file name start with a dash.
  const TTraceOptions c = ParseCommandLine({"-outfile", "o.dxf", "--", "-odd.bmp"});
  EXPECT_EQ(c.ErrorThreshold, 0.1);
  EXPECT_EQ(c.FilterIterations, 1);
  EXPECT_EQ(c.CornerThreshold, 90);
  EXPECT_EQ(c.InFile, "-odd.bmp");

  EXPECT_TRUE(ParseCommandLine({"--help"}).ShowHelp);
}

TEST(TraceOptions, NumbersIgnoreTheLocale) {
  // The name is copied because the pointer setlocale returns may be overwritten by the next call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failing setlocale leaves the locale unchanged, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(ParseNumber("0.25", "-et"), 0.25);
  EXPECT_EQ(ParseNumber(" 9.00000000000000E+0001", "-ct"), 90);
  // Under this locale the comma is the decimal separator, so accepting "0,25" would show that the
  // parser follows the locale.
  EXPECT_THROW(ParseNumber("0,25", "-et"), EUsage);
  // Failed EXPECTs do not return early, so the locale is restored even when a check fails.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(TraceOptions, BadCommandLinesAreRefusedWithTheReason) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Message;
  };
  const TCase cases[] = {
      {{"-outfile", "o.dxf"}, "no input"},
      {{"in.bmp"}, "no output"},
      {{"-outfile", "o.dxf", "a.bmp", "b.bmp"}, "more than one input"},
      {{"-outfile", "o.dxf", "in.bmp", "-et"}, "needs a value"},
      {{"-outfile", "o.dxf", "in.bmp", "-et", "abc"}, "needs a number"},
      {{"-outfile", "o.dxf", "in.bmp", "-et", "1.5x"}, "needs a number"},
      {{"-outfile", "o.dxf", "in.bmp", "-et", " "}, "needs a number"},
      {{"-outfile", "o.dxf", "in.bmp", "-et", "nan"}, "needs a number"},
      {{"-outfile", "o.dxf", "in.bmp", "-et", "0"}, "-et must"},
      {{"-outfile", "o.dxf", "in.bmp", "-fi", "6"}, "-fi must"},
      {{"-outfile", "o.dxf", "in.bmp", "-fi", "1.5"}, "-fi must"},
      {{"-outfile", "o.dxf", "in.bmp", "-ct", "-1"}, "-ct must"},
      {{"-outfile", "o.dxf", "in.bmp", "-ct", "180.5"}, "-ct must"},
      {{"-outfile", "o.dxf", "in.bmp", "-x"}, "unknown option \"-x\""},
      {{"-outfile", "", "in.bmp"}, "needs a file name"},
  };
  // Every case must throw. The reason only has to contain the phrase, so the rest of the message
  // may change.
  for (const TCase& c : cases) {
    try {
      (void)ParseCommandLine(c.Args);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const EUsage& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vorlan::qztr

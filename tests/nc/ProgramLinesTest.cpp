// The lines of a program read from its file as they are asked for: the same lines as the text split in
// memory whatever the order they are asked in, line ends of both kinds, lines longer than a read, two
// readers that keep their own places, an index a small part of the file, the temporary file that goes
// with its last reader, and a file that cannot be read or was cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "nc/PostProcessor.h"
#include "nc/ProgramLines.h"
#include "nc/TimeEstimate.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

std::vector<std::string> ReadAll(const TProgramLines& lines) {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < lines.Count(); ++i) all.emplace_back(lines.Line(i));
  return all;
}

// A program of count lines, of varied lengths, CR LF ends on every third line.
std::string Program(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "G1 X" + std::to_string(i) + " Y" + std::string(i % 7, '5');
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(ProgramFile, GivesTheLinesOfTheTextSplitInMemory) {
  test::TTempDir dir;
  const std::string longLine(200000, 'x');  // three reads long
  const std::vector<std::string> texts{"",
                                       "G0 X1",
                                       "G0 X1\n",
                                       "G0 X1\r\nG1 X2",
                                       "\n\n\r\n",
                                       "a\n" + longLine + "\nb\n" + longLine,
                                       Program(3 * TProgramFile::Stride + 17)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    WriteFileAtomically(dir.File("p.nc"), text);
    const auto file = TProgramFile::Open(dir.File("p.nc"));
    const std::vector<std::string> expected = SplitProgramText(text);
    ASSERT_EQ(file->Count(), expected.size());
    EXPECT_EQ(ReadAll(*file), expected);
    EXPECT_EQ(file->FileSize(), text.size());
    // Out of order: backwards, across the noted lines, the same line twice.
    std::vector<std::size_t> order(expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    std::mt19937 random(7);
    for (std::size_t i = 0; i < 200 && !expected.empty(); ++i) order.push_back(random() % expected.size());
    if (!expected.empty()) order.push_back(order.back());
    for (std::size_t i : order) ASSERT_EQ(file->Line(i), expected[i]) << "line " << i;
  }
}

TEST(ProgramFile, ReadersKeepTheirOwnPlacesAndTheIndexIsSmall) {
  test::TTempDir dir;
  const std::string text = Program(20000);
  WriteFileAtomically(dir.File("p.nc"), text);
  const auto file = TProgramFile::Open(dir.File("p.nc"));
  const auto other = file->Reader();
  const std::vector<std::string> expected = SplitProgramText(text);
  // One plays from the start while the other shows lines near the end.
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(file->Line(i), expected[i]);
    ASSERT_EQ(other->Line(19000 + i % 50), expected[19000 + i % 50]);
  }
  // A noted start per Stride lines: a few bytes per line of a file of some twenty per line.
  EXPECT_LT(file->IndexBytes(), text.size() / 100);
}

TEST(ProgramFile, ATemporaryFileGoesWithItsLastReader) {
  test::TTempDir dir;
  const std::string name = dir.File("posted.nc");
  WriteFileAtomically(name, Program(10));
  {
    std::unique_ptr<TProgramLines> reader;
    {
      const auto file = TProgramFile::Open(name, nullptr, true);
      reader = file->Reader();
    }
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(reader->Line(9), "G1 X9 Y55");
  }
  EXPECT_FALSE(std::filesystem::exists(name));

  // Cancelled while it is counted: nothing is opened, and the temporary file goes as well.
  WriteFileAtomically(name, Program(10));
  TProgress progress;
  progress.Cancel();
  EXPECT_THROW(TProgramFile::Open(name, &progress, true), ECancelled);
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(ProgramFile, AFileThatCannotBeReadOrWasCutShort) {
  test::TTempDir dir;
  EXPECT_THROW(TProgramFile::Open(dir.File("missing.nc")), EStreamError);
  EXPECT_THROW(OpenProgramLines(dir.File("missing.nc"), 1 << 20), EStreamError);
  const std::string text = Program(1000);
  WriteFileAtomically(dir.File("p.nc"), text);
  const auto file = TProgramFile::Open(dir.File("p.nc"));
  // Cut short while it is simulated: the lines it no longer has are empty, nothing worse.
  std::filesystem::resize_file(dir.File("p.nc"), Program(100).size());
  EXPECT_EQ(file->Count(), 1000u);
  EXPECT_EQ(file->Line(999), "");
  EXPECT_EQ(file->Line(500), "");
  EXPECT_EQ(file->Line(99), "G1 X99 Y5");
  EXPECT_EQ(file->Line(5), "G1 X5 Y55555");
}

TEST(ProgramFile, SmallFilesAreHeldInMemoryAndBothPlayAlike) {
  test::TTempDir dir;
  std::string text = "G21 G90 F600\n";
  for (int i = 0; i < 3000; ++i) text += i % 2 ? "G1 X10 Y" + std::to_string(i % 20) + "\n" : "G2 X0 Y0 I-5 J0\n";
  WriteFileAtomically(dir.File("p.nc"), text);
  const auto inMemory = OpenProgramLines(dir.File("p.nc"), text.size());
  const auto fromFile = OpenProgramLines(dir.File("p.nc"), text.size() - 1);
  EXPECT_NE(dynamic_cast<const TProgramLineList*>(inMemory.get()), nullptr);
  EXPECT_NE(dynamic_cast<const TProgramFile*>(fromFile.get()), nullptr);
  const TPostProcessor definition;
  const TSimCounts a = EstimateProgram(definition, *inMemory, 0.0001);
  const TSimCounts b = EstimateProgram(definition, *fromFile, 0.0001);
  const TSimCounts c = EstimateProgramText(definition, text, 0.0001);
  EXPECT_EQ(b.Feed, c.Feed);
  EXPECT_EQ(b.Arc, c.Arc);
  EXPECT_DOUBLE_EQ(b.Minutes(), c.Minutes());
  EXPECT_DOUBLE_EQ(a.Minutes(), c.Minutes());
  EXPECT_EQ(c.Arc, 1500);
}

}  // namespace
}  // namespace vorlan

#include "platform/Process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using namespace std::chrono_literals;

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProcessTest, ExitStatusOfAProgramThatEndsByItself) {
  TSystemProcessRunner runner;
  for (const auto& [program, code] : {std::pair{"/bin/true", 0}, std::pair{"/bin/false", 1}}) {
    auto process = runner.Start(program, {});
    ASSERT_TRUE(process->Wait(10s)) << program;
    EXPECT_TRUE(process->Finished());
    EXPECT_EQ(process->ExitCode(), code) << program;
    EXPECT_EQ(process->TermSignal(), 0);
  }
}

TEST(ProcessTest, ArgumentsArriveAsTheyAreWithoutAShell) {
  // Blanks, quotes, a semicolon and a dollar would mean something to a shell; here they are only text.
  test::TTempDir dir;
  const std::string out = dir.File("out.txt");
  const std::string marker = dir.File("marker");
  TSystemProcessRunner runner;
  auto process = runner.Start("/bin/echo", {"a b", "'c'", "; touch " + marker, "$HOME"}, {out, ""});
  ASSERT_TRUE(process->Wait(10s));
  EXPECT_EQ(process->ExitCode(), 0);
  EXPECT_EQ(Contents(out), "a b 'c' ; touch " + marker + " $HOME\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ProcessTest, StandardErrorGoesToItsFileAndStandardInputIsEmpty) {
  test::TTempDir dir;
  const std::string err = dir.File("err.txt");
  TSystemProcessRunner runner;
  // cat reads standard input: with nothing there it ends at once instead of waiting for a terminal.
  auto process = runner.Start("/bin/sh", {"-c", "cat; echo problem >&2; exit 3"}, {"", err});
  ASSERT_TRUE(process->Wait(10s));
  EXPECT_EQ(process->ExitCode(), 3);
  EXPECT_EQ(Contents(err), "problem\n");
  EXPECT_EQ(std::filesystem::status(err).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
}

TEST(ProcessTest, KillEndsALongProgramAtOnce) {
  TSystemProcessRunner runner;
  auto process = runner.Start("/bin/sleep", {"60"});
  EXPECT_FALSE(process->Wait(50ms));
  EXPECT_FALSE(process->Finished());
  EXPECT_EQ(process->ExitCode(), -1);
  process->Kill();  // how long it takes: bench_cancel
  // Ended by the signal, not waited for to its natural end.
  EXPECT_TRUE(process->Finished());
  EXPECT_EQ(process->ExitCode(), -1);
  EXPECT_NE(process->TermSignal(), 0);
}

TEST(ProcessTest, KillTakesTheProgramsChildrenAlong) {
  test::TTempDir dir;
  const std::string pidFile = dir.File("child.pid");
  TSystemProcessRunner runner;
  auto process = runner.Start("/bin/sh", {"-c", "sleep 60 & echo $! > " + pidFile + "; wait"});
  for (int i = 0; i < 500 && Contents(pidFile).empty(); ++i) process->Wait(10ms);
  const int child = std::stoi(Contents(pidFile));
  process->Kill();
  // The child is gone too (it may linger a moment as a zombie of init).
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    gone = text.empty() || text.find(") Z") != std::string::npos;
    // The killed program has ended, so waiting on it returns at once: sleep instead.
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
}

TEST(ProcessTest, AProgramThatCannotStartRaises) {
  test::TTempDir dir;
  TSystemProcessRunner runner;
  EXPECT_THROW(runner.Start(dir.File("no-such-program"), {}), EProcessError);
  // A file that is not executable.
  std::ofstream(dir.File("text")) << "hello";
  EXPECT_THROW(runner.Start(dir.File("text"), {}), EProcessError);
}

TEST(ProcessTest, UniqueFoldersArePrivateAndDistinct) {
  test::TTempDir dir;
  const std::string a = CreateUniqueFolder(dir.Path().string(), "job-");
  const std::string b = CreateUniqueFolder(dir.Path().string(), "job-");
  EXPECT_NE(a, b);
  EXPECT_EQ(std::filesystem::status(a).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  EXPECT_THROW(CreateUniqueFolder(dir.File("missing/deeper"), "job-"), EFolderError);
}

}  // namespace
}  // namespace vorlan

// vorlan-cli send against the simulated controller on a pseudo-terminal: the program streamed whole, an
// error named and the machine stopped, check mode listing the bad lines, a program GRBL would refuse
// and a port where no GRBL answers both sending nothing.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/GrblResponder.h"
#include "platform/Process.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::TGrblResponder;

struct TRun {
  int ExitCode = -1;
  std::string Errors;
  TGrblResponder* Responder = nullptr;
};

class CliSendTest : public testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the process id and the test name, so concurrent runs and the
    // separate tests never share a job file or a captured stderr.
    Dir = fs::temp_directory_path() / ("vorlan-send-" + std::to_string(::getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    char name[256];
    int slave = -1;
    // The slave end is closed at once: vorlan-cli opens the pseudo-terminal again by its name, and
    // the test keeps only the master side to play the controller.
    ASSERT_EQ(::openpty(&Master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    Port = name;
  }
  void TearDown() override {
    if (Master >= 0) ::close(Master);
    fs::remove_all(Dir);
  }

  // Runs vorlan-cli send on the program text; the responder, when given, answers until it ends.
  TRun Send(const std::string& program, TGrblResponder* responder, std::vector<std::string> extra = {}) {
    const fs::path file = Dir / "job.nc";
    // The temporary stream is flushed and closed at the end of this statement, so the whole
    // program is on disk before vorlan-cli starts.
    std::ofstream(file) << program;
    std::vector<std::string> args = {"send", file.string(), "--port", Port};
    args.insert(args.end(), extra.begin(), extra.end());
    TProcessOptions options;
    options.StderrFile = (Dir / "stderr").string();
    TSystemProcessRunner runner;
    auto process = runner.Start(VORLAN_CLI, args, options);
    // A run that has not ended after 120 seconds is killed below, so a hung send cannot stall the
    // suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool greeted = false;
    // Wait with a zero timeout only polls; the loop ends when the process exits or the deadline
    // passes.
    while (!process->Wait(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < deadline) {
      if (responder && !greeted) {
        // GRBL greets when the port opens; here, once vorlan-cli has set the port up (raw, no echo).
        termios tio{};
        // The greeting waits until ICANON is cleared, which shows that vorlan-cli has put the port
        // into raw mode; written earlier, it would meet the terminal's default line settings.
        if (::tcgetattr(Master, &tio) == 0 && !(tio.c_lflag & ICANON)) {
          responder->Greet();
          greeted = true;
        } else {
          // This short wait also serves as the pause between checks of the terminal settings.
          process->Wait(std::chrono::milliseconds(2));
        }
      } else if (responder) {
        // After the greeting, every turn of the loop lets the responder read the port and answer.
        responder->Step(2);
      } else {
        // With no responder nothing ever answers, so the loop only waits for the process to give
        // up or for the deadline.
        process->Wait(std::chrono::milliseconds(20));
      }
    }
    // Kill only happens after the deadline, and the exit code below is then that of the killed
    // process.
    if (!process->Finished()) process->Kill();
    TRun run;
    run.ExitCode = process->ExitCode();
    std::ifstream in(Dir / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    run.Errors = text.str();
    return run;
  }

  // Collects whatever vorlan-cli wrote to the port, and stops once 50 ms pass with nothing new, on
  // a read error, or at end of file.
  std::string ReadAllFromMaster() {
    std::string all;
    char buffer[256];
    for (;;) {
      pollfd p{Master, POLLIN, 0};
      // A wakeup without POLLIN, such as a hangup once the slave side is closed, also ends the
      // read.
      if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) return all;
      const ssize_t n = ::read(Master, buffer, sizeof buffer);
      if (n <= 0) return all;
      all.append(buffer, static_cast<std::size_t>(n));
    }
  }

  fs::path Dir;
  int Master = -1;
  std::string Port;
};

std::string Program(int lines) {
  std::string text = "G21 G90\nG0 X0 Y0\n";
  for (int i = 3; i <= lines; ++i) text += "G1 X" + std::to_string(i) + " Y1 F500 (cut)\n";
  return text;
}

TEST_F(CliSendTest, StreamsTheWholeProgramAndSucceeds) {
  TGrblResponder responder(Master);
  responder.ExpectLines = 300;
  const TRun run = Send(Program(300), &responder);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  // Lines[2] is the third line of the file, X3, with the spaces and the comment removed.
  ASSERT_EQ(responder.Lines.size(), 300u) << run.Errors;
  EXPECT_EQ(responder.Lines[2], "G1X3Y1F500");
  EXPECT_FALSE(responder.Overflowed);
  EXPECT_NE(run.Errors.find("connected to GRBL 1.1h"), std::string::npos) << run.Errors;
  EXPECT_NE(run.Errors.find("done, 300 lines accepted"), std::string::npos) << run.Errors;
}

TEST_F(CliSendTest, AnErrorStopsTheMachineAndNamesTheLine) {
  TGrblResponder responder(Master);
  responder.ErrorAtLine = 100;
  const TRun run = Send(Program(300), &responder);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("line 100 (G1X100Y1F500): error:20"), std::string::npos) << run.Errors;
  EXPECT_EQ(responder.LinesAfterError, 0u);
  EXPECT_EQ(responder.FeedHolds, 1u);
  EXPECT_EQ(responder.Resets, 1u);
}

TEST_F(CliSendTest, CheckModeListsEveryBadLineWithoutCutting) {
  TGrblResponder responder(Master);
  responder.ErrorAtLine = 11;  // $C is the first line the controller takes
  const TRun run = Send(Program(40), &responder, {"--check"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("job.nc:10 (G1X10Y1F500): error:20"), std::string::npos) << run.Errors;
  EXPECT_NE(run.Errors.find("1 line(s) refused"), std::string::npos) << run.Errors;
  // The 40 program lines plus a $C before and after make at least 42.
  ASSERT_GE(responder.Lines.size(), 42u);
  EXPECT_EQ(responder.Lines.front(), "$C");
  EXPECT_EQ(responder.Lines.back(), "$C");
  EXPECT_EQ(responder.State, "Idle");
}

TEST_F(CliSendTest, NothingIsSentForAProgramGrblRefusesOrWhereNoGrblAnswers) {
  // The Q word on the G1 line makes vorlan-cli refuse the program before it opens the port, so the
  // master reads nothing.
  TRun run = Send("G21\nG1 X1 F100 Q5\n", nullptr);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("job.nc:2: GRBL refuses this line"), std::string::npos) << run.Errors;
  EXPECT_EQ(ReadAllFromMaster(), "");

  run = Send(Program(10), nullptr);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("no GRBL answered"), std::string::npos) << run.Errors;
  // Without a greeting, the only byte written to the port is the status query.
  EXPECT_EQ(ReadAllFromMaster(), "?") << "only a status query";

  // The errors are cleared so that a message left over from the previous run cannot satisfy the
  // check below if Send throws.
  run.Errors.clear();
  try {
    Port = "/dev/no-such-port";
    run = Send(Program(10), nullptr);
  } catch (...) {
  }
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Errors.find("does not exist"), std::string::npos) << run.Errors;
}

}  // namespace
}  // namespace vorlan

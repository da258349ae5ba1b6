// The sender against a simulated controller: over a socket pair, stepped in turn with the sender so that
// the receive buffer can be measured exactly, and over a pseudo-terminal opened as a serial port, for a
// cable pulled while streaming.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "machine/GrblSender.h"
#include "support/GrblResponder.h"

namespace vorlan {
namespace {

using test::TGrblResponder;

struct TPair {
  std::unique_ptr<TDeviceLink> Link;
  int Far = -1;
  TPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
    Link = TDeviceLink::Adopt(fds[0], "socket pair");
    Far = fds[1];
  }
  ~TPair() {
    if (Far >= 0) ::close(Far);
  }
};

std::string SenderProgram(std::size_t lines) {
  std::string text = "(a program)\n";
  for (std::size_t i = 1; i < lines; ++i)
    text += "G1 X" + std::to_string(i % 997) + " Y" + std::to_string(i % 13) + " F800\n";
  return text;
}

// Sender and controller in turn until the stream ends (or a step limit, so a fault cannot hang the test).
void RunInTurn(TGrblSender& sender, TGrblResponder& responder, std::size_t limit) {
  for (std::size_t i = 0; i < limit && sender.CurrentStream()->Active(); ++i) {
    ASSERT_TRUE(sender.Pump(0));
    responder.Step();
  }
}

// A sender connected to the simulated controller over a socket pair, greeted and ready.
class ConnectedSender : public testing::Test {
 protected:
  void SetUp() override {
    responder.Greet();
    ASSERT_TRUE(sender.Handshake(2000));
  }
  // Sender and controller take this many turns.
  void Turns(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(sender.Pump(0));
      responder.Step();
    }
  }

  TPair pair;
  TGrblResponder responder{pair.Far};
  TGrblSender sender{*pair.Link};
};

TEST_F(ConnectedSender, StreamsEveryLineOnceInOrderWithoutOverfillingOrStarvingTheBuffer) {
  EXPECT_EQ(*sender.Version(), "1.1h");

  const auto lines = PrepareStreamLines(SenderProgram(100001));
  ASSERT_EQ(lines.size(), 100000u);
  TGrblStreamer streamer(lines);
  responder.ExpectLines = lines.size();
  sender.Stream(streamer);
  RunInTurn(sender, responder, 400000);
  EXPECT_EQ(streamer.State(), TStreamState::Finished);
  ASSERT_EQ(responder.Lines.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (responder.Lines[i] != lines[i].Text) FAIL() << "line " << i + 1 << " arrived as " << responder.Lines[i];
  EXPECT_FALSE(responder.Overflowed);
  EXPECT_LE(responder.MaxFill, GrblRxBufferSize);
  EXPECT_GT(responder.MaxFill, GrblRxBufferSize - 20) << "the buffer is kept full";
  EXPECT_EQ(responder.RanEmpty, 0u);
  EXPECT_EQ(streamer.UnexpectedAnswers(), 0u);
}

TEST_F(ConnectedSender, AnErrorStopsTheStreamAndTheMachineAndNamesTheLine) {
  sender.PollInterval = std::chrono::milliseconds(0);  // a report each turn: the turns stand for time
  TGrblStreamer streamer(PrepareStreamLines(SenderProgram(10001)));
  responder.ExpectLines = streamer.Total();
  responder.ErrorAtLine = 5000;
  sender.Stream(streamer);
  RunInTurn(sender, responder, 40000);
  EXPECT_EQ(streamer.State(), TStreamState::Failed);
  EXPECT_EQ(streamer.FailureReason().substr(0, 10), "line 5001 ") << "the file's line: a comment comes first";
  EXPECT_NE(streamer.FailureReason().find("error:20 Unsupported or invalid g-code"), std::string::npos);
  EXPECT_EQ(responder.LinesAfterError, 0u) << "nothing sent after the error";
  // Feed hold, the hold completes, then the reset, which empties the buffer.
  for (int i = 0; i < 50 && responder.Resets == 0; ++i) {
    ASSERT_TRUE(sender.Pump(0));
    responder.Step();
  }
  EXPECT_EQ(responder.FeedHolds, 1u);
  EXPECT_EQ(responder.Resets, 1u);
  EXPECT_EQ(responder.State, "Idle") << "reset in a completed hold: no alarm, the position is kept";
  EXPECT_LT(responder.Lines.size(), 5000u + GrblRxBufferSize / 10);
  EXPECT_FALSE(sender.Stopping());
}

TEST_F(ConnectedSender, FeedHoldResumeAndStopBehaveAsGrblDocumentsThem) {
  sender.PollInterval = std::chrono::milliseconds(0);
  TGrblStreamer streamer(PrepareStreamLines(SenderProgram(2001)));
  responder.ExpectLines = streamer.Total();
  sender.Stream(streamer);
  Turns(100);
  // Hold: the machine stops running lines and no more are sent.
  sender.Pause();
  const std::size_t sentAtHold = streamer.Sent();
  Turns(100);
  EXPECT_EQ(responder.FeedHolds, 1u);
  EXPECT_EQ(streamer.State(), TStreamState::Paused);
  EXPECT_EQ(streamer.Sent(), sentAtHold);
  EXPECT_EQ(responder.State, "Hold:0");
  // Resume: cycle start, and on to the end.
  sender.Resume();
  RunInTurn(sender, responder, 20000);
  EXPECT_EQ(responder.CycleStarts, 1u);
  EXPECT_EQ(streamer.State(), TStreamState::Finished);
  EXPECT_EQ(responder.Lines.size(), streamer.Total());

  // Stop while running: hold first, the reset only once the hold is complete.
  TGrblStreamer second(PrepareStreamLines(SenderProgram(2001)));
  responder.Lines.clear();
  responder.ExpectLines = second.Total();
  sender.Stream(second);
  Turns(100);
  sender.Stop();
  EXPECT_EQ(second.State(), TStreamState::Stopped);
  EXPECT_EQ(responder.Resets, 0u);
  for (int i = 0; i < 20 && responder.Resets == 0; ++i) {
    ASSERT_TRUE(sender.Pump(0));
    responder.Step();
  }
  EXPECT_EQ(responder.FeedHolds, 2u);
  EXPECT_EQ(responder.Resets, 1u);
  EXPECT_EQ(responder.State, "Idle");
  EXPECT_LT(second.Sent(), second.Total());
  // The console works again after the stop, and refuses lines while a stream runs.
  EXPECT_TRUE(sender.SendLine("$X"));
}

TEST_F(ConnectedSender, AConsoleLineWaitsWhileAStreamRuns) {
  TGrblStreamer streamer(PrepareStreamLines(SenderProgram(50)));
  sender.Stream(streamer);
  EXPECT_FALSE(sender.SendLine("$H"));
}

TEST(GrblSender, APeerThatIsNoGrblGetsNothingButAStatusQuery) {
  TPair pair;
  TGrblSender sender(*pair.Link);
  EXPECT_FALSE(sender.Handshake(300));
  char buffer[16];
  const ssize_t n = ::read(pair.Far, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "?");
}

TEST(GrblSender, AControllerThatGreetedBeforeIsFoundByItsStatusAndAskedItsVersion) {
  TPair pair;
  TGrblResponder responder(pair.Far);
  TGrblSender sender(*pair.Link);
  const auto start = std::chrono::steady_clock::now();
  bool greeted = false;
  // The responder answers the status query; the sender then asks $I.
  std::thread controller([&] {
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5) && responder.Lines.empty())
      responder.Step(10);
  });
  greeted = sender.Handshake(3000);
  EXPECT_EQ(::write(pair.Far, "[VER:1.1f.20170801:]\r\nok\r\n", 26), 26);
  controller.join();
  EXPECT_TRUE(greeted);
  ASSERT_EQ(responder.Lines.size(), 1u);
  EXPECT_EQ(responder.Lines[0], "$I");
  for (int i = 0; i < 10 && !sender.Version(); ++i) sender.Pump(20);
  ASSERT_TRUE(sender.Version());
  EXPECT_EQ(*sender.Version(), "1.1f");
}

TEST(GrblSender, ACablePulledWhileStreamingIsReportedAndAnotherPortConnects) {
  for (int round = 0; round < 2; ++round) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    auto link = TDeviceLink::OpenSerial(name, 115200);
    TGrblResponder responder(master);
    TGrblSender sender(*link);
    int lost = 0;
    sender.Events.Lost = [&] { ++lost; };
    responder.Greet();
    ASSERT_TRUE(sender.Handshake(3000));
    TGrblStreamer streamer(PrepareStreamLines(SenderProgram(5000)));
    sender.Stream(streamer);
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(sender.Pump(5));
      responder.Step(5);
    }
    ::close(master);
    bool alive = true;
    for (int i = 0; i < 100 && alive; ++i) alive = sender.Pump(10);
    EXPECT_FALSE(alive);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(streamer.State(), TStreamState::Failed);
    EXPECT_NE(streamer.FailureReason().find("connection to the machine was lost"), std::string::npos);
    EXPECT_FALSE(sender.Pump(0));
    EXPECT_EQ(lost, 1) << "reported once";
  }
}

TEST_F(ConnectedSender, ANetworkBridgeThatWentAwayIsALostLinkNotTheProgramsEnd) {
  ::close(pair.Far);
  pair.Far = -1;
  // Writing to a socket whose peer closed raises SIGPIPE unless the link asks not to.
  EXPECT_FALSE(sender.SendLine("$X") && sender.SendRealtime(GrblRealtime::StatusQuery));
  EXPECT_TRUE(sender.Lost());
}

TEST(DeviceLink, NamesWhyAPortCannotBeOpened) {
  try {
    TDeviceLink::OpenSerial("/dev/no-such-port", 115200);
    FAIL();
  } catch (const EDeviceLinkError& e) {
    EXPECT_STREQ(e.what(), "/dev/no-such-port does not exist: is the machine plugged in and on?");
  }
  try {
    TDeviceLink::OpenSerial("/dev/null", 115200);
    FAIL();
  } catch (const EDeviceLinkError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/null is not a serial port"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TDeviceLink::OpenSerial("/dev/null", 1234), EDeviceLinkError);
  EXPECT_THROW(TDeviceLink::ConnectTcp("nocolon"), EDeviceLinkError);
  EXPECT_THROW(TDeviceLink::ConnectTcp("127.0.0.1:1"), EDeviceLinkError);
}

}  // namespace
}  // namespace vorlan

// The Machine dock against the simulated controller over a socket pair. The dock and the controller
// take turns (the dock's timer is not left to run), so every test sees exactly what went over the link.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "machine/GrblStreamer.h"
#include "nc/PostProcessor.h"
#include "platform/AppConfig.h"
#include "platform/Stream.h"
#include "shell/machine/MachineDock.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/MachiningController.h"
#include "shell/main/SimulationController.h"
#include "shell/simulation/SimulatePanel.h"
#include "support/GrblResponder.h"
#include "support/shell/WindowFixture.h"

namespace vorlan::test {
namespace {

struct TMachineDockTest : TWindowTest {
  TMachineDock& dock = window.MachineDock();
  int far = -1;
  std::unique_ptr<TGrblResponder> responder;

  ~TMachineDockTest() override {
    if (far >= 0) ::close(far);
  }

  // A fresh socket pair with the controller on its far end; the dock connects to the near end.
  void Plug(bool greet = true) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    if (far >= 0) ::close(far);
    far = fds[1];
    responder = std::make_unique<TGrblResponder>(far);
    if (greet) responder->Greet();
    dock.ConnectLink(TDeviceLink::Adopt(fds[0], "/dev/ttyTEST"));
    // A status report each turn: the turns stand for time.
    dock.CurrentSender()->PollInterval = std::chrono::milliseconds(0);
  }
  void Unplug() {
    ::close(far);
    far = -1;
  }
  // Dock and controller in turn.
  void Turns(int count) {
    for (int i = 0; i < count; ++i) {
      dock.Pump();
      if (far >= 0) responder->Step();
    }
  }
  // Turns until the stream has ended (a limit keeps a fault from hanging the test).
  void RunStream() {
    for (int i = 0; i < 2000 && dock.CurrentStream() && dock.CurrentStream()->Active(); ++i) Turns(1);
  }
  void Connect() {
    Plug();
    Turns(3);
    ASSERT_TRUE(dock.Connected());
  }
  std::string WriteProgram(const std::string& text) {
    const std::string path = (user.Path() / "part.nc").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  QString Text(const char* label) { return Find<QLabel>(label)->text(); }
  void Click(const char* button) { Find<QPushButton>(button)->click(); }
};

std::string Program(int lines) {
  std::string text = "(a contour)\n";
  for (int i = 1; i <= lines; ++i) text += "G1 X" + std::to_string(i) + " Y" + std::to_string(i % 7) + " F600\n";
  return text;
}

TEST_F(TMachineDockTest, MachineCommandShowsTheDock) {
  ShowWindow();
  QAction* command = Find<QAction>("mnuMachine");
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(dock.isVisible());
  command->trigger();
  EXPECT_TRUE(dock.isVisible());
  EXPECT_EQ(Find<QComboBox>("cbxMachineBaud")->currentText(), "115200");
}

TEST_F(TMachineDockTest, ConnectShowsTheVersionAndTheStatusLive) {
  Connect();
  EXPECT_EQ(Text("lblMachineVersion"), "GRBL 1.1h");
  EXPECT_EQ(Text("lblMachineState"), "Idle");
  // MPos 1, 2, -0.5 less the work offset 1, 1, 0.
  EXPECT_EQ(Text("lblWorkPos"), "X 0.000   Y 1.000   Z -0.500");
  EXPECT_EQ(Text("lblMachinePos"), "X 1.000   Y 2.000   Z -0.500");
  EXPECT_EQ(Text("lblMachineFeed"), "F 500   S 12000");
  EXPECT_TRUE(Text("lblMachineBuffer").contains("128 bytes free"));
  EXPECT_EQ(Find<QPushButton>("btnMachineConnect")->text(), "Disconnect");
  EXPECT_TRUE(responder->Lines.empty()) << "connecting moves nothing";
}

TEST_F(TMachineDockTest, APortThatCannotOpenOrAPeerThatIsNoGrblIsToldAndNothingIsSent) {
  EXPECT_FALSE(dock.Connect("/dev/ttyUSB-vorlan-missing", 115200));
  EXPECT_FALSE(dock.Message().isEmpty());
  EXPECT_FALSE(dock.Connecting());

  Plug(false);
  dock.AnswerTimeout = std::chrono::milliseconds(0);
  responder->Stalled = true;
  // The peer says nothing: a status query went, nothing else.
  char bytes[64];
  dock.Pump();
  dock.Pump();
  const ssize_t n = ::read(far, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, n > 0 ? std::size_t(n) : 0u).find_first_not_of('?'), std::string::npos);
  EXPECT_TRUE(dock.Message().contains("no GRBL answered")) << dock.Message().toStdString();
  EXPECT_EQ(dock.CurrentSender(), nullptr);
  EXPECT_EQ(Text("lblMachineState"), "Not connected");
}

TEST_F(TMachineDockTest, ThePortAndTheBaudRateOfTheLastConnectionComeBack) {
  int slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&far, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  responder = std::make_unique<TGrblResponder>(far);
  responder->Greet();
  // A port that does not open is not remembered.
  EXPECT_FALSE(dock.Connect("/dev/ttyUSB-vorlan-missing", 9600));
  EXPECT_EQ(context.Config().MachinePort, "");
  EXPECT_EQ(context.Config().MachineBaud, 115200);

  Find<QComboBox>("cbxMachinePort")->setCurrentText(name);
  Find<QComboBox>("cbxMachineBaud")->setCurrentText("57600");
  Click("btnMachineConnect");
  EXPECT_TRUE(dock.Connecting()) << dock.Message().toStdString();
  EXPECT_EQ(context.Config().MachinePort, name);
  EXPECT_EQ(context.Config().MachineBaud, 57600);
  EXPECT_TRUE(dock.Disconnect());

  // The next start's dock proposes them.
  TMachineDock next(context);
  EXPECT_EQ(next.findChild<QComboBox*>("cbxMachinePort")->currentText(), name);
  EXPECT_EQ(next.findChild<QComboBox*>("cbxMachineBaud")->currentText(), "57600");
}

TEST_F(TMachineDockTest, JogKeysSendAJogAndTheirReleaseCancelsIt) {
  Connect();
  auto* pad = Find<QGroupBox>("grpMachineJog");
  QTest::keyPress(pad, Qt::Key_Right);
  Turns(2);
  ASSERT_FALSE(responder->Lines.empty());
  EXPECT_EQ(responder->Lines.back(), "$J=G91 G21 X1.000 F1000");
  QTest::keyRelease(pad, Qt::Key_Right);
  Turns(1);
  EXPECT_EQ(responder->JogCancels, 1u);

  // The buttons, with the step and feed chosen.
  Find<QComboBox>("cbxJogStep")->setCurrentText("10");
  Find<QComboBox>("cbxJogFeed")->setCurrentText("500");
  Click("btnJogZMinus");
  Turns(2);
  EXPECT_EQ(responder->Lines.back(), "$J=G91 G21 Z-10.000 F500");
  Click("btnZeroY");
  Turns(2);
  EXPECT_EQ(responder->Lines.back(), "G10 L20 P0 Y0");
}

TEST_F(TMachineDockTest, StartStreamsTheProgramToFinished) {
  Connect();
  const std::string program = Program(40);
  Find<QLineEdit>("edtMachineProgram")->setText(QString::fromStdString(WriteProgram(program)));
  Click("btnStreamStart");
  ASSERT_NE(dock.CurrentStream(), nullptr);
  RunStream();
  EXPECT_EQ(dock.CurrentStream()->State(), TStreamState::Finished);
  const auto lines = PrepareStreamLines(program);
  ASSERT_EQ(responder->Lines.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(responder->Lines[i], lines[i].Text);
  EXPECT_FALSE(responder->Overflowed);
  EXPECT_TRUE(dock.Message().startsWith("Finished")) << dock.Message().toStdString();
  EXPECT_EQ(Find<QProgressBar>("prgMachineStream")->value(), 100);
  EXPECT_TRUE(Text("lblStreamProgress").startsWith("Line 41: 40 of 40 lines (100%)"))
      << Text("lblStreamProgress").toStdString();
}

TEST_F(TMachineDockTest, AnErrorStopsTheMachineAndNamesTheLine) {
  Connect();
  responder->ErrorAtLine = 3;
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(200)), false));
  RunStream();
  EXPECT_EQ(dock.CurrentStream()->State(), TStreamState::Failed);
  // The third line sent is the file's fourth: the comment comes first.
  EXPECT_TRUE(dock.Message().contains("line 4 (G1X3Y3F600): error:20")) << dock.Message().toStdString();
  Turns(5);
  EXPECT_EQ(responder->LinesAfterError, 0u);
  EXPECT_EQ(responder->FeedHolds, 1u);
  EXPECT_EQ(responder->Resets, 1u);
  // The dock goes on: the console's answers are the console's again.
  responder->ErrorAtLine = 0;
  EXPECT_TRUE(dock.SendConsoleLine("$X"));
  Turns(2);
  EXPECT_EQ(responder->Lines.back(), "$X");
}

TEST_F(TMachineDockTest, LinesGrblRefusesAreNamedAndNothingIsSent) {
  Connect();
  EXPECT_FALSE(dock.StartStream(WriteProgram("G0 X0\nG1 X5 Q3 F100\nG1 X9\n"), false));
  EXPECT_TRUE(dock.Message().startsWith("Line 2: GRBL refuses it")) << dock.Message().toStdString();
  EXPECT_TRUE(dock.Message().contains("nothing was sent"));
  Turns(3);
  EXPECT_TRUE(responder->Lines.empty());
}

TEST_F(TMachineDockTest, CheckModeListsEveryBadLine) {
  Connect();
  responder->ErrorAtLine = 4;  // the $C line comes first
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(10)), true));
  for (int i = 0; i < 200 && (!dock.CurrentStream() || dock.CurrentStream()->Active() || responder->State != "Idle");
       ++i)
    Turns(1);
  ASSERT_NE(dock.CurrentStream(), nullptr);
  EXPECT_EQ(dock.CurrentStream()->State(), TStreamState::Finished);
  EXPECT_EQ(responder->Lines.front(), "$C");
  EXPECT_EQ(responder->Lines.back(), "$C") << "check mode left again";
  EXPECT_TRUE(dock.Message().contains("1 line(s) of part.nc refused")) << dock.Message().toStdString();
  EXPECT_TRUE(dock.LogText().contains("part.nc:4 (G1X3Y3F600): error:20")) << dock.LogText().toStdString();
}

TEST_F(TMachineDockTest, ClosingWhileAProgramRunsAsksAndStopsTheMachine) {
  ShowWindow();
  Connect();
  dock.CurrentSender()->HoldTimeout = std::chrono::milliseconds(0);
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(300)), false));
  Turns(5);
  responder->Stalled = true;
  Turns(2);
  services.Answer(TMessageResult::No);
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(dock.Connected());
  EXPECT_EQ(responder->FeedHolds, 0u) << "No leaves the machine running";

  services.Answer(TMessageResult::Yes);
  EXPECT_TRUE(window.close());
  responder->Step();
  EXPECT_EQ(responder->FeedHolds, 1u);
  EXPECT_EQ(responder->Resets, 1u);
  EXPECT_EQ(responder->Realtimes.find('!'), responder->Realtimes.find('\x18') - 1) << "the hold before the reset";
  EXPECT_FALSE(dock.Connected());
}

TEST_F(TMachineDockTest, ALostLinkStopsTheStreamSaysSoAndConnectingAgainWorks) {
  Connect();
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(300)), false));
  Turns(10);
  Unplug();
  Turns(2);
  EXPECT_TRUE(dock.Message().contains("lost")) << dock.Message().toStdString();
  EXPECT_TRUE(dock.Message().contains("stopped at line")) << dock.Message().toStdString();
  EXPECT_EQ(dock.CurrentStream()->State(), TStreamState::Failed);
  EXPECT_EQ(dock.CurrentSender(), nullptr);
  EXPECT_EQ(Find<QPushButton>("btnMachineConnect")->text(), "Connect");
  EXPECT_TRUE(Find<QPushButton>("btnMachineConnect")->isEnabled());

  Connect();
  EXPECT_EQ(Text("lblMachineState"), "Idle");
  EXPECT_TRUE(dock.StartStream(WriteProgram(Program(5)), false));
  RunStream();
  EXPECT_EQ(dock.CurrentStream()->State(), TStreamState::Finished);
}

TEST_F(TMachineDockTest, WhatIsLeftIsTheEstimateOfTheLinesNotYetAnswered) {
  std::filesystem::create_directories(user.Path() / "pst");
  WriteFileAtomically(user.File("pst/Plain.pst"), "[Feed]\nRapidFeedrate=1000\n");
  context.Config().Pst = "Plain";
  Connect();
  // Ten rapids of 100 mm after a first line: 6 s each as the configured definition times them.
  std::string text = "G21 G90\n";
  for (int i = 1; i <= 10; ++i) text += "G0 X" + std::to_string(100 * i) + "\n";
  const std::string file = WriteProgram(text);
  // The machine has answered part of the program and is slow to take more.
  auto runPart = [&] {
    EXPECT_TRUE(dock.StartStream(file, false)) << dock.Message().toStdString();
    Turns(4);
    responder->Stalled = true;
    Turns(2);
    const std::size_t line = dock.CurrentStream()->LastAnsweredSourceLine();
    EXPECT_GT(line, 1u);
    EXPECT_LT(line, 11u);
    return 11 - line;  // the rapids not yet answered
  };
  auto left = [](std::size_t seconds) {
    return QStringLiteral(", %1:%2 left").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  };
  const std::size_t waiting = runPart();
  EXPECT_TRUE(Text("lblStreamProgress").endsWith(left(6 * waiting))) << Text("lblStreamProgress").toStdString();
  responder->Stalled = false;
  RunStream();
  Turns(2);
  EXPECT_TRUE(Text("lblStreamProgress").endsWith(left(0))) << Text("lblStreamProgress").toStdString();

  // Posted with a definition of faster rapids: the program is timed with the definition it was written for.
  TScriveGCode& writer = window.Machining().PostRunner().Writer();
  TPostProcessor fast;
  fast.RapidFeedrate = 6000;
  writer.SetDefinition(fast);
  writer.SetOutputFile(file);
  const std::size_t postedWaiting = runPart();
  EXPECT_TRUE(Text("lblStreamProgress").endsWith(left(postedWaiting))) << Text("lblStreamProgress").toStdString();
}

TEST_F(TMachineDockTest, TheOpenSimulationPageFollowsTheRunningProgram) {
  ShowWindow();
  std::filesystem::create_directories(user.Path() / "pst");
  WriteFileAtomically(user.File("pst/Plain.pst"), "[ArcDef]\nArcCenter=1\n");
  context.Config().Pst = "Plain";
  Connect();
  TSimulationController& simulation = window.Simulation();
  TSimulatePanel& page = simulation.SimulatePanel();
  auto* play = page.findChild<QPushButton*>("sbtPlay");
  ASSERT_NE(play, nullptr);

  // With the page closed, running a program does not open it.
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(3)), false));
  RunStream();
  Turns(2);  // the machine comes to rest
  EXPECT_FALSE(simulation.SimulationPlayer().Drives(&page));

  // The page open on another program: the one the machine runs takes its place and plays as far as the
  // controller has answered.
  const std::string other = user.File("other.nc");
  WriteFileAtomically(other, "G0 X50 Y50\n");
  ASSERT_TRUE(simulation.SimulateProgram(other));
  ASSERT_TRUE(dock.StartStream(WriteProgram(Program(40)), false)) << dock.Message().toStdString();
  EXPECT_TRUE(page.Following());
  ASSERT_EQ(page.Lines().size(), 41u);
  EXPECT_EQ(page.Lines()[1], "G1 X1 Y1 F600");
  EXPECT_FALSE(play->isEnabled()) << "the simulation goes where the machine goes";
  Turns(12);
  // A slow machine: what it reports stays put while the lines wait in its buffer.
  responder->Stalled = true;
  Turns(3);
  const std::size_t line = dock.CurrentStream()->LastAnsweredSourceLine();
  ASSERT_GT(line, 2u);
  ASSERT_LT(line, 41u);
  EXPECT_EQ(page.Simulator().LineIndex, int(line));
  EXPECT_EQ(page.CurrentLine(), int(line) - 1);
  // File line n runs G1 X(n-1) Y((n-1) % 7).
  const double x = double(line - 1), y = double((line - 1) % 7);
  EXPECT_EQ(page.Simulator().Position.Point.X, x);
  EXPECT_EQ(page.Simulator().Position.Point.Y, y);
  EXPECT_EQ(page.MachineText(),
            QStringLiteral("Machine at line %1: X %2   Y %3   Z -0.500").arg(line).arg(x, 0, 'f', 3).arg(y, 0, 'f', 3));

  responder->Stalled = false;
  RunStream();
  ASSERT_EQ(dock.CurrentStream()->State(), TStreamState::Finished);
  EXPECT_EQ(page.Simulator().Position.Point.X, 40);
  EXPECT_FALSE(page.Following());
  EXPECT_TRUE(page.MachineText().isEmpty());
  EXPECT_TRUE(play->isEnabled());
}

}  // namespace
}  // namespace vorlan::test

// The simulation page and the "Simulate program" command: a program file opened into the read-only
// list and played over the drawing by the window's timer (the window stays usable: a stop is taken at
// once), stepping with F5, the speed levels, the solid option, the extents, the lines the reader could
// not use, and the refusals (a missing file, a definition that cannot be read).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SimulationWindow.h"
#include "model/QZCmp2D.h"
#include "nc/ProgramLines.h"
#include "nc/SimPainter.h"
#include "nc/TimeEstimate.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/main/SimulationController.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// The writer's own example program, then a word of another control and a drilled hole.
const char* const SimulateProgram =
    "%\r\n(TLDIA=2)\r\nG0 Z2.000\r\nG0 X0.000 Y0.000\r\nG1 Z-1.000 F25\r\nG1 X0.000 Y5.000 F50\r\n"
    "G3 X5.000 Y10.000 I5.000 J5.000\r\nG0 Z2.000\r\n#1=5\r\nG81 X20 Y20 Z-3 R2\r\nG80\r\n%\r\n";

struct Simulation : test::TSimulationWindow {
  Simulation() : TSimulationWindow(SimulateProgram) {}
  TSimulatePanel& Panel() { return window.SimulatePanel(); }
  void PlayToTheEnd() {
    InTools<QPushButton>("sbtPlay")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Panel().Playing(); }, 10000));
  }
};

TEST_F(Simulation, TheCommandOpensTheProgramIntoThePage) {
  auto* command = window.findChild<QAction*>("sbtSimProgram");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text().toStdString(), "Simulate program");
  services.ReturnPath(program);
  command->trigger();
  ASSERT_EQ(services.FileDialogs.size(), 1u);
  EXPECT_EQ(services.FileDialogs[0].Title, context.Language().LangString(LangKey::ChooseProgramToSimulate));
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twSimulate");
  EXPECT_EQ(Panel().ProgramList()->model()->rowCount(), 12);
  EXPECT_EQ(Panel().ProgramList()->model()->index(2, 0).data().toString(), "G0 Z2.000");
  EXPECT_EQ(InTools<QLabel>("lblSimFor")->text(), "Simulation for Plain");
  // The time of the whole program: the cuts and the hole's 5 at their feeds, the rapids at 2000 a minute.
  EXPECT_EQ(InTools<QLabel>("lblSimTime")->text(), "Estimated time 0:00:48");
  EXPECT_EQ(InTools<QPushButton>("sbtPlay")->text(), "Play");
  EXPECT_FALSE(InTools<QPushButton>("sbtIsoLimits")->isEnabled());
  // Cancelling the dialog opens nothing.
  window.ToolWindow().HideNow();
  services.ReturnPath("");
  EXPECT_FALSE(window.SimulateProgram(""));
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
}

TEST_F(Simulation, PlayDrawsOverTheDrawingAndShowsTheExtents) {
  const TColor layerColour = window.Document().Layers.Item(0).Pen.Color;
  ASSERT_TRUE(window.SimulateProgram(program));
  EXPECT_EQ(AquaPixels(), 0);
  PlayToTheEnd();
  const TSimulatore2D& sim = Panel().Simulator();
  EXPECT_EQ(sim.Counts().Feed, 2);
  EXPECT_EQ(sim.Counts().Arc, 1);
  EXPECT_EQ(sim.Counts().Drill, 1);
  EXPECT_EQ(sim.LineIndex, 0);  // finished: the next play starts over
  EXPECT_GT(AquaPixels(), 0);
  EXPECT_EQ(InTools<QPushButton>("sbtPlay")->text(), "Play");
  // The extents, in the order X min, X max, Y min, Y max, Z max, Z min.
  auto* limitsButton = InTools<QPushButton>("sbtIsoLimits");
  ASSERT_TRUE(limitsButton->isEnabled());
  limitsButton->click();
  auto* grid = InTools<QTableWidget>("pnlNcLimit");
  ASSERT_TRUE(grid->isVisible());
  QStringList values;
  for (int row = 0; row < 6; ++row) values << grid->item(row, 0)->text() + "=" + grid->item(row, 1)->text();
  EXPECT_EQ(values.join(" "), "X minimum=0 X maximum=20 Y minimum=0 Y maximum=20 Z maximum=2 Z minimum=-3");
  // The current Z and the gauge's lowest heights.
  EXPECT_EQ(InTools<QLineEdit>("txtCurrentZ")->text(), "-3");
  EXPECT_EQ(InTools<QLabel>("stxLimZmin")->text(), "-3");
  EXPECT_EQ(InTools<QLabel>("stxLimZminRap")->text(), "2");
  // The word of another control is reported with its line.
  EXPECT_NE(InTools<QLabel>("lblSimReport")->text().toStdString().find("line 9: #1=5"), std::string::npos);
  // The layer lent its style and keeps its colour.
  EXPECT_EQ(window.Document().Layers.Item(0).Pen.Color, layerColour);
  // To start wipes the simulation from the view.
  InTools<QPushButton>("sbtToStart")->click();
  EXPECT_EQ(AquaPixels(), 0);
  EXPECT_FALSE(InTools<QPushButton>("sbtIsoLimits")->isEnabled());
}

// A very long program is not held up by its estimate when it opens: the time comes with a play to its
// end.
TEST_F(Simulation, AVeryLongProgramHasItsTimeAfterAPlay) {
  std::vector<std::string> lines{"G21 G90 F600"};
  while (lines.size() <= EstimateAtOpenLines) {
    lines.push_back("G1 X10");
    lines.push_back("G1 X0");
  }
  const std::size_t cuts = lines.size() - 1;
  ASSERT_TRUE(window.SimulateProgramLines(lines, "long"));
  EXPECT_EQ(InTools<QLabel>("lblSimTime")->text().toStdString(), EstimateLaterText(context));
  InTools<QPushButton>("sbtPlay")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel().Playing(); }, 300000));
  EXPECT_EQ(InTools<QLabel>("lblSimTime")->text().toStdString(),
            "Estimated time " + FormatDuration(10.0 * static_cast<double>(cuts) / 600));
}

// A program file beyond what is read into memory plays from the file: the same lines in the list, the
// same play and steps, and its time counted on a worker and shown when it is known.
TEST_F(Simulation, AProgramBeyondTheMemoryLimitPlaysFromItsFile) {
  window.Simulation().InMemoryBytes = 0;
  ASSERT_TRUE(window.SimulateProgram(program));
  EXPECT_NE(dynamic_cast<const TProgramFile*>(&Panel().Program()), nullptr);
  EXPECT_EQ(Panel().ProgramList()->model()->rowCount(), 12);
  EXPECT_EQ(Panel().ProgramList()->model()->index(2, 0).data().toString(), "G0 Z2.000");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return InTools<QLabel>("lblSimTime")->text() == "Estimated time 0:00:48"; }, 60000));
  Panel().ProgramList()->setCurrentIndex(Panel().ProgramList()->model()->index(3, 0));
  InTools<QPushButton>("sbtStep")->click();
  EXPECT_EQ(Panel().Simulator().Counts().Rapid, 1);
  PlayToTheEnd();
  EXPECT_EQ(Panel().Simulator().Counts().Feed, 2);
  EXPECT_EQ(Panel().Simulator().Counts().Arc, 1);
  EXPECT_EQ(Panel().Simulator().Counts().Drill, 1);

  // A long one: the list reads where it shows while the play reads on, and another program opened
  // while its time is still being counted stops the count.
  std::string text = "G21 G90 F600\n";
  for (int i = 0; i < 30000; ++i) text += i % 2 ? "G1 X10 Y" + std::to_string(i % 20) + "\n" : "G1 X0\n";
  const std::string longProgram = files.File("long.nc");
  WriteFileAtomically(longProgram, text);
  ASSERT_TRUE(window.SimulateProgram(longProgram));
  ASSERT_TRUE(window.SimulateProgram(longProgram));
  EXPECT_EQ(Panel().ProgramList()->model()->rowCount(), 30001);
  InTools<QPushButton>("sbtPlay")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel().Simulator().LineIndex > 2000; }, 60000));
  EXPECT_EQ(Panel().ProgramList()->model()->index(30000, 0).data().toString(), "G1 X10 Y19");
  EXPECT_EQ(Panel().ProgramList()->model()->index(1, 0).data().toString(), "G1 X0");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel().Playing(); }, 300000));
  EXPECT_EQ(Panel().Simulator().Counts().Feed, 30000);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return InTools<QLabel>("lblSimTime")->text() ==
               "Estimated time " + QString::fromStdString(FormatDuration(Panel().Simulator().Counts().Minutes()));
      },
      60000));
  window.Simulation().InMemoryBytes = std::uint64_t{32} << 20;
}

// To the end draws the rest of the program and shows it all at once; the window keeps its timers
// running meanwhile, and Stop ends it with what was drawn shown.
TEST_F(Simulation, ToTheEndShowsTheRestAtOnce) {
  ASSERT_TRUE(window.SimulateProgram(program));
  auto* toEnd = InTools<QPushButton>("sbtToEnd");
  EXPECT_EQ(toEnd->text(), "To the end");
  toEnd->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Panel().Playing(); }, 10000));
  EXPECT_EQ(Panel().Simulator().Counts().Feed, 2);
  EXPECT_EQ(Panel().Simulator().Counts().Drill, 1);
  EXPECT_EQ(Panel().Simulator().LineIndex, 0);
  EXPECT_GT(AquaPixels(), 0);
  EXPECT_TRUE(InTools<QPushButton>("sbtIsoLimits")->isEnabled());

  std::vector<std::string> lines{"G21 G90 F600"};
  for (int i = 0; i < 400000; ++i) lines.push_back(i % 2 ? "G1 X10 Y" + std::to_string(i % 20) : "G1 X0");
  ASSERT_TRUE(window.SimulateProgramLines(lines, "long"));
  ASSERT_EQ(AquaPixels(), 0);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  toEnd->click();
  ASSERT_TRUE(Panel().Playing());
  EXPECT_FALSE(toEnd->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel().Simulator().LineIndex > 1000; }, 10000));
  EXPECT_GT(ticks, 0);
  ASSERT_TRUE(Panel().Playing()) << "the program was drawn before it could be looked at";
  // Nothing on screen while it draws.
  EXPECT_EQ(AquaPixels(), 0);
  InTools<QPushButton>("sbtPlay")->click();
  EXPECT_FALSE(Panel().Playing());
  EXPECT_GT(Panel().Simulator().LineIndex, 1000);
  EXPECT_GT(AquaPixels(), 0);
}

TEST_F(Simulation, StopIsTakenAtOnceAndPlayGoesOnFromThere) {
  ASSERT_TRUE(window.SimulateProgram(program));
  auto* speed = InTools<QSlider>("TrackBar1");
  EXPECT_EQ(speed->value(), 9);
  speed->setValue(1);
  EXPECT_EQ(Panel().Simulator().DelayMs, 500);
  auto* play = InTools<QPushButton>("sbtPlay");
  play->click();
  ASSERT_TRUE(Panel().Playing());
  EXPECT_EQ(Panel().Timer().interval(), 500);
  EXPECT_EQ(play->text().toStdString(), context.Language().LangString(LangKey::Stop));
  EXPECT_FALSE(InTools<QPushButton>("sbtStep")->isEnabled());
  EXPECT_FALSE(InTools<QPushButton>("sbtToStart")->isEnabled());
  // Two lines at 500 ms each, the window running its own loop meanwhile.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Panel().Simulator().LineIndex >= 2; }, 5000));
  play->click();  // stop
  EXPECT_FALSE(Panel().Playing());
  EXPECT_FALSE(Panel().Simulator().Running);
  const int stoppedAt = Panel().Simulator().LineIndex;
  EXPECT_GE(stoppedAt, 2);
  EXPECT_LT(stoppedAt, 12);
  EXPECT_EQ(Panel().CurrentLine(), stoppedAt);
  EXPECT_TRUE(InTools<QPushButton>("sbtStep")->isEnabled());
  speed->setValue(9);
  EXPECT_EQ(Panel().Simulator().DelayMs, 1);
  PlayToTheEnd();
  EXPECT_EQ(Panel().Simulator().Counts().Drill, 1);
  EXPECT_EQ(Panel().Simulator().LineIndex, 0);
}

TEST_F(Simulation, StepRunsTheSelectedLineWithF5) {
  ASSERT_TRUE(window.SimulateProgram(program));
  Panel().ProgramList()->setCurrentIndex(Panel().ProgramList()->model()->index(3, 0));
  QTest::keyClick(&Panel(), Qt::Key_F5);
  EXPECT_EQ(Panel().Simulator().LineIndex, 4);
  EXPECT_EQ(Panel().CurrentLine(), 4);
  EXPECT_EQ(Panel().Simulator().Counts().Rapid, 1);
  InTools<QPushButton>("sbtStep")->click();
  EXPECT_EQ(Panel().CurrentLine(), 5);
  EXPECT_EQ(Panel().Simulator().Counts().Feed, 1);
}

TEST_F(Simulation, SolidOptionDrawsTheSweptArea) {
  ASSERT_TRUE(window.SimulateProgram(program));
  PlayToTheEnd();
  const int thin = AquaPixels();
  const double rapidLength = Panel().Simulator().Counts().RapidLength;
  InTools<QPushButton>("sbtToStart")->click();
  InTools<QCheckBox>("chkSolidSim")->setChecked(true);
  EXPECT_TRUE(Panel().Simulator().Solid);
  PlayToTheEnd();
  // Started over from the origin: the first move is the same rapid as in the first play.
  EXPECT_EQ(Panel().Simulator().Counts().RapidLength, rapidLength);
  // The outline of a tool two units wide around the path: far more pixels than the path's line.
  EXPECT_GT(AquaPixels(), thin * 3 / 2);
}

TEST_F(Simulation, ClosingThePageEndsTheSession) {
  ASSERT_TRUE(window.SimulateProgram(program));
  InTools<QSlider>("TrackBar1")->setValue(1);
  InTools<QPushButton>("sbtPlay")->click();
  ASSERT_TRUE(Panel().Playing());
  window.ToolWindow().HideNow();
  EXPECT_FALSE(Panel().Playing());
  EXPECT_FALSE(Panel().Simulator().Active);
}

TEST_F(Simulation, RefusalsLeaveEverythingAsItWas) {
  EXPECT_FALSE(window.SimulateProgram(files.File("missing.nc")));
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text.rfind(context.Language().LangString(LangKey::ProgramNotRead), 0), 0u);
  EXPECT_FALSE(window.ToolWindow().PanelShowing());

  WriteFileAtomically(user.File("pst/Plain.pst"), "[ArcDef]\nArcCenter=9\n");
  EXPECT_FALSE(window.SimulateProgram(program));
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(services.Messages[1].Text.rfind(context.Language().LangString(LangKey::PostNotReadNotSimulated), 0), 0u);
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
}

}  // namespace
}  // namespace vorlan

// The main window's program simulation: the "Simulate program" command opens a G-code program file into
// the simulation page of the tool window, where the simulator plays it over the drawing.
//
// The main window's 3D view of the simulation: the one window, the "3D" check boxes that show and hide
// it, and the simulators that feed its path while it is shown.

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "nc/ProgramLines.h"
#include "nc/SimPath3D.h"
#include "nc/Simulatore2D.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/machine/MachineDock.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/AppContext.h"
#include "shell/main/BackgroundWork.h"
#include "shell/main/EditorController.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/main/SimulationController.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/GlViewWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"

namespace vorlan {

// The simulation page's width and height in the tool window.
constexpr int SimulateWidth = 360;
constexpr int SimulateHeight = 560;

TSimulationController::TSimulationController(TMainWindow& window, TAppContext& context)
    : Window(window), Context(context) {}

TSimulationController::~TSimulationController() = default;

void TSimulationController::BuildSimulate() {
  Player = std::make_unique<TSimPlayer>(Context, Window.Viewport());
  Panel = new TSimulatePanel(Context, *Player);
  Window.ToolWin->AddSheet(Panel, "Simulation");
  // Its "3D" box shows the 3D view, which its limits show the extents box in.
  Attach3DBox(*Panel->Sim3DBox(), Panel->Simulator());
  Panel->OnLimitsShown = [this](bool on, const TSimExtents& extents) { ShowExtentsBox(on, extents); };
  // Whenever the page goes, play stops and the session ends.
  Window.ToolWin->AddCleanUp([this] { Panel->Close(); });
  if (auto* file = Window.findChild<QToolBar*>("tbrFile"))
    Window.AddCommand(file, "sbtSimProgram", "simulate", "Simulate program", QKeySequence(),
                      [this] { SimulateProgram(""); });
  // The machining tree's Simulate entry plays one operation as the configured definition writes it;
  // the page names it and steps from it to its neighbours in the project.
  TMachiningController& machining = Window.Machining();
  const auto play = [this, &machining](const TOpManagerField& op) {
    const std::string caption = machining.MachiningTree().OperationCaption(op);
    std::unique_ptr<TProgramLines> lines = machining.PostRunner().ProgramOf(Context.Operations(), op, InMemoryBytes);
    if (!lines || !SimulateLines(std::move(lines), caption)) return false;
    Operation = &op;
    Panel->ShowOperation(caption);
    return true;
  };
  machining.SimulateOperation = [play](const TOpManagerField& op) { play(op); };
  // Previous and Next pass over operations that write no program (switched off).
  Panel->OnStepOperation = [this, play](int step) {
    TOpManager& ops = Context.Operations();
    const TOpManagerField* from = Operation;
    // The operation may have gone since it was simulated: then there is nothing to step from.
    if (!from || ops.IndexOf(from) < 0) return;
    for (TOpManagerField* to = step > 0 ? ops.NextOperation(from) : ops.PreviousOperation(from); to;
         to = step > 0 ? ops.NextOperation(to) : ops.PreviousOperation(to))
      if (play(*to)) return;
  };
}

bool TSimulationController::SimulateProgram(const std::string& fileName) {
  std::string file = fileName;
  if (file.empty()) {
    const std::string filter =
        Window.Lang(LangKey::GCodePrograms) +
        " (*.nc;*.tap;*.ngc;*.cnc;*.h;*.xxl;*.sbp;*.iso)|*.nc;*.tap;*.ngc;*.cnc;*.h;*.xxl;*.sbp;*.iso|" +
        Window.Lang(LangKey::AllFiles) + " (*)|*";
    file = Context.Services().OpenFileDialog(Window.Lang(LangKey::ChooseProgramToSimulate), filter,
                                             Context.Config().FilePathCnc);
    if (file.empty()) return false;
  }
  // A small program is read into memory; a big one (a picture engraving) is read from its file as it
  // plays, once its lines have been counted on a worker.
  std::unique_ptr<TProgramLines> lines;
  try {
    TProgress progress;
    if (!RunInBackground(&Window, "Reading the program...", progress,
                         [&] { lines = OpenProgramLines(file, InMemoryBytes, &progress); }))
      return false;
  } catch (const EStreamError& e) {
    Context.Services().MessageBox(Window.Lang(LangKey::ProgramNotRead) + "\n" + e.what(),
                                  Window.Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  return SimulateLines(std::move(lines), std::filesystem::path(file).filename().string());
}

bool TSimulationController::SimulateProgramLines(std::vector<std::string> lines, const std::string& name) {
  return SimulateLines(std::make_unique<TProgramLineList>(std::move(lines)), name);
}

bool TSimulationController::SimulateLines(std::unique_ptr<TProgramLines> lines, const std::string& name) {
  if (!lines || lines->Count() == 0) return false;
  // Another panel's command is finished first, as any command that shows the tool window does.
  if (Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  if (!Panel->Open(std::move(lines), name, Window.LocalCad->CurrentLayer)) return false;
  Window.ToolWin->ShowPanel({"tabSimulate"}, "twSimulate", SimulateWidth, SimulateHeight);
  Window.SetStatus(Window.Lang(LangKey::Simulating) + " " + name);
  return true;
}

void TSimulationController::EndSimulations() {
  // The editor and the simulation page let go of the simulator while it is still there.
  Window.EditorCtl->Release();
  if (Panel) SimulatePanel().Close();
}

void TSimulationController::FollowMachine(TMachineDock& dock) {
  dock.FollowStart = [this](const std::string& fileName) {
    // Only a page the user has open follows; the machine does not take the simulation over otherwise.
    if (!Panel || !Player->Drives(Panel)) return;
    if (SimulateProgram(fileName)) Panel->StartFollowing();
  };
  dock.FollowMove = [this](std::size_t sourceLine, const std::optional<TGrblXYZ>& workPos) {
    if (!Panel || !Panel->Following()) return;
    // The file's lines are the page's lines: line n of the file is the page's n-th, played once answered.
    QString where = QStringLiteral("Machine at line %1").arg(sourceLine);
    if (workPos)
      where += QStringLiteral(": X %1   Y %2   Z %3")
                   .arg(workPos->X, 0, 'f', 3)
                   .arg(workPos->Y, 0, 'f', 3)
                   .arg(workPos->Z, 0, 'f', 3);
    Panel->FollowTo(static_cast<int>(std::min<std::size_t>(sourceLine, INT_MAX)), where);
  };
  dock.FollowEnd = [this] {
    if (Panel) Panel->StopFollowing();
  };
}

void TSimulationController::BuildView3D() {
  View3DWin = new TGlViewWindow(Context, &Window);
  View3DWin->hide();
  // Closed by its own button or from here: every box follows.
  QObject::connect(View3DWin, &TGlViewWindow::Closed, &Window, [this] { emit Window.View3DShownChanged(false); });
}

bool TSimulationController::View3DShown() const {
  return View3DWin->isVisible();
}

void TSimulationController::SetView3DShown(bool shown) {
  if (shown) {
    View3DWin->show();
    View3DWin->raise();
    emit Window.View3DShownChanged(true);
  } else if (View3DWin->isVisible()) {
    View3DWin->close();  // its Closed signal tells the boxes
  } else {
    emit Window.View3DShownChanged(false);
  }
}

void TSimulationController::ShowExtentsBox(bool on, const TSimExtents& extents) {
  if (on)
    View3DWin->Path().ShowBox(extents);
  else
    View3DWin->Path().HideBox();
}

void TSimulationController::Attach3DBox(QCheckBox& box, TSimulatore2D& simulator) {
  TSimPath3D& path = View3DWin->Path();
  if (View3DShown()) simulator.AddSink(path);
  {
    const QSignalBlocker quiet(&box);
    box.setChecked(simulator.Feeds(path));
  }
  QObject::connect(&box, &QCheckBox::toggled, &Window, [this](bool on) { SetView3DShown(on); });
  // The box is the context: when it goes, so does the connection, and the simulator with it.
  QObject::connect(&Window, &TMainWindow::View3DShownChanged, &box, [&box, &simulator, &path](bool shown) {
    const QSignalBlocker quiet(&box);
    box.setChecked(shown);
    if (shown)
      simulator.AddSink(path);
    else
      simulator.RemoveSink(path);
    // A play already summed up sizes the marker now; later plays do it as they finish.
    if (shown && simulator.ExtentsDone) path.ScaleMarker(simulator.Extents());
  });
}

}  // namespace vorlan

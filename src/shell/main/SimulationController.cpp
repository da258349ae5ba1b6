// The main window's program simulation: the "Simulate program" command opens a G-code program file into
// the simulation page of the tool window, where the simulator plays it over the drawing.
//
// The main window's 3D view of the simulation: the one window, the "3D" check boxes that show and hide
// it, and the simulators that feed its path while it is shown.

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolBar>

#include <filesystem>
#include <memory>

#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "nc/SimPath3D.h"
#include "nc/Simulatore2D.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/AppContext.h"
#include "shell/main/EditorController.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/GlViewWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"

namespace vorlan {

// The simulation page's width and height in the tool window.
constexpr int SimulateWidth = 360;
constexpr int SimulateHeight = 560;

struct TSimulateCommands {
  // The one simulator of the window, which the simulation page and the G-code editor drive in turn.
  std::unique_ptr<TSimPlayer> Player;
  TSimulatePanel* Panel = nullptr;
  // The operation the page plays, when it plays one of the project's (compared, never followed, once
  // it may have been deleted).
  const TOpManagerField* Operation = nullptr;
};

namespace {

// The program's lines, without their line ends (LF or CR LF).
std::vector<std::string> SplitProgram(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

}  // namespace

void TMainWindow::BuildSimulate() {
  SimCmds = {new TSimulateCommands, [](TSimulateCommands* c) { delete c; }};
  SimCmds->Player = std::make_unique<TSimPlayer>(context, Viewport());
  SimCmds->Panel = new TSimulatePanel(context, *SimCmds->Player);
  ToolWin->AddSheet(SimCmds->Panel, "Simulation");
  // Its "3D" box shows the 3D view, which its limits show the extents box in.
  Attach3DBox(*SimCmds->Panel->Sim3DBox(), SimCmds->Panel->Simulator());
  SimCmds->Panel->OnLimitsShown = [this](bool on, const TSimExtents& extents) { ShowExtentsBox(on, extents); };
  // Whenever the page goes, play stops and the session ends.
  ToolWin->AddCleanUp([this] { SimCmds->Panel->Close(); });
  if (auto* file = findChild<QToolBar*>("tbrFile"))
    AddCommand(file, "sbtSimProgram", "simulate", "Simulate program", QKeySequence(), [this] { SimulateProgram(""); });
  // The machining tree's Simulate entry plays one operation as the configured definition writes it;
  // the page names it and steps from it to its neighbours in the project.
  const auto play = [this](const TOpManagerField& op) {
    const std::string caption = TreeCnc->OperationCaption(op);
    if (!SimulateProgramLines(PostRun->ProgramOf(context.Operations(), op), caption)) return false;
    SimCmds->Operation = &op;
    SimCmds->Panel->ShowOperation(caption);
    return true;
  };
  SimulateOperation = [play](const TOpManagerField& op) { play(op); };
  // Previous and Next pass over operations that write no program (switched off).
  SimCmds->Panel->OnStepOperation = [this, play](int step) {
    TOpManager& ops = context.Operations();
    const TOpManagerField* from = SimCmds->Operation;
    // The operation may have gone since it was simulated: then there is nothing to step from.
    if (!from || ops.IndexOf(from) < 0) return;
    for (TOpManagerField* to = step > 0 ? ops.NextOperation(from) : ops.PreviousOperation(from); to;
         to = step > 0 ? ops.NextOperation(to) : ops.PreviousOperation(to))
      if (play(*to)) return;
  };
}

TSimulatePanel& TMainWindow::SimulatePanel() const {
  return *SimCmds->Panel;
}

TSimPlayer& TMainWindow::SimulationPlayer() const {
  return *SimCmds->Player;
}

bool TMainWindow::SimulateProgram(const std::string& fileName) {
  std::string file = fileName;
  if (file.empty()) {
    const std::string filter =
        Lang(LangKey::GCodePrograms) +
        " (*.nc;*.tap;*.ngc;*.cnc;*.h;*.xxl;*.sbp;*.iso)|*.nc;*.tap;*.ngc;*.cnc;*.h;*.xxl;*.sbp;*.iso|" +
        Lang(LangKey::AllFiles) + " (*)|*";
    file =
        context.Services().OpenFileDialog(Lang(LangKey::ChooseProgramToSimulate), filter, context.Config().FilePathCnc);
    if (file.empty()) return false;
  }
  std::string text;
  try {
    text = ReadWholeFile(file);
  } catch (const EStreamError& e) {
    context.Services().MessageBox(Lang(LangKey::ProgramNotRead) + "\n" + e.what(), Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  return SimulateProgramLines(SplitProgram(text), std::filesystem::path(file).filename().string());
}

bool TMainWindow::SimulateProgramLines(std::vector<std::string> lines, const std::string& name) {
  if (lines.empty()) return false;
  // Another panel's command is finished first, as any command that shows the tool window does.
  if (ToolWin->PanelShowing()) ToolWin->HideNow();
  if (!SimCmds->Panel->Open(std::move(lines), name, LocalCad->CurrentLayer)) return false;
  ToolWin->ShowPanel({"tabSimulate"}, "twSimulate", SimulateWidth, SimulateHeight);
  SetStatus(Lang(LangKey::Simulating) + " " + name);
  return true;
}

void TMainWindow::EndSimulations() {
  // The editor and the simulation page let go of the simulator while it is still there.
  EditorCtl->Release();
  if (SimCmds) SimulatePanel().Close();
}

void TMainWindow::BuildView3D() {
  View3DWin = new TGlViewWindow(context, this);
  View3DWin->hide();
  // Closed by its own button or from here: every box follows.
  connect(View3DWin, &TGlViewWindow::Closed, this, [this] { emit View3DShownChanged(false); });
}

bool TMainWindow::View3DShown() const {
  return View3DWin->isVisible();
}

void TMainWindow::SetView3DShown(bool shown) {
  if (shown) {
    View3DWin->show();
    View3DWin->raise();
    emit View3DShownChanged(true);
  } else if (View3DWin->isVisible()) {
    View3DWin->close();  // its Closed signal tells the boxes
  } else {
    emit View3DShownChanged(false);
  }
}

void TMainWindow::ShowExtentsBox(bool on, const TSimExtents& extents) {
  if (on)
    View3DWin->Path().ShowBox(extents);
  else
    View3DWin->Path().HideBox();
}

void TMainWindow::Attach3DBox(QCheckBox& box, TSimulatore2D& simulator) {
  TSimPath3D& path = View3DWin->Path();
  if (View3DShown()) simulator.AddSink(path);
  {
    const QSignalBlocker quiet(&box);
    box.setChecked(simulator.Feeds(path));
  }
  connect(&box, &QCheckBox::toggled, this, [this](bool on) { SetView3DShown(on); });
  // The box is the context: when it goes, so does the connection, and the simulator with it.
  connect(this, &TMainWindow::View3DShownChanged, &box, [&box, &simulator, &path](bool shown) {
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

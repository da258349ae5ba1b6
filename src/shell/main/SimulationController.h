#pragma once
// The main window's simulation: the simulation page of the tool window, where the one simulator of the
// window plays a G-code program (a file, or an operation as the configured definition writes it) over
// the drawing, and the 3D view of the simulation with the "3D" check boxes that show and hide it and
// the simulators that feed its path while it is shown. The main window owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;

namespace vorlan {

class TAppContext;
class TMainWindow;
class TGlViewWindow;
class TOpManagerField;
class TProgramLines;
class TMachineDock;
class TSimPlayer;
class TSimulatePanel;
class TSimulatore2D;
struct TSimExtents;

class TSimulationController {
 public:
  TSimulationController(TMainWindow& window, TAppContext& context);
  ~TSimulationController();

  TSimulationController(const TSimulationController&) = delete;
  TSimulationController& operator=(const TSimulationController&) = delete;

  // The simulation page on the tool window and its command; the 3D view (made before the tool window,
  // whose simulation page it serves).
  void BuildSimulate();
  void BuildView3D();
  // Null until the 3D view is built.
  TGlViewWindow* View3DIfBuilt() const { return View3DWin; }
  bool SimulateBuilt() const { return Panel != nullptr; }

  bool SimulateProgram(const std::string& fileName);
  bool SimulateProgramLines(std::vector<std::string> lines, const std::string& name);
  bool SimulateLines(std::unique_ptr<TProgramLines> lines, const std::string& name);
  // A program file up to this long is read into memory to be simulated; a longer one is read from the
  // file as it plays, so that a picture engraving of millions of lines costs no more than its index.
  std::uint64_t InMemoryBytes = std::uint64_t{32} << 20;
  TSimulatePanel& SimulatePanel() const { return *Panel; }
  TSimPlayer& SimulationPlayer() const { return *Player; }
  TGlViewWindow& View3D() const { return *View3DWin; }
  void SetView3DShown(bool shown);
  bool View3DShown() const;
  void ShowExtentsBox(bool on, const TSimExtents& extents);
  void Attach3DBox(QCheckBox& box, TSimulatore2D& simulator);
  // The editor and the simulation page let go of the simulator while it is still there.
  void EndSimulations();

  // The simulation page follows the machine of the dock: a program that starts to run while the page is
  // open opens in it, plays as far as the controller has answered, and the page shows the machine's
  // work position until the program ends.
  void FollowMachine(TMachineDock& dock);

 private:
  TMainWindow& Window;
  TAppContext& Context;
  TGlViewWindow* View3DWin = nullptr;
  // The one simulator of the window, which the simulation page and the G-code editor drive in turn.
  std::unique_ptr<TSimPlayer> Player;
  TSimulatePanel* Panel = nullptr;
  // The operation the page plays, when it plays one of the project's (compared, never followed: it
  // may have been deleted since).
  const TOpManagerField* Operation = nullptr;
};

}  // namespace vorlan

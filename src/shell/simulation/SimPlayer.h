#pragma once
// The play of a program over the drawing view, shared by the tool window's simulation page and the
// G-code editor's simulation dock: the reader with the configured post-processor definition, the one
// simulator of the window, the drawer that puts the moves on the view, and the timer that paces play.
//
// Play is paced by the timer on the main thread: each tick plays one line (at the fastest level, as many
// lines as fit in a few milliseconds), so the window stays usable and a stop takes effect at once.
//
// One control drives it at a time: opening a program for another control ends the first one's session
// and tells it so (Lost), so two controls never play over the view together.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "display/SimViewDrawer.h"
#include "nc/LeggeGCode.h"
#include "nc/Simulatore2D.h"

namespace vorlan {

class TAppContext;
class TQZViewport2D;

// The controls every simulation control has, made with their names and built-in captions: to start,
// play, step, the limits toggle, the speed track bar (1 to 9, at 9), the "3D" box, the current Z and
// the "Simulation for" label. keepFocus false: none of them takes the keyboard focus from the text.
struct TSimControls {
  QPushButton* ToStart = nullptr;
  QPushButton* Play = nullptr;
  QPushButton* Step = nullptr;
  QPushButton* ToEnd = nullptr;
  QPushButton* Limits = nullptr;
  QSlider* Speed = nullptr;
  QCheckBox* Sim3D = nullptr;
  QLineEdit* CurrentZ = nullptr;
  QLabel* SimFor = nullptr;
};
TSimControls MakeSimControls(QWidget* parent, bool keepFocus);

// The limits table of a simulation control ("pnlNcLimit"): six read-only rows of a caption and a value,
// rowHeight pixels each, hidden until asked for.
QTableWidget* MakeLimitsTable(QWidget* parent, int rowHeight);
// Fills it with the extents played (X minimum, X maximum, Y minimum, Y maximum, Z maximum, Z minimum),
// the captions from the tool window's texts and the values in the configured unit.
void FillLimitsTable(QTableWidget& table, const TSimExtents& extents, const TAppContext& context);

// The estimated machining time of a program as a control shows it: "Estimated time 0:12:34", and the
// length cut with no feed given when there is one.
std::string EstimatedTimeText(const TSimCounts& counts, const TAppContext& context);
// A program of more lines is not estimated when it is opened, which would hold up showing it, but
// after a play that ran to its end: "Estimated time after a play".
constexpr std::size_t EstimateAtOpenLines = 200000;
std::string EstimateLaterText(const TAppContext& context);

// What the driving control hears of the play.
struct TSimClient {
  std::function<void(int line)> ShowLine;      // the line to show as played (0-based)
  std::function<void()> PlayEnded;             // play finished or stopped
  std::function<void(const TSimMove&)> Moved;  // after the move was drawn
  std::function<void(double z)> ZChanged;      // the current Z changed
  std::function<void()> WasReset;              // back to the first line, the view redrawn
  std::function<void()> Lost;                  // another control took the simulator
};

class TSimPlayer : public QObject {
  Q_OBJECT

 public:
  TSimPlayer(TAppContext& context, TQZViewport2D& view, QObject* parent = nullptr);
  ~TSimPlayer() override;

  // Reads the configured definition into the reader; found is false when the file is missing (the
  // defaults then apply). False, after telling the user, when the definition cannot be read.
  bool LoadDefinition(bool& found);
  // Opens a session on lines (kept by the caller, alive until Close) for owner, from the first line.
  void Open(const void* owner, const std::vector<std::string>* lines, int layer, TSimClient client);
  void Open(const void* owner, const TProgramLines* lines, int layer, TSimClient client);
  // Stops play and ends the session when owner drives the simulator.
  void Close(const void* owner);
  bool Drives(const void* owner) const { return Owner == owner && Sim.Active; }

  void Play();
  void Stop();
  void Step(int line);
  // Plays on, without pausing, until lineCount lines of the program have been played; the last one played
  // is shown. Nothing when the program is there already or further, or while play runs.
  void PlayTo(int lineCount);
  // Plays the rest of the program as fast as it goes and shows it all at once when it is drawn: the
  // moves go to the view's off-screen image in batches between which the window takes input, and
  // Stop ends it as it ends a play (showing what was drawn).
  void ToEnd();
  bool RunningToEnd() const { return ToEndRun && Playing(); }
  void ToStart();
  void SetSpeed(int level);

  // The counts of the whole program in lines as the loaded definition reads it, played apart from the
  // view: its estimated time.
  TSimCounts Estimate(const std::vector<std::string>& lines) const;
  TSimCounts Estimate(const TProgramLines& lines) const;

  bool Playing() const { return PlayTimer.isActive(); }
  const QTimer& Timer() const { return PlayTimer; }
  TSimulatore2D& Simulator() { return Sim; }
  const TLeggeGCode& Reader() const { return ReaderObj; }

 private:
  // A session for owner: the control that drove the simulator until now is told it lost it.
  void TakeOver(const void* owner, TSimClient client);
  void BeginSession(int layer);
  void Tick();
  void Finish();
  void StartOver();
  void TakeSettings();

  TAppContext& Context;
  TQZViewport2D& View;
  TLeggeGCode ReaderObj;
  TSimulatore2D Sim{ReaderObj};
  TSimViewDrawer Drawer;
  // The client hears of each move after the view has drawn it.
  TSimMoveListener ClientSink{[this](const TSimMove& move) {
    if (Client.Moved) Client.Moved(move);
  }};
  QTimer PlayTimer;
  const void* Owner = nullptr;
  TSimClient Client;
  bool ToEndRun = false;
};

}  // namespace vorlan

#pragma once
// The simulation page of the tool window ("tabSimulate"): the program being simulated as a read-only
// list of its lines, the play / stop, step and to-start buttons with the speed track bar, the solid
// option, the current Z with a gauge of the heights the program reaches (the lowest rapid and feed
// heights beside it), the extents once a play has finished, the "3D" box that shows the 3D view of the
// simulation, and what the reader could not use. When it plays an operation of the project, the
// Previous and Next buttons step through the project's operations and the memo below the buttons names
// the operation on its third line.
//
// The play itself is the window's simulation player (SimPlayer.h), which the G-code editor's dock drives
// as well; the moves are drawn on the drawing view as the simulator reports them, nothing is added to
// the drawing.

#include <QAbstractListModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nc/ProgramLines.h"
#include "platform/LanguageKeys.h"
#include "platform/Progress.h"
#include "shell/simulation/SimPlayer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListView;
class QPushButton;
class QSlider;
class QTableWidget;

namespace vorlan {

class TAppContext;

// The lines of a program for a list view, read by a reader of its own (the simulator reads elsewhere).
class TProgramLinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TProgramLinesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  void SetLines(std::unique_ptr<TProgramLines> lines);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::unique_ptr<TProgramLines> Lines;
};

// The heights of the simulation: the range the program reaches, the current Z in the colour of its
// move (yellow for a rapid, aqua for a feed), and marks at the lowest rapid and feed heights.
class TZGauge : public QWidget {
  Q_OBJECT

 public:
  explicit TZGauge(QWidget* parent = nullptr);
  void Clear();
  void Move(double z, bool rapid);
  double Current() const { return CurrentZ; }
  double LowestRapid() const { return LowRapid; }
  double LowestFeed() const { return LowFeed; }
  bool HasRapid() const { return AnyRapid; }
  bool HasFeed() const { return AnyFeed; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double CurrentZ = 0;
  bool CurrentRapid = true;
  double Top = 0, Bottom = 0;
  double LowRapid = 0, LowFeed = 0;
  bool AnyRapid = false, AnyFeed = false, Any = false;
};

class TSimulatePanel : public QWidget {
  Q_OBJECT

 public:
  TSimulatePanel(TAppContext& context, TSimPlayer& player, QWidget* parent = nullptr);
  ~TSimulatePanel() override;

  // Reads the configured post-processor definition into the reader and opens a session on the
  // program: the lines are shown and played from the first. The name is the program's, for the caption.
  // False (with a message) when the definition cannot be read.
  bool Open(std::vector<std::string> lines, const std::string& programName, int layer);
  // The same for lines of any kind: a program read from its file as it plays (ProgramLines.h) has its
  // time counted on a worker, the label showing it once it is known.
  bool Open(std::unique_ptr<TProgramLines> lines, const std::string& programName, int layer);
  // The page goes: play stops and the session ends.
  void Close();

  // The machine runs the program shown: the simulation plays as far as the machine has got (lines
  // played, from the first), the page says where the machine is, and the play buttons wait until the
  // machine is done. Opening another program or closing the page ends it.
  void StartFollowing();
  void FollowTo(int lineCount, const QString& where);
  void StopFollowing();
  bool Following() const { return FollowingMachine && Player.Drives(this); }
  QString MachineText() const;

  // The buttons, as a click on them does.
  void PlayClick();
  void StepClick();
  void ToStartClick();
  void ToEndClick();
  void SetSpeed(int level);

  TSimulatore2D& Simulator() { return Player.Simulator(); }
  const TLeggeGCode& Reader() const { return Player.Reader(); }
  const TProgramLines& Program() const { return *ProgramLines; }
  // A copy of every line, for a program of a reasonable size.
  std::vector<std::string> Lines() const;
  bool Playing() const { return Player.Drives(this) && Player.Playing(); }
  const QTimer& Timer() const { return Player.Timer(); }
  QListView* ProgramList() const { return List; }
  // "Estimated time" and the time of the whole program.
  QString TimeText() const;
  int CurrentLine() const;
  // The "3D" box; the main window wires it to the 3D view (TMainWindow::Attach3DBox).
  QCheckBox* Sim3DBox() const { return Sim3D; }
  // The limits are shown (on) or hidden: the 3D view shows the extents box with them.
  std::function<void(bool on, const TSimExtents& extents)> OnLimitsShown;

  // The memo of the simulated operation: five lines of "....." after every Open, the operation's
  // caption on line 3 once one is named.
  void ShowOperation(const std::string& caption);
  QString MemoText() const;
  // Previous (-1) and Next (+1) as their buttons do; the window simulates that operation. The buttons
  // are enabled while the page plays an operation of the project.
  void StepOperation(int step);
  std::function<void(int step)> OnStepOperation;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlayEnded();
  void SelectLine(int line);
  void UpdateButtons();
  void ResetMemo();
  void UpdateLimits();
  void UpdateReports();
  void UpdateHeights();
  // At once for a program of up to EstimateAtOpenLines lines, else only when asked (after a whole play).
  void UpdateTime(bool anyLength = false);
  std::string Text(LangKey key) const;

  TAppContext& Context;
  TSimPlayer& Player;
  bool HasLines() const { return ProgramLines && ProgramLines->Count() > 0; }
  // Counting the time of a program read from its file: the worker stops when told.
  void StartCounting();
  void StopCounting();

  std::unique_ptr<TProgramLines> ProgramLines;
  std::thread Counting;
  std::shared_ptr<TProgress> CountingToken;
  std::string ProgramName;

  TProgramLinesModel* Model = nullptr;
  QListView* List = nullptr;
  QLabel* SimFor = nullptr;
  QPushButton* ToStartButton = nullptr;
  QPushButton* PlayButton = nullptr;
  QPushButton* StepButton = nullptr;
  QPushButton* ToEndButton = nullptr;
  QPushButton* LimitsButton = nullptr;
  QSlider* Speed = nullptr;
  QCheckBox* Solid = nullptr;
  QCheckBox* Sim3D = nullptr;
  QLineEdit* CurrentZBox = nullptr;
  TZGauge* Gauge = nullptr;
  QLabel* LowRapidLabel = nullptr;
  QLabel* LowFeedLabel = nullptr;
  QTableWidget* Limits = nullptr;
  QPlainTextEdit* MemoNc = nullptr;
  QPushButton* PrevOpButton = nullptr;
  QPushButton* NextOpButton = nullptr;
  bool PlaysOperation = false;
  QLabel* ReportLabel = nullptr;
  QLabel* TimeLabel = nullptr;
  QLabel* MachineLabel = nullptr;
  QString PlayCaption;
  bool ShowingStop = false;
  bool LastMoveRapid = true;
  bool FollowingMachine = false;
};

}  // namespace vorlan

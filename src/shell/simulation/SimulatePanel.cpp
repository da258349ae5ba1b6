/*
 * Shows a program's lines in a list view through TProgramLinesModel, opens a session on the
 * window's shared TSimPlayer and reacts to its callbacks. ShowLine selects the played line, Moved
 * feeds the TZGauge and the lowest-height labels, ZChanged fills the current Z box, and Lost ends
 * machine following. Most handlers check Player.Drives(this) before acting, and UpdateButtons
 * recomputes the enabled states after a change. The estimated time is worked out at once for an
 * in-memory list, or on a worker thread for other line sources; a shared TProgress token cancels
 * the worker and discards stale results, and StopCounting joins the worker before the lines it
 * reads are replaced.
 */
#include "shell/simulation/SimulatePanel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "interaction/QZViewport2D.h"
#include "nc/PostProcessor.h"
#include "nc/SimPath3D.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"

namespace vorlan {

namespace {

// TColor is split into its red, green and blue parts; alpha stays opaque.
QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

}  // namespace

// The reset brackets the swap so attached views drop every old row before the new reader is in
// place; this reader belongs to the model alone, not to the simulator.
void TProgramLinesModel::SetLines(std::unique_ptr<TProgramLines> lines) {
  beginResetModel();
  Lines = std::move(lines);
  endResetModel();
}

int TProgramLinesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !Lines) return 0;
  // Qt rows are int, so a program of more than INT_MAX lines lists only its first INT_MAX.
  return static_cast<int>(std::min<std::size_t>(Lines->Count(), INT_MAX));
}

QVariant TProgramLinesModel::data(const QModelIndex& index, int role) const {
  // Only the display role has data; a child index, a missing reader or any other role yields an
  // empty QVariant.
  if (!Lines || !index.isValid() || role != Qt::DisplayRole) return {};
  // A foreign program's bytes need not be UTF-8: what is not shows as replacement characters.
  const std::string_view line = Lines->Line(static_cast<std::size_t>(index.row()));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

TZGauge::TZGauge(QWidget* parent) : QWidget(parent) {
  setObjectName("pnlZAttiva");
  setMinimumSize(28, 120);
}

void TZGauge::Clear() {
  Any = AnyRapid = AnyFeed = false;
  update();
}

// The first height sets Top and Bottom to the same z, and later ones widen that range. Rapid and
// feed lows keep separate first flags. Example: rapid to 5, feed to -2, feed to -1 gives Top 5,
// Bottom -2, LowRapid 5, LowFeed -2.
void TZGauge::Move(double z, bool rapid) {
  CurrentZ = z;
  CurrentRapid = rapid;
  if (!Any) {
    Top = Bottom = z;
    Any = true;
  }
  Top = std::max(Top, z);
  Bottom = std::min(Bottom, z);
  if (rapid) {
    LowRapid = AnyRapid ? std::min(LowRapid, z) : z;
    AnyRapid = true;
  } else {
    LowFeed = AnyFeed ? std::min(LowFeed, z) : z;
    AnyFeed = true;
  }
  update();
}

void TZGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = rect().adjusted(2, 4, -3, -5);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(box);
  if (!Any) return;
  // When every height is equal, span falls back to 1 so the division never meets zero. yOf puts
  // Bottom on the box's bottom edge. Example: Bottom -2, Top 5, span 7, box height 100: z 1.5
  // gives (3.5 / 7) * 100 = 50 pixels above the bottom.
  const double span = Top > Bottom ? Top - Bottom : 1;
  auto yOf = [&](double z) { return box.bottom() - static_cast<int>((z - Bottom) / span * box.height()); };
  const TColor colour = CurrentRapid ? ColorYellow : ColorAqua;
  const int y = yOf(CurrentZ);
  // The bar runs from the current Z down to the box's bottom, so its top edge marks the height now
  // reached.
  painter.fillRect(QRect(QPoint(box.left() + 1, y), QPoint(box.right() - 1, box.bottom() - 1)), ToQColor(colour));
  // The lowest heights: a tick on the left for rapids, on the right for feeds.
  if (AnyRapid) {
    painter.setPen(QPen(ToQColor(ColorYellow).darker(150), 2));
    painter.drawLine(box.left(), yOf(LowRapid), box.center().x(), yOf(LowRapid));
  }
  if (AnyFeed) {
    painter.setPen(QPen(ToQColor(ColorAqua).darker(150), 2));
    painter.drawLine(box.center().x(), yOf(LowFeed), box.right(), yOf(LowFeed));
  }
}

TSimulatePanel::TSimulatePanel(TAppContext& context, TSimPlayer& player, QWidget* parent)
    : QWidget(parent), Context(context), Player(player) {
  setObjectName("tabSimulate");
  Model = new TProgramLinesModel(this);
  List = new QListView(this);
  List->setObjectName("lstProgram");
  List->setModel(Model);
  List->setUniformItemSizes(true);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  const TSimControls controls = MakeSimControls(this, true);
  ToStartButton = controls.ToStart;
  PlayButton = controls.Play;
  StepButton = controls.Step;
  ToEndButton = controls.ToEnd;
  LimitsButton = controls.Limits;
  // Limits stays disabled until a play has finished the extents; UpdateButtons enables it from
  // Simulator().ExtentsDone.
  LimitsButton->setEnabled(false);
  Speed = controls.Speed;
  Sim3D = controls.Sim3D;
  CurrentZBox = controls.CurrentZ;
  SimFor = controls.SimFor;
  Solid = new QCheckBox("Solid", this);
  Solid->setObjectName("chkSolidSim");

  auto* zLabel = new QLabel("Z", this);
  zLabel->setObjectName("lblCurrentZ");
  Gauge = new TZGauge(this);
  auto* lowRapid = new QLabel("Lowest rapid", this);
  lowRapid->setObjectName("lblLimZminRap");
  LowRapidLabel = new QLabel(this);
  LowRapidLabel->setObjectName("stxLimZminRap");
  auto* lowFeed = new QLabel("Lowest feed", this);
  lowFeed->setObjectName("lblLimZmin");
  LowFeedLabel = new QLabel(this);
  LowFeedLabel->setObjectName("stxLimZmin");

  Limits = MakeLimitsTable(this, 22);
  ReportLabel = new QLabel(this);
  ReportLabel->setObjectName("lblSimReport");
  ReportLabel->setWordWrap(true);
  TimeLabel = new QLabel(this);
  TimeLabel->setObjectName("lblSimTime");
  TimeLabel->setWordWrap(true);
  PrevOpButton = new QPushButton("Previous", this);
  PrevOpButton->setObjectName("sbtPrevOp");
  NextOpButton = new QPushButton("Next", this);
  NextOpButton->setObjectName("sbtNextOp");
  MemoNc = new QPlainTextEdit(this);
  MemoNc->setObjectName("MemoNc");
  MemoNc->setReadOnly(true);
  MemoNc->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoNc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height fits exactly the five lines ResetMemo writes, plus the frame and a margin, and the
  // scroll bar is off so nothing scrolls away.
  MemoNc->setFixedHeight(MemoNc->fontMetrics().lineSpacing() * 5 + 2 * MemoNc->frameWidth() + 8);
  ResetMemo();
  MachineLabel = new QLabel(this);
  MachineLabel->setObjectName("lblSimMachine");
  MachineLabel->setWordWrap(true);
  MachineLabel->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SimFor);
  layout->addWidget(TimeLabel);
  layout->addWidget(MachineLabel);
  auto* middle = new QHBoxLayout;
  middle->addWidget(List, 1);
  auto* heights = new QGridLayout;
  heights->addWidget(zLabel, 0, 0);
  heights->addWidget(CurrentZBox, 1, 0);
  heights->addWidget(Gauge, 2, 0);
  heights->setRowStretch(2, 1);
  heights->addWidget(lowRapid, 3, 0);
  heights->addWidget(LowRapidLabel, 4, 0);
  heights->addWidget(lowFeed, 5, 0);
  heights->addWidget(LowFeedLabel, 6, 0);
  middle->addLayout(heights);
  layout->addLayout(middle, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ToStartButton);
  buttons->addWidget(PlayButton);
  buttons->addWidget(StepButton);
  buttons->addWidget(ToEndButton);
  buttons->addWidget(LimitsButton);
  layout->addLayout(buttons);
  auto* operations = new QHBoxLayout;
  operations->addWidget(PrevOpButton);
  operations->addWidget(NextOpButton);
  layout->addLayout(operations);
  layout->addWidget(MemoNc);
  auto* options = new QHBoxLayout;
  options->addWidget(Speed, 1);
  options->addWidget(Solid);
  options->addWidget(Sim3D);
  layout->addLayout(options);
  layout->addWidget(Limits);
  layout->addWidget(ReportLabel);

  connect(PlayButton, &QPushButton::clicked, this, [this] { PlayClick(); });
  connect(StepButton, &QPushButton::clicked, this, [this] { StepClick(); });
  connect(ToStartButton, &QPushButton::clicked, this, [this] { ToStartClick(); });
  connect(ToEndButton, &QPushButton::clicked, this, [this] { ToEndClick(); });
  connect(PrevOpButton, &QPushButton::clicked, this, [this] { StepOperation(-1); });
  connect(NextOpButton, &QPushButton::clicked, this, [this] { StepOperation(1); });
  connect(Speed, &QSlider::valueChanged, this, [this](int level) { SetSpeed(level); });
  // The option goes straight into the shared simulator; Open copies the box's state again so a new
  // session starts with it.
  connect(Solid, &QCheckBox::toggled, this, [this](bool on) { Player.Simulator().Solid = on; });
  // The table is refilled before it shows. OnLimitsShown hears both directions, so unchecking,
  // whether from Close, Open or UpdateButtons, also removes the extents box from the 3D view.
  connect(LimitsButton, &QPushButton::toggled, this, [this](bool on) {
    UpdateLimits();
    Limits->setVisible(on);
    if (OnLimitsShown) OnLimitsShown(on, Player.Simulator().Extents());
  });

  UpdateButtons();
}

// The window ends the session before the player goes (the player may go first).
TSimulatePanel::~TSimulatePanel() {
  // Joining the worker here keeps it from running after the page's members are gone.
  StopCounting();
}

std::string TSimulatePanel::Text(LangKey key) const {
  return Context.Language().LangString(key);
}

// A fresh reader is taken, so the copy does not disturb the model's or the simulator's reading
// position.
std::vector<std::string> TSimulatePanel::Lines() const {
  std::vector<std::string> lines;
  if (!ProgramLines) return lines;
  const std::unique_ptr<TProgramLines> reader = ProgramLines->Reader();
  lines.reserve(reader->Count());
  for (std::size_t i = 0; i < reader->Count(); ++i) lines.emplace_back(reader->Line(i));
  return lines;
}

bool TSimulatePanel::Open(std::vector<std::string> lines, const std::string& programName, int layer) {
  return Open(std::make_unique<TProgramLineList>(std::move(lines)), programName, layer);
}

// Close comes first, so the previous session and any machine following end even when loading the
// definition fails. In that case the old lines stay listed with no session, and every play button
// is disabled.
bool TSimulatePanel::Open(std::unique_ptr<TProgramLines> lines, const std::string& programName, int layer) {
  Close();
  bool found = false;
  if (!Player.LoadDefinition(found)) return false;
  // The running worker reads through a reader of the old lines, so it is stopped and joined before
  // ProgramLines is replaced.
  StopCounting();
  ProgramLines = std::move(lines);
  ProgramName = programName;
  Model->SetLines(ProgramLines->Reader());
  TSimClient client;
  client.ShowLine = [this](int line) { SelectLine(line); };
  client.PlayEnded = [this] { PlayEnded(); };
  // Only moves that change Z reach the gauge; flat moves leave the heights as they were.
  client.Moved = [this](const TSimMove& move) {
    LastMoveRapid = move.Kind == TSimMoveKind::Rapid;
    if (move.Kind == TSimMoveKind::Hole) {
      // A hole goes down at feed and comes back to the rapid plane.
      Gauge->Move(move.ToZ, false);
      Gauge->Move(move.CycleZ, true);
      UpdateHeights();
    } else if (move.FromZ != move.ToZ) {
      Gauge->Move(move.ToZ, LastMoveRapid);
      UpdateHeights();
    }
  };
  client.ZChanged = [this](double z) {
    CurrentZBox->setText(QString::fromStdString(Context.Config().FormatLength(z)));
  };
  client.WasReset = [this] {
    Gauge->Clear();
    UpdateHeights();
  };
  client.Lost = [this] {
    StopFollowing();
    UpdateButtons();
  };
  // The player keeps the raw pointer to ProgramLines, which is why the previous session ended at
  // the top before the pointer was replaced.
  Player.Open(this, ProgramLines.get(), layer, std::move(client));
  // Another program: the 3D view starts a path of its own.
  Player.Simulator().RestartSinks();
  Player.Simulator().Solid = Solid->isChecked();
  Player.SetSpeed(Speed->value());
  Gauge->Clear();
  CurrentZBox->clear();
  const TAppConfig& config = Context.Config();
  std::string caption = Context.Language().LangToolWin("lblSimFor.Caption");
  // A missing translation falls back to the built-in caption; the "not found" note tells the user
  // the definition file was absent and the defaults apply.
  if (caption.empty()) caption = "Simulation for";
  caption += " " + config.Pst;
  if (!found) caption += " (" + Text(LangKey::PostNotFoundPlainIso) + ")";
  SimFor->setText(QString::fromStdString(caption));
  setWindowFilePath(QString::fromStdString(programName));
  // Unchecking hides the table of the previous program and, through the toggled handler, the 3D
  // extents box.
  LimitsButton->setChecked(false);
  PlaysOperation = false;
  ResetMemo();
  UpdateHeights();
  UpdateReports();
  UpdateTime();
  SelectLine(0);
  UpdateButtons();
  return true;
}

void TSimulatePanel::Close() {
  StopFollowing();
  Player.Close(this);
  // The limits go with the session, and the extents box of the 3D view with them.
  LimitsButton->setChecked(false);
  UpdateButtons();
}

void TSimulatePanel::StartFollowing() {
  // Only the driving page follows. A running play stops first, so the machine's positions never
  // interleave with the timer's ticks.
  if (!Player.Drives(this)) return;
  if (Playing()) Player.Stop();
  FollowingMachine = true;
  MachineLabel->clear();
  MachineLabel->show();
  UpdateButtons();
}

void TSimulatePanel::FollowTo(int lineCount, const QString& where) {
  if (!Following()) return;
  // PlayTo ignores a count at or below what has already been played, so repeated reports of the
  // same position cost nothing.
  Player.PlayTo(lineCount);
  MachineLabel->setText(where);
  UpdateReports();
}

void TSimulatePanel::StopFollowing() {
  if (!FollowingMachine) return;
  FollowingMachine = false;
  MachineLabel->hide();
  UpdateButtons();
}

QString TSimulatePanel::MachineText() const {
  return MachineLabel->isHidden() ? QString() : MachineLabel->text();
}

int TSimulatePanel::CurrentLine() const {
  const QModelIndex index = List->currentIndex();
  return index.isValid() ? index.row() : 0;
}

void TSimulatePanel::SelectLine(int line) {
  if (!HasLines()) return;
  // HasLines guarantees at least one line, so the upper bound is never negative. Example: with 10
  // lines, 12 becomes 9 and -1 becomes 0.
  line = std::clamp(line, 0, static_cast<int>(std::min<std::size_t>(ProgramLines->Count(), INT_MAX)) - 1);
  const QModelIndex index = Model->index(line);
  List->setCurrentIndex(index);
  List->scrollTo(index);
}

void TSimulatePanel::SetSpeed(int level) {
  // setValue emits valueChanged, which calls back here; by then the values match, so the recursion
  // stops after one round.
  if (Speed->value() != level) Speed->setValue(level);  // comes back here through the slider
  if (Player.Drives(this)) Player.SetSpeed(level);
}

void TSimulatePanel::PlayClick() {
  // While playing, the button acts as Stop; the PlayEnded callback then refreshes the reports and
  // buttons.
  if (Playing()) {
    Player.Stop();
    return;
  }
  if (!HasLines() || !Player.Drives(this)) return;
  List->setFocus();
  Player.Play();
  UpdateButtons();
}

void TSimulatePanel::PlayEnded() {
  UpdateReports();
  UpdateLimits();
  // A play that ran to the end has waited for the whole program: its time is worth that long.
  if (Player.Simulator().LineIndex == 0) UpdateTime(true);
  UpdateButtons();
}

void TSimulatePanel::StepClick() {
  if (Playing() || !HasLines() || !Player.Drives(this)) return;
  // The step starts from the line selected in the list, which the user may have moved by hand.
  Player.Step(CurrentLine());
  UpdateReports();
}

void TSimulatePanel::ToEndClick() {
  if (Playing() || !HasLines() || !Player.Drives(this)) return;
  List->setFocus();
  Player.ToEnd();
  UpdateButtons();
}

void TSimulatePanel::ToStartClick() {
  if (Playing() || !Player.Drives(this)) return;
  Player.ToStart();
  List->scrollToTop();
  CurrentZBox->clear();
  UpdateReports();
  UpdateButtons();
}

void TSimulatePanel::UpdateButtons() {
  const bool playing = Playing();
  // While the machine runs the program, the simulation goes where the machine goes, nowhere else.
  const bool ready = Player.Drives(this) && HasLines() && !FollowingMachine;
  // The button's own caption is the translated one whenever it does not show the stop text.
  if (!ShowingStop) PlayCaption = PlayButton->text();
  const std::string stop = Text(LangKey::Stop);
  PlayButton->setText(playing ? QString::fromStdString(stop.empty() ? "Stop" : stop) : PlayCaption);
  ShowingStop = playing;
  PlayButton->setEnabled(ready);
  StepButton->setEnabled(ready && !playing);
  ToEndButton->setEnabled(ready && !playing);
  ToStartButton->setEnabled(ready && !playing);
  // Limits needs the extents of a finished play; disabling it while checked unchecks it below,
  // which also hides the table.
  LimitsButton->setEnabled(ready && Player.Simulator().ExtentsDone && !playing);
  if (!LimitsButton->isEnabled() && LimitsButton->isChecked()) LimitsButton->setChecked(false);
  // Stepping through operations needs a named operation (ShowOperation) and a handler wired by the
  // window.
  const bool stepping = PlaysOperation && OnStepOperation && !playing && !FollowingMachine;
  PrevOpButton->setEnabled(stepping);
  NextOpButton->setEnabled(stepping);
}

void TSimulatePanel::ResetMemo() {
  MemoNc->setPlainText(QStringLiteral(".....\n.....\n.....\n.....\n....."));
}

void TSimulatePanel::ShowOperation(const std::string& caption) {
  QStringList lines = MemoNc->toPlainText().split('\n');
  while (lines.size() < 5) lines.append(QStringLiteral("....."));
  lines[2] = QString::fromStdString(caption);
  MemoNc->setPlainText(lines.join('\n'));
  PlaysOperation = true;
  UpdateButtons();
}

QString TSimulatePanel::MemoText() const {
  return MemoNc->toPlainText();
}

void TSimulatePanel::StepOperation(int step) {
  if (!PlaysOperation || !OnStepOperation || Playing()) return;
  OnStepOperation(step);
}

void TSimulatePanel::UpdateLimits() {
  FillLimitsTable(*Limits, Player.Simulator().Extents(), Context);
}

void TSimulatePanel::UpdateReports() {
  const TSimulatore2D& sim = Player.Simulator();
  if (!Player.Drives(this) || sim.ReportCount == 0) {
    ReportLabel->clear();
    return;
  }
  const TSimReport& first = sim.Reports.front();
  ReportLabel->setText(QString::fromStdString(std::to_string(sim.ReportCount) + " " + Text(LangKey::LinesSkipped) +
                                              " " + std::to_string(first.Line + 1) + ": " + first.Text));
}

void TSimulatePanel::UpdateTime(bool anyLength) {
  if (!ProgramLines) return;
  // A program read from its file is counted on a worker once, when it opens.
  if (!dynamic_cast<const TProgramLineList*>(ProgramLines.get())) {
    if (!anyLength) StartCounting();
    return;
  }
  // Example: a 150000-line list is estimated at once, while a 300000-line list shows the later
  // text until a play has run to the end.
  const std::string text = anyLength || ProgramLines->Count() <= EstimateAtOpenLines
                               ? EstimatedTimeText(Player.Estimate(*ProgramLines), Context)
                               : EstimateLaterText(Context);
  TimeLabel->setText(QString::fromStdString(text));
}

void TSimulatePanel::StartCounting() {
  StopCounting();
  std::string caption = Text(LangKey::EstimatedTime);
  if (caption.empty()) caption = "Estimated time";
  TimeLabel->setText(QString::fromStdString(caption + " ..."));
  // The token is shared with the worker to cancel it; CountingToken is compared later to drop the
  // result of a count that has been superseded.
  auto token = std::make_shared<TProgress>();
  CountingToken = token;
  // The worker gets a reader of its own and the definition and tolerance captured by value, so it
  // shares no reading position with the model or the simulator.
  Counting = std::thread([this, token, reader = ProgramLines->Reader(), definition = Player.Reader().Definition(),
                          tol = Context.Config().SystemTol] {
    TSimCounts counts;
    try {
      counts = EstimateProgram(definition, *reader, tol, token.get());
    } catch (const ECancelled&) {
      // A cancelled count posts nothing; the next StartCounting or result sets the label.
      return;
    }
    // Back on the window's thread; the page waits for this worker before it goes, and a count it
    // stopped never arrives.
    QMetaObject::invokeMethod(
        this,
        [this, token, counts] {
          // A count replaced or stopped since it began no longer matches CountingToken, so its
          // time never overwrites the label.
          if (token == CountingToken) TimeLabel->setText(QString::fromStdString(EstimatedTimeText(counts, Context)));
        },
        Qt::QueuedConnection);
  });
}

void TSimulatePanel::StopCounting() {
  // Cancel comes before join, so the join waits only until EstimateProgram notices the
  // cancellation rather than for a whole count.
  if (CountingToken) CountingToken->Cancel();
  if (Counting.joinable()) Counting.join();
  CountingToken.reset();
}

QString TSimulatePanel::TimeText() const {
  return TimeLabel->text();
}

void TSimulatePanel::UpdateHeights() {
  const TAppConfig& config = Context.Config();
  LowRapidLabel->setText(Gauge->HasRapid() ? QString::fromStdString(config.FormatLength(Gauge->LowestRapid()))
                                           : QString());
  LowFeedLabel->setText(Gauge->HasFeed() ? QString::fromStdString(config.FormatLength(Gauge->LowestFeed()))
                                         : QString());
}

void TSimulatePanel::keyPressEvent(QKeyEvent* event) {
  // F5 steps as the Step button does, under the same conditions; other keys go to the base class.
  if (event->key() == Qt::Key_F5) {
    StepClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vorlan

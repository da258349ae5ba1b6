/*
 * Drives the NC simulator for one owning control at a time, which opens a program, plays it, steps
 * through it or runs it to the end, and hears back through the callbacks in its TSimClient. Open
 * goes through TakeOver, which stops and ends another owner's session and tells that owner through
 * Lost. It then loads the program and starts a session from a clean state. Play and ToEnd run Tick
 * from a timer; each tick plays one line or a batch limited by time, then reports the line index.
 * Finish stops the timer and tells the client that play ended. Free functions build the shared
 * player controls, the limits table and the estimated-time texts.
 */
#include "shell/simulation/SimPlayer.h"

#include <QElapsedTimer>
#include <QHeaderView>

#include <algorithm>
#include <climits>
#include <utility>

#include "interaction/QZViewport2D.h"
#include "nc/PostProcessor.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"

namespace vorlan {

namespace {

// At the fastest level a tick plays lines for this long, then lets the window draw and take input.
constexpr qint64 BatchMilliseconds = 15;
// Running to the end nothing is shown between batches: each may be longer.
constexpr qint64 ToEndBatchMilliseconds = 60;

}  // namespace

TSimPlayer::TSimPlayer(TAppContext& context, TQZViewport2D& view, QObject* parent)
    : QObject(parent), Context(context), View(view), Drawer(view, Sim) {
  PlayTimer.setObjectName("SimTimer");
  connect(&PlayTimer, &QTimer::timeout, this, [this] { Tick(); });
  // The sink is added here and removed in the destructor, together with the two callbacks that
  // capture this, so Sim is left holding nothing of a destroyed player.
  Sim.AddSink(ClientSink);
  // The callbacks forward to Client only when it has a handler, because the client changes with
  // each owner.
  Sim.OnZChanged = [this](double z) {
    if (Client.ZChanged) Client.ZChanged(z);
  };
  Sim.OnReset = [this] {
    View.Repaint();
    if (Client.WasReset) Client.WasReset();
  };
}

TSimPlayer::~TSimPlayer() {
  PlayTimer.stop();
  Sim.RemoveSink(ClientSink);
  Sim.OnReset = nullptr;
  Sim.OnZChanged = nullptr;
}

bool TSimPlayer::LoadDefinition(bool& found) {
  const TAppConfig& config = Context.Config();
  TPostProcessor definition;
  // found stays false when the file cannot be read. The return value tells only whether reading
  // raised an error: a missing file still returns true, with found false.
  found = false;
  try {
    found = definition.LoadPostFile(PostFileName(Context.UserFolder(), config.Pst), config.SystemTol);
  } catch (const EPostProcessorError& e) {
    Context.Services().MessageBox(Context.Language().LangString(LangKey::PostNotReadNotSimulated) + "\n" + e.what(),
                                  Context.Language().LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                  TMessageButtons::Ok);
    return false;
  }
  // A running play is stopped before the reader's definition is replaced.
  if (Playing()) Stop();
  ReaderObj.SetDefinition(definition);
  return true;
}

void TSimPlayer::Open(const void* owner, const std::vector<std::string>* lines, int layer, TSimClient client) {
  TakeOver(owner, std::move(client));
  Sim.SetProgram(lines);
  BeginSession(layer);
}

void TSimPlayer::Open(const void* owner, const TProgramLines* lines, int layer, TSimClient client) {
  TakeOver(owner, std::move(client));
  Sim.SetProgram(lines);
  BeginSession(layer);
}

void TSimPlayer::TakeOver(const void* owner, TSimClient client) {
  // An owner that reopens its own program does not hear Lost.
  if (Owner && Owner != owner) {
    // The control that drove the simulator until now hears that it no longer does.
    if (Playing()) {
      Sim.Stop();
      Finish();
    }
    if (Sim.Active) Sim.EndSession();
    // The client is moved out and Owner is cleared before Lost runs, so a call from Lost back into
    // the player finds no owner.
    TSimClient previous = std::move(Client);
    Client = {};
    Owner = nullptr;
    if (previous.Lost) previous.Lost();
  }
  // For a returning owner this ends its own earlier session; after a handover Owner is null, so
  // Close does nothing.
  Close(owner);
  Owner = owner;
  Client = std::move(client);
}

void TSimPlayer::BeginSession(int layer) {
  TakeSettings();
  Sim.StartSession(layer);
  StartOver();
}

void TSimPlayer::Close(const void* owner) {
  // Only the current owner can close. Close does not clear Owner or Client.
  if (Owner != owner) return;
  if (Playing()) {
    Sim.Stop();
    Finish();
  }
  if (Sim.Active) Sim.EndSession();
}

void TSimPlayer::TakeSettings() {
  // The tolerances are read again at every play and step, so configuration changes apply to the
  // next run.
  Sim.SimulTol = Context.Config().SimulTol;
  Sim.SystemTol = Context.Config().SystemTol;
}

TSimCounts TSimPlayer::Estimate(const std::vector<std::string>& lines) const {
  return EstimateProgram(ReaderObj.Definition(), lines, Context.Config().SystemTol);
}

TSimCounts TSimPlayer::Estimate(const TProgramLines& lines) const {
  return EstimateProgram(ReaderObj.Definition(), lines, Context.Config().SystemTol);
}

std::string EstimatedTimeText(const TSimCounts& counts, const TAppContext& context) {
  std::string caption = context.Language().LangString(LangKey::EstimatedTime);
  // An empty language entry falls back to the English caption.
  if (caption.empty()) caption = "Estimated time";
  std::string text = caption + " " + FormatDuration(counts.Minutes());
  if (counts.UntimedLength > 0)
    text += "; " + context.Config().FormatLength(counts.UntimedLength) + " " +
            context.Language().LangString(LangKey::UntimedCuts);
  return text;
}

std::string EstimateLaterText(const TAppContext& context) {
  std::string caption = context.Language().LangString(LangKey::EstimatedTime);
  if (caption.empty()) caption = "Estimated time";
  return caption + " " + context.Language().LangString(LangKey::AfterPlayToEnd);
}

void TSimPlayer::StartOver() {
  // A program plays the same from its first line whatever was played before: from the origin at Z 0,
  // with no modal state and no tool, so no rapid is drawn from where the last play ended.
  ReaderObj.ResetState();
  Sim.Position = {};
  Sim.CurrentZ = 0;
  Sim.ToolZ = 0;
  Sim.SimOperation = {};
}

void TSimPlayer::SetSpeed(int level) {
  Sim.SetSpeed(level);
  // A delay of 1 ms or less gives a zero interval, and Tick then batches lines; a run to the end
  // keeps its zero interval.
  if (Playing() && !ToEndRun) PlayTimer.setInterval(Sim.DelayMs > 1 ? Sim.DelayMs : 0);
}

void TSimPlayer::Play() {
  if (Playing() || Sim.LineCount() == 0 || !Sim.Active) return;
  TakeSettings();
  Sim.BeginPlay();
  PlayTimer.start(Sim.DelayMs > 1 ? Sim.DelayMs : 0);
}

void TSimPlayer::Stop() {
  if (!Playing()) return;
  Sim.Stop();
  Finish();
}

// With DelayMs 200 each tick plays one line every 200 ms. With DelayMs 1 the timer fires at once
// and plays lines for up to 15 ms per tick, and a run to the end plays up to 60 ms per tick.
void TSimPlayer::Tick() {
  bool more = true;
  if (ToEndRun) {
    QElapsedTimer clock;
    clock.start();
    do {
      more = Sim.PlayNext();
    } while (more && !clock.hasExpired(ToEndBatchMilliseconds));
  } else if (Sim.DelayMs > 1) {
    more = Sim.PlayNext();
  } else {
    QElapsedTimer clock;
    clock.start();
    do {
      more = Sim.PlayNext();
    } while (more && !clock.hasExpired(BatchMilliseconds));
  }
  // The client is shown the line once per tick, not once per line played.
  if (Client.ShowLine) Client.ShowLine(Sim.LineIndex);
  if (!more) Finish();
}

void TSimPlayer::Finish() {
  PlayTimer.stop();
  if (ToEndRun) {
    ToEndRun = false;
    // The drawer is released only when the play was a run to the end, which is when the screen was
    // held.
    Drawer.HoldScreen(false);
  }
  Sim.EndPlay();
  if (Sim.LineIndex == 0 && Client.ShowLine) Client.ShowLine(0);
  if (Client.PlayEnded) Client.PlayEnded();
}

void TSimPlayer::Step(int line) {
  if (Playing() || Sim.LineCount() == 0 || !Sim.Active) return;
  TakeSettings();
  Sim.Step(line);
  if (Client.ShowLine) Client.ShowLine(Sim.LineIndex);
}

void TSimPlayer::PlayTo(int lineCount) {
  if (Playing() || !Sim.Active) return;
  // LineCount is a size_t, so it is capped at INT_MAX before the cast. For example, asking for 10
  // lines of a 5-line program gives an end of 5.
  const int end = std::min(lineCount, static_cast<int>(std::min<std::size_t>(Sim.LineCount(), INT_MAX)));
  if (Sim.LineIndex >= end) return;
  TakeSettings();
  while (Sim.LineIndex < end) Sim.Step(Sim.LineIndex);
  if (Client.ShowLine) Client.ShowLine(Sim.LineIndex - 1);
}

void TSimPlayer::ToEnd() {
  if (Playing() || Sim.LineCount() == 0 || !Sim.Active) return;
  TakeSettings();
  ToEndRun = true;
  // Holding the screen matches the ToEnd batches, which show nothing between them.
  Drawer.HoldScreen(true);
  Sim.BeginPlay();
  PlayTimer.start(0);
}

void TSimPlayer::ToStart() {
  if (Playing()) return;
  // The reader and machine state are cleared before Sim rewinds, just as a new session does.
  StartOver();
  Sim.ToStart();
  if (Client.ShowLine) Client.ShowLine(0);
}

TSimControls MakeSimControls(QWidget* parent, bool keepFocus) {
  TSimControls c;
  auto button = [parent](const char* name, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, Enter in the parent dialog does not press these buttons.
    b->setAutoDefault(false);
    return b;
  };
  c.ToStart = button("sbtToStart", "To start");
  c.Play = button("sbtPlay", "Play");
  c.Step = button("sbtStep", "Step");
  c.ToEnd = button("sbtToEnd", "To the end");
  c.Limits = button("sbtIsoLimits", "Limits");
  c.Limits->setCheckable(true);
  c.Speed = new QSlider(Qt::Horizontal, parent);
  c.Speed->setObjectName("TrackBar1");
  // The speed runs from 1 to 9 and starts at 9; the page step of 1 makes each click on the track
  // move one level.
  c.Speed->setRange(1, 9);
  c.Speed->setValue(9);
  c.Speed->setPageStep(1);
  c.Speed->setTickPosition(QSlider::TicksBelow);
  c.Sim3D = new QCheckBox("3D", parent);
  c.Sim3D->setObjectName("chkSim3d");
  c.CurrentZ = new QLineEdit(parent);
  c.CurrentZ->setObjectName("txtCurrentZ");
  c.CurrentZ->setReadOnly(true);
  c.SimFor = new QLabel("Simulation for", parent);
  c.SimFor->setObjectName("lblSimFor");
  // Without keepFocus, the controls never take keyboard focus. The label is left out because it
  // never takes focus anyway.
  if (!keepFocus)
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.ToStart, c.Play, c.Step, c.ToEnd, c.Limits, c.Speed, c.Sim3D, c.CurrentZ})
      w->setFocusPolicy(Qt::NoFocus);
  return c;
}

QTableWidget* MakeLimitsTable(QWidget* parent, int rowHeight) {
  auto* table = new QTableWidget(6, 2, parent);
  table->setObjectName("pnlNcLimit");
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  // The height is six rows plus 4 pixels, so all six rows show without a scroll bar.
  table->setFixedHeight(6 * rowHeight + 4);
  table->hide();
  return table;
}

void FillLimitsTable(QTableWidget& table, const TSimExtents& extents, const TAppContext& context) {
  // The language entries of the captions, in the order of the rows.
  static constexpr const char* captions[] = {"lblIsoa.Caption", "lblIsob.Caption", "lblIsoc.Caption",
                                             "lblIsod.Caption", "lblIsoe.Caption", "lblIsof.Caption"};
  const TSimExtents& e = extents;
  // ZMax comes before ZMin so that the values follow the order of the caption rows.
  const double values[] = {e.XMin, e.XMax, e.YMin, e.YMax, e.ZMax, e.ZMin};
  for (int row = 0; row < 6; ++row) {
    // Each fill sets new items, which replace the earlier ones in the table.
    table.setItem(row, 0, new QTableWidgetItem(QString::fromStdString(context.Language().LangToolWin(captions[row]))));
    table.setItem(row, 1, new QTableWidgetItem(QString::fromStdString(context.Config().FormatLength(values[row]))));
  }
}

}  // namespace vorlan

/*
 * Builds the simulation dock's controls with the shared factory helpers, lays them out as a button
 * row over the definition label, time label and limits table, and forwards each control to the
 * window's simulation player. Attach opens the player's session on an editor's lines and registers
 * callbacks that select the played line, show the current Z, restore the editor's read-only state
 * when a play ends and drop the editor when the session is lost; Detach closes it. Active gates
 * every command, and UpdateButtons runs after each change so the buttons' enabling and the
 * Play/Stop caption follow the player.
 */
#include "shell/editor/EditorSimDock.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include "nc/PostProcessor.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/editor/EditorView.h"
#include "shell/main/AppContext.h"
#include "shell/simulation/SimPlayer.h"

namespace vorlan {

TEditorSimDock::TEditorSimDock(TAppContext& context, TSimPlayer* player, QWidget* parent)
    : QWidget(parent), Context(context), Player(player) {
  setObjectName("pnlSim");
  const TSimControls controls = MakeSimControls(this, false);
  ToStartButton = controls.ToStart;
  PlayButton = controls.Play;
  StepButton = controls.Step;
  ToEndButton = controls.ToEnd;
  LimitsButton = controls.Limits;
  Speed = controls.Speed;
  Sim3d = controls.Sim3D;
  CurrentZBox = controls.CurrentZ;
  CurrentZBox->setMaximumWidth(90);
  SimFor = controls.SimFor;
  // Emptied here; Retranslate writes the label with the configured definition's name.
  SimFor->clear();
  auto* zLabel = new QLabel("Z", this);
  zLabel->setObjectName("lblCurrentZ");
  Limits = MakeLimitsTable(this, 20);
  Limits->setFixedWidth(220);
  TimeLabel = new QLabel(this);
  TimeLabel->setObjectName("lblSimTime");

  auto* row = new QHBoxLayout;
  row->addWidget(ToStartButton);
  row->addWidget(PlayButton);
  row->addWidget(StepButton);
  row->addWidget(ToEndButton);
  row->addWidget(Speed, 1);
  row->addWidget(LimitsButton);
  row->addWidget(Sim3d);
  row->addWidget(zLabel);
  row->addWidget(CurrentZBox);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addLayout(row);
  auto* lower = new QHBoxLayout;
  auto* labels = new QVBoxLayout;
  labels->addWidget(SimFor);
  labels->addWidget(TimeLabel);
  labels->addStretch();
  lower->addLayout(labels, 1);
  lower->addWidget(Limits);
  layout->addLayout(lower);

  connect(PlayButton, &QPushButton::clicked, this, [this] { PlayClick(); });
  connect(StepButton, &QPushButton::clicked, this, [this] { StepClick(); });
  connect(ToStartButton, &QPushButton::clicked, this, [this] { ToStartClick(); });
  connect(ToEndButton, &QPushButton::clicked, this, [this] { ToEndClick(); });
  connect(Speed, &QSlider::valueChanged, this, [this](int level) { SetSpeed(level); });
  // The 3D hook is optional and only called when it has been set.
  connect(Sim3d, &QCheckBox::toggled, this, [this](bool on) {
    if (On3D) On3D(on);
  });
  // The table is refilled from the player's extents before it is shown, and the extents box hook
  // gets the same extents.
  connect(LimitsButton, &QPushButton::toggled, this, [this](bool on) {
    UpdateLimits();
    Limits->setVisible(on);
    if (OnExtentsBox && Player) OnExtentsBox(on, Player->Simulator().Extents());
  });
  Retranslate();
  UpdateButtons();
}

// Closes any session this dock drives, whose callbacks capture this dock, before the dock goes
// away.
TEditorSimDock::~TEditorSimDock() {
  Detach();
}

std::string TEditorSimDock::Text(LangKey key) const {
  return Context.Language().LangString(key);
}

void TEditorSimDock::Retranslate() {
  const TLanguage& language = Context.Language();
  // Captions and hints are looked up by each widget's object name plus ".Caption" or ".Hint"; an
  // empty lookup leaves the current text, and the slider only takes a tooltip.
  for (QWidget* w : std::initializer_list<QWidget*>{ToStartButton, PlayButton, StepButton, ToEndButton, LimitsButton,
                                                    Speed, Sim3d}) {
    const std::string name = w->objectName().toStdString();
    const std::string caption = language.LangToolWin(name + ".Caption");
    const std::string hint = language.LangToolWin(name + ".Hint");
    if (!caption.empty()) {
      if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(QString::fromStdString(caption));
      if (auto* c = qobject_cast<QCheckBox*>(w)) c->setText(QString::fromStdString(caption));
    }
    if (!hint.empty()) w->setToolTip(QString::fromStdString(hint));
  }
  // Kept because UpdateButtons swaps the button's text for "Stop" while playing and puts this
  // caption back afterwards.
  PlayCaption = PlayButton->text();
  std::string simFor = language.LangToolWin("lblSimFor.Caption");
  if (simFor.empty()) simFor = "Simulation for";
  SimFor->setText(QString::fromStdString(simFor + " " + Context.Config().Pst));
  UpdateButtons();
}

// Another client can take the player, so holding an editor is not enough: the player must still be
// driven by this dock.
bool TEditorSimDock::Active() const {
  return Player && Edit && Player->Drives(this);
}

bool TEditorSimDock::Playing() const {
  return Active() && Player->Playing();
}

void TEditorSimDock::Attach(TEditorView* editor, int layer) {
  if (!Player) return;
  // Attaching the editor already in session is a no-op, so its position is not reset.
  if (Edit == editor && Active()) return;
  Detach();
  if (!editor) return;
  bool found = false;
  // Without a definition the dock stays detached; found only marks that the configured file was
  // missing, noted on the label below.
  if (!Player->LoadDefinition(found)) return;
  Edit = editor;
  // Each newly attached program can show the dialect warning once.
  DialectWarned = false;
  TSimClient client;
  client.ShowLine = [this](int line) { ShowLine(line); };
  // Puts back the read-only state that PlayClick or ToEndClick saved before playing.
  client.PlayEnded = [this] {
    if (Edit) Edit->SetReadOnly(WasReadOnly);
    UpdateLimits();
    // After a play to the end, whatever the length of the text.
    UpdateTime(Player->Simulator().LineIndex == 0);
    UpdateButtons();
  };
  client.ZChanged = [this](double z) {
    CurrentZBox->setText(QString::fromStdString(Context.Config().FormatLength(z)));
  };
  // The session went to another client: dropping the editor makes Active false without closing the
  // player's session.
  client.Lost = [this] {
    Edit = nullptr;
    UpdateButtons();
  };
  Player->Open(this, &editor->Text().Lines(), layer, std::move(client));
  Player->SetSpeed(Speed->value());
  CurrentZBox->clear();
  // Rewrites the definition label first, so the "not found" note appended below is not
  // overwritten.
  Retranslate();
  if (!found)
    SimFor->setText(SimFor->text() + " (" + QString::fromStdString(Text(LangKey::PostNotFoundPlainIso)) + ")");
  LimitsButton->setChecked(false);
  // Without an argument, only a text of up to EstimateAtOpenLines lines is estimated now.
  UpdateTime();
  UpdateButtons();
}

void TEditorSimDock::Detach() {
  if (Player && Player->Drives(this)) {
    if (Player->Playing()) Player->Stop();
    Player->Close(this);
  }
  // Unchecking emits toggled, whose handler hides the table and tells the extents box hook it is
  // hidden.
  if (LimitsButton && LimitsButton->isChecked()) LimitsButton->setChecked(false);
  Edit = nullptr;
  if (TimeLabel) TimeLabel->clear();
  UpdateButtons();
}

void TEditorSimDock::ShowLine(int line) {
  if (!Edit) return;
  const int count = Edit->Text().LineCount();
  if (count == 0) return;
  line = std::clamp(line, 0, count - 1);
  // The played line selected, the caret at its start.
  Edit->Select({line, static_cast<int>(Edit->Text().Line(line).size())}, {line, 0});
}

void TEditorSimDock::SetSpeed(int level) {
  // Only moved when called from outside; the slider's own signal already carries its value.
  if (Speed->value() != level) Speed->setValue(level);
  if (Active()) Player->SetSpeed(level);
}

void TEditorSimDock::PlayClick() {
  if (!Active()) return;
  if (Player->Playing()) {
    Player->Stop();
    return;
  }
  // Non-ISO definitions get one warning per program, and the play goes on after it.
  if (Player->Reader().Definition().DialectCode != PostDialect::Iso && !DialectWarned) {
    DialectWarned = true;
    Context.Services().MessageBox(Text(LangKey::SimulationIsoOnly), Text(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
  }
  // The text stays as it is while it plays.
  WasReadOnly = Edit->ReadOnly();
  Edit->SetReadOnly(true);
  Edit->setFocus();
  Player->Play();
  // If the player did not start, the read-only state is restored at once; otherwise PlayEnded
  // restores it.
  if (!Player->Playing()) Edit->SetReadOnly(WasReadOnly);
  UpdateButtons();
}

void TEditorSimDock::StepClick() {
  if (!Active() || Player->Playing()) return;
  // The step starts from the line the caret is on.
  Player->Step(Edit->Caret().Line);
  UpdateButtons();
}

void TEditorSimDock::ToEndClick() {
  if (!Active() || Player->Playing()) return;
  // The text stays as it is while the rest is drawn, as in a play.
  WasReadOnly = Edit->ReadOnly();
  Edit->SetReadOnly(true);
  Player->ToEnd();
  if (!Player->Playing()) Edit->SetReadOnly(WasReadOnly);
  UpdateButtons();
}

void TEditorSimDock::ToStartClick() {
  if (!Active() || Player->Playing()) return;
  Player->ToStart();
  Edit->ScrollToLine(0);
  CurrentZBox->clear();
  UpdateButtons();
}

void TEditorSimDock::UpdateButtons() {
  const bool active = Active();
  const bool playing = active && Player->Playing();
  const std::string stop = Text(LangKey::Stop);
  PlayButton->setText(playing ? QString::fromStdString(stop.empty() ? "Stop" : stop) : PlayCaption);
  PlayButton->setEnabled(active);
  StepButton->setEnabled(active && !playing);
  ToEndButton->setEnabled(active && !playing);
  ToStartButton->setEnabled(active && !playing);
  // The limits need extents the simulator has finished computing.
  LimitsButton->setEnabled(active && !playing && Player->Simulator().ExtentsDone);
  // Unchecking a disabled button hides the table through its toggled handler.
  if (!LimitsButton->isEnabled() && LimitsButton->isChecked()) LimitsButton->setChecked(false);
}

void TEditorSimDock::UpdateTime(bool anyLength) {
  if (!Player || !Edit) return;
  // The text may have changed since the last estimate: it is read again as it stands.
  const std::vector<std::string>& lines = Edit->Text().Lines();
  // A longer text gets the "later" text unless anyLength is set, which PlayEnded passes when the
  // simulator's LineIndex is back at 0.
  const std::string text = anyLength || lines.size() <= EstimateAtOpenLines
                               ? EstimatedTimeText(Player->Estimate(lines), Context)
                               : EstimateLaterText(Context);
  TimeLabel->setText(QString::fromStdString(text));
}

QString TEditorSimDock::TimeText() const {
  return TimeLabel->text();
}

void TEditorSimDock::UpdateLimits() {
  if (Player) FillLimitsTable(*Limits, Player->Simulator().Extents(), Context);
}

}  // namespace vorlan

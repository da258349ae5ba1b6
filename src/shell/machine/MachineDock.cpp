/*
 * Drives a GRBL controller over a serial port or a host:port link: it connects, shows status
 * reports, jogs, sends console lines and streams a program file, either for real or in check mode.
 * Connect opens a TDeviceLink, ConnectLink wraps it in a TGrblSender and hooks the sender's
 * events, and a 20 ms timer calls Pump, which advances the sender, waits for the first answer,
 * starts a pending check stream, reports progress and notices when a stream ends or the link is
 * lost. Link, Sender, Streamer and NextStreamer are replaced together, and UpdateControls runs
 * after each change of state so that only the allowed buttons stay enabled. Callers plug in
 * through the Follow*, PostedProgram and PostedDefinition hooks.
 */
#include "shell/machine/MachineDock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "nc/GrblWords.h"
#include "nc/PostProcessor.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"

namespace vorlan {

namespace {

using Clock = std::chrono::steady_clock;

// The sender is pumped this often; the status is polled at its own pace (five times a second).
constexpr int PumpIntervalMs = 20;

// Three decimals per axis, e.g. X 1.5 gives "X 1.500"; "-" when the report carried no such
// position.
QString Position(const std::optional<TGrblXYZ>& p) {
  if (!p) return QStringLiteral("-");
  return QStringLiteral("X %1   Y %2   Z %3").arg(p->X, 0, 'f', 3).arg(p->Y, 0, 'f', 3).arg(p->Z, 0, 'f', 3);
}

QString Duration(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Value labels start as "-" and can be selected with the mouse, so a reading can be copied.
QLabel* Value(const char* name, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("-"), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TMachineDock::TMachineDock(TAppContext& context, QWidget* parent) : QDockWidget(parent), Context(context) {
  setObjectName("machineWin");
  setWindowTitle("Machine");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(BuildConnection());
  layout->addWidget(BuildState());
  auto* tabs = new QTabWidget(body);
  tabs->setObjectName("tabMachine");
  tabs->addTab(BuildControl(), "Control");
  tabs->addTab(BuildProgram(), "Program");
  tabs->addTab(BuildConsole(), "Console");
  layout->addWidget(tabs, 1);
  setWidget(body);

  // The timer only runs while a link is open: ConnectLink starts it and CloseLink stops it.
  Timer = new QTimer(this);
  Timer->setInterval(PumpIntervalMs);
  connect(Timer, &QTimer::timeout, this, [this] { Pump(); });
  // The port and the baud rate of the last connection come back.
  const TAppConfig& config = Context.Config();
  // The saved port is set before FillPorts, which keeps the current text, so the refreshed list
  // does not replace the last port used.
  if (!config.MachinePort.empty()) PortBox->setCurrentText(QString::fromStdString(config.MachinePort));
  // Overrides the 115200 that BuildConnection chose, but only when a baud rate was saved.
  if (config.MachineBaud > 0) BaudBox->setCurrentText(QString::number(config.MachineBaud));
  FillPorts();
  StateLabel->setText("Not connected");
  UpdateControls();
}

// Stops a running stream, jog or hold before the sender is destroyed, bounded by StopAndWait's
// deadline.
TMachineDock::~TMachineDock() {
  // The window asked before; whatever still runs is stopped rather than left running unwatched.
  if (Sender && Busy()) StopAndWait();
}

QWidget* TMachineDock::BuildConnection() {
  auto* box = new QGroupBox("Connection", this);
  box->setObjectName("grpMachineConnection");
  auto* grid = new QGridLayout(box);
  PortBox = new QComboBox(box);
  PortBox->setObjectName("cbxMachinePort");
  // Editable, so a network bridge's host:port, which FillPorts never lists, can be typed in.
  PortBox->setEditable(true);
  PortBox->setToolTip("A serial port (/dev/ttyUSB0, /dev/ttyACM0) or host:port of a network bridge");
  PortBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  PortBox->setMinimumContentsLength(14);
  auto* refresh = Button("btnMachinePorts", "Ports", box);
  refresh->setToolTip("Look for serial ports again");
  connect(refresh, &QPushButton::clicked, this, [this] { FillPorts(); });
  BaudBox = new QComboBox(box);
  BaudBox->setObjectName("cbxMachineBaud");
  BaudBox->setEditable(true);
  for (const char* baud : {"9600", "19200", "38400", "57600", "115200", "230400", "250000"})
    BaudBox->addItem(QString::fromLatin1(baud));
  BaudBox->setCurrentText("115200");
  ConnectButton = Button("btnMachineConnect", "Connect", box);
  connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectClicked(); });
  VersionLabel = Value("lblMachineVersion", box);
  MessageLabel = new QLabel(box);
  MessageLabel->setObjectName("lblMachineMessage");
  MessageLabel->setWordWrap(true);
  MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(new QLabel("Port", box), 0, 0);
  grid->addWidget(PortBox, 0, 1);
  grid->addWidget(refresh, 0, 2);
  grid->addWidget(new QLabel("Baud", box), 1, 0);
  grid->addWidget(BaudBox, 1, 1);
  grid->addWidget(ConnectButton, 1, 2);
  grid->addWidget(new QLabel("Controller", box), 2, 0);
  grid->addWidget(VersionLabel, 2, 1, 1, 2);
  grid->addWidget(MessageLabel, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* TMachineDock::BuildState() {
  auto* box = new QGroupBox("State", this);
  box->setObjectName("grpMachineState");
  auto* form = new QFormLayout(box);
  StateLabel = Value("lblMachineState", box);
  QFont bold = StateLabel->font();
  bold.setBold(true);
  StateLabel->setFont(bold);
  MachinePosLabel = Value("lblMachinePos", box);
  WorkPosLabel = Value("lblWorkPos", box);
  FeedLabel = Value("lblMachineFeed", box);
  BufferLabel = Value("lblMachineBuffer", box);
  OverridesLabel = Value("lblMachineOverrides", box);
  form->addRow("State", StateLabel);
  form->addRow("Work", WorkPosLabel);
  form->addRow("Machine", MachinePosLabel);
  form->addRow("Feed, spindle", FeedLabel);
  form->addRow("Buffer", BufferLabel);
  form->addRow("Overrides", OverridesLabel);
  return box;
}

QWidget* TMachineDock::BuildControl() {
  ControlPage = new QWidget(this);
  ControlPage->setObjectName("pagMachineControl");
  auto* layout = new QVBoxLayout(ControlPage);

  auto* commands = new QHBoxLayout;
  auto* home = Button("btnMachineHome", "Home", ControlPage);
  home->setToolTip("Run the homing cycle ($H)");
  connect(home, &QPushButton::clicked, this, [this] { SendCommand("$H"); });
  auto* unlock = Button("btnMachineUnlock", "Unlock", ControlPage);
  unlock->setToolTip("Clear the alarm lock ($X)");
  connect(unlock, &QPushButton::clicked, this, [this] { SendCommand("$X"); });
  auto* reset = Button("btnMachineReset", "Reset", ControlPage);
  reset->setToolTip("Soft reset (Ctrl-X): stops at once; a reset in motion loses the position");
  connect(reset, &QPushButton::clicked, this, [this] {
    // While a program runs, the reset waits for the hold, so the machine keeps its position.
    if (Streamer && Streamer->Active())
      StopStream();
    else
      Realtime(GrblRealtime::SoftReset);
  });
  commands->addWidget(home);
  commands->addWidget(unlock);
  commands->addWidget(reset);
  layout->addLayout(commands);

  // The jog pad: buttons, and the arrow and page keys while it has the focus.
  JogPad = new QGroupBox("Jog (arrow keys, Page Up/Down)", ControlPage);
  JogPad->setObjectName("grpMachineJog");
  // StrongFocus lets the group box take the keyboard focus, so the event filter receives the arrow
  // and page keys.
  JogPad->setFocusPolicy(Qt::StrongFocus);
  JogPad->installEventFilter(this);
  auto* jog = new QGridLayout(JogPad);
  struct TJogButton {
    const char* Name;
    const char* Text;
    char Axis;
    int Sign;
    int Row, Column;
  };
  for (const TJogButton& b :
       {TJogButton{"btnJogYPlus", "Y+", 'Y', 1, 0, 1}, TJogButton{"btnJogXMinus", "X-", 'X', -1, 1, 0},
        TJogButton{"btnJogXPlus", "X+", 'X', 1, 1, 2}, TJogButton{"btnJogYMinus", "Y-", 'Y', -1, 2, 1},
        TJogButton{"btnJogZPlus", "Z+", 'Z', 1, 0, 3}, TJogButton{"btnJogZMinus", "Z-", 'Z', -1, 2, 3}}) {
    auto* button = Button(b.Name, b.Text, JogPad);
    // The jog buttons never take the focus, and each click puts it back on the pad, so the keys
    // keep jogging after a click.
    button->setFocusPolicy(Qt::NoFocus);
    const char axis = b.Axis;
    const int sign = b.Sign;
    connect(button, &QPushButton::clicked, this, [this, axis, sign] {
      // A step that is not a number reads as 0, and Jog refuses a zero step.
      Jog(axis, sign * StepBox->currentText().toDouble());
      JogPad->setFocus();
    });
    jog->addWidget(button, b.Row, b.Column);
  }
  StepBox = new QComboBox(JogPad);
  StepBox->setObjectName("cbxJogStep");
  StepBox->setFocusPolicy(Qt::NoFocus);
  for (const char* step : {"0.01", "0.1", "1", "10", "100"}) StepBox->addItem(QString::fromLatin1(step));
  StepBox->setCurrentText("1");
  FeedBox = new QComboBox(JogPad);
  FeedBox->setObjectName("cbxJogFeed");
  FeedBox->setFocusPolicy(Qt::NoFocus);
  for (const char* feed : {"100", "500", "1000", "2000", "5000"}) FeedBox->addItem(QString::fromLatin1(feed));
  FeedBox->setCurrentText("1000");
  jog->addWidget(new QLabel("Step mm", JogPad), 3, 0);
  jog->addWidget(StepBox, 3, 1);
  jog->addWidget(new QLabel("mm/min", JogPad), 3, 2);
  jog->addWidget(FeedBox, 3, 3);
  layout->addWidget(JogPad);

  auto* zero = new QHBoxLayout;
  for (const char axis : {'X', 'Y', 'Z'}) {
    const std::string name = std::string("btnZero") + axis;
    const std::string text = std::string("Zero ") + axis;
    auto* button = Button(name.c_str(), text.c_str(), ControlPage);
    button->setToolTip("This position becomes the work zero of the axis (G10 L20 P0)");
    // For axis Y this sends "G10 L20 P0 Y0".
    connect(button, &QPushButton::clicked, this,
            [this, axis] { SendCommand(std::string("G10 L20 P0 ") + axis + "0"); });
    zero->addWidget(button);
  }
  auto* goZero = Button("btnGoWorkZero", "Go to zero", ControlPage);
  goZero->setToolTip("A rapid move to the work zero of X and Y; Z stays where it is");
  connect(goZero, &QPushButton::clicked, this, [this] { SendCommand("G90 G0 X0 Y0"); });
  zero->addWidget(goZero);
  layout->addLayout(zero);

  auto* motion = new QHBoxLayout;
  auto* hold = Button("btnFeedHold", "Feed hold", ControlPage);
  connect(hold, &QPushButton::clicked, this, [this] { Realtime(GrblRealtime::FeedHold); });
  auto* start = Button("btnCycleStart", "Cycle start", ControlPage);
  connect(start, &QPushButton::clicked, this, [this] { Realtime(GrblRealtime::CycleStart); });
  motion->addWidget(hold);
  motion->addWidget(start);
  layout->addLayout(motion);

  auto* overrides = new QGridLayout;
  struct TOverride {
    const char* Name;
    const char* Text;
    char Byte;
    int Row, Column;
  };
  overrides->addWidget(new QLabel("Feed", ControlPage), 0, 0);
  overrides->addWidget(new QLabel("Spindle", ControlPage), 1, 0);
  // Each entry is one real-time override byte; feed buttons go in row 0, spindle buttons in row 1.
  for (const TOverride& o : {TOverride{"btnFeedMinus", "-10%", GrblRealtime::FeedOverrideMinus10, 0, 1},
                             TOverride{"btnFeed100", "100%", GrblRealtime::FeedOverrideReset, 0, 2},
                             TOverride{"btnFeedPlus", "+10%", GrblRealtime::FeedOverridePlus10, 0, 3},
                             TOverride{"btnSpindleMinus", "-10%", GrblRealtime::SpindleOverrideMinus10, 1, 1},
                             TOverride{"btnSpindle100", "100%", GrblRealtime::SpindleOverrideReset, 1, 2},
                             TOverride{"btnSpindlePlus", "+10%", GrblRealtime::SpindleOverridePlus10, 1, 3}}) {
    auto* button = Button(o.Name, o.Text, ControlPage);
    const char byte = o.Byte;
    connect(button, &QPushButton::clicked, this, [this, byte] { Realtime(byte); });
    overrides->addWidget(button, o.Row, o.Column);
  }
  layout->addLayout(overrides);
  layout->addStretch(1);
  return ControlPage;
}

QWidget* TMachineDock::BuildProgram() {
  ProgramPage = new QWidget(this);
  ProgramPage->setObjectName("pagMachineProgram");
  auto* layout = new QVBoxLayout(ProgramPage);
  ProgramEdit = new QLineEdit(ProgramPage);
  ProgramEdit->setObjectName("edtMachineProgram");
  ProgramEdit->setPlaceholderText("The program file to send");
  layout->addWidget(ProgramEdit);
  auto* choose = new QHBoxLayout;
  auto* posted = Button("btnPostedProgram", "Posted program", ProgramPage);
  posted->setToolTip("The program the last posting wrote");
  connect(posted, &QPushButton::clicked, this, [this] { UsePostedProgram(); });
  auto* file = Button("btnChooseProgram", "File...", ProgramPage);
  connect(file, &QPushButton::clicked, this, [this] { ChooseProgram(); });
  choose->addWidget(posted);
  choose->addWidget(file);
  layout->addLayout(choose);
  CheckBox = new QCheckBox("Check only ($C)", ProgramPage);
  CheckBox->setToolTip("GRBL's check mode: the machine does not move, and every line it refuses is listed");
  CheckBox->setObjectName("chkMachineCheck");
  layout->addWidget(CheckBox);
  auto* run = new QHBoxLayout;
  StartButton = Button("btnStreamStart", "Start", ProgramPage);
  connect(StartButton, &QPushButton::clicked, this, [this] { StartClicked(); });
  PauseButton = Button("btnStreamPause", "Pause", ProgramPage);
  // One button toggles: it resumes a paused stream and otherwise pauses; PauseStream itself
  // ignores any stream that is not running.
  connect(PauseButton, &QPushButton::clicked, this, [this] {
    if (Streamer && Streamer->State() == TStreamState::Paused)
      ResumeStream();
    else
      PauseStream();
  });
  StopButton = Button("btnStreamStop", "Stop", ProgramPage);
  StopButton->setToolTip("Feed hold, then a reset once the machine has stopped");
  connect(StopButton, &QPushButton::clicked, this, [this] { StopStream(); });
  run->addWidget(StartButton);
  run->addWidget(PauseButton);
  run->addWidget(StopButton);
  layout->addLayout(run);
  ProgressBar = new QProgressBar(ProgramPage);
  ProgressBar->setObjectName("prgMachineStream");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  layout->addWidget(ProgressBar);
  ProgressLabel = new QLabel(ProgramPage);
  ProgressLabel->setObjectName("lblStreamProgress");
  ProgressLabel->setWordWrap(true);
  layout->addWidget(ProgressLabel);
  layout->addStretch(1);
  return ProgramPage;
}

QWidget* TMachineDock::BuildConsole() {
  auto* page = new QWidget(this);
  page->setObjectName("pagMachineConsole");
  auto* layout = new QVBoxLayout(page);
  LogView = new QPlainTextEdit(page);
  LogView->setObjectName("txtMachineLog");
  LogView->setReadOnly(true);
  // The log keeps only the last 2000 lines, so a long session cannot grow it without limit.
  LogView->setMaximumBlockCount(2000);
  LogView->setFont(QFont("monospace"));
  layout->addWidget(LogView, 1);
  ConsoleEdit = new QLineEdit(page);
  ConsoleEdit->setObjectName("edtMachineConsole");
  ConsoleEdit->setPlaceholderText("A line for the controller ($$, G0 X10, ...); Up and Down for the history");
  ConsoleEdit->installEventFilter(this);
  // Only a line that was actually sent enters the history; an older copy of the same line is
  // removed so each line appears once, at its newest place. The index then points one past the
  // end, so the first Up shows the newest line.
  connect(ConsoleEdit, &QLineEdit::returnPressed, this, [this] {
    const QString line = ConsoleEdit->text().trimmed();
    if (line.isEmpty()) return;
    if (SendConsoleLine(line.toStdString())) {
      History.removeAll(line);
      History.append(line);
      HistoryIndex = static_cast<int>(History.size());
      ConsoleEdit->clear();
    }
  });
  layout->addWidget(ConsoleEdit);
  return page;
}

bool TMachineDock::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses and releases are handled; every other event goes on to the base class.
  const bool press = event->type() == QEvent::KeyPress;
  const bool release = event->type() == QEvent::KeyRelease;
  if (!press && !release) return QDockWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == JogPad) {
    char axis = 0;
    int sign = 1;
    switch (key->key()) {
      case Qt::Key_Left:
        axis = 'X', sign = -1;
        break;
      case Qt::Key_Right:
        axis = 'X';
        break;
      case Qt::Key_Up:
        axis = 'Y';
        break;
      case Qt::Key_Down:
        axis = 'Y', sign = -1;
        break;
      case Qt::Key_PageUp:
        axis = 'Z';
        break;
      case Qt::Key_PageDown:
        axis = 'Z', sign = -1;
        break;
      default:
        return QDockWidget::eventFilter(watched, event);
    }
    // One jog for a key held down; its release cancels what is left of it.
    if (!key->isAutoRepeat()) {
      if (press)
        Jog(axis, sign * StepBox->currentText().toDouble());
      else
        Realtime(GrblRealtime::JogCancel);
    }
    // All six keys are consumed, auto-repeats included, so they neither move the focus nor reach
    // other widgets.
    return true;
  }
  if (watched == ConsoleEdit && press && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    // Up lowers the index and Down raises it, clamped to 0..size, where size means an empty box:
    // with three lines and the index at 3, Up shows History[2] and a following Down clears the
    // box.
    if (History.isEmpty()) return true;
    HistoryIndex += key->key() == Qt::Key_Up ? -1 : 1;
    HistoryIndex = std::clamp(HistoryIndex, 0, static_cast<int>(History.size()));
    ConsoleEdit->setText(HistoryIndex < History.size() ? History[HistoryIndex] : QString());
    return true;
  }
  return QDockWidget::eventFilter(watched, event);
}

// Lists /dev/serial/by-id first, then /dev/ttyUSB* and /dev/ttyACM*; QDir::System is needed
// because device nodes are not regular files. One device can appear twice, once under each path.
void TMachineDock::FillPorts() {
  const QString current = PortBox->currentText();
  PortBox->clear();
  QStringList ports;
  for (const QFileInfo& info :
       QDir("/dev/serial/by-id").entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    ports << info.absoluteFilePath();
  for (const QFileInfo& info : QDir("/dev").entryInfoList(
           {"ttyUSB*", "ttyACM*"}, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
    ports << info.absoluteFilePath();
  PortBox->addItems(ports);
  // Whatever was typed or restored survives the refresh; /dev/ttyUSB0 is filled in only when the
  // box was empty and no port was found.
  if (!current.isEmpty())
    PortBox->setCurrentText(current);
  else if (ports.isEmpty())
    PortBox->setCurrentText("/dev/ttyUSB0");
}

// The same button connects and disconnects, depending on whether a sender exists.
void TMachineDock::ConnectClicked() {
  if (Sender) {
    Disconnect();
    return;
  }
  bool ok = false;
  const int baud = BaudBox->currentText().toInt(&ok);
  if (!ok || baud <= 0) {
    Say("The baud rate is not a number: " + BaudBox->currentText(), true);
    return;
  }
  const std::string port = PortBox->currentText().trimmed().toStdString();
  if (port.empty()) {
    Say("Name a port: a serial port such as /dev/ttyUSB0, or host:port", true);
    return;
  }
  Connect(port, baud);
}

// Returns false when a sender already exists or the link cannot be opened; the port and baud are
// saved to the configuration only after the open succeeds.
bool TMachineDock::Connect(const std::string& port, int baud) {
  if (Sender) return false;
  std::unique_ptr<TDeviceLink> link;
  try {
    link = TDeviceLink::Open(port, baud);
  } catch (const EDeviceLinkError& e) {
    Say(QString::fromStdString(e.what()), true);
    return false;
  }
  Context.Config().MachinePort = port;
  Context.Config().MachineBaud = baud;
  ConnectLink(std::move(link));
  return true;
}

// Sender is built on *Link and may be streaming a streamer, so it is reset before the streamers
// and before Link is replaced; the flags are cleared so a new link starts without any state from
// the old one.
void TMachineDock::ConnectLink(std::unique_ptr<TDeviceLink> link) {
  EndFollowing();
  Sender.reset();
  NextStreamer.reset();
  Streamer.reset();
  Link = std::move(link);
  Sender = std::make_unique<TGrblSender>(*Link);
  Answered = false;
  LostSeen = false;
  CheckPending = false;
  StreamWasActive = false;
  TGrblSenderEvents& events = Sender->Events;
  events.Received = [this](const std::string& line) {
    // The status reports show in their fields; the answers of a program would drown everything else.
    if (line.empty() || line[0] == '<') return;
    // A plain "ok" is logged only outside a program; during a stream every line would add one.
    if (line == "ok" && Streamer && Streamer->Active()) return;
    Log("< " + QString::fromStdString(line));
  };
  events.Welcome = [this](const std::string& version) {
    VersionLabel->setText("GRBL " + QString::fromStdString(version));
  };
  events.Status = [this](const TGrblStatus& status) { ShowStatus(status); };
  events.Alarm = [this](int code) {
    Say(QStringLiteral("ALARM:%1 %2").arg(code).arg(QString::fromStdString(GrblAlarmMeaning(code))), true);
  };
  events.ConsoleError = [this](int code) {
    Say(QStringLiteral("error:%1 %2").arg(code).arg(QString::fromStdString(GrblErrorMeaning(code))), true);
  };
  // Loss is only noted here; Pump checks the flag and closes the link outside the sender's
  // callback.
  events.Lost = [this] { LostSeen = true; };
  // The start time against which Pump measures AnswerTimeout for the first answer.
  ConnectStarted = Clock::now();
  VersionLabel->setText("-");
  Say("Waiting for GRBL on " + QString::fromStdString(Link->Name()) + "...", false);
  Timer->start();
  UpdateControls();
}

void TMachineDock::Pump() {
  if (!Sender) return;
  // Pump(0) does not wait; a false result or a reported loss both end the connection through
  // HandleLost.
  if (!Sender->Pump(0) || LostSeen) {
    HandleLost();
    return;
  }
  if (!Answered) {
    // Either a welcome version or any known state in a status report counts as GRBL having
    // answered.
    if (Sender->Version() || Sender->LastStatus().State != TGrblState::Unknown) {
      Answered = true;
      // A controller that had greeted before the port opened tells its version when asked.
      if (!Sender->Version()) Sender->SendLine("$I");
      Say("Connected to " + QString::fromStdString(Link->Name()), false);
      UpdateControls();
    } else if (Clock::now() - ConnectStarted >= AnswerTimeout) {
      const QString name = QString::fromStdString(Link->Name());
      CloseLink();
      Say(name + ": no GRBL answered (no welcome, no status): nothing was sent", true);
      return;
    }
  }
  // A check stream starts only once the status shows Check state, i.e. after the controller took
  // the "$C" that StartStream sent.
  if (CheckPending && Sender->LastStatus().State == TGrblState::Check) {
    CheckPending = false;
    StreamStarted = Clock::now();
    // The sender lets go of the stream before last only here, so that one is dropped after.
    Sender->Stream(*NextStreamer);
    Streamer = std::move(NextStreamer);
    StreamWasActive = true;
  }
  // StreamWasActive makes StreamEnded run once per stream, on the first pump that finds the
  // streamer inactive.
  if (Streamer && StreamWasActive) {
    ShowProgress();
    Follow();
    if (!Streamer->Active()) {
      StreamWasActive = false;
      EndFollowing();
      StreamEnded();
    }
  }
  UpdateControls();
}

// Reports to FollowMove only when the last answered source line or the work position changed; a
// position that appears or disappears also counts as a move.
void TMachineDock::Follow() {
  if (!Following || !Sender) return;
  const std::size_t line = Streamer->LastAnsweredSourceLine();
  const std::optional<TGrblXYZ>& pos = Sender->LastStatus().WorkPos;
  const bool moved = pos.has_value() != FollowedPos.has_value() ||
                     (pos && (pos->X != FollowedPos->X || pos->Y != FollowedPos->Y || pos->Z != FollowedPos->Z));
  if (line == FollowedLine && !moved) return;
  FollowedLine = line;
  FollowedPos = pos;
  if (FollowMove) FollowMove(line, pos);
}

void TMachineDock::EndFollowing() {
  if (!Following) return;
  Following = false;
  if (FollowEnd) FollowEnd();
}

void TMachineDock::HandleLost() {
  // The message is built before CloseLink, which releases Link and whose name is used here;
  // Streamer is kept, so the last progress can still be shown.
  QString text = "The connection to the machine was lost (" + QString::fromStdString(Link->Name()) + ")";
  if (Streamer && (StreamWasActive || CheckPending))
    text += QStringLiteral(": the program stopped at line %1").arg(Streamer->LastAnsweredSourceLine());
  text += ". Connect again when the machine is back.";
  if (Streamer) ShowProgress();
  CloseLink();
  Say(text, true);
}

// Streamer and NextStreamer are not released here, so the last progress stays readable until the
// next connection replaces them.
void TMachineDock::CloseLink() {
  Timer->stop();
  EndFollowing();
  Sender.reset();
  Link.reset();
  Answered = false;
  CheckPending = false;
  StreamWasActive = false;
  for (QLabel* label : {StateLabel, MachinePosLabel, WorkPosLabel, FeedLabel, BufferLabel, OverridesLabel})
    label->setText("-");
  StateLabel->setText("Not connected");
  VersionLabel->setText("-");
  UpdateControls();
}

// Busy while a check is pending, a stream is active, the sender is stopping, or the last status is
// Run, Jog, Hold or Home.
bool TMachineDock::Busy() const {
  if (!Sender) return false;
  if (CheckPending || (Streamer && Streamer->Active()) || Sender->Stopping()) return true;
  switch (Sender->LastStatus().State) {
    case TGrblState::Run:
    case TGrblState::Jog:
    case TGrblState::Hold:
    case TGrblState::Home:
      return true;
    default:
      return false;
  }
}

void TMachineDock::StopAndWait() {
  if (!Sender) return;
  Sender->Stop();
  // The hold completes in a moment; the sender resets on its own after its hold timeout at the latest.
  const auto deadline = Clock::now() + Sender->HoldTimeout + std::chrono::seconds(1);
  // Pumps 20 ms at a time until the stop completes, the sender's hold timeout plus one second
  // passes, or the link fails.
  while (Sender->Stopping() && Clock::now() < deadline)
    if (!Sender->Pump(20)) break;
}

// Returns false only when the user declines to stop a busy machine; when nothing is connected it
// returns true at once.
bool TMachineDock::Disconnect() {
  if (!Sender) return true;
  if (Busy()) {
    const TMessageResult answer =
        Context.Services().MessageBox("The machine is running. Stop it (feed hold, then reset) and disconnect?",
                                      "Machine", TMessageIcon::Question, TMessageButtons::YesNo);
    if (answer != TMessageResult::Yes) return false;
    StopAndWait();
  }
  CloseLink();
  Say("Disconnected", false);
  return true;
}

// Like Disconnect, but it asks with the close wording and sets no message, since the window is
// going away.
bool TMachineDock::ConfirmClose() {
  if (!Sender) return true;
  if (Busy()) {
    const TMessageResult answer = Context.Services().MessageBox(
        "The machine is running a program. Stop it (feed hold, then reset) and close Vorlan?", "Machine",
        TMessageIcon::Question, TMessageButtons::YesNo);
    if (answer != TMessageResult::Yes) return false;
    StopAndWait();
  }
  CloseLink();
  return true;
}

void TMachineDock::ShowStatus(const TGrblStatus& status) {
  QString state =
      QString::fromLatin1(GrblStateName(status.State).data(), static_cast<int>(GrblStateName(status.State).size()));
  // A substate, when reported, follows the state name, e.g. "Hold:0".
  if (status.SubState >= 0) state += QStringLiteral(":%1").arg(status.SubState);
  if (!status.Pins.empty()) state += "   (switches: " + QString::fromStdString(status.Pins) + ")";
  StateLabel->setText(state);
  MachinePosLabel->setText(Position(status.MachinePos));
  WorkPosLabel->setText(Position(status.WorkPos));
  FeedLabel->setText(QStringLiteral("F %1   S %2")
                         .arg(status.Feed ? QString::number(*status.Feed) : QStringLiteral("-"))
                         .arg(status.Spindle ? QString::number(*status.Spindle) : QStringLiteral("-")));
  // Buffer and override readings are only updated when the report carries them, so the labels keep
  // the last values in between.
  if (status.RxFree || status.PlannerFree)
    BufferLabel->setText(QStringLiteral("%1 blocks, %2 bytes free")
                             .arg(status.PlannerFree ? QString::number(*status.PlannerFree) : QStringLiteral("-"))
                             .arg(status.RxFree ? QString::number(*status.RxFree) : QStringLiteral("-")));
  if (status.Overrides)
    OverridesLabel->setText(QStringLiteral("feed %1%   rapid %2%   spindle %3%")
                                .arg((*status.Overrides)[0])
                                .arg((*status.Overrides)[1])
                                .arg((*status.Overrides)[2]));
}

void TMachineDock::ShowProgress() {
  const std::size_t total = Streamer->Total();
  const std::size_t done = Streamer->Answered();
  // An integer percentage, e.g. 250 of 1000 lines gives 25; a stream of zero lines shows 100.
  const int percent = total ? static_cast<int>(done * 100 / total) : 100;
  ProgressBar->setValue(percent);
  const double elapsed = std::chrono::duration<double>(Clock::now() - StreamStarted).count();
  const double seconds = SecondsLeft();
  // Without an estimate, what is left is in proportion to what took how long so far.
  const QString left = seconds >= 0 ? Duration(seconds)
                       : done       ? Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done))
                                    : QStringLiteral("?");
  ProgressLabel->setText(QStringLiteral("Line %1: %2 of %3 lines (%4%), %5 elapsed, %6 left")
                             .arg(Streamer->LastAnsweredSourceLine())
                             .arg(done)
                             .arg(total)
                             .arg(percent)
                             .arg(Duration(elapsed))
                             .arg(Streamer->Active() ? left : QStringLiteral("0:00")));
}

void TMachineDock::EstimateTime(const std::string& fileName, const std::string& text) {
  LineMinutes.clear();
  // The machine does not move in check mode: the time of a check is no machining time.
  if (CheckStream) return;
  // The definition the program was posted with is preferred; otherwise the configured post file is
  // loaded.
  const TPostProcessor* posted = PostedDefinition ? PostedDefinition(fileName) : nullptr;
  TPostProcessor configured;
  if (!posted) {
    // A configured definition that is missing or cannot be read times the program with the defaults:
    // an estimate only, nothing to stop the program for.
    try {
      configured.LoadPostFile(PostFileName(Context.UserFolder(), Context.Config().Pst), Context.Config().SystemTol);
    } catch (const std::exception&) {
      configured = TPostProcessor();
    }
  }
  LineMinutes = EstimateLineMinutes(posted ? *posted : configured, text, Context.Config().SystemTol);
  // An estimate that is empty or whose total is not positive (NaN included) is dropped, and
  // SecondsLeft then reports none.
  if (LineMinutes.empty() || !(LineMinutes.back() > 0)) LineMinutes.clear();
}

double TMachineDock::SecondsLeft() const {
  if (LineMinutes.empty() || !Streamer) return -1;
  const std::size_t line = std::min(Streamer->LastAnsweredSourceLine(), LineMinutes.size());
  const double done = line ? LineMinutes[line - 1] : 0;
  return std::max(0.0, LineMinutes.back() - done) * 60;
}

void TMachineDock::StreamEnded() {
  const QString file = QString::fromStdString(std::filesystem::path(StreamFile).filename().string());
  if (CheckStream) {
    // Each line the controller refused is logged as file:line with the controller's error code and
    // its meaning.
    for (const TStreamError& e : Streamer->Errors())
      Log(QStringLiteral("%1:%2 (%3): error:%4 %5")
              .arg(file)
              .arg(e.SourceLine)
              .arg(QString::fromStdString(e.Text))
              .arg(e.Code)
              .arg(QString::fromStdString(GrblErrorMeaning(e.Code))));
    // Leaving check mode resets the controller.
    if (Sender && !Sender->Lost()) Sender->SendLine("$C");
    if (Streamer->State() != TStreamState::Finished)
      Say("The check stopped: " + QString::fromStdString(Streamer->FailureReason()), true);
    else if (Streamer->Errors().empty())
      Say("Checked: the controller took every line of " + file + " without an error", false);
    else
      Say(QStringLiteral("Checked: %1 line(s) of %2 refused (listed in the console)")
              .arg(Streamer->Errors().size())
              .arg(file),
          true);
    return;
  }
  // A real run ends as finished, stopped by the user, or failed with the streamer's reason.
  switch (Streamer->State()) {
    case TStreamState::Finished:
      Say(QStringLiteral("Finished: %1 lines of %2 sent").arg(Streamer->Total()).arg(file), false);
      break;
    case TStreamState::Stopped:
      Say(QStringLiteral("Stopped at line %1 (feed hold, then reset)").arg(Streamer->LastAnsweredSourceLine()), true);
      break;
    default:
      Say("The program stopped (feed hold, then reset): " + QString::fromStdString(Streamer->FailureReason()), true);
      break;
  }
}

// Nothing reaches the machine until every check below passes: connected, not busy, Idle state,
// file readable, no refused line and at least one line to send.
bool TMachineDock::StartStream(const std::string& fileName, bool checkMode) {
  if (!Connected()) {
    Say("Connect to the machine first", true);
    return false;
  }
  if (Busy()) {
    Say("The machine is busy: nothing was sent", true);
    return false;
  }
  const TGrblState state = Sender->LastStatus().State;
  if (state == TGrblState::Alarm) {
    Say("The machine is in alarm: unlock it ($X) or home it ($H) first; nothing was sent", true);
    return false;
  }
  // Only Idle is accepted; Alarm gets its own message because it is the state that needs a
  // specific action to clear.
  if (state != TGrblState::Idle) {
    Say("The machine is not idle (" + QString::fromLatin1(GrblStateName(state).data()) + "): nothing was sent", true);
    return false;
  }
  std::string text;
  try {
    text = ReadWholeFile(fileName);
  } catch (const std::exception& e) {
    Say(QString::fromStdString(fileName + ": " + e.what()), true);
    return false;
  }
  // Lines GRBL would refuse are named before anything goes to the machine.
  const auto refusals = CheckGrblProgram(text);
  if (!refusals.empty()) {
    for (const TGrblRefusal& r : refusals)
      Log(QStringLiteral("%1:%2: GRBL refuses this line: %3")
              .arg(QString::fromStdString(fileName))
              .arg(r.Line)
              .arg(QString::fromStdString(r.Reason)));
    Say(QStringLiteral("Line %1: GRBL refuses it (%2)%3; nothing was sent")
            .arg(refusals.front().Line)
            .arg(QString::fromStdString(refusals.front().Reason))
            .arg(refusals.size() > 1
                     ? QStringLiteral(", and %1 more lines (listed in the console)").arg(refusals.size() - 1)
                     : QString()),
        true);
    return false;
  }
  // An empty result after preparation means nothing to stream, and the run is refused.
  auto lines = PrepareStreamLines(text);
  if (lines.empty()) {
    Say("The program has no line to send", true);
    return false;
  }
  StreamFile = fileName;
  CheckStream = checkMode;
  // Runs after CheckStream is set, because EstimateTime skips check runs.
  EstimateTime(fileName, text);
  auto streamer = std::make_unique<TGrblStreamer>(std::move(lines), TStreamMode::CharacterCounting, checkMode);
  StreamStarted = Clock::now();
  if (checkMode) {
    // The stream starts once the controller reports check mode; until then the sender may still look
    // at the stream before, which stays.
    NextStreamer = std::move(streamer);
    Sender->SendLine("$C");
    CheckPending = true;
    Say("Checking " + QString::fromStdString(std::filesystem::path(fileName).filename().string()) + "...", false);
  } else {
    Sender->Stream(*streamer);
    Streamer = std::move(streamer);
    StreamWasActive = true;
    Following = true;
    FollowedLine = 0;
    FollowedPos.reset();
    if (FollowStart) FollowStart(fileName);
    Say("Running " + QString::fromStdString(std::filesystem::path(fileName).filename().string()), false);
  }
  Log("Sending " + QString::fromStdString(fileName) + (checkMode ? " in check mode" : ""));
  // Only a real run has an active streamer here; a pending check shows its progress from Pump once
  // it starts.
  if (Streamer && StreamWasActive) ShowProgress();
  UpdateControls();
  return true;
}

// Pauses only a running stream; ResumeStream below likewise acts only on a paused one.
void TMachineDock::PauseStream() {
  if (!Sender || !Streamer || Streamer->State() != TStreamState::Running) return;
  Sender->Pause();
  Say("Paused (feed hold)", false);
  UpdateControls();
}

void TMachineDock::ResumeStream() {
  if (!Sender || !Streamer || Streamer->State() != TStreamState::Paused) return;
  Sender->Resume();
  Say("Running " + QString::fromStdString(std::filesystem::path(StreamFile).filename().string()), false);
  UpdateControls();
}

// Clearing CheckPending keeps a requested check from starting later; the stop itself is carried
// out by the sender.
void TMachineDock::StopStream() {
  if (!Sender) return;
  CheckPending = false;
  Sender->Stop();
  UpdateControls();
}

// An empty program box opens the file dialog first; if that is cancelled, nothing starts.
void TMachineDock::StartClicked() {
  std::string file = ProgramEdit->text().trimmed().toStdString();
  if (file.empty()) {
    ChooseProgram();
    file = ProgramEdit->text().trimmed().toStdString();
    if (file.empty()) return;
  }
  StartStream(file, CheckBox->isChecked());
}

void TMachineDock::ChooseProgram() {
  const std::string filter =
      "G-code programs (*.nc;*.tap;*.ngc;*.cnc;*.gcode;*.iso)|*.nc;*.tap;*.ngc;*.cnc;*.gcode;*.iso|"
      "All files (*)|*";
  const std::string file =
      Context.Services().OpenFileDialog("Choose the program to send", filter, Context.Config().FilePathCnc);
  if (!file.empty()) ProgramEdit->setText(QString::fromStdString(file));
}

void TMachineDock::UsePostedProgram() {
  const std::string file = PostedProgram ? PostedProgram() : std::string();
  if (file.empty()) {
    Say("No program was posted yet: post the operations first, or choose a file", true);
    return;
  }
  ProgramEdit->setText(QString::fromStdString(file));
}

bool TMachineDock::Jog(char axis, double step) {
  // A zero step or no connection sends nothing and returns false.
  if (!Connected() || step == 0) return false;
  // A jog goes only to a machine at rest or jogging already; GRBL refuses it in other states anyway.
  const TGrblState state = Sender->LastStatus().State;
  if ((Streamer && Streamer->Active()) || (state != TGrblState::Idle && state != TGrblState::Jog)) {
    Say("The machine jogs only when it is idle", true);
    return false;
  }
  // Axis X with step -1 and feed 1000 gives "$J=G91 G21 X-1.000 F1000"; the feed text is sent as
  // typed.
  const std::string line = "$J=G91 G21 " + std::string(1, axis) + QString::number(step, 'f', 3).toStdString() + " F" +
                           FeedBox->currentText().trimmed().toStdString();
  Log("> " + QString::fromStdString(line));
  return Sender->SendLine(line);
}

bool TMachineDock::SendConsoleLine(const std::string& line) {
  if (!Connected()) {
    Say("Connect to the machine first", true);
    return false;
  }
  // Only an active stream blocks the console; jogging, homing or a hold without a stream still
  // lets the line through.
  if (Busy() && Streamer && Streamer->Active()) {
    Say("A program is running: the console waits until it ends", true);
    return false;
  }
  Log("> " + QString::fromStdString(line));
  return Sender->SendLine(line);
}

void TMachineDock::SendCommand(const std::string& line) {
  SendConsoleLine(line);
}

// A real-time byte goes straight to the sender; when not connected it is dropped without a
// message.
void TMachineDock::Realtime(char byte) {
  if (Connected()) Sender->SendRealtime(byte);
}

void TMachineDock::UpdateControls() {
  const bool connected = Connected();
  // "Streaming" includes a check waiting for its Check state, so Start and the line-sending
  // buttons stay disabled in that window.
  const bool streaming = connected && ((Streamer && Streamer->Active()) || CheckPending);
  ConnectButton->setText(Sender ? "Disconnect" : "Connect");
  PortBox->setEnabled(!Sender);
  BaudBox->setEnabled(!Sender);
  ControlPage->setEnabled(connected);
  for (QPushButton* b : ControlPage->findChildren<QPushButton*>()) {
    const QString name = b->objectName();
    // The real-time commands work at any time; the lines wait for the end of a program.
    const bool realtime = name == "btnFeedHold" || name == "btnCycleStart" || name == "btnMachineReset" ||
                          name.startsWith("btnFeed") || name.startsWith("btnSpindle");
    b->setEnabled(realtime || !streaming);
  }
  ConsoleEdit->setEnabled(connected && !streaming);
  StartButton->setEnabled(connected && !streaming);
  PauseButton->setEnabled(streaming && !CheckPending);
  PauseButton->setText(Streamer && Streamer->State() == TStreamState::Paused ? "Resume" : "Pause");
  // Stop is also enabled when no program runs but the machine is busy, e.g. jogging or homing.
  StopButton->setEnabled(streaming || (connected && Busy()));
}

void TMachineDock::Log(const QString& line) {
  LogView->appendPlainText(line);
}

// A problem is shown in red and also written to the log with a "!" prefix; other messages only
// replace the label text.
void TMachineDock::Say(const QString& text, bool problem) {
  MessageLabel->setText(text);
  MessageLabel->setStyleSheet(problem ? "color: #c62828;" : QString());
  if (problem) Log("! " + text);
}

QString TMachineDock::Message() const {
  return MessageLabel->text();
}

QString TMachineDock::LogText() const {
  return LogView->toPlainText();
}

}  // namespace vorlan

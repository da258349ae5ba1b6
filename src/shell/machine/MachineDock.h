#pragma once
// The "Machine" dock: the window's side of the GRBL sender. It connects to a controller on a serial port
// or a network bridge, shows its state live, jogs, zeroes and homes the machine, takes console lines,
// and streams a program (the posted one or any file) with its progress.
//
// Everything runs on the window's thread: a timer pumps the sender every 20 ms, and nothing goes to the
// machine but what the user asked for (the status query and the version query aside, which move
// nothing). A stream that is running when the user disconnects or closes Vorlan is stopped the safe way
// (feed hold, then reset) after asking; a link that is lost stops the stream and leaves the dock ready
// to connect again.

#include <QDockWidget>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/GrblSender.h"
#include "machine/GrblStreamer.h"
#include "platform/DeviceLink.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vorlan {

class TAppContext;
class TPostProcessor;

class TMachineDock : public QDockWidget {
 public:
  explicit TMachineDock(TAppContext& context, QWidget* parent = nullptr);
  ~TMachineDock() override;

  // Opens the port (a device path, or host:port) and waits, while the timer pumps, for GRBL to answer.
  // A port that cannot be opened is told in the dock; false then.
  bool Connect(const std::string& port, int baud);
  // The same on a link already open (a socket pair in the tests).
  void ConnectLink(std::unique_ptr<TDeviceLink> link);
  // Asks first while the machine runs, then stops it; false when the user said no.
  bool Disconnect();
  // Whether the window may close: asks while the machine runs and stops it; false when the user said no.
  bool ConfirmClose();

  // One turn of the sender: what came is read and shown, the stream's next lines go. The timer runs it.
  void Pump();

  // Streams the program file; false (and nothing sent) when it cannot be read, holds lines GRBL refuses,
  // or the machine is not ready for it.
  bool StartStream(const std::string& fileName, bool checkMode);
  void PauseStream();
  void ResumeStream();
  void StopStream();

  // A jog of step millimetres along axis ('X', 'Y', 'Z'), the sign giving the direction, at the chosen feed.
  bool Jog(char axis, double step);
  bool SendConsoleLine(const std::string& line);

  bool Connected() const { return Sender != nullptr && Answered; }
  bool Connecting() const { return Sender != nullptr && !Answered; }
  // A program streams, is about to, or the machine is in motion.
  bool Busy() const;
  TGrblSender* CurrentSender() const { return Sender.get(); }
  TGrblStreamer* CurrentStream() const { return Streamer.get(); }
  // What the dock says about the connection or the stream, and what it logged.
  QString Message() const;
  QString LogText() const;

  // The posted program (the project's program file); empty when none was posted.
  std::function<std::string()> PostedProgram;
  // The definition the posted program was written with, when fileName is that program; null for any other
  // file, which the configured definition times.
  std::function<const TPostProcessor*(const std::string& fileName)> PostedDefinition;
  // How long to wait for GRBL's answer after opening the port.
  std::chrono::milliseconds AnswerTimeout{5000};

  // The simulation follows the machine through these: a program starts to run (not a check), the
  // controller has answered up to a line of it (1-based, in the file) with the machine at its reported
  // work position, the program has ended (finished, stopped, failed or the link lost).
  std::function<void(const std::string& fileName)> FollowStart;
  std::function<void(std::size_t sourceLine, const std::optional<TGrblXYZ>& workPos)> FollowMove;
  std::function<void()> FollowEnd;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildConnection();
  QWidget* BuildState();
  QWidget* BuildControl();
  QWidget* BuildProgram();
  QWidget* BuildConsole();
  void FillPorts();
  void ConnectClicked();
  void ChooseProgram();
  void UsePostedProgram();
  void StartClicked();
  void CloseLink();
  void StopAndWait();
  void HandleLost();
  void ShowStatus(const TGrblStatus& status);
  void StreamEnded();
  void ShowProgress();
  void EstimateTime(const std::string& fileName, const std::string& text);
  double SecondsLeft() const;
  void Follow();
  void EndFollowing();
  void UpdateControls();
  void Log(const QString& line);
  void Say(const QString& text, bool problem);
  void Realtime(char byte);
  void SendCommand(const std::string& line);

  TAppContext& Context;
  // Destroyed in reverse: the sender, then the stream it points to, then the link it talks over.
  std::unique_ptr<TDeviceLink> Link;
  std::unique_ptr<TGrblStreamer> Streamer;
  std::unique_ptr<TGrblStreamer> NextStreamer;  // a check-mode stream waiting for check mode
  std::unique_ptr<TGrblSender> Sender;
  bool Answered = false;
  bool LostSeen = false;
  bool CheckPending = false;  // waiting for check mode before the stream starts
  bool CheckStream = false;   // the stream runs in check mode
  bool StreamWasActive = false;
  // What the simulation was last told while it follows the machine.
  bool Following = false;
  std::size_t FollowedLine = 0;
  std::optional<TGrblXYZ> FollowedPos;
  std::string StreamFile;
  std::chrono::steady_clock::time_point ConnectStarted;
  std::chrono::steady_clock::time_point StreamStarted;
  // The estimated minutes by the end of each line of the program's file; empty when it has no time.
  std::vector<double> LineMinutes;
  QStringList History;
  int HistoryIndex = 0;

  QTimer* Timer = nullptr;
  QComboBox* PortBox = nullptr;
  QComboBox* BaudBox = nullptr;
  QPushButton* ConnectButton = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* MessageLabel = nullptr;
  QLabel* StateLabel = nullptr;
  QLabel* MachinePosLabel = nullptr;
  QLabel* WorkPosLabel = nullptr;
  QLabel* FeedLabel = nullptr;
  QLabel* BufferLabel = nullptr;
  QLabel* OverridesLabel = nullptr;
  QWidget* ControlPage = nullptr;
  QWidget* JogPad = nullptr;
  QComboBox* StepBox = nullptr;
  QComboBox* FeedBox = nullptr;
  QLineEdit* ProgramEdit = nullptr;
  QCheckBox* CheckBox = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* PauseButton = nullptr;
  QPushButton* StopButton = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* ProgressLabel = nullptr;
  QPlainTextEdit* LogView = nullptr;
  QLineEdit* ConsoleEdit = nullptr;
  QWidget* ProgramPage = nullptr;
};

}  // namespace vorlan

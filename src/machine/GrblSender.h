#pragma once
// Talking to a GRBL controller over a link: the welcome, status reports polled a few times a second,
// lines typed in the console, real-time commands, and a program streamed through a TGrblStreamer.
// Everything happens in Pump(), which the caller runs in its loop (the command line) or from a timer
// (the window); nothing is sent unless the caller asks for it.
//
// Stopping is GRBL's safe way: a feed hold first, so the axes slow down without losing steps, then,
// once the controller reports the hold complete (or after a few seconds), a soft reset, which empties
// its buffers and stops the spindle. An error answer while streaming stops the same way, since the lines
// already in the controller's buffer would still run.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/GrblProtocol.h"
#include "machine/GrblStreamer.h"
#include "platform/DeviceLink.h"

namespace vorlan {

struct TGrblSenderEvents {
  std::function<void(const std::string& line)> Received;  // every line from the controller
  std::function<void(const std::string& version)> Welcome;
  std::function<void(const TGrblStatus& status)> Status;
  std::function<void(int code)> Alarm;
  std::function<void(int code)> ConsoleError;  // the answer to a line typed in the console
  std::function<void()> Lost;
};

class TGrblSender {
 public:
  explicit TGrblSender(TDeviceLink& link) : Link(link) {}

  TGrblSenderEvents Events;
  std::chrono::milliseconds PollInterval{200};
  std::chrono::milliseconds HoldTimeout{3000};

  // Waits for the controller's welcome; when none comes within half the time, asks for its status (a
  // GRBL that greeted before we listened answers that). False when no GRBL answered: then nothing else
  // is sent.
  bool Handshake(int timeoutMs);
  // Reads and answers what came within timeoutMs, sends the stream's next lines and the status query.
  // False when the link is lost (a running stream then fails).
  bool Pump(int timeoutMs);

  // A line from the console or a command ($H, $X, $J=..., G10 L20...). Refused (false) while a stream
  // runs, since its answer would be taken for a program line's.
  bool SendLine(std::string_view line);
  bool SendRealtime(char byte);

  // Streams the lines of the streamer, which must outlive the stream; starts it.
  void Stream(TGrblStreamer& streamer);
  void Pause();
  void Resume();
  // Feed hold, then a soft reset once the hold is complete; the stream, if any, is stopped.
  void Stop();
  bool Stopping() const { return StopRequested.has_value(); }

  const std::optional<std::string>& Version() const { return VersionValue; }
  const TGrblStatus& LastStatus() const { return StatusValue; }
  bool Lost() const { return Link.Lost(); }
  TGrblStreamer* CurrentStream() const { return Streamer; }

 private:
  void Handle(const std::string& line);
  void SendStreamLines();
  void FinishStop();
  void MarkLost();

  TDeviceLink& Link;
  std::string Incoming;
  std::optional<std::string> VersionValue;
  bool Greeted = false;
  TGrblStatus StatusValue;
  std::optional<TGrblXYZ> WorkOffset;
  TGrblStreamer* Streamer = nullptr;
  std::size_t ConsolePending = 0;
  std::chrono::steady_clock::time_point LastPoll{};
  std::optional<std::chrono::steady_clock::time_point> StopRequested;
  bool LostReported = false;
};

}  // namespace vorlan

/*
 * Keeps a GRBL connection going. Handshake waits until the controller shows it is there. After
 * that, repeated calls to Pump read lines, dispatch each through Handle, poll the status, finish a
 * pending stop and feed the active stream. Each "ok" or "error" goes to the stream while it has
 * unanswered lines, and otherwise to lines sent by SendLine, which are counted in ConsolePending.
 * SendLine is refused while a stream is active, so the two never interleave. Stop holds the feed
 * first and resets only once the hold completes or times out.
 */
#include "machine/GrblSender.h"

#include <algorithm>

namespace vorlan {

using Clock = std::chrono::steady_clock;

bool TGrblSender::Handshake(int timeoutMs) {
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  bool asked = false;
  while (!Greeted) {
    const auto now = Clock::now();
    if (now >= deadline || Link.Lost()) return false;
    // The query goes out once, at half the timeout: with 1000 ms, at 500 ms if nothing has greeted
    // by then.
    if (!asked && now >= start + std::chrono::milliseconds(timeoutMs / 2)) {
      // A controller that greeted before we listened (one that does not restart when the port opens)
      // answers a status query, which changes nothing on the machine; its version is asked for after.
      if (!Link.Write(std::string(1, GrblRealtime::StatusQuery))) return false;
      asked = true;
    }
    std::string bytes;
    // Reads in 20 ms slices so the deadline and the half-time query are checked often. A partial
    // line stays in Incoming for the next slice or for Pump.
    if (!Link.Read(bytes, 20)) return false;
    Incoming += bytes;
    for (std::size_t end; (end = Incoming.find('\n')) != std::string::npos;) {
      std::string line = Incoming.substr(0, end);
      Incoming.erase(0, end + 1);
      // A trailing '\r' is dropped before the line is parsed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Handle(line);
    }
  }
  // A greeting by status report carries no version. "$I" fetches it as feedback, and its answer is
  // counted as a console answer.
  if (!VersionValue) SendLine("$I");
  return true;
}

bool TGrblSender::Pump(int timeoutMs) {
  if (Link.Lost()) {
    MarkLost();
    return false;
  }
  std::string bytes;
  // Lines already received are handled before a failed read is reported, so a final answer or an
  // alarm is still seen.
  const bool alive = Link.Read(bytes, timeoutMs);
  Incoming += bytes;
  for (std::size_t end; (end = Incoming.find('\n')) != std::string::npos;) {
    std::string line = Incoming.substr(0, end);
    Incoming.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) Handle(line);
  }
  if (!alive) {
    MarkLost();
    return false;
  }
  const auto now = Clock::now();
  // A hold that never reports itself complete still ends in a reset after HoldTimeout.
  if (StopRequested && now - *StopRequested >= HoldTimeout) FinishStop();
  if (now - LastPoll >= PollInterval) {
    LastPoll = now;
    if (!Link.Write(std::string(1, GrblRealtime::StatusQuery))) {
      MarkLost();
      return false;
    }
  }
  SendStreamLines();
  if (Link.Lost()) {
    MarkLost();
    return false;
  }
  return true;
}

void TGrblSender::MarkLost() {
  // The stream is failed on every call, but the Lost event fires only on the first.
  if (Streamer) Streamer->Fail("the connection to the machine was lost (" + Link.Name() + ")");
  StopRequested.reset();
  if (!LostReported && Events.Lost) Events.Lost();
  LostReported = true;
}

void TGrblSender::Handle(const std::string& line) {
  if (Events.Received) Events.Received(line);
  const TGrblMessage message = ParseGrblLine(line);
  switch (message.Kind) {
    case TGrblMessageKind::Welcome:
      // A reset: whatever was waiting for an answer will not get one. A stream that was still running
      // has lost its lines; one that had ended lets go, so that its unanswered lines take no answers meant
      // for the console.
      VersionValue = message.Text;
      Greeted = true;
      // The reset empties the controller's buffers, so no console answers are still coming.
      ConsolePending = 0;
      if (Streamer) {
        if (Streamer->Active()) Streamer->Fail("the controller was reset");
        Streamer = nullptr;
      }
      if (Events.Welcome) Events.Welcome(message.Text);
      break;
    case TGrblMessageKind::Ok:
    case TGrblMessageKind::Error:
      if (Streamer && Streamer->Answered() < Streamer->Sent()) {
        const bool wasActive = Streamer->Active();
        if (message.Kind == TGrblMessageKind::Ok) {
          Streamer->OnOk();
        } else {
          Streamer->OnError(message.Code);
        }
        // The lines after the bad one are in the controller's buffer already: stop the machine.
        if (wasActive && Streamer->State() == TStreamState::Failed) Stop();
      } else if (ConsolePending > 0) {
        --ConsolePending;
        if (message.Kind == TGrblMessageKind::Error && Events.ConsoleError) Events.ConsoleError(message.Code);
      }
      break;
    case TGrblMessageKind::Alarm:
      if (Streamer && Streamer->Active())
        Streamer->Fail("ALARM:" + std::to_string(message.Code) + " " + GrblAlarmMeaning(message.Code));
      if (Events.Alarm) Events.Alarm(message.Code);
      break;
    case TGrblMessageKind::Status: {
      TGrblStatus status = message.Status;
      // The offset is remembered because not every report carries WCO; later reports fill in their
      // missing position from it.
      if (status.WorkOffset) WorkOffset = status.WorkOffset;
      if (WorkOffset) {
        const TGrblXYZ& o = *WorkOffset;
        if (status.MachinePos && !status.WorkPos)
          status.WorkPos = TGrblXYZ{status.MachinePos->X - o.X, status.MachinePos->Y - o.Y, status.MachinePos->Z - o.Z};
        if (status.WorkPos && !status.MachinePos)
          status.MachinePos = TGrblXYZ{status.WorkPos->X + o.X, status.WorkPos->Y + o.Y, status.WorkPos->Z + o.Z};
      }
      StatusValue = status;
      // A status answer also counts as a greeting, which ends Handshake for a controller that did
      // not restart.
      Greeted = true;
      // Hold:0 means the hold has finished; in Idle or Alarm nothing is moving either, so the
      // reset can go out.
      if (StopRequested && ((status.State == TGrblState::Hold && status.SubState == 0) ||
                            status.State == TGrblState::Idle || status.State == TGrblState::Alarm))
        FinishStop();
      if (Events.Status) Events.Status(StatusValue);
      break;
    }
    case TGrblMessageKind::Feedback:
      // The build info of $I: "[VER:1.1h.20190825:]".
      if (message.Text.rfind("VER:", 0) == 0 && !VersionValue) {
        const std::string rest = message.Text.substr(4);
        // "1.1h.20190825:" gives "1.1h": the text up to the second dot, or up to the colon if that
        // comes first.
        const std::size_t dot = rest.find('.', rest.find('.') + 1);
        VersionValue = rest.substr(0, std::min(dot, rest.find(':')));
        if (Events.Welcome) Events.Welcome(*VersionValue);
      }
      break;
    default:
      break;
  }
}

void TGrblSender::SendStreamLines() {
  // No lines go out while a stop waits for its reset, so the controller's buffer is not refilled
  // behind the hold.
  if (!Streamer || StopRequested) return;
  const std::string out = Streamer->TakeToSend();
  if (!out.empty() && !Link.Write(out)) MarkLost();
}

bool TGrblSender::SendLine(std::string_view line) {
  if (Streamer && Streamer->Active()) return false;
  std::string text(line);
  text += '\n';
  if (!Link.Write(text)) {
    MarkLost();
    return false;
  }
  // Counted so that its answer can be told apart from a stream's; a welcome or a soft reset sets
  // the count back to zero.
  ++ConsolePending;
  return true;
}

bool TGrblSender::SendRealtime(char byte) {
  if (!Link.Write(std::string(1, byte))) {
    MarkLost();
    return false;
  }
  return true;
}

void TGrblSender::Stream(TGrblStreamer& streamer) {
  Streamer = &streamer;
  streamer.Start();
  SendStreamLines();
}

void TGrblSender::Pause() {
  SendRealtime(GrblRealtime::FeedHold);
  if (Streamer) Streamer->Pause();
}

void TGrblSender::Resume() {
  // Resuming now would restart motion that is about to be reset.
  if (StopRequested) return;
  if (Streamer) Streamer->Resume();
  SendRealtime(GrblRealtime::CycleStart);
  SendStreamLines();
}

void TGrblSender::Stop() {
  if (Streamer) Streamer->Stop();
  if (StopRequested) return;
  // The time stamp lets Pump force the reset once HoldTimeout has passed.
  StopRequested = Clock::now();
  SendRealtime(GrblRealtime::FeedHold);
  // Ask at once rather than at the next poll: the reset waits for the hold to complete.
  SendRealtime(GrblRealtime::StatusQuery);
}

void TGrblSender::FinishStop() {
  StopRequested.reset();
  // The reset goes out only after the hold, since a reset during motion can lose position
  // (ALARM:3).
  SendRealtime(GrblRealtime::SoftReset);
  // The reset drops any console line the controller had not yet answered.
  ConsolePending = 0;
}

}  // namespace vorlan

#pragma once
// Streaming a program to GRBL: which lines may go now, and what each answer means. Nothing here talks
// to a port; the sender (GrblSender.h) moves the bytes.
//
// Character counting: GRBL answers every line it has taken out of its 128-byte receive buffer with "ok"
// or "error:N", in order. The streamer keeps the lengths of the lines sent and not yet answered, and
// sends the next line only when it fits into what is left of the buffer, so the buffer never overflows
// and, with lines waiting, never runs empty. Send-response sends one line and waits for its answer: slow,
// but it works with controllers that count differently.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "machine/GrblProtocol.h"

namespace vorlan {

// One line of the program as it is sent: comments, spaces and the line end taken out.
struct TStreamLine {
  std::string Text;
  std::size_t SourceLine = 0;  // 1-based, in the file
};

// The lines of a program that go to the controller: comments in parentheses and after ';' removed,
// spaces and tabs removed, '%' lines and lines left empty dropped.
std::vector<TStreamLine> PrepareStreamLines(std::string_view program);

enum class TStreamMode { CharacterCounting, SendResponse };

enum class TStreamState {
  Ready,     // loaded, not started
  Running,   // sending and collecting answers
  Paused,    // nothing more is sent; lines in the controller's buffer stay there
  Finished,  // every line sent and answered
  Failed,    // an error answer (or a fault of the link) ended the stream
  Stopped,   // stopped by the user
};

struct TStreamError {
  std::size_t SourceLine = 0;
  std::string Text;  // the line as sent
  int Code = 0;
};

class TGrblStreamer {
 public:
  // checkMode: the controller is in check mode ($C): errors are collected and the stream goes on.
  explicit TGrblStreamer(std::vector<TStreamLine> lines, TStreamMode mode = TStreamMode::CharacterCounting,
                         bool checkMode = false, std::size_t bufferSize = GrblRxBufferSize);

  void Start();
  void Pause();
  void Resume();
  void Stop();
  // The link failed: nothing more goes.
  void Fail(std::string reason);

  // The lines that may be sent now, each ended by '\n'; empty when none may go.
  std::string TakeToSend();
  // The answer to the oldest line sent. An answer with nothing sent is counted and otherwise ignored.
  void OnOk();
  void OnError(int code);

  TStreamState State() const { return StateValue; }
  bool Active() const { return StateValue == TStreamState::Running || StateValue == TStreamState::Paused; }
  std::size_t Total() const { return Lines.size(); }
  std::size_t Sent() const { return NextLine; }
  std::size_t Answered() const { return AnsweredCount; }
  // The bytes sent and not yet answered: what the controller's receive buffer holds.
  std::size_t InFlightBytes() const { return InFlight; }
  std::size_t UnexpectedAnswers() const { return Unexpected; }
  // The error that ended the stream, or every error of a check-mode run.
  const std::vector<TStreamError>& Errors() const { return ErrorList; }
  const std::string& FailureReason() const { return Reason; }
  // The file line of the program that was answered last (0 before the first).
  std::size_t LastAnsweredSourceLine() const;

 private:
  void Answer(bool ok, int code);

  std::vector<TStreamLine> Lines;
  TStreamMode Mode;
  bool CheckMode;
  std::size_t BufferSize;
  TStreamState StateValue = TStreamState::Ready;
  std::size_t NextLine = 0;
  std::size_t AnsweredCount = 0;
  std::size_t InFlight = 0;
  std::deque<std::size_t> Pending;  // indices of lines sent, not yet answered
  std::size_t Unexpected = 0;
  std::vector<TStreamError> ErrorList;
  std::string Reason;
};

}  // namespace vorlan

#pragma once
// A small GRBL-like controller for the tests, on the far end of a socket pair or a pseudo-terminal: it
// keeps GRBL's 128-byte receive buffer (and measures it), takes the real-time bytes at once, runs one
// line per Step() and answers "ok", reports its status, holds, resumes and resets as GRBL's
// documentation says, and can be told to answer an error or raise an alarm at a given line.

#include <cstddef>
#include <string>
#include <vector>

namespace vorlan::test {

class TGrblResponder {
 public:
  explicit TGrblResponder(int fd) : Fd(fd) {}

  // Sends the welcome line, as GRBL does after power-up or a reset.
  void Greet();
  // Reads what arrived (waiting at most timeoutMs for it), then runs at most one line.
  void Step(int timeoutMs = 0);

  // Answers "error:Code" instead of "ok" to the program line with this 1-based number.
  std::size_t ErrorAtLine = 0;
  int ErrorCode = 20;
  // Raises this alarm instead of running the line with this number.
  std::size_t AlarmAtLine = 0;
  int AlarmCode = 1;
  // When set, lines are taken into the buffer but not run (a slow machine).
  bool Stalled = false;

  // What it saw.
  std::vector<std::string> Lines;  // every line run or refused, in order
  std::size_t MaxFill = 0;         // the fullest the receive buffer was
  bool Overflowed = false;         // more than 128 bytes were waiting
  std::size_t RanEmpty = 0;        // times it wanted a line and the buffer held none, with ExpectLines not reached
  std::size_t ExpectLines = 0;     // the program's line count, for RanEmpty
  std::size_t Resets = 0;
  std::size_t FeedHolds = 0;
  std::size_t CycleStarts = 0;
  std::size_t JogCancels = 0;
  std::string Realtimes;            // every real-time byte but the status query, in order
  std::size_t LinesAfterError = 0;  // lines that arrived after it answered an error
  std::string State = "Idle";       // Idle, Run, Jog, Hold:1, Hold:0, Alarm, Check
  std::string Welcome = "Grbl 1.1h ['$' for help]";
  // Where the tool is in work coordinates: a program line it runs goes to its X, Y and Z words (taken as
  // absolute). The status reports it as MPos, with the work offset WCO 1, 1, 0.
  double WorkX = 0, WorkY = 1, WorkZ = -0.5;

 private:
  void Send(const std::string& text);
  void Realtime(unsigned char byte);
  void Move(const std::string& line);

  int Fd;
  std::string Rx;
  bool ErrorSent = false;
};

}  // namespace vorlan::test

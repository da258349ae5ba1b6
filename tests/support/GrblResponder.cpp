#include "support/GrblResponder.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vorlan::test {

void TGrblResponder::Send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // The sender may have closed its end: that is no reason for SIGPIPE.
    ssize_t n = ::send(Fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(Fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

void TGrblResponder::Greet() {
  Send("\r\n" + Welcome + "\r\n");
}

void TGrblResponder::Realtime(unsigned char byte) {
  if (byte != '?') Realtimes += static_cast<char>(byte);
  switch (byte) {
    case '?': {
      const std::size_t free = Rx.size() > 128 ? 0 : 128 - Rx.size();
      char position[96];
      std::snprintf(position, sizeof position, "MPos:%.3f,%.3f,%.3f", WorkX + 1, WorkY + 1, WorkZ);
      Send("<" + State + "|" + position + "|Bf:15," + std::to_string(free) +
           "|FS:500,12000|WCO:1.000,1.000,0.000>\r\n");
      break;
    }
    case '!':
      ++FeedHolds;
      if (State == "Run" || State == "Idle") State = "Hold:1";
      break;
    case '~':
      ++CycleStarts;
      if (State.rfind("Hold", 0) == 0) State = "Run";
      break;
    case 0x18:
      // The buffers are emptied; a reset in motion loses the position (ALARM:3), one in a hold does not.
      ++Resets;
      Rx.clear();
      State = State == "Run" ? "Alarm" : "Idle";
      Greet();
      break;
    case 0x85:
      // A jog is cancelled: what is left of it is dropped from the buffer.
      ++JogCancels;
      if (State == "Jog") State = "Idle";
      break;
    default:
      break;  // overrides: nothing to do here
  }
}

void TGrblResponder::Step(int timeoutMs) {
  // A hold that began in the step before has come to rest.
  if (State == "Hold:1") State = "Hold:0";
  pollfd p{Fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
    char buffer[4096];
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    for (ssize_t i = 0; i < n; ++i) {
      const auto byte = static_cast<unsigned char>(buffer[i]);
      if (byte == '?' || byte == '!' || byte == '~' || byte == 0x18 || byte >= 0x80) {
        Realtime(byte);
        continue;
      }
      Rx += static_cast<char>(byte);
      if (byte == '\n' && ErrorSent) ++LinesAfterError;
    }
    if (Rx.size() > MaxFill) MaxFill = Rx.size();
    if (Rx.size() > 128) Overflowed = true;
  }
  if (Stalled || State.rfind("Hold", 0) == 0 || State == "Alarm") return;
  const std::size_t end = Rx.find('\n');
  if (end == std::string::npos) {
    if (Lines.size() < ExpectLines && !ErrorSent) ++RanEmpty;
    if (State == "Run" || State == "Jog") State = "Idle";
    return;
  }
  std::string line = Rx.substr(0, end);
  Rx.erase(0, end + 1);
  Lines.push_back(line);
  if (line == "$C") {
    // Check mode on; off again with a reset, as GRBL leaves it.
    if (State == "Check") {
      ++Resets;
      State = "Idle";
      Send("ok\r\n");
      Greet();
    } else {
      State = "Check";
      Send("ok\r\n");
    }
    return;
  }
  if (State != "Check") State = line.rfind("$J=", 0) == 0 ? "Jog" : "Run";
  if (Lines.size() == AlarmAtLine) {
    State = "Alarm";
    Send("ALARM:" + std::to_string(AlarmCode) + "\r\n");
  } else if (Lines.size() == ErrorAtLine) {
    ErrorSent = true;
    Send("error:" + std::to_string(ErrorCode) + "\r\n");
  } else {
    if (State != "Check") Move(line);
    Send("ok\r\n");
  }
}

void TGrblResponder::Move(const std::string& line) {
  if (line.empty() || line[0] == '$') return;
  for (std::size_t i = 0; i < line.size(); ++i) {
    double* axis = line[i] == 'X' ? &WorkX : line[i] == 'Y' ? &WorkY : line[i] == 'Z' ? &WorkZ : nullptr;
    if (axis) *axis = std::strtod(line.c_str() + i + 1, nullptr);
  }
}

}  // namespace vorlan::test

#pragma once
// What a GRBL 1.1 controller says, line by line: "ok", "error:N", "ALARM:N", the welcome line after a
// reset, status reports in angle brackets, feedback in square brackets, and the real-time bytes sent to
// it. The meanings of the error and alarm codes are GRBL 1.1's documented lists.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan {

// Real-time commands: single bytes GRBL acts on the moment they arrive, outside the line buffer.
namespace GrblRealtime {
inline constexpr char StatusQuery = '?';
inline constexpr char CycleStart = '~';
inline constexpr char FeedHold = '!';
inline constexpr char SoftReset = 0x18;
inline constexpr char JogCancel = static_cast<char>(0x85);
inline constexpr char FeedOverrideReset = static_cast<char>(0x90);
inline constexpr char FeedOverridePlus10 = static_cast<char>(0x91);
inline constexpr char FeedOverrideMinus10 = static_cast<char>(0x92);
inline constexpr char FeedOverridePlus1 = static_cast<char>(0x93);
inline constexpr char FeedOverrideMinus1 = static_cast<char>(0x94);
inline constexpr char RapidOverride100 = static_cast<char>(0x95);
inline constexpr char RapidOverride50 = static_cast<char>(0x96);
inline constexpr char RapidOverride25 = static_cast<char>(0x97);
inline constexpr char SpindleOverrideReset = static_cast<char>(0x99);
inline constexpr char SpindleOverridePlus10 = static_cast<char>(0x9A);
inline constexpr char SpindleOverrideMinus10 = static_cast<char>(0x9B);
inline constexpr char SpindleOverridePlus1 = static_cast<char>(0x9C);
inline constexpr char SpindleOverrideMinus1 = static_cast<char>(0x9D);
inline constexpr char SpindleStop = static_cast<char>(0x9E);
}  // namespace GrblRealtime

// The bytes of GRBL 1.1's serial receive buffer (the default build), which a streaming sender must never
// overfill, and the longest line it takes.
inline constexpr std::size_t GrblRxBufferSize = 128;
inline constexpr std::size_t GrblLineBufferSize = 80;

enum class TGrblState : std::uint8_t { Unknown, Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep };

// The state's name as GRBL writes it ("Idle", "Run", ...); "?" for Unknown.
std::string_view GrblStateName(TGrblState state);

struct TGrblXYZ {
  double X = 0, Y = 0, Z = 0;
};

// A status report, "<Idle|MPos:0.000,0.000,0.000|FS:0,0|...>". GRBL sends the machine position (MPos)
// or the work position (WPos), and the work offset (WCO) now and then; the other position follows
// from the last offset known.
struct TGrblStatus {
  TGrblState State = TGrblState::Unknown;
  int SubState = -1;  // Hold:0 (done), Hold:1 (stopping), Door:0..3; -1 when none
  std::optional<TGrblXYZ> MachinePos;
  std::optional<TGrblXYZ> WorkPos;
  std::optional<TGrblXYZ> WorkOffset;
  std::optional<double> Feed;
  std::optional<double> Spindle;
  std::optional<int> PlannerFree;               // Bf: free blocks of the planner
  std::optional<int> RxFree;                    // Bf: free bytes of the receive buffer
  std::optional<int> LineNumber;                // Ln
  std::optional<std::array<int, 3>> Overrides;  // Ov: feed, rapid, spindle in percent
  std::string Pins;                             // Pn: the switches that are on, as letters
  std::string Accessories;                      // A: spindle (S, C), coolant (F, M)
};

enum class TGrblMessageKind : std::uint8_t { Ok, Error, Alarm, Welcome, Status, Feedback, Setting, Other };

struct TGrblMessage {
  TGrblMessageKind Kind = TGrblMessageKind::Other;
  int Code = 0;        // of an error or an alarm
  std::string Text;    // the line as it came; for Welcome the version ("1.1h"), for Feedback the inside
  TGrblStatus Status;  // of a status report
};

// One line from the controller, without its line end. A line that fits no known form is Other.
TGrblMessage ParseGrblLine(std::string_view line);

// The documented meaning of an error or an alarm code; a code outside the lists says so.
std::string GrblErrorMeaning(int code);
std::string GrblAlarmMeaning(int code);

// Whether a line from the controller is GRBL's welcome ("Grbl 1.1h ['$' for help]"), and its version.
std::optional<std::string> GrblWelcomeVersion(std::string_view line);

}  // namespace vorlan

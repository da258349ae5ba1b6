// vorlan-cli send: streams a G-code program to a GRBL controller on a serial port (or a network bridge,
// host:port) with a progress line, and exits with 0 only when the controller accepted every line. Ctrl+C
// stops the machine as the window's Stop does: a feed hold, then a reset once the hold is complete.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "CliCommands.h"
#include "machine/GrblSender.h"
#include "nc/GrblWords.h"
#include "platform/DeviceLink.h"
#include "platform/Stream.h"

namespace vorlan::cli {

namespace {

// Set by the signal handler and read by the streaming loop and by the wait after the last line. It
// is never cleared, so once Ctrl+C or SIGTERM arrives, every later check sees it.
volatile std::sig_atomic_t Interrupted = 0;

// Only stores the flag. The machine is stopped from the main loop, which calls the sender's Stop.
void OnInterrupt(int) {
  Interrupted = 1;
}

// Filled by the options bound in AddSendCommand. Check selects check mode ($C), and SendResponse
// selects the stream mode instead of character counting.
struct TSendOptions {
  std::string Program;
  std::string Port;
  int Baud = 115200;
  bool Check = false;
  bool SendResponse = false;
};

// Every failure in RunSend goes through here, so a failed send always exits with status 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vorlan-cli send: %s\n", message.c_str());
  return 1;
}

// Rounds to whole seconds and prints minutes:seconds with minutes uncapped. For example, 125.6 s
// rounds to 126 and gives "2:06", and 3725 s gives "62:05".
std::string Clock(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// Pumps until the condition holds, the link is lost or the time runs out; false unless the condition held.
template <typename TCondition>
bool PumpUntil(TGrblSender& sender, int timeoutMs, TCondition done) {
  // The condition is tested before any pump, so a condition that already holds returns true at
  // once. A Pump that returns false ends the wait with false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline || !sender.Pump(10)) return false;
  }
  return true;
}

// The order is fixed: read the program, check it, open the port, handshake, wait for a status,
// require Idle, optionally enter $C, stream, then settle. No program line is sent before every
// check has passed.
int RunSend(const TSendOptions& options) {
  std::string program;
  try {
    program = ReadWholeFile(options.Program);
  } catch (const std::exception& e) {
    return Fail(options.Program + ": " + e.what());
  }
  // Lines GRBL would refuse are named before anything goes to the machine.
  const auto refusals = CheckGrblProgram(program);
  if (!refusals.empty()) {
    for (const TGrblRefusal& r : refusals)
      std::fprintf(stderr, "vorlan-cli send: %s:%d: GRBL refuses this line: %s\n", options.Program.c_str(), r.Line,
                   r.Reason.c_str());
    return Fail("nothing was sent");
  }
  // Built before the port is opened, so a program that cannot be prepared never touches the
  // machine.
  TGrblStreamer streamer(PrepareStreamLines(program),
                         options.SendResponse ? TStreamMode::SendResponse : TStreamMode::CharacterCounting,
                         options.Check);

  // The sender holds a reference to *link. Because the sender is declared after the link, it is
  // destroyed first.
  std::unique_ptr<TDeviceLink> link;
  try {
    link = TDeviceLink::Open(options.Port, options.Baud);
  } catch (const EDeviceLinkError& e) {
    return Fail(e.what());
  }
  TGrblSender sender(*link);
  // The leading line feed ends the progress line, which is redrawn in place with a carriage
  // return.
  sender.Events.Lost = [&] {
    std::fprintf(stderr, "\nvorlan-cli send: the connection to %s was lost\n", options.Port.c_str());
  };
  sender.Events.Alarm = [](int code) {
    std::fprintf(stderr, "\nvorlan-cli send: ALARM:%d %s\n", code, GrblAlarmMeaning(code).c_str());
  };
  if (!sender.Handshake(5000))
    return Fail(options.Port + ": no GRBL answered (no welcome, no status): nothing was sent");
  // The version may not have been told by the handshake; an empty value prints a placeholder.
  std::fprintf(stderr, "vorlan-cli send: connected to GRBL %s on %s\n",
               sender.Version() ? sender.Version()->c_str() : "(version not told yet)", options.Port.c_str());
  // Its state first: a machine in alarm takes no program.
  if (!PumpUntil(sender, 3000, [&] { return sender.LastStatus().State != TGrblState::Unknown; }))
    return Fail("the controller reports no status: nothing was sent");
  // Only Idle is accepted. Alarm gets its own message with the unlock and home commands.
  if (sender.LastStatus().State == TGrblState::Alarm)
    return Fail("the machine is in alarm: unlock it ($X) or home it ($H) first; nothing was sent");
  if (sender.LastStatus().State != TGrblState::Idle)
    return Fail(std::string("the machine is not idle (") + std::string(GrblStateName(sender.LastStatus().State)) +
                "): nothing was sent");

  if (options.Check) {
    if (!sender.SendLine("$C") ||
        !PumpUntil(sender, 3000, [&] { return sender.LastStatus().State == TGrblState::Check; }))
      return Fail("the controller did not enter check mode ($C)");
  }

  // The handlers are installed only now. Before this point, Ctrl+C ends the process the default
  // way, before anything has been streamed.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const auto start = std::chrono::steady_clock::now();
  // Starting one second in the past makes the first loop pass print progress at once, since the
  // threshold is 500 ms.
  auto lastShown = start - std::chrono::seconds(1);
  sender.Stream(streamer);
  bool stopping = false;
  // The loop also runs while a stop is under way, so after Stop it keeps pumping until the hold
  // and reset are done.
  while (streamer.Active() || sender.Stopping()) {
    // The stopping flag makes Stop happen once, although Interrupted stays set.
    if (Interrupted && !stopping) {
      stopping = true;
      std::fprintf(stderr, "\nvorlan-cli send: stopping the machine (feed hold, then reset)\n");
      sender.Stop();
    }
    // A lost link ends the loop; the streamer's state then decides the exit.
    if (!sender.Pump(20)) break;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown >= std::chrono::milliseconds(500)) {
      lastShown = now;
      const double elapsed = std::chrono::duration<double>(now - start).count();
      const std::size_t done = streamer.Answered();
      const std::size_t total = streamer.Total();
      // The time left is extrapolated linearly from the answered lines. For example, 60 s elapsed
      // with 200 of 1000 answered gives 60*800/200 = 240 s, shown as "4:00". With nothing answered
      // it shows "?", and an empty program shows 100%. The trailing spaces wipe out the rest of a
      // longer earlier line.
      std::fprintf(stderr, "\rline %zu of %zu (%zu%%), %s elapsed, %s left   ", streamer.LastAnsweredSourceLine(),
                   total, total ? done * 100 / total : 100, Clock(elapsed).c_str(),
                   done ? Clock(elapsed * static_cast<double>(total - done) / static_cast<double>(done)).c_str() : "?");
    }
  }
  std::fprintf(stderr, "\n");

  if (options.Check) {
    for (const TStreamError& e : streamer.Errors())
      std::fprintf(stderr, "vorlan-cli send: %s:%zu (%s): error:%d %s\n", options.Program.c_str(), e.SourceLine,
                   e.Text.c_str(), e.Code, GrblErrorMeaning(e.Code).c_str());
    // Leaving check mode resets the controller.
    if (!sender.Lost()) sender.SendLine("$C");
    // The result of the wait is ignored; the exit status comes from the streamer's state and
    // errors.
    PumpUntil(sender, 3000, [&] { return sender.LastStatus().State == TGrblState::Idle; });
    if (streamer.State() != TStreamState::Finished) return Fail(streamer.FailureReason());
    if (!streamer.Errors().empty()) return Fail(std::to_string(streamer.Errors().size()) + " line(s) refused");
    std::fprintf(stderr, "vorlan-cli send: the controller checked every line without an error\n");
    return 0;
  }
  switch (streamer.State()) {
    case TStreamState::Finished:
      // The last lines are still running: the port stays open until the machine is idle, since closing
      // it resets some controllers.
      PumpUntil(sender, 24 * 3600 * 1000, [&] {
        // The wait also ends on an alarm or on Ctrl+C, which sets Interrupted, because the loop
        // above has ended.
        return Interrupted || sender.LastStatus().State == TGrblState::Idle ||
               sender.LastStatus().State == TGrblState::Alarm;
      });
      if (Interrupted) {
        sender.Stop();
        PumpUntil(sender, 5000, [&] { return !sender.Stopping(); });
        return Fail("stopped");
      }
      std::fprintf(stderr, "vorlan-cli send: done, %zu lines accepted\n", streamer.Total());
      // A machine that ends in alarm exits with 1 even though every line was accepted.
      return sender.LastStatus().State == TGrblState::Idle ? 0 : 1;
    case TStreamState::Stopped:
      PumpUntil(sender, 5000, [&] { return !sender.Stopping(); });
      return Fail("stopped at line " + std::to_string(streamer.LastAnsweredSourceLine()));
    // Any other stream state is a failure. A stop that is still under way is given up to 5 s to
    // complete before its reason is reported.
    default:
      PumpUntil(sender, 5000, [&] { return !sender.Stopping(); });
      return Fail(streamer.FailureReason());
  }
}

}  // namespace

// The options live in a shared_ptr kept by both the parser bindings and the action, so they
// outlive this function. The callback only stores the action, and RunSend runs later when
// commands.Action is called. commands is captured by reference and must outlive that call.
void AddSendCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "send", "Stream a G-code program to a GRBL controller; exit status 0 only when it accepted every line");
  auto options = std::make_shared<TSendOptions>();
  command->add_option("PROGRAM", options->Program, "The G-code program")->required();
  command->add_option("--port", options->Port, "The serial port (/dev/ttyUSB0, /dev/ttyACM0) or host:port")->required();
  command->add_option("--baud", options->Baud, "The serial port's speed")->capture_default_str();
  command->add_flag("--check", options->Check,
                    "Check mode ($C): the controller reads every line without moving and every bad line is listed");
  command->add_flag("--send-response", options->SendResponse,
                    "Send one line and wait for its answer (slower; for controllers that count their buffer "
                    "differently)");
  command->callback([&commands, options] { commands.Action = [options] { return RunSend(*options); }; });
}

}  // namespace vorlan::cli

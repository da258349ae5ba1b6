#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace vorlan {

namespace {

class TSystemProcess : public TProcess {
 public:
  explicit TSystemProcess(pid_t pid) : Pid(pid) {}
  ~TSystemProcess() override {
    if (!Done) Kill();
  }
  TSystemProcess(const TSystemProcess&) = delete;
  TSystemProcess& operator=(const TSystemProcess&) = delete;

  bool Wait(std::chrono::milliseconds timeout) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // Short naps rather than a blocking wait: the caller chose the longest it may be kept, and a
    // program that ends early is seen within a few milliseconds.
    auto nap = std::chrono::milliseconds(1);
    while (!Reap(false)) {
      const auto now = Clock::now();
      if (now >= deadline) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
      nap = std::min(nap * 2, std::chrono::milliseconds(20));
    }
    return true;
  }

  bool Finished() const override { return Done; }
  int ExitCode() const override { return Done && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }
  int TermSignal() const override { return Done && WIFSIGNALED(Status) ? WTERMSIG(Status) : 0; }

  void Kill() override {
    if (Done) return;
    // The program leads a group of its own: whatever it started goes with it.
    ::kill(-Pid, SIGKILL);
    ::kill(Pid, SIGKILL);
    Reap(true);
  }

 private:
  bool Reap(bool block) {
    if (Done) return true;
    for (;;) {
      const pid_t result = ::waitpid(Pid, &Status, block ? 0 : WNOHANG);
      if (result == Pid) {
        Done = true;
        return true;
      }
      if (result == 0) return false;
      if (errno == EINTR) continue;
      // Someone else reaped it (ECHILD): it has ended, how is unknown.
      Done = true;
      Status = 0xFF00;  // an exit status of 255
      return true;
    }
  }

  pid_t Pid;
  int Status = 0;
  bool Done = false;
};

// posix_spawn's attribute and file-action objects, released however Start ends.
struct TSpawnSetup {
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_t Actions;
  TSpawnSetup() {
    posix_spawnattr_init(&Attributes);
    posix_spawn_file_actions_init(&Actions);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

}  // namespace

std::unique_ptr<TProcess> TSystemProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                                                      const TProcessOptions& options) {
  TSpawnSetup setup;
  // A group of its own, so that Kill ends everything the program starts; default signal handling.
  posix_spawnattr_setpgroup(&setup.Attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&setup.Attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.Attributes, &none);
  posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&setup.Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!options.StdoutFile.empty())
    posix_spawn_file_actions_addopen(&setup.Actions, STDOUT_FILENO, options.StdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.StderrFile.empty())
    posix_spawn_file_actions_addopen(&setup.Actions, STDERR_FILENO, options.StderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), &setup.Actions, &setup.Attributes, argv.data(), environ);
  if (error != 0) throw EProcessError(program + ": " + std::strerror(error));
  return std::make_unique<TSystemProcess>(pid);
}

}  // namespace vorlan

#pragma once
// Starting other programs: the tracer the vectorize command runs, and the reference decoder the
// benchmarks time. A program is started from its path with an argument vector, never through a shell,
// so no argument (a file name with blanks, quotes or semicolons) can change what runs. The caller waits
// in steps of its choosing, reads the exit status, or ends the program at once. Tests install a runner
// of their own.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan {

// The program could not be started (missing, not executable, no resources).
class EProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the started program's standard streams go. Standard input always reads nothing. An empty name
// lets the stream go where ours goes; a named file is created (or emptied), readable by the user only.
struct TProcessOptions {
  std::string StdoutFile;
  std::string StderrFile;
};

// One started program. Destroying a process that still runs ends it, so none is left behind.
class TProcess {
 public:
  virtual ~TProcess() = default;
  // Waits at most the given time for the program to end; zero only looks. True once it has ended.
  virtual bool Wait(std::chrono::milliseconds timeout) = 0;
  virtual bool Finished() const = 0;
  // The exit status of a program that ended by itself; -1 while it runs or when a signal ended it.
  virtual int ExitCode() const = 0;
  // The signal that ended it, or 0.
  virtual int TermSignal() const = 0;
  // Ends the program now (and everything it started in its process group) and waits for it.
  virtual void Kill() = 0;
};

class TProcessRunner {
 public:
  virtual ~TProcessRunner() = default;
  // Starts program (a path; it is not looked up in PATH) with args after the program name. Raises
  // EProcessError when the program cannot be started.
  virtual std::unique_ptr<TProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                          const TProcessOptions& options = {}) = 0;
};

// The runner of the operating system: posix_spawn in a process group of its own.
class TSystemProcessRunner : public TProcessRunner {
 public:
  std::unique_ptr<TProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                  const TProcessOptions& options = {}) override;
};

}  // namespace vorlan

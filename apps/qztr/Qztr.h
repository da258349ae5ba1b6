#pragma once
// The tracer program as a function, so that tests run it without starting a process.

#include <cstdio>
#include <string>
#include <vector>

namespace vorlan::qztr {

enum TExitCode : int {
  ExitOk = 0,
  ExitUsage = 2,
  ExitInput = 3,
  ExitOutput = 4,
  ExitTrace = 5,
};

// Runs one trace for the arguments after the program name; problems become one line on err.
int RunQztr(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace vorlan::qztr

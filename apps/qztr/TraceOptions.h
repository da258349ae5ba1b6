#pragma once
// The command line of the tracer as the vectorize command writes it:
//   qztr -et <real> -fi <n> -ct <degrees> -outfile <dxf> [-cline] <bmp>
// Numbers come either in the length form ("0.1", "2.5", "3") or in the fixed real form with a leading
// blank (" 9.00000000000000E+0001"), which may arrive as an argument of its own.

#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan::qztr {

// A command line the tracer cannot run with; the message is one line for stderr.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TTraceOptions {
  double ErrorThreshold = 0.1;  // pixels: flattening and simplification tolerance
  int FilterIterations = 1;     // smoothing passes, 0-5
  double CornerThreshold = 90;  // degrees, 0 (every vertex a corner) to 180 (smoothest)
  bool CenterLine = false;
  bool ShowHelp = false;
  std::string OutFile;
  std::string InFile;
};

// Reads the arguments after the program name. Raises EUsage.
TTraceOptions ParseCommandLine(const std::vector<std::string>& args);

// A number in either of the forms above, blanks around it allowed, "." as the decimal point whatever
// the locale. Raises EUsage naming the option.
double ParseNumber(const std::string& text, const std::string& option);

std::string HelpText();

}  // namespace vorlan::qztr

/*
 * Turns the tracer's argument list into TTraceOptions and supplies the help text. ParseCommandLine
 * walks the arguments once. It reads each option's value through ValueOf and each number through
 * ParseNumber, and checks its range at once. Any problem is raised as an EUsage with a one-line
 * message. After the loop, the input file and -outfile are required unless help was asked for.
 */
#include "TraceOptions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace vorlan::qztr {

// Blanks and tabs are trimmed first. An empty or all-blank value is refused as "needs a number".
double ParseNumber(const std::string& text, const std::string& option) {
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) throw EUsage(fmt::format("option {} needs a number", option));
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // A lone "+" leaves an empty range, which from_chars refuses.
  if (*begin == '+') ++begin;  // from_chars takes no plus sign on the number itself
  double value = 0;
  // from_chars does not depend on the locale. Example: " 9.00000000000000E+0001" is trimmed to
  // "9.00000000000000E+0001" and read as 90.
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // The number must use all of the trimmed text, and "inf" or "nan" are refused by the finiteness
  // test. Example: "0.1x" stops before the x and is refused.
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    throw EUsage(fmt::format("option {} needs a number, got \"{}\"", option, text));
  return value;
}

namespace {

// Advances i onto the value, so the main loop does not read it again as a file name. A missing
// value is reported with the option's name.
const std::string& ValueOf(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw EUsage(fmt::format("option {} needs a value", args[i]));
  return args[++i];
}

}  // namespace

TTraceOptions ParseCommandLine(const std::vector<std::string>& args) {
  TTraceOptions options;
  bool outFileSet = false;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is not an option and is taken as a file name. After "--", every argument is a
    // file name.
    const bool isOption = !onlyFiles && arg.size() > 1 && arg[0] == '-';
    if (isOption && (arg == "--help" || arg == "-help" || arg == "-h")) {
      options.ShowHelp = true;
    } else if (isOption && arg == "--") {
      onlyFiles = true;
    } else if (isOption && arg == "-et") {
      const double v = ParseNumber(ValueOf(args, i), arg);
      // Example: "-et 0" is refused, while "-et 1000" is accepted.
      if (v <= 0 || v > 1000) throw EUsage(fmt::format("-et must lie above 0 and at most 1000, got {}", v));
      options.ErrorThreshold = v;
    } else if (isOption && arg == "-fi") {
      const double v = ParseNumber(ValueOf(args, i), arg);
      // Read as a real number so that "2" and "2.0" pass while "2.5" is refused.
      if (v < 0 || v > 5 || v != std::floor(v))
        throw EUsage(fmt::format("-fi must be a whole number from 0 to 5, got {}", v));
      options.FilterIterations = static_cast<int>(v);
    } else if (isOption && arg == "-ct") {
      const double v = ParseNumber(ValueOf(args, i), arg);
      if (v < 0 || v > 180) throw EUsage(fmt::format("-ct must lie from 0 to 180 degrees, got {}", v));
      options.CornerThreshold = v;
    } else if (isOption && arg == "-outfile") {
      // A repeated -outfile keeps its last value.
      options.OutFile = ValueOf(args, i);
      if (options.OutFile.empty()) throw EUsage("option -outfile needs a file name");
      outFileSet = true;
    } else if (isOption && arg == "-cline") {
      options.CenterLine = true;
    } else if (isOption) {
      throw EUsage(fmt::format("unknown option \"{}\" (see qztr --help)", arg));
    } else if (!options.InFile.empty()) {
      throw EUsage(fmt::format("more than one input file (\"{}\" and \"{}\")", options.InFile, arg));
    } else {
      if (arg.empty()) throw EUsage("empty input file name");
      options.InFile = arg;
    }
  }
  // Help skips the checks for the input and output files. An unknown option met before --help
  // still throws.
  if (options.ShowHelp) return options;
  if (options.InFile.empty()) throw EUsage("no input BMP file given (see qztr --help)");
  if (!outFileSet) throw EUsage("no output file given: -outfile <dxf> (see qztr --help)");
  return options;
}

std::string HelpText() {
  return R"(Usage: qztr -et <real> -fi <n> -ct <degrees> -outfile <dxf> [-cline] <bmp>

Traces the dark pixels of a BMP image (1, 4, 8, 16, 24 or 32 bits) into straight-segment polylines
and writes them as an ASCII DXF file (LWPOLYLINE entities in pixel coordinates, origin at the lower-left
corner of the image, Y up). Options may come in any order.

  -et <real>      error threshold in pixels, above 0 up to 1000 (default 0.1): how far the written
                  polylines may stray from the traced outline curves, or in centre-line mode from
                  the cells of the skeleton's pixels
  -fi <n>         filter iterations, 0 to 5 (default 1): smoothing passes over the polylines; corners
                  are kept
  -ct <degrees>   corner threshold, 0 to 180 (default 90): a vertex whose direction changes by more than
                  this is a corner; 0 keeps every vertex a corner, 180 rounds everything
  -outfile <dxf>  the DXF file to write; it appears complete or not at all
  -cline          trace centre lines (one polyline per stroke) instead of outlines
  --help          this text

Numbers are written with a "." decimal point, e.g. 0.1, 3 or " 9.00000000000000E+0001".
Exit status: 0 done, 2 bad command line, 3 input not readable as a BMP image, 4 output not writable,
5 tracing failed.
)";
}

}  // namespace vorlan::qztr

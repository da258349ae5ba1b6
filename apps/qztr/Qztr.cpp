/*
 * Runs the tracer once from parsed arguments to a written DXF file. It parses the options, reads
 * the input, traces it and writes the polylines, in that order. Each stage catches its own errors
 * and turns them into one stderr line and its own exit code, so a failure never reaches the later
 * stages. In outline mode a 1-bit BMP is packed directly from its bytes, and any other input is
 * decoded into a foreground image first.
 */
#include "Qztr.h"

#include <fmt/format.h>

#include <new>
#include <optional>
#include <utility>

#include "CenterlineTracer.h"
#include "DxfWriter.h"
#include "OutlineTracer.h"
#include "TraceOptions.h"
#include "platform/Stream.h"

namespace vorlan::qztr {

namespace {

// Returns `code` so that callers can write `return Fail(...)`. An exception text that spans
// several lines is flattened to one line.
int Fail(std::FILE* err, int code, const std::string& message) {
  // One line, whatever the message carries.
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  fmt::print(err, "qztr: {}\n", line);
  return code;
}

}  // namespace

int RunQztr(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  TTraceOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const EUsage& e) {
    return Fail(err, ExitUsage, e.what());
  }
  // Help is printed to `out` and ends the run with success. ParseCommandLine has already skipped
  // its input and output checks for it.
  if (options.ShowHelp) {
    fmt::print(out, "{}", HelpText());
    return ExitOk;
  }

  // Outlines of a 1-bit file (what thresholding writes) are traced from its rows as they lie in the
  // file; anything else is decoded and its dark pixels taken first.
  TBitImage foreground;
  std::optional<TPackedBitmap> packed;
  try {
    // The file is read once. The same bytes serve either the packed path or the full decode.
    const std::string bytes = ReadWholeFile(options.InFile);
    // Only outline mode tries the packed path. PackOneBitBmp returns nothing for other bit counts,
    // which leaves `packed` empty and sends the bytes to the decoder.
    if (!options.CenterLine) packed = PackOneBitBmp(bytes);
    if (!packed) foreground = ForegroundOf(TBmpImage::Decode(bytes));
  } catch (const EStreamError& e) {
    return Fail(err, ExitInput, e.what());
  } catch (const EBmpFormat& e) {
    return Fail(err, ExitInput, fmt::format("\"{}\": {}", options.InFile, e.what()));
  } catch (const std::bad_alloc&) {
    return Fail(err, ExitInput, fmt::format("\"{}\": not enough memory for the image", options.InFile));
  }

  std::vector<TPolyline> polylines;
  try {
    // The packed words are moved into the tracer, since they are not needed afterwards.
    if (packed)
      polylines = TraceOutlines(std::move(*packed), options);
    else
      polylines = options.CenterLine ? TraceCenterlines(foreground, options) : TraceOutlines(foreground, options);
  } catch (const ETraceFailed& e) {
    return Fail(err, ExitTrace, e.what());
  } catch (const std::bad_alloc&) {
    return Fail(err, ExitTrace, "not enough memory to trace the image");
  }

  try {
    // The output is written only after tracing succeeded, so a failed trace leaves no DXF behind.
    WriteDxf(options.OutFile, polylines);
  } catch (const EOutputFailed& e) {
    return Fail(err, ExitOutput, e.what());
  } catch (const std::bad_alloc&) {
    return Fail(err, ExitOutput, "not enough memory to write the output");
  }
  return ExitOk;
}

}  // namespace vorlan::qztr

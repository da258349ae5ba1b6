// Fuzz target: any bytes as a tool library file, a single tool record, a list of NC curves or a project's
// operation list (each list in an old stream version, "QZ-001", "QZ-002" whose curves may carry heights, "QZ-003"
// whose V-carves carry their settings block, or "QZ-004" whose laser operations carry theirs and whose curves may
// carry the beam's power); the first
// byte chooses which. A read must end with the data read or with ECADFileNotValid; a refused tool leaves its target as
// it was and a refused curve is cleared. What was read must write a stream that reads back to the same stream, and the
// page's caption and the contour functions must take whatever numbers were read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geometry/ACurva.h"
#include "machining/CurvaNci.h"
#include "machining/OpManager.h"
#include "machining/ToolLibrary.h"
#include "model/TesrakException.h"
#include "platform/AppConfig.h"
#include "platform/Stream.h"

namespace {

using namespace vorlan;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "machining_fuzz: %s\n", what);
  std::abort();
}

const TAppConfig& Config() {
  static const TAppConfig config("unused.ini", TIniFile());
  return config;
}

void ToolLibrary(const std::string& bytes) {
  TMemoryStream stream(bytes);
  TToolList tools;
  try {
    tools = ReadToolLibrary(stream);
  } catch (const ECADFileNotValid&) {
    return;
  }
  TMemoryStream written;
  WriteToolLibrary(written, tools);
  TMemoryStream again(written.Bytes());
  TMemoryStream rewritten;
  WriteToolLibrary(rewritten, ReadToolLibrary(again));
  if (rewritten.Bytes() != written.Bytes()) Fault("a library does not read back as it was written");
  for (const TDatiUtensile& tool : tools) (void)ToolCaption(tool, "diameter", Config());
}

void Tool(const std::string& bytes) {
  TMemoryStream stream(bytes);
  TDatiUtensile tool;
  tool.ToolName = "kept";
  while (stream.Remaining() > 0) {
    TMemoryStream before;
    WriteTool(before, tool);
    try {
      ReadTool(stream, tool);
    } catch (const ECADFileNotValid&) {
      TMemoryStream after;
      WriteTool(after, tool);
      if (after.Bytes() != before.Bytes()) Fault("a refused record changed the tool");
      return;
    }
    if (tool.ToolName.size() > MaxToolNameLength) Fault("a name longer than the limit");
    TMemoryStream written;
    WriteTool(written, tool);
    if (written.Size() != ToolRecordFixedBytes + tool.ToolName.size()) Fault("a record of the wrong size");
    TMemoryStream again(written.Bytes());
    TDatiUtensile read;
    ReadTool(again, read);
    TMemoryStream rewritten;
    WriteTool(rewritten, read);
    if (rewritten.Bytes() != written.Bytes()) Fault("a record does not read back as it was written");
  }
}

void NcCurves(const std::string& bytes, const std::string& version) {
  TMemoryStream stream(bytes);
  while (stream.Remaining() > 0) {
    TCurvaNci curve;
    AddVertex(curve, StraightVertex({1, 2}));
    try {
      ReadNcCurve(stream, version, curve);
    } catch (const ECADFileNotValid&) {
      if (curve.Count() != 0) Fault("a refused curve kept vertices");
      return;
    }
    TMemoryStream written;
    WriteNcCurve(written, curve);
    TMemoryStream again(written.Bytes());
    TCurvaNci read;
    ReadNcCurve(again, HeightsVersion, read);
    TMemoryStream rewritten;
    WriteNcCurve(rewritten, read);
    if (rewritten.Bytes() != written.Bytes()) Fault("a curve does not read back as it was written");
    if (curve.CarriesZ() && curve.VertexZ.size() != curve.Count())
      Fault("a curve was read with a height per vertex missing");
    if (curve.CarriesPower() && curve.VertexPower.size() != curve.Count())
      Fault("a curve was read with a power per vertex missing");
    (void)ContourLength(curve);
    (void)ContourSignedArea(curve);
    ReverseContour(curve);
  }
}

void Operations(const std::string& bytes, const std::string& version) {
  TGestioneID ids;
  TOpManager ops(ids);
  ops.AddOperation(std::make_unique<TOpManagerField>(OpKind::Drill));
  TMemoryStream stream(bytes);
  try {
    ops.LoadFromStream(stream, version);
  } catch (const ECADFileNotValid&) {
    // All or nothing: the operation that was there is the only one.
    if (ops.Count() != 1) Fault("a refused list left operations behind");
    return;
  }
  ops.DeleteOperation(0);
  TMemoryStream written;
  ops.SaveToStream(written);
  TGestioneID otherIds;
  TOpManager again(otherIds);
  TMemoryStream in(written.Bytes());
  // A laser operation's block and powers are read back under their own tag.
  again.LoadFromStream(in, version == LaserVersion ? LaserVersion : HeightsVersion);
  TMemoryStream rewritten;
  again.SaveToStream(rewritten);
  if (rewritten.Bytes() != written.Bytes()) Fault("an operation list does not read back as it was written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 11) {
    case 0:
      ToolLibrary(bytes);
      break;
    case 1:
      Tool(bytes);
      break;
    case 2:
      NcCurves(bytes, "QZ-001");
      break;
    case 3:
      NcCurves(bytes, "CAD422");
      break;
    case 4:
      Operations(bytes, "QZ-001");
      break;
    case 5:
      Operations(bytes, "CAD422");
      break;
    case 6:
      NcCurves(bytes, HeightsVersion);  // curves that may carry heights
      break;
    case 7:
      Operations(bytes, HeightsVersion);
      break;
    case 8:
      Operations(bytes, VCarveVersion);  // V-carves with their settings block
      break;
    case 9:
      NcCurves(bytes, LaserVersion);  // curves that may carry the beam's power
      break;
    default:
      Operations(bytes, LaserVersion);  // laser operations with their settings block
      break;
  }
  return 0;
}

#include "machining/CurvaNci.h"

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// The writer picks its drilling cycle by this code, so a value it has no cycle for is not taken in.
bool KnownCycleCode(std::int32_t code) {
  return code == NcCycle::None || (code >= NcCycle::SimpleDrilling && code <= NcCycle::Tapping);
}

}  // namespace

void CopyNcCurve(TCurvaNci& dest, const TCurvaNci& src) {
  CopyContour(dest, src);
  dest.Z = src.Z;
  dest.CycleCode = src.CycleCode;
}

void ReadNcCurve(TStream& stream, const std::string& version, TCurvaNci& curve) {
  ReadContour(stream, version, curve);
  try {
    const double z = stream.ReadF64();
    const std::int32_t cycleCode = stream.ReadI32();
    if (!KnownCycleCode(cycleCode)) throw ECADFileNotValid("LoadFromStream: Invalid stream.");
    curve.Z = z;
    curve.CycleCode = cycleCode;
  } catch (const EStreamError&) {
    ClearContour(curve);
    throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  } catch (const ECADFileNotValid&) {
    ClearContour(curve);
    throw;
  }
}

void WriteNcCurve(TStream& stream, const TCurvaNci& curve) {
  WriteContour(stream, curve);
  stream.WriteF64(curve.Z);
  stream.WriteI32(curve.CycleCode);
}

}  // namespace vorlan

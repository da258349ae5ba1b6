#include "machining/CurvaNci.h"

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

void CopyNcCurve(TCurvaNci& dest, const TCurvaNci& src) {
  CopyContour(dest, src);
  dest.Z = src.Z;
  dest.CycleCode = src.CycleCode;
  dest.VertexZ = src.VertexZ;
}

void ReadNcCurve(TStream& stream, const std::string& version, TCurvaNci& curve) {
  ReadContour(stream, version, curve);
  try {
    const double z = stream.ReadF64();
    const std::int32_t cycleCode = stream.ReadI32();
    curve.Z = z;
    curve.CycleCode = cycleCode;
  } catch (const EStreamError&) {
    ClearContour(curve);
    throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  }
}

void WriteNcCurve(TStream& stream, const TCurvaNci& curve) {
  WriteContour(stream, curve);
  stream.WriteF64(curve.Z);
  stream.WriteI32(curve.CycleCode);
}

}  // namespace vorlan

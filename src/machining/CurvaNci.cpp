#include "machining/CurvaNci.h"

#include "model/Layer.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

void CopyNcCurve(TCurvaNci& dest, const TCurvaNci& src) {
  CopyContour(dest, src);
  dest.Z = src.Z;
  dest.CycleCode = src.CycleCode;
  dest.VertexZ = src.VertexZ;
}

bool WritesHeights(const TCurvaNci& curve) {
  return curve.CarriesZ() && !curve.Vertices.empty();
}

void ReadNcCurve(TStream& stream, const std::string& version, TCurvaNci& curve) {
  ReadContour(stream, version, curve);
  auto invalid = [&curve] {
    ClearContour(curve);
    curve.VertexZ.clear();
    return ECADFileNotValid("LoadFromStream: Invalid stream.");
  };
  try {
    const double z = stream.ReadF64();
    const std::int32_t cycleCode = stream.ReadI32();
    std::vector<double> heights;
    std::uint16_t aux = curve.Aux;
    if ((aux & NcCurveAux::Heights) != 0 && PadVersionTag(version) >= HeightsVersion) {
      const std::int32_t count = stream.ReadI32();
      if (count <= 0 || std::uint64_t(count) != curve.Vertices.size() || std::uint64_t(count) > stream.Remaining() / 8)
        throw invalid();
      heights.resize(static_cast<std::size_t>(count));
      for (double& h : heights) h = stream.ReadF64();
      aux = static_cast<std::uint16_t>(aux & ~NcCurveAux::Heights);
    }
    curve.Z = z;
    curve.CycleCode = cycleCode;
    curve.Aux = aux;
    curve.VertexZ = std::move(heights);
  } catch (const EStreamError&) {
    throw invalid();
  }
}

void WriteNcCurve(TStream& stream, const TCurvaNci& curve) {
  const bool heights = WritesHeights(curve);
  if ((curve.Aux & NcCurveAux::Heights) != 0 || heights) {
    TCurvaNci header;  // the contour's record with the bit as this writer means it
    header.Closed = curve.Closed;
    header.ID = curve.ID;
    header.Aux = static_cast<std::uint16_t>((curve.Aux & ~NcCurveAux::Heights) | (heights ? NcCurveAux::Heights : 0));
    header.Vertices = curve.Vertices;
    WriteContour(stream, header);
  } else {
    WriteContour(stream, curve);
  }
  stream.WriteF64(curve.Z);
  stream.WriteI32(curve.CycleCode);
  if (!heights) return;
  stream.WriteI32(static_cast<std::int32_t>(curve.Vertices.size()));
  // One height per vertex even if a caller broke the size rule: a saved project must read back.
  for (std::size_t i = 0; i < curve.Vertices.size(); ++i)
    stream.WriteF64(i < curve.VertexZ.size() ? curve.VertexZ[i] : curve.Z);
}

}  // namespace vorlan

/*
 * Reads, writes and copies an NC curve's record, which follows the contour record written by
 * ReadContour and WriteContour. ReadNcCurve reads every field into locals and stores them on the
 * curve only after the last read succeeds. If any read fails, it clears the contour and the
 * per-vertex arrays and raises one error. WriteNcCurve asks WritesHeights and WritesPower first,
 * so the Aux bits it writes always match the blocks that follow.
 */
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
  dest.VertexPower = src.VertexPower;
}

bool WritesHeights(const TCurvaNci& curve) {
  // A curve without vertices never announces heights, because the reader rejects a count of zero.
  return curve.CarriesZ() && !curve.Vertices.empty();
}

bool WritesPower(const TCurvaNci& curve) {
  return curve.CarriesPower() && !curve.Vertices.empty();
}

void ReadNcCurve(TStream& stream, const std::string& version, TCurvaNci& curve) {
  ReadContour(stream, version, curve);
  // Returns the error rather than throwing it, so each caller writes `throw invalid()`. Z and
  // CycleCode are left as they were.
  auto invalid = [&curve] {
    ClearContour(curve);
    curve.VertexZ.clear();
    curve.VertexPower.clear();
    return ECADFileNotValid("LoadFromStream: Invalid stream.");
  };
  try {
    const double z = stream.ReadF64();
    const std::int32_t cycleCode = stream.ReadI32();
    std::vector<double> heights;
    // Each bit is cleared once its block is read, so in memory the bit never stays set next to its
    // data. In older streams the bit is kept as read.
    std::uint16_t aux = curve.Aux;
    if ((aux & NcCurveAux::Heights) != 0 && PadVersionTag(version) >= HeightsVersion) {
      const std::int32_t count = stream.ReadI32();
      // The count is checked before resizing. For example, 10 vertices with 40 bytes left gives 10
      // > 40 / 8, so the stream is invalid.
      if (count <= 0 || std::uint64_t(count) != curve.Vertices.size() || std::uint64_t(count) > stream.Remaining() / 8)
        throw invalid();
      heights.resize(static_cast<std::size_t>(count));
      for (double& h : heights) h = stream.ReadF64();
      aux = static_cast<std::uint16_t>(aux & ~NcCurveAux::Heights);
    }
    std::vector<double> powers;
    if ((aux & NcCurveAux::Power) != 0 && PadVersionTag(version) >= LaserVersion) {
      const std::int32_t count = stream.ReadI32();
      if (count <= 0 || std::uint64_t(count) != curve.Vertices.size() || std::uint64_t(count) > stream.Remaining() / 8)
        throw invalid();
      powers.resize(static_cast<std::size_t>(count));
      for (double& power : powers) power = stream.ReadF64();
      aux = static_cast<std::uint16_t>(aux & ~NcCurveAux::Power);
    }
    curve.Z = z;
    curve.CycleCode = cycleCode;
    curve.Aux = aux;
    curve.VertexZ = std::move(heights);
    curve.VertexPower = std::move(powers);
  } catch (const EStreamError&) {
    throw invalid();
  }
}

void WriteNcCurve(TStream& stream, const TCurvaNci& curve) {
  const bool heights = WritesHeights(curve);
  const bool powers = WritesPower(curve);
  constexpr std::uint16_t announced = NcCurveAux::Heights | NcCurveAux::Power;
  // The header is rebuilt only when a bit must change or a block follows; otherwise the contour is
  // written as it stands.
  if ((curve.Aux & announced) != 0 || heights || powers) {
    TCurvaNci header;  // the contour's record with the bits as this writer means them
    header.Closed = curve.Closed;
    header.ID = curve.ID;
    // For example, Aux 0x4000 with VertexZ empty is written as 0x0000, and Aux 0x8000 with heights
    // is written as 0xC000.
    header.Aux = static_cast<std::uint16_t>((curve.Aux & ~announced) | (heights ? NcCurveAux::Heights : 0) |
                                            (powers ? NcCurveAux::Power : 0));
    header.Vertices = curve.Vertices;
    WriteContour(stream, header);
  } else {
    WriteContour(stream, curve);
  }
  stream.WriteF64(curve.Z);
  stream.WriteI32(curve.CycleCode);
  if (heights) {
    stream.WriteI32(static_cast<std::int32_t>(curve.Vertices.size()));
    // One height per vertex even if a caller broke the size rule: a saved project must read back.
    for (std::size_t i = 0; i < curve.Vertices.size(); ++i)
      stream.WriteF64(i < curve.VertexZ.size() ? curve.VertexZ[i] : curve.Z);
  }
  if (powers) {
    stream.WriteI32(static_cast<std::int32_t>(curve.Vertices.size()));
    // PowerAt gives 0 past the end of VertexPower, so every vertex gets one value.
    for (std::size_t i = 0; i < curve.Vertices.size(); ++i) stream.WriteF64(curve.PowerAt(i));
  }
}

}  // namespace vorlan

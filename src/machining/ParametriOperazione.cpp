#include "machining/ParametriOperazione.h"

#include <cmath>
#include <type_traits>

#include "model/Layer.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

[[noreturn]] void InvalidStream() {
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

bool ReadFlag(TStream& stream) {
  const std::uint8_t value = stream.ReadU8();
  if (value > 1) InvalidStream();
  return value != 0;
}

template <typename T>
T ReadChoice(T value, T count) {
  if constexpr (std::is_signed_v<T>)
    if (value < 0) InvalidStream();
  if (value >= count) InvalidStream();
  return value;
}

void WriteZeros(TStream& stream, std::size_t count) {
  stream.WriteBytes(std::string(count, '\0'));
}

}  // namespace

bool HasFullParamRecord(const std::string& version) {
  return PadVersionTag(version) >= "QZ-001";
}

void ReadParams(TStream& stream, const std::string& version, TParametriOperazione& params) {
  TParametriOperazione read;
  const bool full = HasFullParamRecord(version);
  try {
    ReadTool(stream, read.Tool);
    read.CompSide = stream.ReadI32();
    if (read.CompSide < CompensationSide::Outside || read.CompSide > CompensationSide::Inside) InvalidStream();
    read.CompOffset = stream.ReadF64();
    read.LayerPriority = ReadFlag(stream);
    if (full) {
      read.LeadInType = ReadChoice(stream.ReadI32(), ParamChoices::LeadKinds);
      read.LeadInSize = stream.ReadF64();
      read.LeadOutType = ReadChoice(stream.ReadI32(), ParamChoices::LeadKinds);
      read.LeadOutSize = stream.ReadF64();
      read.LeadInOutMid = ReadFlag(stream);
      read.MakeTabs = ReadFlag(stream);
      read.Reserved1 = stream.ReadU8();
      read.Reserved2 = stream.ReadU8();
      read.ReservedValue = stream.ReadF64();
      LoadTabs(stream, read.Tabs);
    }
    read.ZRapid = stream.ReadF64();
    read.TopStock = stream.ReadF64();
    read.DepthTotal = stream.ReadF64();
    read.DepthIncrement = stream.ReadF64();
    read.StockXY = stream.ReadF64();
    read.RoughCuts = stream.ReadI32();
    read.RoughSize = stream.ReadF64();
    read.FinishCuts = stream.ReadI32();
    read.FinishSize = stream.ReadF64();
    if (read.RoughCuts < 0 || read.FinishCuts < 0) InvalidStream();
    read.PassCount = stream.ReadI32();
    read.PassDepth = stream.ReadF64();
    const std::int32_t hasRemainder = stream.ReadI32();
    if (hasRemainder != 0 && hasRemainder != 1) InvalidStream();
    read.HasRemainder = hasRemainder != 0;
    read.RemainderDepth = stream.ReadF64();
    read.DepthCutOrder = ReadChoice(stream.ReadU8(), ParamChoices::DepthCutOrders);
    read.Method = ReadChoice(stream.ReadU8(), ParamChoices::Methods);
    read.StepOverPercent = stream.ReadF64();
    read.SpiralInOut = ReadFlag(stream);
    read.ZigZagAngle = stream.ReadF64();
    read.PocketType = ReadChoice(stream.ReadI32(), ParamChoices::PocketTypes);
    read.DrillCycle = ReadChoice(stream.ReadI32(), ParamChoices::DrillCycles);
    read.MaskArcs = ReadFlag(stream);
    stream.ReadBytes(7);
    read.MaskDiameter = stream.ReadF64();
    read.MaskTolerance = stream.ReadF64();
    const std::uint16_t cutRules = stream.ReadU16();
    // Older records have no rule of their own here.
    read.CutRules = full ? ReadChoice(cutRules, ParamChoices::CutRules) : 0;
    stream.ReadBytes(2);
    read.KeepDownClearance = stream.ReadF64();
    if (!(read.KeepDownClearance >= 0) || !std::isfinite(read.KeepDownClearance)) InvalidStream();
    stream.ReadBytes(ParamReservedBytes - 8);
  } catch (const EStreamError&) {
    InvalidStream();
  }
  params = std::move(read);
}

void WriteParams(TStream& stream, const TParametriOperazione& params, bool offFlag) {
  WriteTool(stream, params.Tool);
  stream.WriteI32(params.CompSide);
  stream.WriteF64(params.CompOffset);
  stream.WriteBool(params.LayerPriority);
  stream.WriteI32(params.LeadInType);
  stream.WriteF64(params.LeadInSize);
  stream.WriteI32(params.LeadOutType);
  stream.WriteF64(params.LeadOutSize);
  stream.WriteBool(params.LeadInOutMid);
  stream.WriteBool(params.MakeTabs);
  stream.WriteU8(static_cast<std::uint8_t>(offFlag ? params.Reserved1 | OffBit : params.Reserved1 & ~OffBit));
  stream.WriteU8(params.Reserved2);
  stream.WriteF64(params.ReservedValue);
  SaveTabs(stream, params.Tabs);
  stream.WriteF64(params.ZRapid);
  stream.WriteF64(params.TopStock);
  stream.WriteF64(params.DepthTotal);
  stream.WriteF64(params.DepthIncrement);
  stream.WriteF64(params.StockXY);
  stream.WriteI32(params.RoughCuts);
  stream.WriteF64(params.RoughSize);
  stream.WriteI32(params.FinishCuts);
  stream.WriteF64(params.FinishSize);
  stream.WriteI32(params.PassCount);
  stream.WriteF64(params.PassDepth);
  stream.WriteI32(params.HasRemainder ? 1 : 0);
  stream.WriteF64(params.RemainderDepth);
  stream.WriteU8(params.DepthCutOrder);
  stream.WriteU8(params.Method);
  stream.WriteF64(params.StepOverPercent);
  stream.WriteBool(params.SpiralInOut);
  stream.WriteF64(params.ZigZagAngle);
  stream.WriteI32(params.PocketType);
  stream.WriteI32(params.DrillCycle);
  stream.WriteBool(params.MaskArcs);
  WriteZeros(stream, 7);
  stream.WriteF64(params.MaskDiameter);
  stream.WriteF64(params.MaskTolerance);
  stream.WriteU16(params.CutRules);
  WriteZeros(stream, 2);
  stream.WriteF64(params.KeepDownClearance);
  WriteZeros(stream, ParamReservedBytes - 8);
}

}  // namespace vorlan

/*
 * Reads and writes the binary parameter record of one operation. ReadParams fills a fresh record
 * and moves it into params only after every field has arrived, so a stream error leaves params
 * unchanged. A record older than "QZ-001" lacks the lead, tab and reserved group, and those fields
 * keep their defaults. WriteParams always writes the full layout and gives back the flag bytes,
 * the remainder switch and the padding as they were read.
 */
#include "machining/ParametriOperazione.h"

#include <utility>

#include "model/Layer.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Marked noreturn so that ReadParams' catch block ends here and never falls through to the move
// into params.
[[noreturn]] void InvalidStream() {
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

// Keeps the raw byte in asRead beside the bool; any non-zero byte counts as on.
bool ReadFlag(TStream& stream, std::uint8_t& asRead) {
  asRead = stream.ReadU8();
  return asRead != 0;
}

void WriteZeros(TStream& stream, std::size_t count) {
  stream.WriteBytes(std::string(count, '\0'));
}

// Kept bytes go back only when there are exactly count of them; a record never read has empty
// strings and gets zeros, so the field's width never changes.
void WriteKept(TStream& stream, const std::string& kept, std::size_t count) {
  if (kept.size() == count)
    stream.WriteBytes(kept);
  else
    WriteZeros(stream, count);
}

}  // namespace

// Tags compare as strings after padding: "QZ-003" is not below "QZ-001", while a tag starting
// "CAD" is, since C sorts before Q.
bool HasFullParamRecord(const std::string& version) {
  return PadVersionTag(version) >= "QZ-001";
}

void ReadParams(TStream& stream, const std::string& version, TParametriOperazione& params) {
  TParametriOperazione read;
  const bool full = HasFullParamRecord(version);
  try {
    ReadTool(stream, read.Tool);
    read.CompSide = stream.ReadI32();
    read.CompOffset = stream.ReadF64();
    read.LayerPriority = ReadFlag(stream, read.AsRead.LayerPriority);
    if (full) {
      read.LeadInType = stream.ReadI32();
      read.LeadInSize = stream.ReadF64();
      read.LeadOutType = stream.ReadI32();
      read.LeadOutSize = stream.ReadF64();
      read.LeadInOutMid = ReadFlag(stream, read.AsRead.LeadInOutMid);
      read.MakeTabs = ReadFlag(stream, read.AsRead.MakeTabs);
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
    read.PassCount = stream.ReadI32();
    read.PassDepth = stream.ReadF64();
    // The whole int32 stays in AsRead so that a value such as 2 survives a save; the bool only
    // tests it for non-zero.
    read.AsRead.HasRemainder = stream.ReadI32();
    read.HasRemainder = read.AsRead.HasRemainder != 0;
    read.RemainderDepth = stream.ReadF64();
    read.DepthCutOrder = stream.ReadU8();
    read.Method = stream.ReadU8();
    read.StepOverPercent = stream.ReadF64();
    read.SpiralInOut = ReadFlag(stream, read.AsRead.SpiralInOut);
    read.ZigZagAngle = stream.ReadF64();
    read.PocketType = stream.ReadI32();
    read.DrillCycle = stream.ReadI32();
    read.MaskArcs = ReadFlag(stream, read.AsRead.MaskArcs);
    read.AsRead.AfterMaskArcs = stream.ReadBytes(7);
    read.MaskDiameter = stream.ReadF64();
    read.MaskTolerance = stream.ReadF64();
    const std::uint16_t cutRules = stream.ReadU16();
    // Older records have no rule of their own here.
    read.CutRules = full ? cutRules : 0;
    read.AsRead.AfterCutRules = stream.ReadBytes(2);
    // Kept as read: a value this version cannot use means the default clearance.
    read.KeepDownClearance = stream.ReadF64();
    read.RampAngle = stream.ReadF64();
    read.HelixPercent = stream.ReadF64();
    // 76 - 24 = 52 bytes after HelixPercent.
    read.AsRead.ReservedTail = stream.ReadBytes(ParamReservedBytes - ParamReservedUsed);
  } catch (const EStreamError&) {
    InvalidStream();
  }
  params = std::move(read);
}

void WriteParams(TStream& stream, const TParametriOperazione& params, bool offFlag) {
  WriteTool(stream, params.Tool);
  stream.WriteI32(params.CompSide);
  stream.WriteF64(params.CompOffset);
  stream.WriteU8(FlagByte(params.LayerPriority, params.AsRead.LayerPriority));
  stream.WriteI32(params.LeadInType);
  stream.WriteF64(params.LeadInSize);
  stream.WriteI32(params.LeadOutType);
  stream.WriteF64(params.LeadOutSize);
  stream.WriteU8(FlagByte(params.LeadInOutMid, params.AsRead.LeadInOutMid));
  stream.WriteU8(FlagByte(params.MakeTabs, params.AsRead.MakeTabs));
  // Only bit 0 follows offFlag, and the other bits go out unchanged: for example, Reserved1 6 is
  // written as 7 with offFlag true and as 6 with false.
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
  const std::int32_t remainder = params.AsRead.HasRemainder;
  // The stored int32 goes back while it still agrees with the bool, otherwise 1 or 0: read 2 and
  // still on gives 2, switched off gives 0, and read 0 then switched on gives 1.
  stream.WriteI32((remainder != 0) == params.HasRemainder ? remainder : params.HasRemainder ? 1 : 0);
  stream.WriteF64(params.RemainderDepth);
  stream.WriteU8(params.DepthCutOrder);
  stream.WriteU8(params.Method);
  stream.WriteF64(params.StepOverPercent);
  stream.WriteU8(FlagByte(params.SpiralInOut, params.AsRead.SpiralInOut));
  stream.WriteF64(params.ZigZagAngle);
  stream.WriteI32(params.PocketType);
  stream.WriteI32(params.DrillCycle);
  stream.WriteU8(FlagByte(params.MaskArcs, params.AsRead.MaskArcs));
  WriteKept(stream, params.AsRead.AfterMaskArcs, 7);
  stream.WriteF64(params.MaskDiameter);
  stream.WriteF64(params.MaskTolerance);
  stream.WriteU16(params.CutRules);
  WriteKept(stream, params.AsRead.AfterCutRules, 2);
  stream.WriteF64(params.KeepDownClearance);
  stream.WriteF64(params.RampAngle);
  stream.WriteF64(params.HelixPercent);
  WriteKept(stream, params.AsRead.ReservedTail, ParamReservedBytes - ParamReservedUsed);
}

}  // namespace vorlan

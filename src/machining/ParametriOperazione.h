#pragma once
// The parameters of one machining operation: its own copy of a tool, the compensation, lead-in and
// lead-out, heights and depths, side and depth passes, the pocket and drilling options and the tabs.
// Lengths are in the drawing unit; Z values are absolute heights with Z up.
//
// The binary record (little-endian, no padding) inside the project file; "new" versions are those whose
// tag is not older than "QZ-001", older ones start "CAD" and lack the fields marked new:
//
//   size     field
//   157+N    Tool (the tool record)
//   4        CompSide (int32: -1 outside, 0 on the line, 1 inside)
//   8        CompOffset
//   1        LayerPriority
//   4        LeadInType (int32)            new
//   8        LeadInSize                    new
//   4        LeadOutType (int32)           new
//   8        LeadOutSize                   new
//   1        LeadInOutMid                  new
//   1        MakeTabs                      new
//   1        Reserved1                     new
//   1        Reserved2                     new
//   8        ReservedValue                 new
//   4+...    Tabs (the tab list)           new
//   5 x 8    ZRapid, TopStock, DepthTotal, DepthIncrement, StockXY
//   4        RoughCuts (int32)
//   8        RoughSize
//   4        FinishCuts (int32)
//   8        FinishSize
//   4        PassCount (int32)
//   8        PassDepth
//   4        HasRemainder (int32, 0 or 1)
//   8        RemainderDepth
//   1        DepthCutOrder
//   1        Method
//   8        StepOverPercent
//   1        SpiralInOut
//   8        ZigZagAngle
//   4        PocketType (int32)
//   4        DrillCycle (int32)
//   1 + 7    MaskArcs, 7 zero bytes
//   8        MaskDiameter
//   8        MaskTolerance
//   2        CutRules (uint16; 0 after an old record)
//   2        zero
//   8        KeepDownClearance (first 8 of the 76 reserved bytes; 0 after an old record)
//   8        RampAngle (degrees; 0 after an old record)
//   8        HelixPercent (of the tool diameter; 0 after an old record)
//   52       reserved: zeros from this writer; kept as read and written back
//
// The writer always writes the new layout. A choice, side, count or flag this version has no meaning
// for is kept as read and written back unchanged (as are the zero bytes after MaskArcs and CutRules);
// where it is used it takes a safe meaning: the pages show the first item, an unknown side or lead is
// none, a flag byte other than 0 is on.

#include <cmath>
#include <cstdint>
#include <string>

#include "machining/DatiUtensile.h"
#include "machining/ListaTab.h"

namespace vorlan {

class TStream;

namespace CompensationSide {
constexpr std::int32_t Outside = -1;
constexpr std::int32_t None = 0;  // on the line
constexpr std::int32_t Inside = 1;
}  // namespace CompensationSide

// How many items each choice box offers; a stored index must lie below.
namespace ParamChoices {
constexpr std::int32_t LeadKinds = 3;  // none, line, arc
constexpr std::uint8_t DepthCutOrders = 2;
constexpr std::uint8_t Methods = 3;  // climb, zig-zag, conventional
constexpr std::uint16_t CutRules = 3;
constexpr std::int32_t PocketTypes = 2;  // zig-zag, spiral
constexpr std::int32_t DrillCycles = 4;  // simple, peck, tapping, helical boring
}  // namespace ParamChoices

constexpr std::uint8_t MethodZigZag = 1;
constexpr std::uint8_t OffBit = 1;
// Reserved1 bit 1: the contour's sides come from nesting ("Part"); CompSide then holds outside, so that
// a reader that knows nothing of it shows "Outside".
constexpr std::uint8_t PartSideBit = 2;
// Reserved1 bit 2: between features the tool stays at KeepDownClearance above the top where the move
// crosses no cut.
constexpr std::uint8_t KeepDownBit = 4;
constexpr double DefaultKeepDownClearance = 1;
constexpr std::size_t ParamReservedBytes = 76;
// The reserved bytes used so far: the keep-down clearance, the ramp angle and the helix radius.
constexpr std::size_t ParamReservedUsed = 24;
// Reserved2 bits 0-1: how the tool enters the material (EntryKind in machining/EntryMoves.h).
constexpr std::uint8_t EntryKindMask = 3;
// DrillCycle 3: holes larger than the tool are bored by a helix; the others drilled with the simple cycle.
constexpr std::int32_t DrillCycleHelicalBoring = 3;

struct TParametriOperazione {
  TDatiUtensile Tool;
  std::int32_t CompSide = CompensationSide::None;
  double CompOffset = 0;
  std::int32_t LeadInType = 0;
  double LeadInSize = 0;
  std::int32_t LeadOutType = 0;
  double LeadOutSize = 0;
  bool LeadInOutMid = false;
  bool MaskArcs = false;
  double MaskDiameter = 0;
  double MaskTolerance = 0;
  double ZRapid = 0;
  double TopStock = 0;
  double DepthTotal = 0;
  double DepthIncrement = 0;
  double StockXY = 0;  // a drilling operation keeps the tapping pitch here
  std::int32_t RoughCuts = 0;
  double RoughSize = 0;
  std::int32_t FinishCuts = 0;
  double FinishSize = 0;
  std::int32_t PassCount = 1;
  double PassDepth = 0;
  bool HasRemainder = false;
  double RemainderDepth = 0;
  std::uint8_t DepthCutOrder = 0;
  std::uint8_t Method = 0;
  bool LayerPriority = false;
  std::uint16_t CutRules = 0;
  double StepOverPercent = 0;
  bool SpiralInOut = false;
  double ZigZagAngle = 0;
  std::int32_t PocketType = 0;
  std::int32_t DrillCycle = 0;
  bool MakeTabs = false;
  TListaTab Tabs;
  std::uint8_t Reserved1 = 0;  // bit 0 holds the operation's off switch in the file (OffBit)
  std::uint8_t Reserved2 = 0;
  double ReservedValue = 0;
  // The bytes of the flags, the remainder switch and the padding as the record held them, written back
  // while the values above keep their meaning.
  struct TAsRead {
    std::uint8_t LayerPriority = 0;
    std::uint8_t LeadInOutMid = 0;
    std::uint8_t MakeTabs = 0;
    std::uint8_t SpiralInOut = 0;
    std::uint8_t MaskArcs = 0;
    std::int32_t HasRemainder = 0;
    std::string AfterMaskArcs;
    std::string AfterCutRules;
    std::string ReservedTail;  // the reserved bytes after HelixPercent
  } AsRead;
  double KeepDownClearance = 0;  // 0: DefaultKeepDownClearance
  double RampAngle = 0;          // degrees from the horizontal; 0: the default (EntryMoves.h)
  double HelixPercent = 0;       // the entry helix's radius in percent of the tool diameter; 0: the default
};

inline bool PartSides(const TParametriOperazione& p) {
  return (p.Reserved1 & PartSideBit) != 0;
}
inline bool KeepDown(const TParametriOperazione& p) {
  return (p.Reserved1 & KeepDownBit) != 0;
}
// Sets or clears a bit of Reserved1.
inline void SetReservedFlag(TParametriOperazione& p, std::uint8_t bit, bool on) {
  p.Reserved1 = static_cast<std::uint8_t>(on ? p.Reserved1 | bit : p.Reserved1 & ~bit);
}
// The height above the top at which a kept-down tool moves.
inline double KeepDownHeight(const TParametriOperazione& p) {
  return std::isfinite(p.KeepDownClearance) && p.KeepDownClearance > 0 ? p.KeepDownClearance : DefaultKeepDownClearance;
}

// Whether a stream of this version tag holds the full record (the tag, padded to 6 bytes, is not older
// than "QZ-001").
bool HasFullParamRecord(const std::string& version);

// Reads one record into params. A record cut short or a tab list that does not fit in what is left
// raises ECADFileNotValid "LoadFromStream: Invalid stream." and leaves params as they were; values out of
// their ranges (a keep-down clearance that is negative or not a number among them) are kept as read.
void ReadParams(TStream& stream, const std::string& version, TParametriOperazione& params);
// offFlag goes into bit 0 of Reserved1, where an operation keeps whether it is switched off.
void WriteParams(TStream& stream, const TParametriOperazione& params, bool offFlag = false);

}  // namespace vorlan

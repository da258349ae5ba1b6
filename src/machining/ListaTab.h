#pragma once
// Tabs (bridges): short places on a contour where the cut does not go through, so that the part stays
// attached to the sheet. An operation keeps its tabs and their common width in its parameters and saves
// them with the project:
//
//   size      content
//   4         T, the number of tabs (int32)
//   8         TabWidth (float64), only when T is at least 1
//   48 each   PickPoint (2 x float64), ChainPoint (2 x float64), Distance (float64), ChainID (int32),
//             SegmentIndex (int32)

#include <cstdint>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TStream;

// Bytes of one tab record.
constexpr std::size_t TabRecordBytes = 48;

struct TDatiTab {
  TPointXY PickPoint;   // where the user pointed
  TPointXY ChainPoint;  // the nearest point of the chains: the tab's place
  double Distance = 0;  // from PickPoint to ChainPoint
  std::int32_t ChainID = 0;
  std::int32_t SegmentIndex = 0;  // the chain vertex that ends the segment holding ChainPoint
  std::int32_t Marker = -1;       // the drawing object that shows the tab (not stored)
};

class TListaTab {
 public:
  std::vector<TDatiTab> Tabs;
  double TabWidth = 0;

  std::size_t Count() const { return Tabs.size(); }
  bool Empty() const { return Tabs.empty(); }
};

// Replaces tabs by the stream's. Data that end at or inside a record, or a count larger than the bytes
// left, empty the list and raise ECADFileNotValid "LoadFromStream: Invalid stream.". A negative count
// reads as no tabs.
void LoadTabs(TStream& stream, TListaTab& tabs);
void SaveTabs(TStream& stream, const TListaTab& tabs);

}  // namespace vorlan

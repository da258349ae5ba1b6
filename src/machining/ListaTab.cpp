/*
 * Reads and writes an operation's tab list in the layout the header gives: a count, then the
 * shared width and one fixed record per tab only when the count is positive. Loading fills a
 * separate list and moves it in only after every record has been read.
 */
#include "machining/ListaTab.h"

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

void LoadTabs(TStream& stream, TListaTab& tabs) {
  // Cleared first, so that any failure below leaves an empty list rather than the old tabs.
  tabs.Tabs.clear();
  tabs.TabWidth = 0;
  TListaTab read;
  try {
    const std::int32_t count = stream.ReadI32();
    if (count > 0) {
      // Checked before anything is allocated: a damaged count must not ask for more than the file holds.
      if (std::uint64_t(count) * TabRecordBytes + 8 > stream.Remaining())
        throw ECADFileNotValid("LoadFromStream: Invalid stream.");
      // The 8 bytes counted with the records are this width: 3 tabs need 3 x 48 + 8 = 152 bytes
      // left.
      read.TabWidth = stream.ReadF64();
      read.Tabs.resize(std::size_t(count));
      for (TDatiTab& tab : read.Tabs) {
        tab.PickPoint.X = stream.ReadF64();
        tab.PickPoint.Y = stream.ReadF64();
        tab.ChainPoint.X = stream.ReadF64();
        tab.ChainPoint.Y = stream.ReadF64();
        tab.Distance = stream.ReadF64();
        tab.ChainID = stream.ReadI32();
        tab.SegmentIndex = stream.ReadI32();
      }
    }
  } catch (const EStreamError&) {
    // A stream that ends inside a record raises the same error; the tabs stay cleared.
    throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  }
  tabs = std::move(read);
}

void SaveTabs(TStream& stream, const TListaTab& tabs) {
  stream.WriteI32(static_cast<std::int32_t>(tabs.Tabs.size()));
  // No width follows an empty list, as the loader reads one only after a positive count.
  if (tabs.Tabs.empty()) return;
  stream.WriteF64(tabs.TabWidth);
  for (const TDatiTab& tab : tabs.Tabs) {
    stream.WriteF64(tab.PickPoint.X);
    stream.WriteF64(tab.PickPoint.Y);
    stream.WriteF64(tab.ChainPoint.X);
    stream.WriteF64(tab.ChainPoint.Y);
    stream.WriteF64(tab.Distance);
    stream.WriteI32(tab.ChainID);
    stream.WriteI32(tab.SegmentIndex);
  }
}

}  // namespace vorlan

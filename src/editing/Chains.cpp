/*
 * Drives the chain page's start-point scroll bar over the last working chain and builds the page's
 * info line. SetupStartScroll must run before ScrollStart, because it zeroes the remembered
 * position that ScrollStart measures each move against. While ScrollGuard is set, ScrollStart
 * changes nothing.
 */
#include "editing/Chains.h"

#include <fmt/format.h>

namespace vorlan {

void SetupStartScroll(TChainContext& context) {
  const TCatena* last = context.WorkingChains.Last();
  TStartScroll& scroll = context.StartScroll;
  // With 5 points the range is 0..4; with no chain it is 0.
  scroll.Max = last ? static_cast<int>(last->Count()) - 1 : 0;
  scroll.Position = 0;
  scroll.Remembered = 0;
  scroll.Enabled = last && last->Closed;
}

bool ScrollStart(TChainContext& context, int position) {
  if (context.ScrollGuard) return false;
  TCatena* last = context.WorkingChains.Last();
  if (!last) return false;
  TStartScroll& scroll = context.StartScroll;
  int d = position - scroll.Remembered;
  if (d == 0) return false;
  // A backward move becomes a forward turn: Remembered 3, position 1 and 5 points give d = -2 + 4
  // = 2.
  if (d < 0) d += static_cast<int>(last->Count()) - 1;
  scroll.Remembered = position;
  scroll.Position = position;
  RotateContourStart(*last, d);
  last->Aux |= ChainAux::FixedStart;
  return true;
}

std::string ChainInfoText(const TListaCatene& chains, bool drilling, const std::function<std::string(LangKey)>& text) {
  if (drilling) {
    std::size_t points = 0;
    for (const auto& chain : chains) points += chain->Count();
    return points > 0 ? fmt::format("{} {}", points, text(LangKey::Points)) : std::string();
  }
  std::size_t closed = 0;
  std::size_t open = 0;
  for (const auto& chain : chains) ++(chain->Closed ? closed : open);
  std::string info;
  if (closed > 0) info = fmt::format("{} {}", closed, text(LangKey::ClosedChains));
  if (open > 0) {
    if (!info.empty()) info += " - ";
    info += fmt::format("{} {}", open, text(LangKey::OpenChains));
  }
  return info;
}

}  // namespace vorlan

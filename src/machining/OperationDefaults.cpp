/*
 * Picks a new operation's starting tool and compensation side from the page's tool, the library
 * and the chains.
 */
#include "machining/OperationDefaults.h"

#include <algorithm>

#include "machining/OpManager.h"

namespace vorlan {

const TDatiUtensile& ToolForNewOperation(std::uint8_t kind, const TDatiUtensile& pageTool, const TToolList& library) {
  if (kind != OpKind::Pocket || pageTool.ToolType != ToolType::Drill) return pageTool;
  const auto mill = std::find_if(library.begin(), library.end(),
                                 [](const TDatiUtensile& tool) { return tool.ToolType != ToolType::Drill; });
  // The answer refers into pageTool or library, so it lives only as long as they do; with no
  // non-drill tool it is pageTool.
  return mill == library.end() ? pageTool : *mill;
}

void SideForChains(TParametriOperazione& params, std::uint8_t kind, const TListaCatene& chains) {
  if (kind != OpKind::Contour || chains.Empty()) return;
  // One closed chain keeps the kind's side; an empty list returned earlier, so it keeps the side
  // too.
  for (const auto& chain : chains)
    if (chain->Closed) return;
  params.CompSide = CompensationSide::None;
}

}  // namespace vorlan

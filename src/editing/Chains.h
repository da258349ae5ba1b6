#pragma once
// The program's chains as the chain pages work on them: the chains themselves (geometry/Chains.h) with
// the state of the page's start-point scroll bar, and the page's info line.

#include <functional>
#include <string>

#include "geometry/Chains.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

// The start-point scroll bar of the chain page: it turns the start of the last working chain.
struct TStartScroll {
  int Max = 0;
  int Position = 0;
  int Remembered = 0;
  bool Enabled = false;
};

struct TChainContext : TChainSet {
  TStartScroll StartScroll;
  bool ScrollGuard = false;  // set while the start-point scroll bar is set up
};

// Sets the scroll bar up for the last working chain: enabled only when that chain is closed.
void SetupStartScroll(TChainContext& context);
// The scroll bar moved to position: turns the start of the last chain by the change and marks its start
// as fixed (ChainAux::FixedStart). Returns whether it did.
bool ScrollStart(TChainContext& context, int position);

// The chain page's info line: for a drilling operation the number of points, otherwise the numbers of
// closed and open chains. text gives the message of a key of the String section.
std::string ChainInfoText(const TListaCatene& chains, bool drilling, const std::function<std::string(LangKey)>& text);

}  // namespace vorlan

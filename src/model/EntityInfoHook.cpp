#include "model/EntityInfoHook.h"

namespace vorlan {

namespace detail {
// Everything runs on the main thread; the view's painting thread is never used with live read-outs.
TEntityInfoHook* InstalledEntityInfoHook = nullptr;
}  // namespace detail

TEntityInfoHook* SetEntityInfoHook(TEntityInfoHook* hook) {
  TEntityInfoHook* previous = detail::InstalledEntityInfoHook;
  detail::InstalledEntityInfoHook = hook;
  return previous;
}

}  // namespace vorlan

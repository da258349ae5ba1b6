#include "model/ClassRegistry.h"

namespace vorlan {

namespace {

// The fixed indices of the built-in classes. Drawing streams store these numbers, so an index, once
// given, never changes.
TClassRegistry BuildModelClasses() {
  TClassRegistry registry;
  return registry;
}

}  // namespace

const TClassRegistry& ModelClasses() {
  static const TClassRegistry registry = BuildModelClasses();
  return registry;
}

}  // namespace vorlan

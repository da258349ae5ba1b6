#include "platform/Tolerances.h"

namespace vorlan {

namespace {
// The one program-wide reference set; the configuration is its owner's business, not ours.
TToleranceRefs installed;
}  // namespace

double SystemTol() {
  return installed.SystemTol ? *installed.SystemTol : DefaultSystemTol;
}
double ChainTol() {
  return installed.ChainTol ? *installed.ChainTol : DefaultChainTol;
}
int MaxCurveSeg() {
  return installed.MaxCurveSeg ? *installed.MaxCurveSeg : DefaultMaxCurveSeg;
}

TToleranceScope::TToleranceScope(const TToleranceRefs& refs) : Previous(installed) {
  installed = refs;
}
TToleranceScope::~TToleranceScope() {
  installed = Previous;
}

}  // namespace vorlan

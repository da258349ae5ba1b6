/*
 * Keeps a percent that only rises, even with several threads reporting: a compare-exchange loop
 * replaces the stored value only while the new one is larger.
 */
#include "platform/Progress.h"

#include <algorithm>

namespace vorlan {

void TProgress::Report(std::size_t done, std::size_t total) noexcept {
  if (total == 0) return;
  ReportPercent(static_cast<int>(std::min<std::size_t>(done, total) * 100 / total));
}

void TProgress::ReportPercent(int percent) noexcept {
  percent = std::clamp(percent, 0, 100);
  int seen = Value.load(std::memory_order_relaxed);
  while (percent > seen && !Value.compare_exchange_weak(seen, percent, std::memory_order_relaxed)) {
  }
}

}  // namespace vorlan

#pragma once
// The token that long work and whoever waits for it share: the work reports how far it is and looks
// at it often (between chains, operations, lines), and raises ECancelled once the waiting side has
// cancelled. Both sides may be on different threads; the token holds nothing else.

#include <atomic>
#include <cstddef>
#include <stdexcept>

namespace vorlan {

// Long work ended early because it was cancelled; whatever it was making is to be thrown away.
class ECancelled : public std::runtime_error {
 public:
  ECancelled() : std::runtime_error("Cancelled") {}
};

class TProgress {
 public:
  void Cancel() noexcept { CancelFlag.store(true, std::memory_order_relaxed); }
  bool Cancelled() const noexcept { return CancelFlag.load(std::memory_order_relaxed); }
  // Raises ECancelled once cancelled.
  void Check() const {
    if (Cancelled()) throw ECancelled();
  }
  // done of total steps; the percent never goes back, so that pieces of work reporting in turn do not
  // make the bar jump.
  void Report(std::size_t done, std::size_t total) noexcept;
  void ReportPercent(int percent) noexcept;
  // -1 while nothing was reported.
  int Percent() const noexcept { return Value.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> CancelFlag{false};
  std::atomic<int> Value{-1};
};

// For the work that takes an optional token: a check that costs nothing without one.
inline void CheckProgress(const TProgress* progress) {
  if (progress) progress->Check();
}
inline void ReportProgress(TProgress* progress, std::size_t done, std::size_t total) {
  if (progress) {
    progress->Check();
    progress->Report(done, total);
  }
}

}  // namespace vorlan

#include "platform/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace vorlan {
namespace {

// Every piece runs exactly once, whatever the number of threads; a raise stops the pieces not yet
// begun and comes out of ParallelFor once every thread is done.
TEST(ParallelFor, EveryPieceOnceAndTheFirstRaiseComesOut) {
  for (const char* threads : {"1", "2", "7"}) {
    SCOPED_TRACE(threads);
    ::setenv("VORLAN_THREADS", threads, 1);
    std::vector<std::atomic<int>> runs(1000);
    ParallelFor(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
    ParallelFor(0, [](std::size_t) { FAIL() << "no pieces, no calls"; });

    std::atomic<int> begun{0};
    EXPECT_THROW(ParallelFor(100000,
                             [&](std::size_t i) {
                               begun.fetch_add(1);
                               if (i == 10) throw std::runtime_error("piece 10");
                             }),
                 std::runtime_error);
    EXPECT_LT(begun.load(), 100000);
  }
  ::unsetenv("VORLAN_THREADS");
}

TEST(ParallelFor, ThreadsComeFromTheMachineOrTheVariable) {
  ::unsetenv("VORLAN_THREADS");
  const unsigned cores = ParallelThreads();
  EXPECT_GE(cores, 1u);
  for (const char* wrong : {"0", "-1", "x", "3x", "257", ""}) {
    ::setenv("VORLAN_THREADS", wrong, 1);
    EXPECT_EQ(ParallelThreads(), cores) << wrong;
  }
  ::setenv("VORLAN_THREADS", "5", 1);
  EXPECT_EQ(ParallelThreads(), 5u);
  ::unsetenv("VORLAN_THREADS");
}

}  // namespace
}  // namespace vorlan

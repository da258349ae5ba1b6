/*
 * Checks that ClearUpperVectorState and a TUpperVectorStateGuard going out of scope each leave the
 * upper vector halves clean, skipping when the state query returns a negative value.
 */
#include "platform/VectorState.h"

#include <gtest/gtest.h>

#include "support/VectorStateHelpers.h"

namespace vorlan {
namespace {

TEST(VectorState, ClearingLeavesTheUpperHalvesClean) {
  if (UpperVectorStateDirty() < 0) GTEST_SKIP() << "this processor cannot report the register state";
  test::DirtyUpperVectorState();
  ASSERT_EQ(UpperVectorStateDirty(), 1);
  ClearUpperVectorState();
  EXPECT_EQ(UpperVectorStateDirty(), 0);

  test::DirtyUpperVectorState();
  { const TUpperVectorStateGuard guard; }
  EXPECT_EQ(UpperVectorStateDirty(), 0);
}

}  // namespace
}  // namespace vorlan

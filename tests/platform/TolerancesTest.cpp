/*
 * Checks that the tolerance getters return their defaults and read through the pointers a
 * TToleranceScope installs on every call. A null pointer keeps the default, and the defaults come
 * back when the scope ends.
 */
#include "platform/Tolerances.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(Tolerances, ReadTheInstalledFieldsAtEveryUseAndRestoreOnScopeExit) {
  EXPECT_EQ(SystemTol(), 0.0001);
  EXPECT_EQ(ChainTol(), 0.002);
  EXPECT_EQ(MaxCurveSeg(), 200);
  double system = 0.5;
  int segments = 12;
  {
    TToleranceScope scope({&system, nullptr, &segments});
    EXPECT_EQ(SystemTol(), 0.5);
    system = 0.25;  // a changed setting is seen at once
    EXPECT_EQ(SystemTol(), 0.25);
    EXPECT_EQ(ChainTol(), 0.002);
    EXPECT_EQ(MaxCurveSeg(), 12);
  }
  EXPECT_EQ(SystemTol(), 0.0001);
  EXPECT_EQ(MaxCurveSeg(), 200);
}

}  // namespace
}  // namespace vorlan

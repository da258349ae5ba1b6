#pragma once
// Puts the vector registers into the state that AVX code leaves behind when it returns without
// vzeroupper, for tests of the places that must clear it. Does nothing on processors without AVX.

#include "platform/VectorState.h"

namespace vorlan::test {

#if defined(__x86_64__) || defined(__i386__)
// The compiler does not see the 256-bit register in the instruction text, so it adds no vzeroupper
// of its own on the way out.
__attribute__((target("avx"), noinline)) inline void DirtyUpperVectorStateUnchecked() {
  __asm__ __volatile__("vpcmpeqd %%ymm7, %%ymm7, %%ymm7" ::: "xmm7");
}
inline void DirtyUpperVectorState() {
  if (ProcessorHasAvx()) DirtyUpperVectorStateUnchecked();
}
#else
inline void DirtyUpperVectorState() {}
#endif

}  // namespace vorlan::test

#include "platform/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vorlan {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// libgcc's answer includes the operating system's support for the AVX register state.
bool DetectAvx() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}

const bool HasAvx = DetectAvx();

// XGETBV with ECX = 1 reports which register states are not in their initial configuration.
bool DetectStateInUse() noexcept {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return HasAvx && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) != 0 && (a & 4u) != 0;
}

const bool HasStateInUse = DetectStateInUse();

__attribute__((target("avx"))) void ZeroUpper() noexcept {
  _mm256_zeroupper();
}

}  // namespace

bool ProcessorHasAvx() noexcept {
  return HasAvx;
}

void ClearUpperVectorState() noexcept {
  if (HasAvx) ZeroUpper();
}

int UpperVectorStateDirty() noexcept {
  if (!HasStateInUse) return -1;
  unsigned low = 0, high = 0;
  __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(1u));
  // Bit 2 is the upper halves of the 256-bit registers.
  return (low & 4u) != 0 ? 1 : 0;
}

#else

bool ProcessorHasAvx() noexcept {
  return false;
}

void ClearUpperVectorState() noexcept {}

int UpperVectorStateDirty() noexcept {
  return -1;
}

#endif

}  // namespace vorlan

#pragma once
// The state of the processor's vector registers between our code and the libraries we call.
//
// Code built for AVX that returns without clearing the upper halves of the vector registers leaves
// them "dirty". Until they are cleared, every SSE instruction of ours (all of our floating-point code
// is SSE) waits on the old upper halves: a loop over the points of a drawing runs several times
// slower. Qt does that: its hashing of keys longer than 32 bytes, which runs on processors with 256-bit
// AES instructions from the construction of the application object on, and its AVX2 fills of images
// and spans return with dirty registers. So the places where our code takes over from Qt, and the
// long loops of ours that may be entered from it, clear the upper halves first.

namespace vorlan {

// Clears the upper halves of the vector registers (vzeroupper) on processors with AVX; does nothing
// elsewhere. Costs about a cycle: call it after any call into a library that may leave them dirty.
void ClearUpperVectorState() noexcept;

// Whether the processor and the operating system support AVX (decided once, at start-up).
bool ProcessorHasAvx() noexcept;

// Whether the upper halves are dirty now, where the processor can tell (XGETBV with ECX = 1): 1 dirty,
// 0 clean, -1 unknown. For tests and measurements.
int UpperVectorStateDirty() noexcept;

// Clears the upper halves when it goes out of scope: for functions that call into such a library
// and return to loops of ours.
class TUpperVectorStateGuard {
 public:
  TUpperVectorStateGuard() = default;
  ~TUpperVectorStateGuard() { ClearUpperVectorState(); }
  TUpperVectorStateGuard(const TUpperVectorStateGuard&) = delete;
  TUpperVectorStateGuard& operator=(const TUpperVectorStateGuard&) = delete;
};

}  // namespace vorlan

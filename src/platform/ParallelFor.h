#pragma once
// Independent pieces of one long job spread over the processor's cores: the toolpath of each chain of a
// big drawing, say. The pieces write their results into places of their own, so the result does not
// depend on which core took which piece or in what order.

#include <cstddef>
#include <functional>

namespace vorlan {

// Calls work(i) once for every i below count, on as many threads as the machine has cores (the calling
// thread one of them), each taking the next piece when it is done with one. The first exception a
// call raises (ECancelled, say) stops the pieces not yet begun, and is raised here once every thread
// has finished. With one core, or one piece, everything runs on the calling thread.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// The threads ParallelFor uses: the machine's cores, or VORLAN_THREADS when it is set to a number from 1
// to 256 (1 runs everything on the calling thread).
unsigned ParallelThreads();

}  // namespace vorlan

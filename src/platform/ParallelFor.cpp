/*
 * Spreads independent calls over threads. ParallelThreads picks how many threads to use.
 * ParallelFor hands out indices from a shared atomic counter to the helper threads and the calling
 * thread alike. It stops handing out new indices after the first exception and rethrows that
 * exception once every helper has joined.
 */
#include "platform/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vorlan {

unsigned ParallelThreads() {
  if (const char* text = std::getenv("VORLAN_THREADS"); text && *text) {
    unsigned wanted = 0;
    const char* end = text + std::strlen(text);
    const auto [at, ec] = std::from_chars(text, end, wanted);
    // Text such as "8x" or "0" fails these checks, so the core count is used instead.
    if (ec == std::errc() && at == end && wanted >= 1 && wanted <= 256) return wanted;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
  // There are never more threads than pieces: a count of 3 on 8 cores runs three threads, and a
  // count of 0 runs nothing.
  const std::size_t threads = std::min<std::size_t>(ParallelThreads(), count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto run = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      // Each index goes to exactly one thread, and drawing an index past count tells that thread
      // to stop.
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(errorLock);
        if (!error) error = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one share the pieces.
  }
  run();
  for (std::thread& helper : helpers) helper.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace vorlan

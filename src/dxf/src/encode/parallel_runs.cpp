/*
 * Shares numbered runs between the calling thread and its helpers through one atomic counter,
 * keeps the first exception, and rethrows it only after all helpers are joined, since they use
 * this call's local variables.
 */
#include "encode/parallel_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaro::dxfenc {

unsigned writerThreads(unsigned requested) {
  if (requested > 0) return requested;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void forEachRun(size_t runs, unsigned threads, const std::function<void(size_t run)>& work) {
  // The caller counts as one thread: 8 threads and 3 runs give 2 helpers. With 0 runs nothing is
  // subtracted, so the unsigned result stays 0.
  const size_t helpers = std::min<size_t>(std::max(threads, 1u), runs) - (runs > 0 ? 1 : 0);
  if (helpers == 0) {
    for (size_t r = 0; r < runs; ++r) work(r);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  auto loop = [&] {
    for (size_t r; !failed.load(std::memory_order_relaxed) && (r = next.fetch_add(1)) < runs;) {
      try {
        work(r);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  try {
    for (size_t t = 0; t < helpers; ++t) pool.emplace_back(loop);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running share the work.
  }
  // Even with no helper started, this call alone works through the runs.
  loop();
  for (std::thread& t : pool) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tessaro::dxfenc

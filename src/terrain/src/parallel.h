// Work shared among threads: items taken in turn from a counter, so uneven items balance.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro::terrain {

inline unsigned workerCount(unsigned wanted) {
  if (wanted > 0) return wanted;
  return std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
}

// Calls fn(i) for every i in [0, n) on up to `threads` threads (0: the machine's cores);
// rethrows the first exception a call threw.
template <class F>
void parallelFor(std::size_t n, unsigned threads, F&& fn) {
  const unsigned count = static_cast<unsigned>(std::min<std::size_t>(workerCount(threads), n));
  if (count <= 1) {
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr error;
  std::mutex m;
  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= n) return;
      try {
        fn(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!error) error = std::current_exception();
        next = n;
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (auto& th : pool) th.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tessaro::terrain

/*
 * Runs callbacks in order of due time, on a clock moved by hand or on the steady clock. Both
 * schedulers key `timers_` by due time and id, so the first entry is the next to run and ties go
 * by age. `due_` leads from an id back to that key for cancel(), so the two maps must change
 * together.
 */
#include "tessaro/base/scheduler.h"

#include <chrono>

namespace tessaro {

Scheduler::TimerId ManualScheduler::after(double ms, std::function<void()> fn) {
  const TimerId id = next_++;
  const double due = now_ + (ms > 0 ? ms : 0);
  timers_.emplace(std::make_pair(due, id), std::move(fn));
  due_.emplace(id, due);
  return id;
}

void ManualScheduler::cancel(TimerId id) {
  auto it = due_.find(id);
  if (it == due_.end()) return;
  timers_.erase({it->second, id});
  due_.erase(it);
}

void ManualScheduler::advance(double ms) {
  const double target = now_ + (ms > 0 ? ms : 0);
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    // Removed from both maps before it runs, so the callback may freely set or cancel timers, even
    // its own.
    auto node = timers_.extract(timers_.begin());
    due_.erase(node.key().second);
    if (node.key().first > now_) now_ = node.key().first;
    node.mapped()();
  }
  now_ = target;
}

double LoopScheduler::now() const {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Scheduler::TimerId LoopScheduler::after(double ms, std::function<void()> fn) {
  const TimerId id = next_++;
  const double due = now() + (ms > 0 ? ms : 0);
  timers_.emplace(std::make_pair(due, id), std::move(fn));
  due_.emplace(id, due);
  return id;
}

void LoopScheduler::cancel(TimerId id) {
  auto it = due_.find(id);
  if (it == due_.end()) return;
  timers_.erase({it->second, id});
  due_.erase(it);
}

double LoopScheduler::runDue() {
  // Read once, so callbacks that keep setting new timers cannot hold the loop here as time passes.
  const double t = now();
  while (!timers_.empty() && timers_.begin()->first.first <= t) {
    auto node = timers_.extract(timers_.begin());
    due_.erase(node.key().second);
    node.mapped()();
  }
  if (timers_.empty()) return -1;
  const double wait = timers_.begin()->first.first - now();
  return wait > 0 ? wait : 0;
}

}  // namespace tessaro

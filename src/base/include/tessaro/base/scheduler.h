// The one source of time and "later" for the program.
//
// The desktop binds it to Qt's event loop; tests use ManualScheduler and move its clock by
// hand, so that time-dependent behaviour is tested without sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace tessaro {

class Scheduler {
 public:
  using TimerId = std::uint64_t;
  virtual ~Scheduler() = default;

  // Milliseconds on a monotonic clock.
  virtual double now() const = 0;
  // Runs `fn` once after `ms` milliseconds (0 = as soon as the loop is free).
  virtual TimerId after(double ms, std::function<void()> fn) = 0;
  // Cancels a timer that has not run yet; unknown ids are ignored.
  virtual void cancel(TimerId id) = 0;
  void post(std::function<void()> fn) { after(0, std::move(fn)); }
};

// A clock that moves only when told. Timers due at the same time run in the order they
// were set.
class ManualScheduler final : public Scheduler {
 public:
  double now() const override { return now_; }
  TimerId after(double ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  // Moves the clock forward by `ms`, running every timer that falls due on the way (also
  // timers set by timers, when they fall due within the step).
  void advance(double ms);
  // Runs everything due now, including work posted while running.
  void runDue() { advance(0); }
  std::size_t pending() const { return timers_.size(); }

 private:
  double now_ = 0;
  TimerId next_ = 1;
  std::map<std::pair<double, TimerId>, std::function<void()>> timers_;
  std::map<TimerId, double> due_;
};

// A plain scheduler on the system's steady clock, serviced by calling runDue() from a loop
// (batch mode).
class LoopScheduler final : public Scheduler {
 public:
  double now() const override;
  TimerId after(double ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  // Runs every timer due now; returns the milliseconds until the next one (-1 when none).
  double runDue();
  std::size_t pending() const { return timers_.size(); }

 private:
  TimerId next_ = 1;
  std::map<std::pair<double, TimerId>, std::function<void()>> timers_;
  std::map<TimerId, double> due_;
};

}  // namespace tessaro

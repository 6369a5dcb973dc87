// A result that arrives later: the solid engine's replies.
//
// A Pending<T> is settled once, with a value or an exception. Callers chain work with
// then(), or co_await it inside a command coroutine (the coroutine resumes on the thread
// that settles it, the interface thread).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaro {

template <typename T>
class Pending {
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::function<void()>> waiters;
    bool settled = false;
  };

 public:
  Pending() : state_(std::make_shared<State>()) {}

  bool ready() const { return state_->settled; }
  bool failed() const { return state_->settled && state_->error; }
  // The value; rethrows the failure. Only when ready().
  const T& get() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }
  std::exception_ptr error() const { return state_->error; }

  // Runs `fn` once when settled (at once when already settled).
  void onSettled(std::function<void()> fn) const {
    if (state_->settled)
      fn();
    else
      state_->waiters.push_back(std::move(fn));
  }

  // A Pending of fn(value); failures pass through, and an exception thrown by fn fails it.
  template <typename Fn>
  auto then(Fn fn) const -> Pending<std::invoke_result_t<Fn, const T&>> {
    using R = std::invoke_result_t<Fn, const T&>;
    Pending<R> next;
    Pending self = *this;
    onSettled([self, next, fn = std::move(fn)]() mutable {
      if (self.state_->error) return next.reject(self.state_->error);
      try {
        next.resolve(fn(*self.state_->value));
      } catch (...) {
        next.reject(std::current_exception());
      }
    });
    return next;
  }

  // Producer side.
  void resolve(T value) const {
    if (state_->settled) return;
    state_->value = std::move(value);
    settle();
  }
  void reject(std::exception_ptr error) const {
    if (state_->settled) return;
    state_->error = std::move(error);
    settle();
  }

  // Awaitable.
  bool await_ready() const { return ready(); }
  void await_suspend(std::coroutine_handle<> h) const { onSettled([h] { h.resume(); }); }
  T await_resume() const { return get(); }

 private:
  template <typename>
  friend class Pending;

  void settle() const {
    state_->settled = true;
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    for (auto& w : waiters) w();
  }

  std::shared_ptr<State> state_;
};

}  // namespace tessaro

// Coroutine tasks for commands and other work that waits for the user or for time.
//
// A Task starts when it is awaited (or started with start()) and resumes its awaiter when
// it finishes, handing over its value or rethrowing its error at the awaiting point:
//
//   Task<double> askRadius(CommandContext& ctx) {
//     auto r = co_await ctx.getDistance("Precise radio");
//     co_return r.hasValue() ? r.value() : 1.0;
//   }
//
// A Completion<T> is a value that arrives later: whoever holds it settles it with resolve()
// or reject(), and the coroutine awaiting it resumes at once, on the caller's stack. Input
// requests and background results are Completions; everything runs on the interface thread.
//
// GCC 12 mishandles some temporaries built inside the operand of a co_await: a lambda that
// owns strings may be freed twice, and a braced list ({LineOption::Close}) fails to compile
// ("array used as initializer"). Name such values first, then await:
//
//   PointOptions<LineOption> opts{.keywords = {LineOption::Close}};
//   auto p = co_await ctx.getPoint("Precise punto siguiente o", opts);
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessaro {

template <class T = void>
class Task;

namespace task_detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  std::function<void()> onDone;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      // A started task: tell the owner. The frame is suspended here, so the owner may
      // destroy it from the callback; nothing below touches the frame.
      auto done = std::move(p.onDone);
      if (done) done();
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace task_detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return bool(h_); }
  bool done() const { return h_ && h_.done(); }

  // Runs the task up to its first suspension; `onDone` is called once it has finished
  // (possibly before start() returns). The Task object must outlive the run.
  void start(std::function<void()> onDone = {}) {
    h_.promise().onDone = std::move(onDone);
    h_.resume();
  }
  // The error a finished task ended with, or null.
  std::exception_ptr error() const { return h_ ? h_.promise().error : nullptr; }
  // The value of a finished task; rethrows its error.
  T result() { return h_.promise().take(); }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle h;
      bool await_ready() noexcept { return !h || h.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        h.promise().continuation = awaiting;
        return h;
      }
      T await_resume() { return h.promise().take(); }
    };
    return Awaiter{h_};
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace task_detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

template <class T>
struct CompletionState {
  std::optional<T> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  bool settled = false;
};
template <>
struct CompletionState<void> {
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  bool settled = false;
};
}  // namespace task_detail

// A result that arrives later. Copies share one state; the first resolve() or reject()
// wins and later ones are ignored. At most one coroutine awaits it at a time.
template <class T = void>
class Completion {
  using State = task_detail::CompletionState<T>;

 public:
  Completion() : s_(std::make_shared<State>()) {}

  bool settled() const { return s_->settled; }

  template <class U = T>
  requires(!std::is_void_v<U>) void resolve(U&& v) {
    if (s_->settled) return;
    s_->value.emplace(std::forward<U>(v));
    settle();
  }
  void resolve() requires std::is_void_v<T> {
    if (s_->settled) return;
    settle();
  }
  void reject(std::exception_ptr e) {
    if (s_->settled) return;
    s_->error = std::move(e);
    settle();
  }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<State> s;
      std::coroutine_handle<> self;
      Awaiter(std::shared_ptr<State> st) : s(std::move(st)) {}
      Awaiter(const Awaiter&) = delete;
      // A coroutine destroyed while it waits stops waiting.
      ~Awaiter() {
        if (self && s->waiter == self) s->waiter = {};
      }
      bool await_ready() noexcept { return s->settled; }
      void await_suspend(std::coroutine_handle<> h) noexcept { s->waiter = self = h; }
      T await_resume() {
        if (s->error) std::rethrow_exception(s->error);
        if constexpr (!std::is_void_v<T>) return std::move(*s->value);
      }
    };
    return Awaiter{s_};
  }

 private:
  void settle() {
    s_->settled = true;
    auto keep = s_;  // the resumed coroutine may drop the last other copy
    if (auto w = std::exchange(keep->waiter, {})) w.resume();
  }
  std::shared_ptr<State> s_;
};

}  // namespace tessaro

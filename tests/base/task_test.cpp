/*
 * Settles completions by hand to drive coroutines through waiting, resuming, failing and being
 * destroyed. A task does nothing until start(), then runs to its first unsettled wait; resolve()
 * or reject() resumes it on the spot, so results can be checked on the next line. Errors travel
 * through nested tasks to the owner, who reads them with result() or error().
 */
#include "tessaro/base/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tessaro/base/errors.h"

namespace tessaro {
namespace {

Task<int> twice(Completion<int> c) {
  int v = co_await c;
  co_return v * 2;
}

// out is held by reference across the waits, so it must outlive the task.
Task<void> collect(Completion<int> a, Completion<int> b, std::vector<int>& out) {
  out.push_back(co_await twice(a));
  out.push_back(co_await twice(b));
}

TEST(Task, RunsUntilItsFirstWaitAndResumesWhenTheValueArrives) {
  Completion<int> a, b;
  std::vector<int> out;
  bool finished = false;
  auto task = collect(a, b, out);
  EXPECT_TRUE(out.empty());  // lazy: nothing runs before start
  task.start([&] { finished = true; });
  EXPECT_FALSE(task.done());
  a.resolve(3);
  EXPECT_EQ(out, std::vector<int>{6});
  b.resolve(5);
  EXPECT_EQ(out, (std::vector<int>{6, 10}));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(task.done());
  EXPECT_EQ(task.error(), nullptr);
}

TEST(Task, AlreadySettledCompletionDoesNotSuspendAndOnlyTheFirstSettlementCounts) {
  Completion<int> c;
  c.resolve(4);
  c.resolve(9);
  c.reject(std::make_exception_ptr(std::runtime_error("late")));
  auto task = twice(c);
  task.start();
  ASSERT_TRUE(task.done());
  EXPECT_EQ(task.result(), 8);
}

Task<std::string> catches(Completion<int> c) {
  try {
    co_await c;
  } catch (const CancelError& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "not cancelled";
}

Task<void> fails() {
  throw std::logic_error("boom");
  // Not reached, but it makes this function a coroutine: the exception is stored in the task and
  // appears at co_await instead of at the call.
  co_return;
}

Task<void> awaitsFailing(bool& after) {
  co_await fails();
  after = true;
}

TEST(Task, ErrorsReachTheAwaitingPointAndTheOwner) {
  Completion<int> c;
  auto task = catches(c);
  task.start();
  c.reject(std::make_exception_ptr(CancelError()));
  EXPECT_EQ(task.result(), "caught *Cancelar*");

  bool after = false;
  auto outer = awaitsFailing(after);
  outer.start();
  ASSERT_TRUE(outer.done());
  EXPECT_FALSE(after);
  EXPECT_THROW(outer.result(), std::logic_error);
  EXPECT_FALSE(isCancellation(outer.error()));
}

TEST(Task, OwnerMayDestroyTheTaskFromItsCompletionCallback) {
  Completion<void> c;
  // The lambda object is gone after this statement, so c is a parameter, kept in the coroutine
  // frame, and not a capture.
  auto task = std::make_unique<Task<int>>([](Completion<void> c) -> Task<int> {
    co_await c;
    co_return 1;
  }(c));
  int seen = 0;
  task->start([&] {
    seen = task->result();
    // This destroys the task while its own callback is running, so the task must not be touched
    // once the callback returns.
    task.reset();
  });
  c.resolve();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(task, nullptr);
}

TEST(Task, DestroyingASuspendedTaskReleasesItsFrame) {
  Completion<int> c;
  {
    auto task = twice(c);
    task.start();
  }
  c.resolve(1);  // nobody waits any more: nothing is resumed
  SUCCEED();
}

// Shares only the Cancellation base with the library's error, which shows that the mark decides
// and not the concrete type.
struct Marked : std::runtime_error, Cancellation {
  Marked() : std::runtime_error("stopped") {}
};

TEST(Errors, CancellationIsRecognisedByItsMark) {
  EXPECT_TRUE(isCancellation(std::make_exception_ptr(CancelError())));
  EXPECT_TRUE(isCancellation(std::make_exception_ptr(Marked())));
  EXPECT_FALSE(isCancellation(std::make_exception_ptr(std::runtime_error("x"))));
  EXPECT_FALSE(isCancellation(nullptr));
  EXPECT_STREQ(CancelError().what(), "*Cancelar*");
}

}  // namespace
}  // namespace tessaro

/*
 * Moves a clock by hand with advance() and checks which timers run, in what order and at what
 * time.
 */
#include "tessaro/base/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

TEST(ManualScheduler, RunsTimersInDueOrderAndSameTimeInSetOrder) {
  ManualScheduler s;
  std::vector<int> order;
  s.after(20, [&] { order.push_back(3); });
  s.after(10, [&] { order.push_back(1); });
  s.after(10, [&] { order.push_back(2); });
  s.advance(15);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(s.now(), 15);
  // This ends exactly at 20, so a timer due at the end of a step runs in it.
  s.advance(5);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ManualScheduler, TimersSetByTimersRunWhenDueWithinTheStep) {
  ManualScheduler s;
  int fired = 0;
  double firedAt = -1;
  s.after(10, [&] {
    // The delay counts from 10, when the outer timer ran, not from the step's end at 25.
    s.after(10, [&] { ++fired; firedAt = s.now(); });
  });
  s.advance(25);
  EXPECT_EQ(fired, 1);
  EXPECT_DOUBLE_EQ(firedAt, 20);
}

TEST(ManualScheduler, CancelledTimerNeverRuns) {
  ManualScheduler s;
  bool ran = false;
  auto id = s.after(5, [&] { ran = true; });
  s.cancel(id);
  s.cancel(id);
  s.advance(10);
  EXPECT_FALSE(ran);
  EXPECT_EQ(s.pending(), 0u);
}

}  // namespace
}  // namespace tessaro

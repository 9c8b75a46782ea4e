/*
 * Drives timers by hand: no real time has to pass, because callbacks run as advance() moves the
 * clock the timer source was built on. Each test starts timers, steps the clock to one side of a
 * deadline and then onto it, and compares what fired with what is still pending.
 */
#include <gtest/gtest.h>

#include "support/manual_time.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono_literals;

TEST(ManualTimerSourceTest, FiresDueTimersInDeadlineOrderAndHonoursCancellation) {
  ManualClock clock;
  ManualTimerSource timers(clock);
  std::vector<std::string> fired;
  auto late = timers.start(300ms, [&] { fired.push_back("late"); });
  auto early = timers.start(100ms, [&] { fired.push_back("early"); });
  auto cancelled = timers.start(200ms, [&] { fired.push_back("cancelled"); });
  cancelled.reset();
  std::unique_ptr<PendingTimer> chained;
  // Started inside a callback at 150 ms, the inner delay is due at 150 + 100 = 250, so the single
  // advance to 299 must reach it too. If the clock already read 299 when the callback ran, it
  // would be due at 399.
  auto starter = timers.start(150ms, [&] { chained = timers.start(100ms, [&] { fired.push_back("chained"); }); });

  const auto start = clock.nowMs();
  timers.advance(299ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "chained"}));
  EXPECT_TRUE(late->isActive());
  EXPECT_FALSE(early->isActive());
  timers.advance(1ms);
  EXPECT_EQ(fired.back(), "late");
  EXPECT_EQ(clock.nowMs() - start, 300);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(ManualTimerSourceTest, ATimerMayDropItsOwnHandleWhileFiring) {
  ManualClock clock;
  ManualTimerSource timers(clock);
  int count = 0;
  std::unique_ptr<PendingTimer> self;
  // Captured by reference, since the handle is assigned only after the closure exists.
  self = timers.start(10ms, [&] {
    ++count;
    self.reset();
  });
  timers.advance(20ms);
  EXPECT_EQ(count, 1);
}

// The reusable timer every source gets: arming it again moves its one
// pending delay, stopping it drops the delay, and it may be destroyed by
// its own callback.
TEST(ManualTimerSourceTest, AReusableTimerKeepsOnePendingDelay) {
  ManualClock clock;
  ManualTimerSource timers(clock);
  int fired = 0;
  auto timer = timers.reusable([&] { ++fired; });
  EXPECT_FALSE(timer->isActive());
  // Each start replaces the deadline: 100, then 160, then 220, while the clock stops at 60, 120
  // and 180. The last 40 ms lands exactly on 220.
  for (int i = 0; i < 3; ++i) {
    timer->start(100ms);
    timers.advance(60ms);
  }
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(timers.pendingCount(), 1u);
  timers.advance(40ms);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isActive());

  timer->start(10ms);
  timer->stop();
  EXPECT_EQ(timers.pendingCount(), 0u);
  timers.advance(20ms);
  EXPECT_EQ(fired, 1);

  std::unique_ptr<ReusableTimer> self;
  self = timers.reusable([&] { self.reset(); });
  self->start(10ms);
  timers.advance(10ms);
  EXPECT_EQ(self, nullptr);
}

}  // namespace
}  // namespace vellumo::testing

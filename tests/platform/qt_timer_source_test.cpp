#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "platform/timer_source.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or a generous limit passes.
template <typename Pred>
bool spinUntil(Pred done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Counts the timer events the event loop delivers to any object.
class TimerEventCount final : public QObject {
 public:
  TimerEventCount() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++count;
    return false;
  }
};

TEST(QtTimerSourceTest, FiresOnceAndCancelsWhenTheHandleGoes) {
  int fired = 0;
  int cancelledFired = 0;
  auto handle = QtTimerSource::instance().start(1ms, [&] { ++fired; });
  QtTimerSource::instance().start(1ms, [&] { ++cancelledFired; }).reset();
  ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
  EXPECT_FALSE(handle->isActive());
  QCoreApplication::processEvents();
  EXPECT_EQ(cancelledFired, 0);

  std::unique_ptr<PendingTimer> self;
  self = QtTimerSource::instance().start(1ms, [&] { self.reset(); });
  EXPECT_TRUE(spinUntil([&] { return self == nullptr; }));
}

// A delay of zero runs with the posted events, in the order posted (before
// the repaint they ask for), not after them as a timer would; a dropped
// one never runs, and one may drop itself.
TEST(QtTimerSourceTest, AZeroDelayRunsWithThePostedEventsInTheirOrder) {
  auto& timers = QtTimerSource::instance();
  std::vector<std::string> order;
  auto first = timers.start(0ms, [&] { order.push_back("zero delay"); });
  QObject context;
  QMetaObject::invokeMethod(&context, [&] { order.push_back("posted after it"); }, Qt::QueuedConnection);
  timers.start(0ms, [&] { order.push_back("dropped"); }).reset();
  std::unique_ptr<PendingTimer> self;
  self = timers.start(0ms, [&] {
    order.push_back("drops itself");
    self.reset();
  });
  EXPECT_TRUE(first->isActive());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"zero delay", "posted after it", "drops itself"}));
  EXPECT_FALSE(first->isActive());
  EXPECT_EQ(self, nullptr);
}

// A cancelled delay, a stopped reusable timer and a reusable timer armed
// again: each runs out before the last delay, and only that delay and the
// re-armed timer's last start wake the event loop.
TEST(QtTimerSourceTest, ACancelledOrStoppedDelayNeverRunsAndWakesNothing) {
  auto& timers = QtTimerSource::instance();
  int cancelled = 0, stopped = 0, rearmed = 0, last = 0;
  std::unique_ptr<ReusableTimer> stoppedTimer = timers.reusable([&] { ++stopped; });
  std::unique_ptr<ReusableTimer> rearmedTimer = timers.reusable([&] { ++rearmed; });
  EXPECT_FALSE(stoppedTimer->isActive());
  TimerEventCount events;
  timers.start(1ms, [&] { ++cancelled; }).reset();
  stoppedTimer->start(1ms);
  stoppedTimer->stop();
  EXPECT_FALSE(stoppedTimer->isActive());
  for (int i = 0; i < 5; ++i) rearmedTimer->start(2ms);
  EXPECT_TRUE(rearmedTimer->isActive());
  auto lastDelay = timers.start(30ms, [&] { ++last; });
  ASSERT_TRUE(spinUntil([&] { return last == 1; }));
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(rearmed, 1);
  EXPECT_FALSE(rearmedTimer->isActive());
  EXPECT_EQ(events.count, 2);
}

// A reusable timer runs again each time it is armed, and its callback may
// destroy it.
TEST(QtTimerSourceTest, AReusableTimerRunsEachTimeItIsArmed) {
  auto& timers = QtTimerSource::instance();
  int fired = 0;
  auto timer = timers.reusable([&] { ++fired; });
  for (int round = 1; round <= 3; ++round) {
    timer->start(1ms);
    ASSERT_TRUE(spinUntil([&] { return fired == round; }));
    EXPECT_FALSE(timer->isActive());
  }

  std::unique_ptr<ReusableTimer> self;
  self = timers.reusable([&] { self.reset(); });
  self->start(1ms);
  EXPECT_TRUE(spinUntil([&] { return self == nullptr; }));
}

}  // namespace
}  // namespace vellumo

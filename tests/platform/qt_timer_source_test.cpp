#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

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

}  // namespace
}  // namespace vellumo

/*
 * Starts a coroutine that nobody awaits and checks that its late exception reaches the global
 * hook, along with the area name given at the start.
 */
#include "platform/detached_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcorotimer.h>

namespace vellumo {
namespace {

// The flag is set before the first suspension, while the throw comes after it, when startDetached
// has already returned.
QCoro::Task<void> failLater(bool& started) {
  started = true;
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  throw std::runtime_error("late failure");
}

TEST(DetachedTaskTest, AFailureIsHandedToTheHookInsteadOfEscaping) {
  std::string area;
  std::string message;
  setUncaughtErrorHook([&](const std::string& a, std::exception_ptr error) {
    area = a;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = e.what();
    }
  });
  bool started = false;
  startDetached(failLater(started), "platform");
  EXPECT_TRUE(started);
  QElapsedTimer elapsed;
  elapsed.start();
  while (message.empty() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(area, "platform");
  EXPECT_EQ(message, "late failure");
  // The hook refers to locals of this test, so it must be cleared before they go.
  setUncaughtErrorHook({});
}

}  // namespace
}  // namespace vellumo

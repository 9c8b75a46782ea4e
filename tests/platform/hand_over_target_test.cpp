/*
 * Posts work from other threads to an object on the main thread, where the event loop runs it. The
 * tests cover order per sender, work dropped with its target, event filters that look first, and
 * the target's ordinary Qt events.
 */
#include "platform/hand_over_target.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace vellumo {
namespace {

// Gives up after five seconds without failing, so callers check the result themselves.
void runEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(HandOverTargetTest, WorkFromOtherThreadsRunsOnceEachOnTheTargetsThreadInEachSendersOrder) {
  HandOverTarget target;
  constexpr int kSenders = 4;
  constexpr int kPerSender = 50;
  // Written by the receiving thread only.
  std::vector<std::vector<int>> seen(kSenders);
  bool offThread = false;
  std::vector<std::thread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([&target, &seen, &offThread, sender] {
      for (int i = 0; i < kPerSender; ++i) {
        // Written before the hand-over, read after it.
        auto value = std::make_shared<int>(i);
        target.post([&seen, &offThread, sender, value] {
          if (QThread::currentThread() != QCoreApplication::instance()->thread()) offThread = true;
          seen[std::size_t(sender)].push_back(*value);
        });
      }
    });
  }
  // No events run before this point, so all 200 pieces of work are queued when the first one runs.
  for (auto& sender : senders) sender.join();
  runEventsUntil([&] {
    for (const auto& list : seen)
      if (list.size() < std::size_t(kPerSender)) return false;
    return true;
  });
  // One more pass gives work delivered twice the chance to show up as a list that is too long.
  QCoreApplication::processEvents();
  EXPECT_FALSE(offThread);
  std::vector<int> expected(kPerSender);
  for (int i = 0; i < kPerSender; ++i) expected[std::size_t(i)] = i;
  for (const auto& list : seen) EXPECT_EQ(list, expected);
}

TEST(HandOverTargetTest, WorkStillQueuedWhenTheTargetGoesIsDroppedAndReleased) {
  auto held = std::make_shared<int>(7);
  bool ran = false;
  {
    HandOverTarget target;
    std::thread sender([&] { target.post([held, &ran] { ran = *held == 7; }); });
    sender.join();
    // One count is held here and one by the queued work. The sender's own lambda captured by
    // reference and adds none.
    EXPECT_EQ(held.use_count(), 2);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
  EXPECT_EQ(held.use_count(), 1);
}

// Looks at every event of the application before its receiver does, as the
// kits' input filters do.
class EveryEventFilter : public QObject {
 public:
  explicit EveryEventFilter(const QObject* watchedTarget) : target(watchedTarget) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target && event->type() != QEvent::None) ++seen;
    // Returning false lets the event go on to its receiver.
    return false;
  }
  const QObject* target;
  int seen = 0;
};

TEST(HandOverTargetTest, ApplicationFiltersThatReadEachEventFirstStillGetWholeWork) {
  HandOverTarget target;
  EveryEventFilter filter(&target);
  // Installed on the application, the filter sees events before the target does.
  QCoreApplication::instance()->installEventFilter(&filter);
  constexpr int kPosts = 200;
  int ran = 0;
  std::thread sender([&] {
    for (int i = 0; i < kPosts; ++i) {
      auto value = std::make_shared<int>(i);
      target.post([&ran, value] { ran += *value >= 0 ? 1 : 0; });
    }
  });
  // Unlike in the first test, the sender is still posting while events are handled.
  runEventsUntil([&] { return ran == kPosts; });
  sender.join();
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(&filter);
  EXPECT_EQ(ran, kPosts);
  // Other events for the target are counted too, so this is a lower bound.
  EXPECT_GE(filter.seen, kPosts);
}

// A queued call reaches the object as an event that QObject itself handles, so the target has to
// pass on events that aren't its own.
TEST(HandOverTargetTest, ItsOwnOtherEventsKeepTheirUsualHandling) {
  HandOverTarget target;
  bool called = false;
  QMetaObject::invokeMethod(&target, [&] { called = true; }, Qt::QueuedConnection);
  runEventsUntil([&] { return called; });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace vellumo

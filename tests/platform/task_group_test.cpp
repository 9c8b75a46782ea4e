#include "platform/task_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/manual_gate.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::ManualGate;

// A background task that holds a collaborator (as a use case's frame holds
// its stores) until its gate opens, or fails then.
QCoro::Task<void> holding(std::shared_ptr<int> collaborator, ManualGate<bool>& gate) {
  auto waiting = gate.wait();
  const bool fail = co_await std::move(waiting);
  if (fail) throw std::runtime_error("the step broke");
  ++*collaborator;
}

// Follows settled() without an event loop: the group resumes its waiters
// as its last task ends.
struct SettledWatch {
  bool settled = false;
  QCoro::Task<void> watching;
  explicit SettledWatch(const TaskGroup& group) : watching(watch(group, settled)) {}
  static QCoro::Task<void> watch(TaskGroup group, bool& settled) {
    auto waiting = group.settled();
    co_await std::move(waiting);
    settled = true;
  }
};

TEST(TaskGroupTest, SettlesOnlyOnceEveryTaskHasEndedAndLetGoOfWhatItHeld) {
  struct Case {
    const char* name;
    bool firstFails;
    const char* log;  // none: nothing logged
  };
  for (const Case& c : {Case{"both succeed", false, nullptr}, Case{"the first fails", true, "platform/"}}) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    TaskGroup group;
    ManualGate<bool> first, second;
    auto firstHolds = std::make_shared<int>(0);
    auto secondHolds = std::make_shared<int>(0);
    group.start(holding(firstHolds, first), "first");
    group.start(holding(secondHolds, second), "second");
    const std::weak_ptr<int> firstHeld = firstHolds, secondHeld = secondHolds;
    firstHolds.reset();
    secondHolds.reset();
    SettledWatch watch(group);
    EXPECT_EQ(group.running(), 2u);

    first.open(c.firstFails);
    EXPECT_FALSE(watch.settled);
    EXPECT_TRUE(firstHeld.expired());
    EXPECT_EQ(group.running(), 1u);

    second.open(false);
    EXPECT_TRUE(watch.settled);
    EXPECT_TRUE(secondHeld.expired());
    EXPECT_EQ(group.running(), 0u);
    if (c.log) {
      ASSERT_EQ(log.entries().size(), 1u);
      EXPECT_EQ(log.entries()[0], c.log);
    } else {
      EXPECT_TRUE(log.entries().empty());
    }
  }
}

TEST(TaskGroupTest, AnIdleGroupIsSettledAtOnceAndATaskStartedWhileWaitingIsWaitedForToo) {
  TaskGroup group;
  SettledWatch idle(group);
  EXPECT_TRUE(idle.settled);

  ManualGate<bool> first, later;
  auto held = std::make_shared<int>(0);
  group.start(holding(held, first), "first");
  SettledWatch watch(group);
  // A copy of the group is the same group: what it starts counts too.
  const TaskGroup copy = group;
  copy.start(holding(held, later), "later");
  first.open(false);
  EXPECT_FALSE(watch.settled);
  later.open(false);
  EXPECT_TRUE(watch.settled);
  EXPECT_EQ(*held, 2);
}

}  // namespace
}  // namespace vellumo

/*
 * Tests the scope that ties coroutines and callbacks to their owner's lifetime. An await made
 * through the scope passes on the result or failure while the scope lives, and throws ScopeEnded
 * on resuming once it has ended, so code after the await never touches a dead owner. Hand-opened
 * gates hold each coroutine at its await, letting a test end the scope first and resume
 * afterwards.
 */
#include "platform/task_scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/manual_gate.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::ManualGate;

// An owner in the shape every holder has: a member the coroutine writes
// after its await, and the scope as the last member.
struct Owner {
  ManualGate<int>& gate;
  // Points outside the owner, so the test can still read it after the owner is destroyed.
  int* resumedWith;
  int value = 0;
  // Members are destroyed in reverse order, so as the last one the scope ends before the other
  // members go.
  TaskScope scope;

  QCoro::Task<void> load() {
    value = co_await scope.await([&] { return gate.wait(); });
    *resumedWith = value;  // must never run for a destroyed owner
  }
};

TEST(TaskScopeTest, AnAwaitResumesIntoALiveOwnerAndNeverIntoADestroyedOne) {
  struct Case {
    const char* name;
    bool destroyFirst;
    int expected;
  };
  for (const Case& c : {Case{"alive", false, 7}, Case{"destroyed while pending", true, -1}}) {
    SCOPED_TRACE(c.name);
    ManualGate<int> gate;
    int resumedWith = -1;
    std::unique_ptr<Owner> owner(new Owner{gate, &resumedWith});
    bool ended = false;
    bool finished = false;
    // The wrapper notes how load() ended and rethrows ScopeEnded, so the scope's own handling of a
    // started task still sees it.
    owner->scope.start(
        [](QCoro::Task<void> task, bool& endedFlag, bool& finishedFlag) -> QCoro::Task<void> {
          try {
            co_await std::move(task);
            finishedFlag = true;
          } catch (const ScopeEnded&) {
            endedFlag = true;
            throw;
          }
        }(owner->load(), ended, finished),
        "test");
    // The task runs as soon as it is created and is now suspended at the gate; otherwise
    // destroying the owner would not test a pending await.
    ASSERT_EQ(gate.waiting(), 1u);
    if (c.destroyFirst) owner.reset();
    gate.open(7);
    EXPECT_EQ(resumedWith, c.expected);
    EXPECT_EQ(ended, c.destroyFirst);
    EXPECT_EQ(finished, !c.destroyFirst);
  }
}

TEST(TaskScopeTest, ResultsAndFailuresPassThroughALiveScope) {
  struct Case {
    const char* name;
    bool fail;
    std::string got;
    std::string error;
  };
  for (const Case& c : {Case{"result", false, "text", ""}, Case{"failure", true, "", "read failed"}}) {
    SCOPED_TRACE(c.name);
    TaskScope scope;
    ManualGate<std::string> gate;
    std::string got;
    std::string error;
    // A named closure: the coroutine reads its captures after resuming.
    auto read = [&]() -> QCoro::Task<void> {
      try {
        got = co_await scope.await([&] { return gate.wait(); });
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
    };
    auto task = read();
    if (c.fail) {
      // The failure is raised at the gate and must come out of scope.await with its type and
      // message intact.
      gate.fail(std::make_exception_ptr(std::runtime_error("read failed")));
    } else {
      gate.open("text");
    }
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(error, c.error);
  }
}

TEST(TaskScopeTest, AFailureAfterTheScopeEndedIsEndedNotTheFailure) {
  ManualGate<int> gate;
  auto scope = std::make_unique<TaskScope>();
  bool sawEnded = false;
  bool sawFailure = false;
  auto read = [&]() -> QCoro::Task<void> {
    try {
      co_await scope->await([&] { return gate.wait(); });
    } catch (const ScopeEnded&) {
      // This handler stands before the general one so that an ended scope is told apart from the
      // gate's own failure. Although the gate fails with "late", the awaiting code sees only
      // ScopeEnded.
      sawEnded = true;
    } catch (const std::exception&) {
      sawFailure = true;
    }
  };
  auto task = read();
  scope->end();
  gate.fail(std::make_exception_ptr(std::runtime_error("late")));
  EXPECT_TRUE(sawEnded);
  EXPECT_FALSE(sawFailure);
}

TEST(TaskScopeTest, StartedTasksEndQuietlyWhenTheScopeEndsAndLogOtherFailures) {
  testing::LogCapture log;
  ManualGate<int> gate;
  {
    TaskScope scope;
    scope.start([](const TaskScope& s, ManualGate<int>& g) -> QCoro::Task<void> {
      co_await s.await([&] { return g.wait(); });
    }(scope, gate), "quiet_area");
    scope.start([]() -> QCoro::Task<void> {
      throw std::runtime_error("broken");
      // Never reached, but its presence makes the lambda a coroutine, so the exception is stored
      // in the task instead of thrown at the call.
      co_return;
    }(), "loud_area");
  }
  // The first task resumes only now, after its scope has gone, and adds no log entry; the one
  // entry found comes from the task that threw.
  gate.open(1);
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  // Logged as an uncaught failure, like every detached task's.
  EXPECT_EQ(entries.front().substr(0, 9), "platform/");
}

TEST(TaskScopeTest, BoundCallbacksStopWithTheScope) {
  int calls = 0;
  std::function<void(int)> callback;
  {
    TaskScope scope;
    callback = scope.bind([&](int by) { calls += by; });
    callback(2);
  }
  // The bound wrapper outlives its scope and then does nothing: calls stays at 2 instead of
  // becoming 7.
  callback(5);
  EXPECT_EQ(calls, 2);

  TaskScope ended;
  // A token taken earlier sees a later end(), and a default-made token belongs to no scope and is
  // never alive.
  const LifetimeToken token = ended.token();
  EXPECT_TRUE(token.alive());
  ended.end();
  EXPECT_FALSE(token.alive());
  EXPECT_FALSE(LifetimeToken().alive());
}

// Values the awaited task takes by value: each must be destroyed exactly
// once, which is what breaks when such temporaries sit in a co_await
// expression under GCC 12.
struct Counted {
  // Every constructor adds one and the destructor takes one away, so a leaked copy leaves the
  // count too high and a double destruction too low.
  static inline int live = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& other) : text(other.text) { ++live; }
  Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++live; }
  ~Counted() { --live; }
};

QCoro::Task<std::string> echo(Counted a, Counted b, ManualGate<int>& gate) {
  co_await gate.wait();
  co_return a.text + b.text;
}

TEST(TaskScopeTest, ArgumentsOfTheAwaitedTaskAreDestroyedOnce) {
  ManualGate<int> gate;
  std::string got;
  {
    TaskScope scope;
    const Counted first("a");
    auto read = [&]() -> QCoro::Task<void> {
      // The closure makes the call, so the copy of first and the temporary "b" are created inside
      // it rather than in the co_await expression itself.
      got = co_await scope.await([&] { return echo(first, Counted("b"), gate); });
    };
    auto task = read();
    gate.open(0);
    // Checked while task is still in scope, so both parameters must already be gone once echo has
    // finished, not merely when the task object is destroyed.
    EXPECT_EQ(Counted::live, 1);  // `first` only
  }
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace vellumo

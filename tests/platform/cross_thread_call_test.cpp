/*
 * Runs work on a pool thread and awaits its result on the main thread. The tests follow what
 * crosses over: input and answer, an exception with its type, and home work, which the pool
 * function queues for the awaiting thread. The awaiting coroutine resumes only after that home
 * work has run.
 */
#include "platform/cross_thread_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/await_task.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// A failure of a type the awaiter can tell apart from the pool's own.
class ProbeFailure : public std::runtime_error {
 public:
  // The code is extra data that would be lost if the failure arrived as a plain runtime_error.
  explicit ProbeFailure(int failureCode) : std::runtime_error("probe failed"), code(failureCode) {}
  int code;
};

QThread* mainThread() { return QCoreApplication::instance()->thread(); }

TEST(CrossThreadCallTest, WhatEachSideWroteReachesTheOtherWhole) {
  QThreadPool pool;
  for (int round = 0; round < 20; ++round) {
    // Written here before the hand-over, read on the pool thread.
    std::vector<int> input(1000);
    // Holds round to round + 999, so each round has a different sum: round 3 gives 3000 + 499500 =
    // 502500.
    std::iota(input.begin(), input.end(), round);
    struct Answer {
      long long sum = 0;
      std::vector<std::string> words;
      bool onPool = false;
    };
    // The input is captured by value, so the pool thread reads its own copy.
    const Answer answer = awaitTask(runOn(pool, [input] {
      Answer made;
      made.sum = std::accumulate(input.begin(), input.end(), 0LL);
      for (int i = 0; i < 50; ++i) made.words.push_back(std::to_string(input[std::size_t(i)]));
      made.onPool = QThread::currentThread() != mainThread();
      return made;
    }));
    EXPECT_TRUE(answer.onPool);
    EXPECT_EQ(answer.sum, 1000LL * round + 999LL * 1000 / 2);
    ASSERT_EQ(answer.words.size(), 50u);
    EXPECT_EQ(answer.words.back(), std::to_string(round + 49));
  }
}

TEST(CrossThreadCallTest, AFailureOnThePoolReachesTheAwaiterAsThrown) {
  bool threw = false;
  try {
    // The return type is spelled out because a body that only throws would be deduced as void.
    awaitTask(runInBackground([]() -> int { throw ProbeFailure(42); }));
  } catch (const ProbeFailure& failure) {
    threw = true;
    EXPECT_EQ(failure.code, 42);
  }
  EXPECT_TRUE(threw);
}

TEST(CrossThreadCallTest, HomeWorkRunsOnTheAwaitingThreadBeforeTheResume) {
  QThreadPool pool;
  std::vector<std::string> order;
  bool homeOnMain = false;
  CrossThreadCall<int> call([&pool](std::function<void()> runnable) { startOn(pool, std::move(runnable)); },
                            [&](HomeWork& home) {
                              home.push_back([&] {
                                homeOnMain = QThread::currentThread() == mainThread();
                                order.push_back("home");
                              });
                              return 5;
                            });
  // The closure has a name so that its captured references outlive the suspended coroutine.
  auto awaiting = [&]() -> QCoro::Task<int> {
    const int value = co_await call;
    order.push_back("resumed");
    co_return value;
  };
  EXPECT_EQ(awaitTask(awaiting()), 5);
  EXPECT_TRUE(homeOnMain);
  EXPECT_EQ(order, (std::vector<std::string>{"home", "resumed"}));
}

}  // namespace
}  // namespace vellumo

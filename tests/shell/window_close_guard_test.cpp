/*
 * Runs WindowCloseGuard against a fake window and checks how the answers of its guards, and of the
 * confirmation asked after a refusal, decide whether the window closes. Guards are coroutines that
 * add their name to a shared list, so order and number of the questions can be compared as one
 * vector. Two ways in are covered: requestClose, which closes the window itself, and the window's
 * shouldClose hook, which only returns the answer.
 */
#include "shell/window_close_guard.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "fake_main_window.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// The list is captured by reference and must outlive the guard that holds the lambda, while the
// answer and the name are copied into it.
WindowCloseGuard::Guard answering(bool answer, std::vector<std::string>& calls, std::string name) {
  return [answer, &calls, name]() -> QCoro::Task<bool> {
    calls.push_back(name);
    co_return answer;
  };
}

// A confirmation the test answers later, to hold a decision open.
struct PendingAnswer {
  std::optional<bool> answer;
  int asked = 0;
  // Kept here: a timer must not go away inside its own timeout.
  QTimer poll;
  // The lambda works on this object through its pointer, so the object must stay in place until
  // the decision has ended.
  WindowCloseGuard::Guard guard() {
    return [this]() -> QCoro::Task<bool> {
      ++asked;
      // Looks again every millisecond, giving control back to the event loop between looks, so the
      // test can set the answer while the coroutine is suspended.
      while (!answer) {
        poll.setSingleShot(true);
        poll.start(1);
        co_await poll;
      }
      const bool given = *answer;
      co_return given;
    };
  }
};

struct CloseGuardFixture : ::testing::Test {
  testing::FakeMainWindow window;
  WindowCloseGuard guard{window};
  std::vector<std::string> calls;
};

TEST_F(CloseGuardFixture, EveryGuardRunsAndARefusalAsksTheUser) {
  struct Case {
    const char* what;
    std::vector<bool> guards;
    std::optional<bool> confirm;  // none: no confirmation set
    bool closes;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"all pass, no dialog", {true, true}, true, true, {"g0", "g1"}},
      {"a refusal and Wait", {false, true}, false, false, {"g0", "g1", "confirm"}},
      {"a refusal and Quit Anyway", {true, false}, true, true, {"g0", "g1", "confirm"}},
      {"a refusal without a confirmation", {false}, std::nullopt, false, {"g0"}},
      {"no guards", {}, std::nullopt, true, {}},
  };
  for (const auto& c : cases) {
    // Guards add up and a decided close stays decided, so each case needs its own window and
    // guard.
    testing::FakeMainWindow w;
    WindowCloseGuard g{w};
    calls.clear();
    for (std::size_t i = 0; i < c.guards.size(); ++i) g.addGuard(answering(c.guards[i], calls, "g" + std::to_string(i)));
    if (c.confirm) g.setConfirm(answering(*c.confirm, calls, "confirm"));
    awaitTask(g.requestClose());
    EXPECT_EQ(w.closes, c.closes ? 1 : 0) << c.what;
    EXPECT_EQ(g.closing(), c.closes) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST_F(CloseGuardFixture, AThrowingGuardRefusesIsLoggedAndTheRestStillRun) {
  testing::LogCapture log;
  guard.addGuard([]() -> QCoro::Task<bool> {
    // The co_return below is never reached but makes the lambda a coroutine, so the exception
    // travels in the task instead of leaving the call itself.
    throw std::runtime_error("flush failed");
    co_return true;
  });
  guard.addGuard(answering(true, calls, "after"));
  guard.setConfirm(answering(false, calls, "confirm"));
  EXPECT_FALSE(awaitTask(guard.canClose()));
  // That the confirmation was asked shows the exception counted as a refusal, since the other
  // guard answered true.
  EXPECT_EQ(calls, (std::vector<std::string>{"after", "confirm"}));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].rfind("close_guard/", 0), 0u);
}

TEST_F(CloseGuardFixture, SystemCloseRequestsPassTheSameGuardsAndOnceDecidedGoThrough) {
  guard.install();
  // The second install must not stack a second check: the guard and the confirmation are each
  // expected once below.
  guard.install();
  ASSERT_TRUE(window.shouldClose);
  guard.addGuard(answering(false, calls, "editor"));
  guard.setConfirm(answering(false, calls, "wait"));
  EXPECT_FALSE(awaitTask(window.shouldClose()));
  EXPECT_EQ(calls, (std::vector<std::string>{"editor", "wait"}));

  calls.clear();
  // Replaces the earlier confirmation; the guard still refuses, so the close now rests on this
  // answer.
  guard.setConfirm(answering(true, calls, "quit anyway"));
  awaitTask(guard.requestClose());
  EXPECT_EQ(window.closes, 1);
  calls.clear();
  EXPECT_TRUE(awaitTask(window.shouldClose())) << "the close that follows is let through";
  EXPECT_TRUE(calls.empty()) << "without asking again";
}

TEST_F(CloseGuardFixture, ARequestWhileOneIsDecidedIsRefusedAtOnce) {
  guard.install();
  guard.addGuard(answering(false, calls, "editor"));
  PendingAnswer dialog;
  guard.setConfirm(dialog.guard());

  bool firstDone = false;
  // Named, so that its captures outlive the suspended coroutine.
  const auto quitFromMenu = [&]() -> QCoro::Task<void> {
    co_await guard.requestClose();
    firstDone = true;
  };
  // The task starts running at the call and stops at the unanswered dialog, so a decision is
  // already open without the event loop having run.
  auto first = quitFromMenu();
  EXPECT_TRUE(guard.deciding());
  awaitTask(guard.requestClose());
  EXPECT_FALSE(awaitTask(window.shouldClose())) << "the system's request is cancelled meanwhile";
  EXPECT_EQ(dialog.asked, 1) << "one dialog only";
  EXPECT_EQ(calls.size(), 1u) << "the guards ran once";

  // The next look of the poll timer picks this up, which is why the loop below has to process
  // events until the first request ends.
  dialog.answer = true;
  while (!firstDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(guard.deciding());
}

TEST_F(CloseGuardFixture, FullScreenFlipsAndNothingHappensWithoutAWindow) {
  NativeWindow::toggleFullScreen(window);
  EXPECT_TRUE(window.fullScreen);
  NativeWindow::toggleFullScreen(window);
  EXPECT_FALSE(window.fullScreen);
  // Without a handle both calls must leave the window untouched, so the flag and the count keep
  // their values.
  window.handle = false;
  NativeWindow::toggleFullScreen(window);
  NativeWindow::close(window);
  EXPECT_FALSE(window.fullScreen);
  EXPECT_EQ(window.closes, 0);
}

}  // namespace
}  // namespace vellumo

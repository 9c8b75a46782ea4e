/*
 * Runs the lock controller against scripted prompts, a fake preference store and clocks moved by
 * hand, so that outcomes and time limits can be checked to the millisecond. A test usually fills
 * the store, awaits loadAtStart(), which leaves an enabled lock locked, and then unlocks through a
 * prompt before it acts. A prompt also suppresses time away for a short tail, so tests of time
 * away first move the clock past it. Tests that go through a table build a new store, prompt and
 * controller for each row, so no row sees the state of another. The last tests put the idle timer
 * and the lifecycle handling on top of the same controller.
 */
#include "settings/lock/app_lock_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <optional>

#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_idle_timer.h"
#include "settings/lock/lock_authenticator.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// The controller takes noPassword and noBiometrics as signs of an unsecured computer. otherCode
// arrives as the same exception type with a different code and counts as a plain failure, as
// broken does.
enum class Prompt { yes, cancelled, noPassword, noBiometrics, otherCode, broken };

// Answers each prompt as scripted (yes when nothing is left), or holds it
// open on a gate while `hold` is set.
class FakeAuthenticator final : public LockAuthenticator {
 public:
  bool isAvailable = true;
  std::deque<Prompt> answers;
  bool hold = false;
  testing::ManualGate<Prompt> gate;
  int prompts = 0;
  std::vector<QString> reasons;
  // The controller's suppression as each prompt saw it.
  std::function<void()> whilePrompting;

  bool available() const override { return isAvailable; }
  QCoro::Task<void> authenticate(QString reason) override {
    // Counted and recorded before any wait, so a test can check a prompt that is still open.
    ++prompts;
    reasons.push_back(reason);
    // Runs inside the controller's own call, before the answer is known, so the hook sees the
    // state the controller has during a prompt.
    if (whilePrompting) whilePrompting();
    Prompt answer = Prompt::yes;
    // Holding comes first: scripted answers stay in the queue while `hold` is set.
    if (hold) {
      auto waiting = gate.wait();
      answer = co_await std::move(waiting);
    } else if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // Only yes returns normally. Each other answer leaves as an exception, which the controller
    // has to turn into a result.
    switch (answer) {
      case Prompt::yes: co_return;
      case Prompt::cancelled: throw LockCancelled();
      case Prompt::noPassword: throw LockUnavailable("noCredentialsSet", "no password");
      case Prompt::noBiometrics: throw LockUnavailable("noBiometricsEnrolled", "no biometrics");
      case Prompt::otherCode: throw LockUnavailable("biometryLockout", "locked out");
      case Prompt::broken: throw std::runtime_error("prompt crashed");
    }
  }
};

class AppLockTest : public ::testing::Test {
 protected:
  // Writes just the values it is given, so a key stored by an earlier call stays. It can be called
  // again on the same controller to load a changed setting.
  AppLockState loaded(std::optional<std::string> enabled, std::optional<std::string> timeout = std::nullopt) {
    if (enabled) prefs.values["app_lock_enabled"] = *enabled;
    if (timeout) prefs.values["app_lock_timeout"] = *timeout;
    awaitTask(lock.loadAtStart());
    return lock.state();
  }

  // Declared first, so it is in place before the controller is built and outlives it.
  testing::LogCapture log;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::FakePreferenceStore prefs;
  FakeAuthenticator prompt;
  // Uses the members above, so it comes after them and is destroyed before them.
  AppLockController lock{clock, prompt, prefs};
};

// The stored words must match exactly. "True" leaves the lock off, and "FiveMinutes" falls back to
// immediately while the lock itself stays on. The timeout is read even when the lock ends up off.
TEST_F(AppLockTest, TheStartReadsTheStoredLockAndIsLockedWhenItIsOn) {
  struct Case {
    std::optional<std::string> enabled, timeout;
    bool available;
    bool locked;
    AppLockTimeout timeout_;
  } cases[] = {
      {std::nullopt, std::nullopt, true, false, AppLockTimeout::immediately},
      {"true", "fiveMinutes", true, true, AppLockTimeout::fiveMinutes},
      {"True", "oneMinute", true, false, AppLockTimeout::oneMinute},
      {"true", "FiveMinutes", true, true, AppLockTimeout::immediately},
      {"false", "thirtyMinutes", true, false, AppLockTimeout::thirtyMinutes},
      // No prompt on this computer: a stored "true" would leave no way in.
      {"true", "oneMinute", false, false, AppLockTimeout::oneMinute},
  };
  for (const Case& c : cases) {
    testing::FakePreferenceStore store;
    FakeAuthenticator authenticator;
    // Set before the load, which decides by it whether a stored "true" counts.
    authenticator.isAvailable = c.available;
    AppLockController controller{clock, authenticator, store};
    if (c.enabled) store.values["app_lock_enabled"] = *c.enabled;
    if (c.timeout) store.values["app_lock_timeout"] = *c.timeout;
    awaitTask(controller.loadAtStart());
    EXPECT_EQ(controller.state().locked, c.locked) << c.enabled.value_or("-");
    // Compared with the `locked` column on purpose: right after the load, the lock is on exactly
    // when it is locked.
    EXPECT_EQ(controller.state().enabled, c.locked) << c.enabled.value_or("-");
    EXPECT_EQ(controller.state().timeout, c.timeout_) << c.timeout.value_or("-");
  }
}

TEST_F(AppLockTest, AFailedReadAtStartIsLoggedAndKeepsWhatWasRead) {
  prefs.values["app_lock_enabled"] = "true";
  // Only the second key fails. The lock read before it must still hold, the timeout takes its
  // default, and the load ends without an exception but with one log entry.
  prefs.failingReads.insert("app_lock_timeout");
  awaitTask(lock.loadAtStart());
  EXPECT_TRUE(lock.state().locked);
  EXPECT_EQ(lock.state().timeout, AppLockTimeout::immediately);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AppLockTest, ConcurrentUnlocksShareOnePromptAndAfterItANewCallPromptsAgain) {
  loaded("true");
  prompt.hold = true;
  std::optional<UnlockResult> first, second;
  // The lambdas have names because a coroutine lambda reaches its captures through the closure
  // object, which must live until the coroutine ends.
  auto a = [&]() -> QCoro::Task<void> { first = co_await lock.unlock("To open Vellumo"); };
  auto b = [&]() -> QCoro::Task<void> { second = co_await lock.unlock("To open Vellumo"); };
  // A QCoro task starts running when it is called, so the first call has its prompt open before
  // the second one joins it.
  auto runningA = a();
  auto runningB = b();
  EXPECT_EQ(prompt.prompts, 1);
  EXPECT_FALSE(first);
  // Opening the gate resumes both waiting calls before it returns, so their results can be checked
  // on the next lines.
  prompt.gate.open(Prompt::cancelled);
  EXPECT_EQ(first, UnlockResult::cancelled);
  EXPECT_EQ(second, UnlockResult::cancelled);
  EXPECT_TRUE(lock.state().locked);

  prompt.hold = false;
  EXPECT_EQ(awaitTask(lock.unlock("To open Vellumo")), UnlockResult::unlocked);
  EXPECT_EQ(prompt.prompts, 2);
  EXPECT_FALSE(lock.state().locked);
  // Already unlocked: the call succeeds at once and the prompt count stays at 2.
  EXPECT_EQ(awaitTask(lock.unlock("again")), UnlockResult::unlocked);
  EXPECT_EQ(prompt.prompts, 2);
}

// Exceptions from the prompt never leave unlock() in these rows; they become results. A cancel or
// a plain failure keeps the window locked. An unsecured computer opens it, turns the lock off and
// sets the notice, since no prompt there could ever succeed.
TEST_F(AppLockTest, UnlockAnswersFollowThePrompt) {
  struct Case {
    Prompt answer;
    UnlockResult result;
    bool locked, enabled, notice;
  } cases[] = {
      {Prompt::yes, UnlockResult::unlocked, false, true, false},
      {Prompt::cancelled, UnlockResult::cancelled, true, true, false},
      {Prompt::otherCode, UnlockResult::failed, true, true, false},
      {Prompt::broken, UnlockResult::failed, true, true, false},
      {Prompt::noPassword, UnlockResult::deviceNotSecured, false, false, true},
      {Prompt::noBiometrics, UnlockResult::deviceNotSecured, false, false, true},
  };
  for (const Case& c : cases) {
    testing::FakePreferenceStore store;
    FakeAuthenticator authenticator;
    AppLockController controller{clock, authenticator, store};
    store.values["app_lock_enabled"] = "true";
    awaitTask(controller.loadAtStart());
    authenticator.answers = {c.answer};
    EXPECT_EQ(awaitTask(controller.unlock("r")), c.result);
    EXPECT_EQ(controller.state().locked, c.locked);
    EXPECT_EQ(controller.state().enabled, c.enabled);
    EXPECT_EQ(controller.state().lockTurnedOffNotice, c.notice);
    // An unsecured computer also forgets the stored lock.
    EXPECT_EQ(store.values["app_lock_enabled"], c.enabled ? "true" : "false");
  }
}

// A change takes effect only when both the prompt and the write succeed; otherwise the old state
// stays. Asking for the state that already holds is done without a prompt, as the two rows with 0
// prompts show.
TEST_F(AppLockTest, TurningTheLockOnAndOffFollowsThePromptAndTheWrite) {
  struct Case {
    bool startOn;
    bool turnOn;
    Prompt answer;
    bool failWrite;
    AppLockToggleResult result;
    bool enabledAfter;
    int prompts;
  } cases[] = {
      {false, true, Prompt::yes, false, AppLockToggleResult::done, true, 1},
      {false, true, Prompt::cancelled, false, AppLockToggleResult::cancelled, false, 1},
      {false, true, Prompt::noPassword, false, AppLockToggleResult::deviceNotSecured, false, 1},
      {false, true, Prompt::otherCode, false, AppLockToggleResult::failed, false, 1},
      {false, true, Prompt::yes, true, AppLockToggleResult::failed, false, 1},
      {true, true, Prompt::yes, false, AppLockToggleResult::done, true, 0},
      {true, false, Prompt::yes, false, AppLockToggleResult::done, false, 1},
      {true, false, Prompt::cancelled, false, AppLockToggleResult::cancelled, true, 1},
      {true, false, Prompt::broken, false, AppLockToggleResult::failed, true, 1},
      // A computer without any password or biometrics can always turn it off.
      {true, false, Prompt::noPassword, false, AppLockToggleResult::done, false, 1},
      {true, false, Prompt::yes, true, AppLockToggleResult::failed, true, 1},
      {false, false, Prompt::yes, false, AppLockToggleResult::done, false, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    testing::FakePreferenceStore store;
    FakeAuthenticator authenticator;
    AppLockController controller{clock, authenticator, store};
    // When the lock starts off, the key is left out of the store, which the last check in the loop
    // relies on.
    if (c.startOn) store.values["app_lock_enabled"] = "true";
    awaitTask(controller.loadAtStart());
    // Unlocked before the toggle, as in the settings.
    awaitTask(controller.unlock("open"));
    // The unlock above may have used a prompt, so the count starts again here. The answer is
    // scripted only now, or that unlock would have taken it.
    authenticator.prompts = 0;
    authenticator.answers = {c.answer};
    if (c.failWrite) store.failingWrites.insert("app_lock_enabled");
    const AppLockToggleResult result =
        awaitTask(c.turnOn ? controller.enable("To turn on") : controller.disable("To turn off"));
    EXPECT_EQ(result, c.result) << "row " << row;
    EXPECT_EQ(controller.state().enabled, c.enabledAfter) << "row " << row;
    EXPECT_EQ(authenticator.prompts, c.prompts) << "row " << row;
    // Turning the lock on never locks the program.
    EXPECT_FALSE(controller.state().locked) << "row " << row;
    // Rows without a prompt are left out, as they may have nothing stored, and operator[] would
    // then add an empty entry.
    if (!c.failWrite && c.prompts > 0 && result == AppLockToggleResult::done) {
      EXPECT_EQ(store.values["app_lock_enabled"], c.enabledAfter ? "true" : "false") << "row " << row;
    }
    // Each row that fails to turn the lock on started with it off, so the key must still be
    // missing.
    if (c.turnOn && result != AppLockToggleResult::done) {
      EXPECT_FALSE(store.values.contains("app_lock_enabled"));
    }
    ++row;
  }
}

TEST_F(AppLockTest, ConfirmIfEnabledAsksOnlyWhileTheLockIsOn) {
  // A lock stored as off gives done without asking.
  loaded("false");
  EXPECT_EQ(awaitTask(lock.confirmIfEnabled("To back up")), AppLockToggleResult::done);
  EXPECT_EQ(prompt.prompts, 0);

  testing::FakePreferenceStore store;
  FakeAuthenticator none;
  none.isAvailable = false;
  AppLockController unavailable{clock, none, store};
  // Stored as on, but the load drops the lock because no prompt is available, so this passes
  // without asking too.
  store.values["app_lock_enabled"] = "true";
  awaitTask(unavailable.loadAtStart());
  EXPECT_EQ(awaitTask(unavailable.confirmIfEnabled("To back up")), AppLockToggleResult::done);
  EXPECT_EQ(none.prompts, 0);

  // The same controller loads again and now has the lock on. The cancel comes back as the result,
  // and the reason reaches the prompt unchanged.
  loaded("true");
  prompt.answers = {Prompt::cancelled};
  EXPECT_EQ(awaitTask(lock.confirmIfEnabled("To export")), AppLockToggleResult::cancelled);
  EXPECT_EQ(prompt.reasons.back(), "To export");
}

TEST_F(AppLockTest, TheLinuxAuthenticatorFailsWithoutTurningTheLockOff) {
  NoLockAuthenticator none;
  AppLockController controller{clock, none, prefs};
  EXPECT_FALSE(controller.available());
  // With no authenticator the answer is failed, not deviceNotSecured, and nothing is written.
  EXPECT_EQ(awaitTask(controller.enable("on")), AppLockToggleResult::failed);
  EXPECT_FALSE(prefs.values.contains("app_lock_enabled"));
}

// The limit itself already locks: 59999 ms away is short of a minute, 60000 ms is not. A negative
// time away locks whatever the timeout, so setting the clock back cannot keep the window open.
TEST_F(AppLockTest, TimeAwayLocksFromTheTimeoutOnAndWhenTheClockWentBack) {
  struct Case {
    AppLockTimeout timeout;
    std::chrono::milliseconds away;
    bool locks;
  } cases[] = {
      {AppLockTimeout::oneMinute, 59999ms, false},
      {AppLockTimeout::oneMinute, 60000ms, true},
      {AppLockTimeout::fiveMinutes, 299999ms, false},
      {AppLockTimeout::fiveMinutes, 300000ms, true},
      {AppLockTimeout::immediately, 1ms, true},
      {AppLockTimeout::immediately, 0ms, true},
      {AppLockTimeout::thirtyMinutes, -1ms, true},
  };
  for (const Case& c : cases) {
    testing::FakePreferenceStore store;
    FakeAuthenticator authenticator;
    AppLockController controller{clock, authenticator, store};
    store.values["app_lock_enabled"] = "true";
    store.values["app_lock_timeout"] = std::string(lockTimeoutName(c.timeout));
    awaitTask(controller.loadAtStart());
    awaitTask(controller.unlock("open"));
    // Past the prompt's own suppression tail.
    clock.advance(AppLockController::kSuppressionTail);
    // Only the difference is checked, so it does not matter what the start and the unlock did to
    // the count.
    const int before = controller.state().lockCount;
    controller.noteBackgrounded(clock.now());
    // The controller works with the times it is handed, so the clock need not move and the time
    // away can even be negative.
    controller.noteResumed(clock.now() + c.away);
    EXPECT_EQ(controller.state().locked, c.locks) << c.away.count();
    EXPECT_EQ(controller.state().lockCount, before + (c.locks ? 1 : 0)) << c.away.count();
  }
}

TEST_F(AppLockTest, OnlyTheEarliestTimeAwayCountsAndAResumeWithoutOneDoesNothing) {
  loaded("true", "oneMinute");
  awaitTask(lock.unlock("open"));
  clock.advance(AppLockController::kSuppressionTail);
  // Ten minutes would be far past the timeout, but with no recorded start there is nothing to
  // measure from.
  lock.noteResumed(clock.now() + 10min);
  EXPECT_FALSE(lock.state().locked);
  const auto start = clock.now();
  lock.noteBackgrounded(start);
  // This second start must be ignored. From the first one the trip lasts 61 seconds and locks;
  // from this one it would be 11 seconds and would not.
  lock.noteBackgrounded(start + 50s);
  lock.noteResumed(start + 61s);
  EXPECT_TRUE(lock.state().locked);
  // Already locked: the count still grows, which asks the screen to prompt.
  const int count = lock.state().lockCount;
  // Another 70 seconds away, again past the minute.
  lock.noteBackgrounded(start + 70s);
  lock.noteResumed(start + 140s);
  EXPECT_EQ(lock.state().lockCount, count + 1);
}

TEST_F(AppLockTest, SuppressedTripsAreNotCountedUntilTwoSecondsAfterThePanelCloses) {
  loaded("true", "immediately");
  awaitTask(lock.unlock("open"));
  testing::ManualGate<int> panel;
  std::optional<int> picked;
  auto open = [&]() -> QCoro::Task<void> {
    // runSuppressed() takes a function, not a running task, so the suppression can begin before
    // the panel opens.
    picked = co_await lock.runSuppressed([&] { return panel.wait(); });
  };
  auto running = open();
  EXPECT_TRUE(lock.isSuppressed(clock.now()));
  // Five seconds outlast the tail left by the unlock above, so only the open panel can suppress
  // the trip that follows.
  clock.advance(5s);
  lock.noteBackgrounded(clock.now());
  panel.open(7);
  EXPECT_EQ(picked, 7);
  // Now 1999 ms after the panel closed. The trip that began while it was open was not recorded, so
  // the resume finds nothing to measure.
  clock.advance(1999ms);
  lock.noteResumed(clock.now());
  EXPECT_FALSE(lock.state().locked);
  // Within the tail, a trip is still not recorded.
  lock.noteBackgrounded(clock.now());
  // The tail ends exactly here, at 2000 ms. The trip began one millisecond earlier, inside the
  // tail, so it still does not count.
  clock.advance(1ms);
  lock.noteResumed(clock.now());
  EXPECT_FALSE(lock.state().locked);
  EXPECT_FALSE(lock.isSuppressed(clock.now()));
  // The same 1 ms trip, begun after the tail, locks at once with the timeout at immediately.
  lock.noteBackgrounded(clock.now());
  clock.advance(1ms);
  lock.noteResumed(clock.now());
  EXPECT_TRUE(lock.state().locked);
}

TEST_F(AppLockTest, ASuppressedFailurePassesOnAndStillEndsTheSuppression) {
  loaded("true");
  auto failing = [&]() -> QCoro::Task<int> {
    throw std::runtime_error("panel failed");
    // Never reached, but it makes the lambda a coroutine, so the exception is stored in the task
    // and thrown when that is awaited. Without it the lambda would throw before returning a task.
    co_return 0;
  };
  EXPECT_THROW(awaitTask(lock.runSuppressed(failing)), std::runtime_error);
  clock.advance(2s);
  EXPECT_FALSE(lock.isSuppressed(clock.now()));
  // The lock's own prompt counts as suppressed too.
  bool suppressedDuringPrompt = false;
  // The earlier suppression has just ended, so a true value here can come only from the prompt
  // itself.
  prompt.whilePrompting = [&] { suppressedDuringPrompt = lock.isSuppressed(clock.now()); };
  awaitTask(lock.unlock("open"));
  EXPECT_TRUE(suppressedDuringPrompt);
}

TEST_F(AppLockTest, ASetTimeoutThatCannotBeWrittenKeepsTheOldOne) {
  loaded("true", "oneMinute");
  awaitTask(lock.setTimeout(AppLockTimeout::fifteenMinutes));
  EXPECT_EQ(prefs.values["app_lock_timeout"], "fifteenMinutes");
  EXPECT_EQ(lock.state().timeout, AppLockTimeout::fifteenMinutes);
  prefs.failingWrites.insert("app_lock_timeout");
  // Unlike a failed read at the start, a failed write reaches the caller. The state must go on
  // matching the store, which still holds fifteen minutes.
  EXPECT_THROW(awaitTask(lock.setTimeout(AppLockTimeout::thirtyMinutes)), std::runtime_error);
  EXPECT_EQ(lock.state().timeout, AppLockTimeout::fifteenMinutes);
}

// The idle timer and the activity use the clock, timers and lock of the base fixture, which are
// built before them and destroyed after them.
class AppLockActivityTest : public AppLockTest {
 protected:
  AppLockIdleTimer idle{timers};
  AppLockActivity activity{lock, idle, clock};
};

TEST_F(AppLockActivityTest, IdleLocksAfterTheTimeoutAndInputStartsTheCountAgain) {
  loaded("true", "oneMinute");
  awaitTask(lock.unlock("open"));
  activity.start();
  EXPECT_EQ(idle.armed(), std::chrono::milliseconds(60000));
  timers.advance(59s);
  // Starts the count again at 59 seconds. The next 59 make 118 in all but only 59 since the input,
  // so one more second reaches the limit.
  idle.noteActivity();
  timers.advance(59s);
  EXPECT_FALSE(lock.state().locked);
  timers.advance(1s);
  EXPECT_TRUE(lock.state().locked);
  // Locked: the timer is stopped until the next unlock arms it again.
  EXPECT_FALSE(idle.armed());
  // The test does not call the activity here: the unlock alone must arm the timer again.
  awaitTask(lock.unlock("open"));
  EXPECT_EQ(idle.armed(), std::chrono::milliseconds(60000));
}

TEST_F(AppLockActivityTest, NoIdleTimerRunsWithImmediatelyOrWithTheLockOff) {
  loaded("true", "immediately");
  awaitTask(lock.unlock("open"));
  // Without this step the trip below would begin inside the tail of the unlock and be ignored.
  clock.advance(AppLockController::kSuppressionTail);
  activity.start();
  // With immediately there is no span to count down, so only leaving the program locks it.
  EXPECT_FALSE(idle.armed());
  activity.onLifecycleChanged(AppLifecycleState::inactive);
  clock.advance(1ms);
  activity.onLifecycleChanged(AppLifecycleState::resumed);
  EXPECT_TRUE(lock.state().locked);

  awaitTask(lock.unlock("open"));
  awaitTask(lock.setTimeout(AppLockTimeout::fiveMinutes));
  // With the lock open and a timeout of five minutes, there is now something to count.
  activity.rearm();
  EXPECT_TRUE(idle.running());
  // Turning the lock off stops a running timer at once.
  awaitTask(lock.disable("off"));
  EXPECT_FALSE(idle.armed());
  // Checks the timer source as well, so that no leftover timer can fire later.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(AppLockActivityTest, OnlyTheFirstStateAwayIsRecordedAndTheResumeRestartsTheIdleCount) {
  loaded("true", "fiveMinutes");
  awaitTask(lock.unlock("open"));
  activity.start();
  // Close to the limit on purpose: if the old count went on after the return, the four minutes
  // below would bring it to eight and lock.
  timers.advance(4min);
  activity.onLifecycleChanged(AppLifecycleState::inactive);
  clock.advance(30s);
  // A second step of the same trip. The whole time away is one minute, well under five.
  activity.onLifecycleChanged(AppLifecycleState::hidden);
  clock.advance(30s);
  activity.onLifecycleChanged(AppLifecycleState::resumed);
  EXPECT_FALSE(lock.state().locked);
  // Counted from the return: four more minutes are not five.
  timers.advance(4min);
  EXPECT_FALSE(lock.state().locked);
  // Completes five minutes since the return, and the idle lock falls due.
  timers.advance(1min);
  EXPECT_TRUE(lock.state().locked);
}

}  // namespace
}  // namespace vellumo

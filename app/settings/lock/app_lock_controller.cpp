/*
 * Turns the answers of the system prompt and the times of leaving and returning into one lock
 * state, changed by copying state(), editing the copy and handing it to setState. Unlocking,
 * enabling, disabling and confirming all ask through authenticate, which keeps suppression on
 * while the prompt is open, so a prompt that sends the program to the background does not count as
 * time away. noteBackgrounded keeps the time of leaving, and the next noteResumed uses it up and
 * may lock. loadAtStart replaces the starting state with what the preferences hold.
 */
#include "settings/lock/app_lock_controller.h"

#include <algorithm>
#include <exception>
#include <string>

#include "log/diagnostic_log.h"
#include "platform/preference_store.h"
#include "settings/lock/lock_authenticator.h"

namespace vellumo {

// The result of the unlock prompt that is open, for every caller waiting on it.
struct AppLockController::PendingUnlock {
  std::optional<UnlockResult> result;
  std::vector<std::coroutine_handle<>> waiting;

  struct Wait {
    PendingUnlock& pending;
    bool await_ready() const { return pending.result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { pending.waiting.push_back(handle); }
    void await_resume() const {}
  };
  void finish(UnlockResult value) {
    // The result is set before anyone resumes, because each waiting call reads it at once. The
    // handles move to a local list first, so the loop does not depend on the member while resumed
    // code runs.
    result = value;
    auto resumed = std::move(waiting);
    waiting.clear();
    for (auto handle : resumed) handle.resume();
  }
};

AppLockController::AppLockController(const Clock& clock, LockAuthenticator& authenticator, PreferenceStore& prefs)
    : clock_(clock), authenticator_(authenticator), prefs_(prefs) {}

AppLockController::~AppLockController() = default;

bool AppLockController::available() const { return authenticator_.available(); }

QCoro::Task<void> AppLockController::loadAtStart() {
  AppLockState next = state();
  try {
    auto readingEnabled = prefs_.read(kEnabledKey);
    std::optional<std::string> enabled = co_await std::move(readingEnabled);
    // Only the exact text "true" turns the lock on; an absent flag or any other text leaves it
    // off.
    next.enabled = enabled && *enabled == "true";
    auto readingTimeout = prefs_.read(kTimeoutKey);
    std::optional<std::string> timeout = co_await std::move(readingTimeout);
    next.timeout = parseLockTimeout(timeout);
  } catch (const std::exception& error) {
    DiagnosticLog::record(kLogArea, error);
  }
  // Without a prompt there would be no way back in.
  if (!available()) next.enabled = false;
  // Set after the availability check, so that locked is false as well when there is no prompt. The
  // stored flag is not rewritten and counts again at a later start where a prompt is available.
  next.locked = next.enabled;
  backgroundedAt_.reset();
  setState(next);
}

// Turns every std::exception of the prompt into a result value. The catches for LockCancelled and
// LockUnavailable must stay ahead of the one for std::exception, their base, or they would never
// be reached.
QCoro::Task<AppLockToggleResult> AppLockController::authenticate(QString reason) {
  try {
    // The lambda refers to reason, which lives in this coroutine's frame and so outlasts the
    // awaited prompt.
    auto asking = runSuppressed([&] { return authenticator_.authenticate(reason); });
    co_await std::move(asking);
    co_return AppLockToggleResult::done;
  } catch (const LockCancelled&) {
    co_return AppLockToggleResult::cancelled;
  } catch (const LockUnavailable& unavailable) {
    // Only these two codes give deviceNotSecured, on which unlock turns the lock off. Another
    // code, such as "notAvailable", is logged and gives failed, so the lock stays on.
    if (unavailable.code == "noCredentialsSet" || unavailable.code == "noBiometricsEnrolled") {
      co_return AppLockToggleResult::deviceNotSecured;
    }
    DiagnosticLog::record(kLogArea, unavailable);
  } catch (const std::exception& error) {
    DiagnosticLog::record(kLogArea, error);
  }
  co_return AppLockToggleResult::failed;
}

QCoro::Task<AppLockToggleResult> AppLockController::confirmIfEnabled(QString reason) {
  if (!state().enabled) co_return AppLockToggleResult::done;
  auto asking = authenticate(std::move(reason));
  co_return co_await std::move(asking);
}

QCoro::Task<UnlockResult> AppLockController::unlock(QString reason) {
  if (!state().locked) co_return UnlockResult::unlocked;
  if (pendingUnlock_) {
    // This copy keeps the result alive: the call that opened the prompt lets go of pendingUnlock_
    // before the waiting calls resume.
    std::shared_ptr<PendingUnlock> shared = pendingUnlock_;
    co_await PendingUnlock::Wait{*shared};
    co_return *shared->result;
  }
  auto pending = std::make_shared<PendingUnlock>();
  pendingUnlock_ = pending;
  auto asking = authenticateAndUnlock(std::move(reason));
  const UnlockResult result = co_await std::move(asking);
  // Cleared before finish, so that a resumed caller that asks to unlock again opens a new prompt
  // instead of joining the finished one.
  if (pendingUnlock_ == pending) pendingUnlock_.reset();
  pending->finish(result);
  co_return result;
}

QCoro::Task<UnlockResult> AppLockController::authenticateAndUnlock(QString reason) {
  auto asking = authenticate(std::move(reason));
  const AppLockToggleResult answer = co_await std::move(asking);
  switch (answer) {
    case AppLockToggleResult::done: {
      AppLockState next = state();
      next.locked = false;
      setState(next);
      co_return UnlockResult::unlocked;
    }
    case AppLockToggleResult::cancelled: co_return UnlockResult::cancelled;
    case AppLockToggleResult::deviceNotSecured: {
      // No prompt can open the lock here, so it goes off altogether. The state for the notice is
      // read after that; a copy taken earlier would bring enabled and locked back.
      auto turningOff = turnOffUnsecured();
      co_await std::move(turningOff);
      AppLockState next = state();
      next.lockTurnedOffNotice = true;
      setState(next);
      co_return UnlockResult::deviceNotSecured;
    }
    case AppLockToggleResult::failed: break;
  }
  co_return UnlockResult::failed;
}

QCoro::Task<bool> AppLockController::writeEnabled(bool enabled) {
  try {
    auto writing = prefs_.write(kEnabledKey, enabled ? "true" : "false");
    co_await std::move(writing);
    co_return true;
  } catch (const std::exception& error) {
    DiagnosticLog::record(kLogArea, error);
  }
  co_return false;
}

QCoro::Task<AppLockToggleResult> AppLockController::enable(QString reason) {
  if (state().enabled) co_return AppLockToggleResult::done;
  auto asking = authenticate(std::move(reason));
  const AppLockToggleResult answer = co_await std::move(asking);
  if (answer != AppLockToggleResult::done) co_return answer;
  // The flag is stored before the state changes, so a failed write leaves the lock off in the
  // state.
  auto writing = writeEnabled(true);
  const bool written = co_await std::move(writing);
  if (!written) co_return AppLockToggleResult::failed;
  // Read after the awaits, so that changes made while the prompt was open are kept.
  AppLockState next = state();
  next.enabled = true;
  backgroundedAt_.reset();
  setState(next);
  co_return AppLockToggleResult::done;
}

QCoro::Task<AppLockToggleResult> AppLockController::disable(QString reason) {
  if (!state().enabled) co_return AppLockToggleResult::done;
  auto asking = authenticate(std::move(reason));
  const AppLockToggleResult answer = co_await std::move(asking);
  // The remaining answers, done and deviceNotSecured, both go on to turn the lock off.
  if (answer == AppLockToggleResult::cancelled || answer == AppLockToggleResult::failed) co_return answer;
  auto writing = writeEnabled(false);
  const bool written = co_await std::move(writing);
  if (!written) co_return AppLockToggleResult::failed;
  resetOff();
  co_return AppLockToggleResult::done;
}

QCoro::Task<void> AppLockController::setTimeout(AppLockTimeout timeout) {
  auto writing = prefs_.write(kTimeoutKey, std::string(lockTimeoutName(timeout)));
  co_await std::move(writing);
  AppLockState next = state();
  next.timeout = timeout;
  setState(next);
}

QCoro::Task<void> AppLockController::turnOffUnsecured() {
  auto writing = writeEnabled(false);
  // The result is not looked at: the lock goes off for this run even when the flag could not be
  // stored.
  co_await std::move(writing);
  resetOff();
}

void AppLockController::resetOff() {
  AppLockState next = state();
  next.enabled = false;
  next.locked = false;
  backgroundedAt_.reset();
  setState(next);
}

void AppLockController::engage() {
  AppLockState next = state();
  next.locked = true;
  ++next.lockCount;
  setState(next);
}

void AppLockController::lockNow() {
  if (state().enabled) engage();
}

void AppLockController::clearLockTurnedOffNotice() {
  AppLockState next = state();
  next.lockTurnedOffNotice = false;
  setState(next);
}

void AppLockController::beginSuppressed() { ++suppressCount_; }

void AppLockController::endSuppressed() {
  // A count rather than a flag, because suppressed tasks may overlap; the tail starts anew as each
  // one ends. One ending at 10 s suppresses until 12 s: leaving at 11.9 s is ignored, leaving at
  // 12 s is noted. The maximum keeps a clock set back from shortening a tail already granted.
  --suppressCount_;
  const TimePoint tail = clock_.now() + kSuppressionTail;
  suppressedUntil_ = suppressedUntil_ ? std::max(*suppressedUntil_, tail) : tail;
}

bool AppLockController::isSuppressed(TimePoint now) const {
  return suppressCount_ > 0 || (suppressedUntil_ && now < *suppressedUntil_);
}

void AppLockController::noteBackgrounded(TimePoint now) {
  if (!state().enabled || isSuppressed(now)) return;
  // The earliest note since the last resume counts.
  if (!backgroundedAt_) backgroundedAt_ = now;
}

void AppLockController::noteResumed(TimePoint now) {
  // The note is taken even when the lock is off, so that it can serve one resume only. Without a
  // note, as after a suppressed departure, nothing locks.
  const std::optional<TimePoint> away = std::exchange(backgroundedAt_, std::nullopt);
  if (!state().enabled || !away) return;
  // With oneMinute, 59 s away leaves the program as it was and 60 s locks it. With immediately the
  // limit is zero, so any noted absence locks.
  const auto elapsed = now - *away;
  // A clock set back while away locks too.
  if (elapsed < Clock::TimePoint::duration::zero() || elapsed >= lockTimeoutLength(state().timeout)) engage();
}

}  // namespace vellumo

// AppLockController: the app lock's settings and state — whether the lock is
// on, its idle timeout, whether the program is locked now — and every
// question put to the system's authentication prompt (unlocking, turning
// the lock on or off, confirming a backup or an export).
//
// It decides on returning from the background whether the time away calls
// for locking, and keeps its own prompts and the file panels other features
// open (runSuppressed) from counting as time away: while one is open and for
// 2 s after it closes, going to the background records nothing.
//
// Where the computer offers no prompt the lock can use, the lock is off
// whatever is stored, so the program never starts locked with no way in, and
// confirmIfEnabled answers done.
//
// One per process; UI thread only.
#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "platform/clock.h"
#include "platform/state_holder.h"
#include "settings/lock/app_lock_timeout.h"

namespace vellumo {

class LockAuthenticator;
class PreferenceStore;

enum class UnlockResult { unlocked, cancelled, deviceNotSecured, failed };
enum class AppLockToggleResult { done, cancelled, deviceNotSecured, failed };

struct AppLockState {
  bool enabled = false;
  bool locked = false;
  // Grows by one each time the lock engages, also when already locked, so
  // the lock screen prompts again.
  int lockCount = 0;
  // Raised when the lock was turned off because the computer is not secured.
  bool lockTurnedOffNotice = false;
  AppLockTimeout timeout = AppLockTimeout::immediately;
  bool operator==(const AppLockState&) const = default;
};

class AppLockController : public StateHolder<AppLockState> {
 public:
  using TimePoint = Clock::TimePoint;
  static constexpr const char* kLogArea = "lock";
  static constexpr const char* kEnabledKey = "app_lock_enabled";
  static constexpr const char* kTimeoutKey = "app_lock_timeout";
  static constexpr std::chrono::milliseconds kSuppressionTail{2000};

  // All three are borrowed and must outlive the controller.
  AppLockController(const Clock& clock, LockAuthenticator& authenticator, PreferenceStore& prefs);
  ~AppLockController();

  // Whether the lock can be used on this computer at all.
  bool available() const;

  // Reads the lock flag and the timeout (a failed read is logged and keeps
  // what was read so far); a program whose lock is on starts locked.
  QCoro::Task<void> loadAtStart();

  // Asks the prompt; changes no state.
  QCoro::Task<AppLockToggleResult> authenticate(QString reason);
  // Done at once, without a prompt, while the lock is off.
  QCoro::Task<AppLockToggleResult> confirmIfEnabled(QString reason);
  // While a prompt to unlock is open, every further call shares it.
  QCoro::Task<UnlockResult> unlock(QString reason);
  QCoro::Task<AppLockToggleResult> enable(QString reason);
  // Also done on a computer that is not secured: the lock can always go off.
  QCoro::Task<AppLockToggleResult> disable(QString reason);
  // A failed write reaches the caller and keeps the old timeout.
  QCoro::Task<void> setTimeout(AppLockTimeout timeout);
  QCoro::Task<void> turnOffUnsecured();

  // The idle timer's lock: nothing while the lock is off.
  void lockNow();
  // The app root has shown the lock-turned-off notice.
  void clearLockTurnedOffNotice();

  // Runs the task `make` builds with the time away not counted, until 2 s
  // after it ends; its result or failure is passed on.
  template <typename F>
  std::invoke_result_t<F&> runSuppressed(F make);
  bool isSuppressed(TimePoint now) const;

  void noteBackgrounded(TimePoint now);
  void noteResumed(TimePoint now);

 private:
  struct PendingUnlock;
  QCoro::Task<UnlockResult> authenticateAndUnlock(QString reason);
  QCoro::Task<bool> writeEnabled(bool enabled);
  void beginSuppressed();
  void endSuppressed();
  void resetOff();
  void engage();

  const Clock& clock_;
  LockAuthenticator& authenticator_;
  PreferenceStore& prefs_;
  std::optional<TimePoint> backgroundedAt_;
  int suppressCount_ = 0;
  std::optional<TimePoint> suppressedUntil_;
  std::shared_ptr<PendingUnlock> pendingUnlock_;
};

template <typename F>
std::invoke_result_t<F&> AppLockController::runSuppressed(F make) {
  using Result = typename std::invoke_result_t<F&>::value_type;
  beginSuppressed();
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
  try {
    auto task = make();
    if constexpr (std::is_void_v<Result>) {
      co_await std::move(task);
      value = true;
    } else {
      value = co_await std::move(task);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  endSuppressed();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<Result>) co_return std::move(*value);
}

}  // namespace vellumo

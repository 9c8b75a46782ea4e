/*
 * Turns lifecycle changes and lock state changes into calls on the lock controller and the idle
 * timer. Both paths run on the controller's current state, and start must come first for lock
 * changes to be followed.
 */
#include "settings/lock/app_lock_activity.h"

#include "platform/clock.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/lock/app_lock_idle_timer.h"

namespace vellumo {

AppLockActivity::AppLockActivity(AppLockController& controller, AppLockIdleTimer& idle, const Clock& clock)
    : controller_(controller), idle_(idle), clock_(clock) {}

AppLockActivity::~AppLockActivity() { stop(); }

void AppLockActivity::start() {
  if (started_) return;
  started_ = true;
  // The callback keeps its own copy of the previous state, so each new state is compared with the
  // one just before it.
  follow_ = controller_.subscribe([this, last = controller_.state()](const AppLockState& next) mutable {
    const bool changed = next.enabled != last.enabled || next.locked != last.locked;
    last = next;
    if (changed) rearm();
  });
  rearm();
}

void AppLockActivity::rearm() {
  const AppLockState& lock = controller_.state();
  if (lock.enabled && !lock.locked && lock.timeout != AppLockTimeout::immediately) {
    idle_.start(lockTimeoutLength(lock.timeout), [this] { onIdle(); });
  } else {
    idle_.stop();
  }
}

void AppLockActivity::onIdle() {
  const AppLockState& lock = controller_.state();
  // Reads the flags again when the timer fires, so a lock already on is not repeated.
  if (lock.enabled && !lock.locked) controller_.lockNow();
}

void AppLockActivity::onLifecycleChanged(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
      // Inactive at 10:00:00 followed by paused at 10:00:05 records only 10:00:00, so the time
      // away counts from its beginning.
      if (!away_) {
        away_ = true;
        controller_.noteBackgrounded(clock_.now());
      }
      return;
    case AppLifecycleState::resumed:
      if (!away_) return;
      away_ = false;
      // Must precede the check below, which depends on whether the controller locked on return.
      controller_.noteResumed(clock_.now());
      if (!controller_.state().locked) idle_.noteActivity();
      return;
    case AppLifecycleState::detached: return;
  }
}

void AppLockActivity::stop() {
  if (!started_) return;
  started_ = false;
  follow_ = Subscription();
  idle_.stop();
}

}  // namespace vellumo

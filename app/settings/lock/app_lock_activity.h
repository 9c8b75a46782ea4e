// AppLockActivity: tells the lock controller of the program's trips to the
// background and keeps the idle timer armed only while it matters: while the
// lock is on, the program unlocked and the timeout longer than immediately.
//
// The app root hands it every change of the application's lifecycle state;
// the first of inactive, hidden and paused records the time away once, the
// next resumed decides (and, when the program stays unlocked, counts the
// idle time from the return).
//
// UI thread only.
#pragma once

#include "platform/subscription.h"
#include "settings/app_lock_lifecycle.h"

namespace vellumo {

class AppLockController;
class AppLockIdleTimer;
class Clock;

class AppLockActivity final : public AppLockLifecycle {
 public:
  // The three are borrowed and must outlive this object.
  AppLockActivity(AppLockController& controller, AppLockIdleTimer& idle, const Clock& clock);
  AppLockActivity(const AppLockActivity&) = delete;
  AppLockActivity& operator=(const AppLockActivity&) = delete;
  ~AppLockActivity() override;

  // Once only: follows the controller's lock flags and arms the timer.
  void start();
  // Arms or stops the idle timer for the controller's current state.
  void rearm();
  void stop();
  void onLifecycleChanged(AppLifecycleState state) override;

 private:
  void onIdle();

  AppLockController& controller_;
  AppLockIdleTimer& idle_;
  const Clock& clock_;
  bool started_ = false;
  bool away_ = false;
  Subscription follow_;
};

}  // namespace vellumo

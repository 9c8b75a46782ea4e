// AppLockIdleTimer: counts the time without input and, once the armed
// duration passes, stops itself and runs its callback. Every input
// (noteActivity) starts the count again.
//
// UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vellumo {

class PendingTimer;
class TimerSource;

class AppLockIdleTimer {
 public:
  // `timers` must outlive the idle timer.
  explicit AppLockIdleTimer(TimerSource& timers);
  ~AppLockIdleTimer();
  AppLockIdleTimer(const AppLockIdleTimer&) = delete;
  AppLockIdleTimer& operator=(const AppLockIdleTimer&) = delete;

  // Keeps both and starts counting.
  void start(std::chrono::milliseconds duration, std::function<void()> callback);
  // Counts again from now; nothing while no duration is armed.
  void restart();
  void noteActivity();
  // Forgets the duration and the callback.
  void stop();

  std::optional<std::chrono::milliseconds> armed() const { return duration_; }
  bool running() const;

 private:
  void fire();

  TimerSource& timers_;
  std::unique_ptr<PendingTimer> timer_;
  std::optional<std::chrono::milliseconds> duration_;
  std::function<void()> callback_;
};

}  // namespace vellumo

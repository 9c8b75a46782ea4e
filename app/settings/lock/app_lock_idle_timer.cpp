/*
 * Keeps one timer from the timer source and replaces it on every input, so that the callback runs
 * only after a full duration without any. Firing disarms everything: later input does nothing
 * until start is called again.
 */
#include "settings/lock/app_lock_idle_timer.h"

#include "platform/timer_source.h"

namespace vellumo {

AppLockIdleTimer::AppLockIdleTimer(TimerSource& timers) : timers_(timers) {}

// Defined here because the header only declares PendingTimer, and destroying timer_ needs the
// complete type.
AppLockIdleTimer::~AppLockIdleTimer() = default;

void AppLockIdleTimer::start(std::chrono::milliseconds duration, std::function<void()> callback) {
  duration_ = duration;
  callback_ = std::move(callback);
  restart();
}

void AppLockIdleTimer::restart() {
  timer_.reset();
  if (!duration_) return;
  timer_ = timers_.start(*duration_, [this] { fire(); });
}

void AppLockIdleTimer::noteActivity() {
  if (duration_) restart();
}

void AppLockIdleTimer::stop() {
  timer_.reset();
  duration_.reset();
  callback_ = nullptr;
}

bool AppLockIdleTimer::running() const { return timer_ && timer_->isActive(); }

void AppLockIdleTimer::fire() {
  // Taken out before stop(), which clears the member. The timer moves to a local for the same
  // reason and lives until the callback has returned.
  std::function<void()> callback = std::move(callback_);
  // The timer is inert once fired; stopping first lets the callback arm anew.
  std::unique_ptr<PendingTimer> fired = std::move(timer_);
  stop();
  if (callback) callback();
}

}  // namespace vellumo

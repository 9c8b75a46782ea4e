// TimerSource: where the application gets its delays from.
//
// Debounce, retry and idle rules start their delays through an injected
// TimerSource. The Qt source runs them on the calling thread's event loop;
// tests use a manual source and advance it, so nothing sleeps.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vellumo {

// A delay that has been started. Destroying the handle cancels it: a
// cancelled delay never calls back and wakes nothing up. Once it has fired
// the handle is inert.
class PendingTimer {
 public:
  virtual ~PendingTimer() = default;
  virtual bool isActive() const = 0;
};

// One delay that is armed, armed again and stopped many times, such as a
// debounce restarted by every key: it keeps its callback and, in the Qt
// source, one timer for its whole life. Destroying it stops it.
class ReusableTimer {
 public:
  virtual ~ReusableTimer() = default;
  // Arms the delay anew: the callback runs once, `delay` from now, unless
  // the timer is started again or stopped first.
  virtual void start(std::chrono::milliseconds delay) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // Calls `fire` once, `delay` from now, on the thread that called start.
  // Keep the handle for as long as the delay should stay alive.
  [[nodiscard]] virtual std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay,
                                                            std::function<void()> fire) = 0;
  // A stopped reusable timer that calls `fire` on the creating thread each
  // time an armed delay runs out. This default arms a new delay of `start`
  // each time; the callback may destroy the timer.
  [[nodiscard]] virtual std::unique_ptr<ReusableTimer> reusable(std::function<void()> fire);
};

// Single-shot timers on the calling thread's event loop, killed when
// cancelled.
class QtTimerSource final : public TimerSource {
 public:
  std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, std::function<void()> fire) override;
  std::unique_ptr<ReusableTimer> reusable(std::function<void()> fire) override;
  static QtTimerSource& instance();
};

}  // namespace vellumo

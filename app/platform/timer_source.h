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

// A delay that has been started. Destroying the handle cancels it; once it
// has fired the handle is inert.
class PendingTimer {
 public:
  virtual ~PendingTimer() = default;
  virtual bool isActive() const = 0;
};

class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // Calls `fire` once, `delay` from now, on the thread that called start.
  // Keep the handle for as long as the delay should stay alive.
  [[nodiscard]] virtual std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay,
                                                            std::function<void()> fire) = 0;
};

// Single-shot QTimers on the calling thread's event loop.
class QtTimerSource final : public TimerSource {
 public:
  std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, std::function<void()> fire) override;
  static QtTimerSource& instance();
};

}  // namespace vellumo

// MinimumDelay: a delay that starts when it is made and can be awaited
// later, so that something lasts at least that long however fast its work
// was. Awaiting it after it passed completes at once.
//
// UI thread only; the timer source must outlive the delay.
#pragma once

#include <chrono>
#include <coroutine>
#include <memory>

#include <QCoroTask>

namespace vellumo {

class PendingTimer;
class TimerSource;

class MinimumDelay {
 public:
  MinimumDelay(TimerSource& timers, std::chrono::milliseconds length);
  ~MinimumDelay();
  MinimumDelay(const MinimumDelay&) = delete;
  MinimumDelay& operator=(const MinimumDelay&) = delete;

  QCoro::Task<void> passed();

 private:
  struct Progress {
    bool elapsed = false;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<Progress> progress_;
  std::unique_ptr<PendingTimer> timer_;
};

}  // namespace vellumo

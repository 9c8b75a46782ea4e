#include "settings/fields/minimum_delay.h"

#include "platform/timer_source.h"

namespace vellumo {
namespace {

struct ProgressAwait {
  bool& elapsed;
  std::coroutine_handle<>& waiter;
  bool await_ready() const { return elapsed; }
  void await_suspend(std::coroutine_handle<> handle) { waiter = handle; }
  void await_resume() const {}
};

}  // namespace

MinimumDelay::MinimumDelay(TimerSource& timers, std::chrono::milliseconds length)
    : progress_(std::make_shared<Progress>()) {
  timer_ = timers.start(length, [progress = progress_] {
    progress->elapsed = true;
    if (auto waiter = std::exchange(progress->waiter, nullptr)) waiter.resume();
  });
}

MinimumDelay::~MinimumDelay() = default;

QCoro::Task<void> MinimumDelay::passed() {
  // The timer's callback holds the progress too: it may resume the waiter
  // after this delay object has gone with its owner's frame.
  std::shared_ptr<Progress> progress = progress_;
  co_await ProgressAwait{progress->elapsed, progress->waiter};
}

}  // namespace vellumo

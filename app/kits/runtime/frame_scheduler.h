// FrameScheduler: "after the next frame" callbacks.
//
// Focus requests and scroll-into-view must wait until the current event and
// the layout it triggers are done. A callback added here runs once, on the
// UI thread, after the event loop has delivered what is queued now (a zero
// delay on the injected TimerSource). Callbacks added together run in order.
// Destroying the scheduler drops callbacks that have not run.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/timer_source.h"

namespace vellumo::kits {

class FrameScheduler {
 public:
  explicit FrameScheduler(TimerSource& timers) : timers_(timers) {}
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  void addPostFrameCallback(std::function<void()> callback);
  std::size_t pendingCount() const { return queue_.size(); }

  // The scheduler on the process's Qt timer source, for widgets that are
  // given no scheduler of their own.
  static FrameScheduler& instance();

 private:
  void flush();

  TimerSource& timers_;
  std::vector<std::function<void()>> queue_;
  std::unique_ptr<PendingTimer> pending_;
};

}  // namespace vellumo::kits

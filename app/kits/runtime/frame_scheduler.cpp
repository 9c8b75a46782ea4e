#include "kits/runtime/frame_scheduler.h"

#include <chrono>

namespace vellumo::kits {

void FrameScheduler::addPostFrameCallback(std::function<void()> callback) {
  queue_.push_back(std::move(callback));
  if (!pending_) pending_ = timers_.start(std::chrono::milliseconds(0), [this] { flush(); });
}

void FrameScheduler::flush() {
  pending_.reset();
  // Callbacks added while flushing wait for the frame after this one.
  auto batch = std::move(queue_);
  queue_.clear();
  for (auto& callback : batch) callback();
}

FrameScheduler& FrameScheduler::instance() {
  static FrameScheduler scheduler(QtTimerSource::instance());
  return scheduler;
}

}  // namespace vellumo::kits

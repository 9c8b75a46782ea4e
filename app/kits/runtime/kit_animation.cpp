#include "kits/runtime/kit_animation.h"

#include <algorithm>

namespace vellumo::kits {

KitAnimation::KitAnimation(const Clock& clock, TimerSource& timers) : clock_(clock), timers_(timers) {}

KitAnimation::~KitAnimation() = default;

void KitAnimation::start(std::chrono::milliseconds duration, CubicBezier curve, bool reduced) {
  pending_.reset();
  curve_ = curve;
  duration_ = duration;
  if (reduced || duration.count() <= 0) {
    jumpToEnd();
    return;
  }
  startedAt_ = clock_.now();
  linear_ = 0;
  value_ = 0;
  if (onTick_) onTick_(value_);
  scheduleFrame(std::min(kFrame, duration_));
}

void KitAnimation::stop() { pending_.reset(); }

void KitAnimation::jumpToEnd() {
  pending_.reset();
  finish();
}

void KitAnimation::scheduleFrame(std::chrono::milliseconds delay) {
  pending_ = timers_.start(delay, [this] { frame(); });
}

void KitAnimation::frame() {
  const auto elapsed = clock_.now() - startedAt_;
  const double fraction = double(elapsed.count()) / double(duration_.count());
  if (fraction >= 1) {
    pending_.reset();
    finish();
    return;
  }
  linear_ = std::clamp(fraction, 0.0, 1.0);
  value_ = curve_.transform(linear_);
  // The last frame lands exactly on the end, so a run of d ms is over at d.
  const auto remaining = duration_ - std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
  scheduleFrame(std::min(kFrame, remaining));
  if (onTick_) onTick_(value_);
}

void KitAnimation::finish() {
  linear_ = 1;
  value_ = 1;
  if (onTick_) onTick_(value_);
  if (onDone_) onDone_();
}

}  // namespace vellumo::kits

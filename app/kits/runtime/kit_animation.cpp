/*
 * Turns clock time into a curved progress value. start() notes the time and joins the shared
 * ticker, and each frame works the value out afresh from the clock, so a late frame does not
 * lengthen the run. The last frame and a jump to the end both go through finish().
 */
#include "kits/runtime/kit_animation.h"

#include <algorithm>

namespace vellumo::kits {

KitAnimation::KitAnimation(const Clock& clock, TimerSource& timers)
    : clock_(clock), ticker_(AnimationTicker::of(clock, timers)) {}

KitAnimation::~KitAnimation() = default;

void KitAnimation::start(std::chrono::milliseconds duration, CubicBezier curve, bool reduced) {
  frames_.reset();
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
  frames_ = AnimationTicker::join(ticker_, std::min(kFrame, duration_), [this] { return frame(); });
}

void KitAnimation::stop() { frames_.reset(); }

void KitAnimation::jumpToEnd() {
  frames_.reset();
  finish();
}

std::optional<std::chrono::milliseconds> KitAnimation::frame() {
  const auto elapsed = clock_.now() - startedAt_;
  const double fraction = double(elapsed.count()) / double(duration_.count());
  if (fraction >= 1) {
    // Released before finish(), so isRunning() is already false in the callbacks and a new run
    // started from onDone_ keeps its own handle.
    frames_.reset();
    finish();
    return std::nullopt;
  }
  linear_ = std::clamp(fraction, 0.0, 1.0);
  value_ = curve_.transform(linear_);
  if (onTick_) onTick_(value_);
  // The last frame lands exactly on the end, so a run of d ms is over at d.
  const auto remaining = duration_ - std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
  // At 32 ms into a 40 ms run this answers 8, not 16.
  return std::min(kFrame, remaining);
}

void KitAnimation::finish() {
  linear_ = 1;
  value_ = 1;
  if (onTick_) onTick_(value_);
  if (onDone_) onDone_();
}

}  // namespace vellumo::kits

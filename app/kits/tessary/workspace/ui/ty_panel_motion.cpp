/*
 * Moves one value between two ends: run() fixes the ends and starts the animation, and each tick
 * blends them before the owner's callback reads the result.
 */
#include "kits/tessary/workspace/ui/ty_panel_motion.h"

#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {

TyPanelMotion::TyPanelMotion(double initial)
    : animation_(TyKitTime::clock(), TyKitTime::timers()), to_(initial), value_(initial) {
  animation_.setOnTick([this](double t) {
    value_ = from_ + (to_ - from_) * t;
    if (onTick_) onTick_();
  });
}

void TyPanelMotion::animateTo(double target, std::chrono::milliseconds duration, CubicBezier curve) {
  // A run from 0 to 1 can still stand at 0, so a running animation is redirected even then.
  if (value_ == target && !animation_.isRunning()) return;
  run(value_, target, duration, curve);
}

void TyPanelMotion::run(double from, double target, std::chrono::milliseconds duration, CubicBezier curve) {
  from_ = from;
  to_ = target;
  value_ = from;
  animation_.start(duration, curve);
}

}  // namespace vellumo::kits

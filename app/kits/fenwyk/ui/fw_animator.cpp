/*
 * Creates the animation at the first start, then restarts the same one, checking reduced motion
 * afresh each time.
 */
#include "kits/fenwyk/ui/fw_animator.h"

#include "kits/fenwyk/fw_kit_time.h"
#include "kits/fenwyk/fw_motion.h"

namespace vellumo::kits {

void FwAnimator::start(std::chrono::milliseconds duration, CubicBezier curve) {
  if (!animation_) {
    const FwKitTime time = FwKitTime::of(owner_);
    animation_ = std::make_unique<KitAnimation>(*time.clock, *time.timers);
    // Reads onTick at each tick, so it can be set or replaced after the first start.
    animation_->setOnTick([this](double v) {
      if (onTick) onTick(v);
    });
    animation_->setOnDone([this] {
      if (onDone) onDone();
    });
  }
  animation_->start(duration, curve, FwMotion::isReduced(owner_));
}

}  // namespace vellumo::kits

#include "kits/fenwyk/fw_theme_animator.h"

#include "kits/fenwyk/fw_motion.h"

namespace vellumo::kits {

FwThemeAnimator::FwThemeAnimator(QObject* host, const Clock& clock, TimerSource& timers)
    : host_(host), animation_(clock, timers) {
  animation_.setOnTick([this](double t) { show(t); });
}

FwTheme FwThemeAnimator::shown() const { return FwTheme::of(host_); }

void FwThemeAnimator::setTheme(const AppTheme& theme) {
  // The settings hand their theme on at every change of any setting: the
  // theme already shown, or already faded to, stays as it is. A fade from
  // a theme to itself would give every frame's watchers a restyle, and a
  // fade under way would start over from where it got to.
  if (target_ == theme) return;
  const bool first = !target_.has_value();
  from_ = FwTheme::of(host_);
  target_ = theme;
  animation_.start(kDuration, CubicBezier::linear(), first || FwMotion::isReduced(host_));
}

void FwThemeAnimator::show(double t) {
  AppTheme frame = *target_;
  const FwTheme to = target_->kitTheme.value_or(FwTheme::of(nullptr));
  frame.kitTheme = t >= 1 ? to : from_.lerp(to, t);
  AppTheme::provide(host_, frame);
}

}  // namespace vellumo::kits

// TyPanelMotion: a value between 0 and 1 that eases towards a target on kit
// time, repainting its owner per frame; it jumps when motion is reduced.
// The side panels' show and hide, and TyAnimatedBuilder's appear run on it.
#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "kits/runtime/cubic_bezier.h"
#include "kits/runtime/kit_animation.h"

namespace vellumo::kits {

class TyPanelMotion {
 public:
  explicit TyPanelMotion(double initial);
  void setOnTick(std::function<void()> onTick) { onTick_ = std::move(onTick); }
  // Runs to `target` over `duration` (zero jumps); nothing when already there.
  void animateTo(double target, std::chrono::milliseconds duration, CubicBezier curve);
  // Runs from `from` to the target again.
  void run(double from, double target, std::chrono::milliseconds duration, CubicBezier curve);
  double value() const { return value_; }
  double target() const { return to_; }
  bool isRunning() const { return animation_.isRunning(); }

 private:
  KitAnimation animation_;
  std::function<void()> onTick_;
  double from_ = 0, to_ = 0, value_ = 0;
};

}  // namespace vellumo::kits

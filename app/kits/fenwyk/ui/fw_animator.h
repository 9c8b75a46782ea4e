// FwAnimator: a kit animation owned by a widget.
//
// Takes its clock and timers from the widget's FwKitTime scope when it first
// runs (a widget is often built before it has a parent) and follows the
// reduced-motion rule of the widget's context: under reduced motion a start
// jumps to the end.
#pragma once
#include <QtWidgets/QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "kits/runtime/kit_animation.h"

namespace vellumo::kits {

class FwAnimator {
 public:
  explicit FwAnimator(QWidget* owner) : owner_(owner) {}

  std::function<void(double)> onTick;
  std::function<void()> onDone;

  void start(std::chrono::milliseconds duration, CubicBezier curve);
  void stop() {
    if (animation_) animation_->stop();
  }
  bool isRunning() const { return animation_ && animation_->isRunning(); }
  double value() const { return animation_ ? animation_->value() : 1.0; }
  double linearValue() const { return animation_ ? animation_->linearValue() : 1.0; }

 private:
  QWidget* owner_;
  std::unique_ptr<KitAnimation> animation_;
};

}  // namespace vellumo::kits

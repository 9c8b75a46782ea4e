// KitAnimation: a value that runs from 0 to 1 over a duration on a curve.
//
// The kits' implicit animations (theme fades, value changes, appear
// animations) use it instead of QPropertyAnimation so that time comes from
// the injected Clock and frames from the injected TimerSource; tests advance
// a ManualTimerSource and see exact values.
//
//   KitAnimation fade(clock, timers);
//   fade.setOnTick([&](double v) { update(); });
//   fade.start(200ms, CubicBezier::easeOut(), reduced);  // reduced: jumps to 1
//
// The reduced-motion rule is part of start(): a reduced start, or a zero
// duration, completes at once (value 1, one tick, then done). Frames come
// from the one AnimationTicker of the timer source, which drives every
// running animation on it with a single timer. The clock and timer source
// must outlive the animation; destroying it cancels its frames.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "kits/runtime/animation_ticker.h"
#include "kits/runtime/cubic_bezier.h"
#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

class KitAnimation {
 public:
  // One frame at 60 Hz; the step between ticks while running.
  static constexpr std::chrono::milliseconds kFrame = AnimationTicker::kFrame;

  KitAnimation(const Clock& clock, TimerSource& timers);
  ~KitAnimation();
  KitAnimation(const KitAnimation&) = delete;
  KitAnimation& operator=(const KitAnimation&) = delete;

  // Called with the curved value on every frame, including the last (1.0).
  void setOnTick(std::function<void(double)> onTick) { onTick_ = std::move(onTick); }
  // Called once when a run reaches its end (not when stopped).
  void setOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }

  // Runs from 0 to 1, restarting a run in progress. With `reduced` true or a
  // zero duration the value jumps to 1 at once.
  void start(std::chrono::milliseconds duration, CubicBezier curve, bool reduced = false);
  // Freezes the value where it is.
  void stop();
  // Sets the value to 1 without running, then reports it like a last frame.
  void jumpToEnd();

  bool isRunning() const { return frames_.active(); }
  // The curved value, 0..1.
  double value() const { return value_; }
  // The elapsed fraction before the curve, 0..1.
  double linearValue() const { return linear_; }

 private:
  // One tick; answers the delay to the next one, or none at the end.
  std::optional<std::chrono::milliseconds> frame();
  void finish();

  const Clock& clock_;
  std::shared_ptr<AnimationTicker> ticker_;
  AnimationTicker::Handle frames_;
  std::function<void(double)> onTick_;
  std::function<void()> onDone_;
  Clock::TimePoint startedAt_{};
  std::chrono::milliseconds duration_{0};
  CubicBezier curve_ = CubicBezier::linear();
  double value_ = 0;
  double linear_ = 0;
};

}  // namespace vellumo::kits

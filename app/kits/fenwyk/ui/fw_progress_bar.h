// FwProgressBar: the kit's thin progress bar, determinate (easing between
// values over 200 ms) or indeterminate (a 1500 ms sweep; a still middle
// segment when motion is reduced).
#pragma once
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "kits/runtime/kit_animation.h"

namespace vellumo::kits {

struct FwProgressRules {
  // Not a number counts as 0; others are clamped to 0..1.
  static double clamp(double value);
  // The filled segment [start, end] of the sweep at t, or the still one.
  static std::pair<double, double> sweepSegment(std::optional<double> t);
};

class FwProgressBar final : public QWidget {
 public:
  FwProgressBar(const Clock& clock, TimerSource& timers, QWidget* parent = nullptr);
  explicit FwProgressBar(QWidget* parent = nullptr);
  ~FwProgressBar() override;

  // None: indeterminate.
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return value_; }
  double displayedValue() const;
  void setBarHeight(double height);
  void setSemanticLabel(const QString& label);
  bool isSweeping() const { return sweep_ && sweep_->isRunning(); }
  QSize sizeHint() const override { return {120, int(height_)}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void syncSweep();
  void syncAccessible();
  const Clock& clock_;
  TimerSource& timers_;
  std::optional<double> value_;
  double from_ = 0, to_ = 0, height_ = 4;
  QString label_;
  std::unique_ptr<KitAnimation> valueAnim_, sweep_;
};

}  // namespace vellumo::kits

/*
 * Paints a rounded track and a filled part whose extent comes from one of two animations. With a
 * value set, displayedValue() eases from from_ to to_; without one, a repeating sweep supplies the
 * segment. syncSweep() creates or drops the sweep as the value or visibility changes, so a hidden
 * bar runs none. The animations only request repaints, and paintEvent() reads where they stand.
 */
#include "kits/fenwyk/ui/fw_progress_bar.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <cmath>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {
namespace {
constexpr std::chrono::milliseconds kValueDuration{200}, kSweepDuration{1500};
}

double FwProgressRules::clamp(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The end runs ahead of the start by 0.35 and both are clamped, so the segment enters and leaves
// at the edges. At t = 0 it is {0, 0} and at t = 1 {1, 1}, both empty, which hides the restart; t
// = 0.5 gives the still segment.
std::pair<double, double> FwProgressRules::sweepSegment(std::optional<double> t) {
  if (!t) return {0.325, 0.675};
  return {std::clamp(1.35 * *t - 0.35, 0.0, 1.0), std::clamp(1.35 * *t, 0.0, 1.0)};
}

FwProgressBar::FwProgressBar(const Clock& clock, TimerSource& timers, QWidget* parent)
    : QWidget(parent), clock_(clock), timers_(timers), valueAnim_(std::make_unique<KitAnimation>(clock, timers)) {
  valueAnim_->jumpToEnd();
  valueAnim_->setOnTick([this](double) { update(); });
  setAccessibleRole(this, QAccessible::ProgressBar);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(height_));
  syncAccessible();
}

FwProgressBar::FwProgressBar(QWidget* parent) : FwProgressBar(SystemClock::instance(), QtTimerSource::instance(), parent) {}

FwProgressBar::~FwProgressBar() = default;

void FwProgressBar::setValue(std::optional<double> value) {
  const std::optional<double> old = value_;
  if (value) {
    const double a = FwProgressRules::clamp(*value);
    if (old && !FwMotion::isReducedFor(this)) {
      if (a != to_) {
        // Read before to_ changes, because displayedValue() depends on both ends. A move
        // interrupted while showing 0.4 goes on from 0.4.
        from_ = displayedValue();
        to_ = a;
        valueAnim_->start(kValueDuration, CubicBezier::linear());
      }
    } else {
      // A first value after the sweep, or a value under reduced motion, shows at once: equal ends
      // give a at every animation position.
      from_ = to_ = a;
      valueAnim_->jumpToEnd();
    }
    value_ = a;
  } else {
    value_.reset();
  }
  syncSweep();
  syncAccessible();
  update();
}

double FwProgressBar::displayedValue() const {
  return from_ + (to_ - from_) * CubicBezier::easeOut().transform(valueAnim_->value());
}

void FwProgressBar::setBarHeight(double height) {
  height_ = height;
  // Rounded up so that a fractional bar fits: 4.5 gets a 5-pixel widget.
  setFixedHeight(int(std::ceil(height)));
}

void FwProgressBar::setSemanticLabel(const QString& label) {
  label_ = label;
  syncAccessible();
}

void FwProgressBar::syncAccessible() {
  // The value is known: the progress-bar role, whatever the locale writes.
  setAccessibleRole(this, value_ ? QAccessible::ProgressBar : QAccessible::Animation);
  setAccessibleLabel(this, label_);
  setAccessibleDescription(value_ ? FenwykTexts::of(this).percentValue(int(std::lround(*value_ * 100))) : QString());
}

void FwProgressBar::syncSweep() {
  const bool wanted = !value_ && !FwMotion::isReducedFor(this) && isVisible();
  if (wanted && !sweep_) {
    sweep_ = std::make_unique<KitAnimation>(clock_, timers_);
    sweep_->setOnTick([this](double) { update(); });
    sweep_->setOnDone([this] { sweep_->start(kSweepDuration, CubicBezier::linear()); });
    sweep_->start(kSweepDuration, CubicBezier::linear());
  } else if (!wanted) {
    sweep_.reset();
  }
}

void FwProgressBar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  syncSweep();
}

void FwProgressBar::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  syncSweep();
}

void FwProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const FwTheme t = FwTheme::of(this);
  const QRectF bar(0, 0, width(), height_);
  const double r = height_ / 2;
  QPainterPath track;
  track.addRoundedRect(bar, r, r);
  p.fillPath(track, t.progressTrack.toQColor());
  double start = 0, end = 0;
  if (value_) {
    end = displayedValue();
  } else {
    std::tie(start, end) = FwProgressRules::sweepSegment(sweep_ ? std::optional<double>(sweep_->value()) : std::nullopt);
  }
  if (start >= end) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Right to left mirrors the segment: 0 to 0.3 of a 200-pixel bar starts at 140 and is 60 wide.
  const double x0 = rtl ? bar.width() * (1 - end) : bar.width() * start;
  QPainterPath fill;
  fill.addRoundedRect(QRectF(x0, 0, bar.width() * (end - start), height_), r, r);
  // The clip keeps a very short fill inside the track's round ends.
  p.setClipPath(track);
  p.fillPath(fill, t.progressFill.toQColor());
}

}  // namespace vellumo::kits

/*
 * Paints a rounded bar from values and colours that an FwIndicatorRender resolves against the
 * nearest scope. New values, scope changes and a new parent all end in apply(), which updates the
 * render and then does just the work its change flags ask for. Painting reads the stored render
 * and looks nothing up itself.
 */
#include "kits/fenwyk/ui/fw_indicator_bar.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {
namespace {

// NaN would pass through std::clamp unchanged, since its comparisons are false, so it is turned
// into 0 first.
double fraction(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

FwIndicatorBar::FwIndicatorBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(FwIndicatorRender::kThickness));
  KitScope<FwIndicatorScope>::watch(this, this, [this](const FwIndicatorScope&) { refresh(); });
  apply(std::nullopt, 0);
}

QSize FwIndicatorBar::sizeHint() const { return {120, int(render_.thickness)}; }

void FwIndicatorBar::setValues(std::optional<double> value, double second) { apply(value, second); }

// apply() takes its arguments by value, so update() works from copies and not from the fields it
// is changing.
void FwIndicatorBar::refresh() { apply(render_.value, render_.second); }

void FwIndicatorBar::apply(std::optional<double> value, double second) {
  const FwIndicatorRender::Changes changes =
      render_.update(value, second, KitScope<FwIndicatorScope>::maybeOf(this));
  if (changes.animation) {
    // The old subscription goes first: a render without an animation, or one without listen, must
    // leave no ticks running.
    ticks_.reset();
    if (render_.animation && render_.animation->listen) ticks_ = render_.animation->listen([this] { update(); });
  }
  if (changes.relayout) updateGeometry();
  if (changes.relayout || changes.repaint || changes.animation) update();
}

void FwIndicatorBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Under another parent the nearest scope may be a different one.
  if (event->type() == QEvent::ParentChange) refresh();
}

void FwIndicatorBar::paintEvent(QPaintEvent*) {
  ++repaints_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double w = width(), h = render_.thickness, radius = h / 2;
  // The track, the second number over it, then the value.
  QColor track = render_.secondColor.toQColor();
  track.setAlphaF(track.alphaF() * 0.4f);
  p.setBrush(track);
  p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
  p.setBrush(render_.secondColor.toQColor());
  p.drawRoundedRect(QRectF(0, 0, w * fraction(render_.second), h), radius, radius);
  // An empty value draws no bar at all, leaving the track and second number.
  if (render_.value) {
    p.setBrush(render_.firstColor.toQColor());
    p.drawRoundedRect(QRectF(0, 0, w * fraction(*render_.value), h), radius, radius);
  }
  if (render_.extraValue) {
    p.setBrush(render_.firstColor.toQColor());
    const double x = w * fraction(*render_.extraValue);
    // The dot's centre stays one radius inside the ends: with width 120 and radius 2, fraction 0
    // puts it at 2 and fraction 1 at 118.
    p.drawEllipse(QPointF(std::clamp(x, radius, w - radius), h / 2), radius, radius);
  }
}

}  // namespace vellumo::kits

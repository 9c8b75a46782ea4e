/*
 * Draws the check box and switch as stateless functions of a theme, a place and a progress value.
 * Progress blends colours in both; it also fades in the tick and moves the switch's thumb. Each
 * paint saves and restores the painter, so callers keep their own pen, brush and hints.
 */
#include "kits/fenwyk/ui/fw_marks.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace vellumo::kits {

void FwCheckbox::paint(QPainter& p, const QRectF& box, const FwTheme& t, double on) {
  const double k = box.width() / kSide;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const FwColor border = FwColor::lerp(t.text, t.accent, on);
  const FwColor fill = t.accent.withAlpha(t.accent.a * on);
  const double bw = kBorder * k;
  // A pen is centred on its path, so the path moves in by half the border to keep the stroke
  // inside the box. At side 24 the inset is 0.75 and the path radius 5.25, which puts the outer
  // edge at radius 6.
  const QRectF r = box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  p.setPen(QPen(border.toQColor(), bw));
  p.setBrush(fill.toQColor());
  p.drawRoundedRect(r, kRadius * k - bw / 2, kRadius * k - bw / 2);
  if (on > 0) {
    // A rounded tick in the 18-point glyph box at the centre.
    const double g = kGlyph * k;
    // At side 24 the glyph box starts 3 in from the left and top, so the tick runs from (6.6,
    // 12.36) through (10.38, 15.96) to (17.4, 8.4).
    const QPointF o = box.center() - QPointF(g / 2, g / 2);
    QPainterPath tick;
    tick.moveTo(o + QPointF(0.2 * g, 0.52 * g));
    tick.lineTo(o + QPointF(0.41 * g, 0.72 * g));
    tick.lineTo(o + QPointF(0.8 * g, 0.3 * g));
    QPen pen(t.onAccent.withAlpha(on).toQColor(), 2.0 * k);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  p.restore();
}

// The four values given leave inset at its default of 3 in each size.
FwSwitchMetrics FwSwitchMetrics::of(FwSwitchSize size) {
  switch (size) {
    case FwSwitchSize::regular: return {{52, 30}, 10, {24, 24}, 7};
    case FwSwitchSize::small: return {{52, 27}, 9, {21, 21}, 6};
    case FwSwitchSize::xs: return {{40.8, 24.3}, 8.1, {18.9, 18.3}, 5.4};
  }
  return {{52, 30}, 10, {24, 24}, 7};
}

void FwSwitch::paint(QPainter& p, const QPointF& at, FwSwitchSize size, const FwTheme& t, double on) {
  const FwSwitchMetrics m = FwSwitchMetrics::of(size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(FwColor::lerp(t.switchTrackOff, t.switchTrackOn, on).toQColor());
  p.drawRoundedRect(QRectF(at, m.track), m.trackRadius, m.trackRadius);
  // The thumb's way between the two insets: 52 - 6 - 24 = 22 for the regular size, so its left
  // edge goes from 3 to 25.
  const double travel = m.track.width() - 2 * m.inset - m.thumb.width();
  const QRectF thumb(at.x() + m.inset + travel * on, at.y() + (m.track.height() - m.thumb.height()) / 2, m.thumb.width(),
                     m.thumb.height());
  p.setBrush(t.switchThumb.toQColor());
  p.drawRoundedRect(thumb, m.thumbRadius, m.thumbRadius);
  p.restore();
}

}  // namespace vellumo::kits

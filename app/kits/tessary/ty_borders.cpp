/*
 * Draws the keyboard focus ring as a stroked rounded outline. paintOn() calls paint() for the ring
 * itself and, where its contrast with the fill is too low, once more for a ring just inside it.
 * Both calls turn a wanted outer edge into the stroke's centre line, which roundedPath() traces.
 */
#include "kits/tessary/ty_borders.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>

#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

// Runs clockwise from the top edge. Qt counts angles anticlockwise, so each corner sweeps -90
// degrees in a square twice its radius wide.
QPainterPath roundedPath(const QRectF& r, const TyCornerRadii& c) {
  QPainterPath p;
  p.moveTo(r.left() + c.topLeft, r.top());
  p.lineTo(r.right() - c.topRight, r.top());
  p.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
  p.lineTo(r.right(), r.bottom() - c.bottomRight);
  p.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight, 2 * c.bottomRight), 0, -90);
  p.lineTo(r.left() + c.bottomLeft, r.bottom());
  p.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
  p.lineTo(r.left(), r.top() + c.topLeft);
  p.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
  p.closeSubpath();
  return p;
}

}  // namespace

void TyFocusRing::paint(QPainter& painter, const QRectF& box) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color.toQColor(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  // The stroke sits inside the box: the ring never grows the control. Its
  // outer edge follows the given corners; a corner larger than half the
  // box would cross its neighbour, so a small round control stays a circle.
  const double half = width / 2;
  const QRectF line = box.adjusted(half, half, -half, -half);
  const double most = std::max(0.0, std::min(line.width(), line.height()) / 2);
  // The path is the stroke's centre line, so radii shrink by half the width: 6 at width 2 becomes
  // 5. In a 10 by 10 box the limit is 4, which gives a circle.
  auto fit = [&](double r) { return std::clamp(r - half, 0.0, most); };
  painter.drawPath(roundedPath(line, {fit(radii.topLeft), fit(radii.topRight), fit(radii.bottomRight), fit(radii.bottomLeft)}));
  painter.restore();
}

void TyFocusRing::paintOn(QPainter& painter, const QRectF& box, const FwColor& fill, const FwColor& inner) const {
  paint(painter, box);
  if (FwTheme::contrastRatio(color, fill) >= kMinContrast) return;
  const auto less = [&](double r) { return std::max(0.0, r - width); };
  // At width 2 the inner ring starts 2 inside the box, is 1.5 wide and turns radius 6 into 4, so
  // the rings touch without overlapping.
  TyFocusRing{inner, width * 0.75, {less(radii.topLeft), less(radii.topRight), less(radii.bottomRight), less(radii.bottomLeft)}}
      .paint(painter, box.adjusted(width, width, -width, -width));
}

TyFocusRing TyBorders::focus(const QObject* context, std::optional<TyCornerRadii> radii) {
  return {FwTheme::of(context).accent, TyFocusRing::kWidth, radii.value_or(TyCornerRadii{})};
}

}  // namespace vellumo::kits

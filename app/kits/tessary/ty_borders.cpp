#include "kits/tessary/ty_borders.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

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
  QPen pen(color.toQColor(), width);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The stroke sits inside the box: the ring never grows the control.
  const double half = width / 2;
  painter.drawPath(roundedPath(box.adjusted(half, half, -half, -half), radii));
  painter.restore();
}

TyFocusRing TyBorders::focus(const QObject* context, std::optional<TyCornerRadii> radii) {
  return {FwTheme::of(context).accent, TyFocusRing::kWidth, radii.value_or(TyCornerRadii{})};
}

}  // namespace vellumo::kits

/*
 * Bounds a floating panel's size and then places it beside its anchor. childConstraints comes
 * first, since childPosition needs the size the panel took within those bounds. Both work in the
 * overlay's coordinates and change nothing in the layout.
 */
#include "kits/tessary/ty_popover_layout.h"

#include <algorithm>

namespace vellumo::kits {

QString textForm(TyPopoverPlacement p) {
  switch (p) {
    case TyPopoverPlacement::above: return QStringLiteral("TyPopoverPlacement.above");
    case TyPopoverPlacement::below: return QStringLiteral("TyPopoverPlacement.below");
    case TyPopoverPlacement::left: return QStringLiteral("TyPopoverPlacement.left");
    case TyPopoverPlacement::right: return QStringLiteral("TyPopoverPlacement.right");
  }
  return {};
}

TyPopoverLayout::Constraints TyPopoverLayout::childConstraints(const QSizeF& overlay) const {
  const double aw = std::max(0.0, overlay.width() - 2 * kMargin);
  const double ah = std::max(0.0, std::min(maxHeight, overlay.height() - 2 * kMargin));
  if (width) {
    // A given width still yields to an overlay too narrow for it.
    const double w = std::min(*width, aw);
    return {w, w, ah};
  }
  return {0, aw, ah};
}

QPointF TyPopoverLayout::childPosition(const QSizeF& overlay, const QSizeF& panel) const {
  const double W = overlay.width(), H = overlay.height(), w = panel.width(), h = panel.height();
  // The lower limit keeps clamp's bounds in order; a panel too large for the overlay starts at the
  // margin.
  const double maxX = std::max(kMargin, W - w - kMargin), maxY = std::max(kMargin, H - h - kMargin);
  const bool vertical = placement == TyPopoverPlacement::above || placement == TyPopoverPlacement::below;
  if (vertical) {
    const double belowY = anchor.bottom() + kGap;
    const bool fitsBelow = belowY + h <= H - kMargin;
    const double aboveY = anchor.top() - kGap - h;
    const bool fitsAbove = aboveY >= kMargin;
    // The preferred side is left only when it has no room and the other has. With room on neither,
    // the clamp below may slide the panel over its anchor. For an overlay 600 high, an anchor from
    // 500 to 530 and a panel 200 high, below would end at 734, past 592, so it goes above at 296.
    const bool useBelow = placement == TyPopoverPlacement::below ? (fitsBelow || !fitsAbove) : (!fitsAbove && fitsBelow);
    return {std::clamp(anchor.left(), kMargin, maxX), std::clamp(useBelow ? belowY : aboveY, kMargin, maxY)};
  }
  const double rightX = anchor.right() + kGap;
  const bool fitsRight = rightX + w <= W - kMargin;
  const double leftX = anchor.left() - kGap - w;
  const bool fitsLeft = leftX >= kMargin;
  const bool useRight = placement == TyPopoverPlacement::right ? (fitsRight || !fitsLeft) : (!fitsLeft && fitsRight);
  return {std::clamp(useRight ? rightX : leftX, kMargin, maxX), std::clamp(anchor.top(), kMargin, maxY)};
}

}  // namespace vellumo::kits

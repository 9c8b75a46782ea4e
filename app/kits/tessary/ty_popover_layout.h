// TyPopoverLayout: where a floating panel goes next to an anchor.
//
// The panel keeps a gap of 4 from the anchor and a margin of 8 from every
// edge of the overlay; it flips to the other side when the preferred one has
// no room and the other has, and slides back inside the margins.
//
//   TyPopoverLayout l{anchor, TyPopoverPlacement::below, 320, 480};
//   QSizeF max = l.childMaxSize(overlay);
//   QPointF at = l.childPosition(overlay, panelSize);
#pragma once
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <optional>

namespace vellumo::kits {

enum class TyPopoverPlacement { above, below, left, right };
QString textForm(TyPopoverPlacement placement);

struct TyPopoverLayout {
  static constexpr double kGap = 4;
  static constexpr double kMargin = 8;

  QRectF anchor;
  TyPopoverPlacement placement = TyPopoverPlacement::below;
  std::optional<double> width;
  double maxHeight = 480;

  // The panel's size bounds in an overlay of `overlay` size. minWidth equals
  // maxWidth when a width is given.
  struct Constraints {
    double minWidth = 0, maxWidth = 0, maxHeight = 0;
  };
  Constraints childConstraints(const QSizeF& overlay) const;
  // Top-left corner of a panel of `panel` size.
  QPointF childPosition(const QSizeF& overlay, const QSizeF& panel) const;

  friend bool operator==(const TyPopoverLayout&, const TyPopoverLayout&) = default;
};

}  // namespace vellumo::kits

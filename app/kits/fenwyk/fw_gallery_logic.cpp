/*
 * Holds the gallery's arithmetic apart from any widget. Drag movements add up in one offset, from
 * which the release decision, the snap-back frames and the bar's opacity are all derived. The zoom
 * functions keep no state: they take a transform and give back a new one.
 */
#include "kits/fenwyk/fw_gallery_logic.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

// The empty list is answered first because std::clamp needs its lower bound not above its upper
// one, and count - 1 would be -1.
int fwGalleryStartPage(int initialIndex, int count) { return count <= 0 ? 0 : std::clamp(initialIndex, 0, count - 1); }

void FwGalleryDismiss::dragUpdate(double dy) { offset_ = std::max(0.0, offset_ + dy); }

FwGalleryDismiss::Release FwGalleryDismiss::dragEnd(double v, bool reducedMotion) {
  // Speed alone does not close: a flick at 900 counts only if the picture has already moved down.
  if (offset_ >= FwGalleryConstants::kDismissDistance || (v >= FwGalleryConstants::kDismissSpeed && offset_ > 0))
    return Release::close;
  if (offset_ == 0) return Release::nothing;
  if (reducedMotion) {
    offset_ = 0;
    return Release::resetAtOnce;
  }
  // Later ticks scale this fixed start, not the shrinking offset: from 80, progress 0.25 gives 60.
  snapBackStart_ = offset_;
  return Release::snapBack;
}

bool FwGalleryDismiss::requestClose() {
  if (closing_) return false;
  closing_ = true;
  return true;
}

double FwGalleryDismiss::barOpacity() const {
  return 1 - std::min(offset_ / FwGalleryConstants::kDismissDistance, 1.0);
}

QTransform fwDoubleTapTarget(bool zoomed, std::optional<QPointF> tap, QSizeF viewer) {
  if (zoomed) return {};
  const QPointF p = tap.value_or(QPointF(viewer.width() / 2, viewer.height() / 2));
  // With k = 2.5 and a tap at x = 100 the shift is -150, and 250 - 150 is 100 again.
  const double k = FwGalleryConstants::kZoomStep;
  // x' = k x - (k - 1) px keeps p where it is.
  return QTransform(k, 0, 0, k, -(k - 1) * p.x(), -(k - 1) * p.y());
}

bool fwIsZoomed(const QTransform& t) {
  const double sx = std::hypot(t.m11(), t.m12());
  const double sy = std::hypot(t.m21(), t.m22());
  return std::max(sx, sy) > FwGalleryConstants::kZoomedScale;
}

QTransform fwLerpTransform(const QTransform& a, const QTransform& b, double t) {
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m13(), b.m13()), mix(a.m21(), b.m21()),
                    mix(a.m22(), b.m22()), mix(a.m23(), b.m23()), mix(a.m31(), b.m31()), mix(a.m32(), b.m32()),
                    mix(a.m33(), b.m33()));
}

QTransform fwClampZoom(const QTransform& t, QPointF anchor) {
  const double scale = t.m11();
  const double clamped = std::clamp(scale, 1.0, FwGalleryConstants::kMaxZoom);
  if (clamped == scale) return t;
  // At scale 5 the factor is 0.8; an anchor at 100 maps to 80 and the shift of 20 restores it.
  const double f = clamped / scale;
  // Scale about the anchor in view coordinates.
  return t * QTransform(f, 0, 0, f, anchor.x() * (1 - f), anchor.y() * (1 - f));
}

}  // namespace vellumo::kits

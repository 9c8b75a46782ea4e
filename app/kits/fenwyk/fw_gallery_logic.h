// The image gallery's rules without a widget: drag to dismiss with its
// snap-back, closing once, the double-tap zoom target and the zoomed test.
#pragma once
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>
#include <optional>

namespace vellumo::kits {

struct FwGalleryConstants {
  static constexpr double kDismissDistance = 120;   // points
  static constexpr double kDismissSpeed = 800;      // points per second
  static constexpr double kZoomStep = 2.5;
  static constexpr double kMaxZoom = 4;
  static constexpr double kZoomedScale = 1.01;
  static constexpr int kSnapBackMs = 200;
  static constexpr int kZoomMs = 220;
};

// The start page: the initial index clamped to the list, 0 when empty.
int fwGalleryStartPage(int initialIndex, int count);

class FwGalleryDismiss {
 public:
  enum class Release { nothing, close, resetAtOnce, snapBack };

  // A downward movement (negative moves up); the picture never rises above
  // its rest position. The caller stops a running snap-back first.
  void dragUpdate(double dy);
  // What the end of a drag at speed `v` asks for. A snap-back starts from
  // the current offset; resetAtOnce has already put the offset at 0.
  Release dragEnd(double v, bool reducedMotion);
  // A snap-back frame at curved progress t (0..1).
  void snapBackTick(double t) { offset_ = snapBackStart_ * (1 - t); }

  // True the first time only: the gallery asks its route to close once.
  bool requestClose();
  bool closing() const { return closing_; }

  double offset() const { return offset_; }
  double barOpacity() const;
  bool barTakesInput() const { return offset_ <= 0; }

 private:
  double offset_ = 0;
  double snapBackStart_ = 0;
  bool closing_ = false;
};

// Where a double tap takes the picture: from rest, 2.5x around the tapped
// point (the centre when none is known); when zoomed, back to rest.
QTransform fwDoubleTapTarget(bool zoomed, std::optional<QPointF> tap, QSizeF viewer);
// The largest scale along either axis of `t` exceeds 1.01.
bool fwIsZoomed(const QTransform& t);
// Element by element from `from` to `to` at progress t.
QTransform fwLerpTransform(const QTransform& from, const QTransform& to, double t);
// `t` with its scale limited to 1..4, keeping `anchor` in place.
QTransform fwClampZoom(const QTransform& t, QPointF anchor);

}  // namespace vellumo::kits

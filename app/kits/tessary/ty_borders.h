// TyBorders: the keyboard focus ring of desktop controls.
//
// A 2-point border in FwTheme.accent on all four sides, corners of radius 6
// unless the caller gives others (4 for small items, 8 for switches). It is
// painted over the control as a foreground decoration, so it never changes
// the control's size.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <array>
#include <optional>

#include "kits/fenwyk/fw_color.h"

class QPainter;

namespace vellumo::kits {

struct TyCornerRadii {
  double topLeft = 6, topRight = 6, bottomRight = 6, bottomLeft = 6;
  static TyCornerRadii all(double r) { return {r, r, r, r}; }
  friend bool operator==(const TyCornerRadii&, const TyCornerRadii&) = default;
};

struct TyFocusRing {
  static constexpr double kWidth = 2;
  FwColor color;
  double width = kWidth;
  TyCornerRadii radii;

  // Strokes the ring inside `box` (the control's rectangle).
  void paint(QPainter& painter, const QRectF& box) const;
  // The ring over a control filled with `fill`. Where the ring would not
  // stand out from the fill (below 3:1, as on an accent-filled button) a
  // second ring in `inner`, a colour drawn on that fill, runs just inside
  // it, so keyboard focus stays visible.
  void paintOn(QPainter& painter, const QRectF& box, const FwColor& fill, const FwColor& inner) const;
  static constexpr double kMinContrast = 3;
};

struct TyBorders {
  static TyFocusRing focus(const QObject* context, std::optional<TyCornerRadii> radii = std::nullopt);
};

}  // namespace vellumo::kits

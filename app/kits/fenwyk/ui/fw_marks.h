// The component kit's drawn marks: the check box (24 × 24, radius 6, border
// 1.5) and the switch in its three sizes. Both handle no input; the
// controls that place them own the tap target and pass the animation value
// (0 = off, 1 = on) they are at.
#pragma once
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include "kits/fenwyk/fw_theme.h"

class QPainter;

namespace vellumo::kits {

struct FwCheckbox {
  static constexpr double kSide = 24, kRadius = 6, kBorder = 1.5, kGlyph = 18;
  static constexpr int kDurationMs = 150;
  // Draws the box scaled uniformly into `box` (a square).
  static void paint(QPainter& p, const QRectF& box, const FwTheme& theme, double on);
};

enum class FwSwitchSize { regular, small, xs };

struct FwSwitchMetrics {
  QSizeF track;
  double trackRadius;
  QSizeF thumb;
  double thumbRadius;
  double inset = 3;
  static FwSwitchMetrics of(FwSwitchSize size);
};

struct FwSwitch {
  static constexpr int kDurationMs = 200;
  static void paint(QPainter& p, const QPointF& topLeft, FwSwitchSize size, const FwTheme& theme, double on);
};

}  // namespace vellumo::kits

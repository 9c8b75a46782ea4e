// The arithmetic of the colour surfaces: where a pointer on the
// saturation-and-brightness area or the hue slider lands, their
// accessibility steps, where the handles sit and the preview's text colour.
#pragma once
#include <QtCore/QPointF>

#include "kits/fenwyk/fw_hsv_color.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {

struct FwColorSurfaces {
  static constexpr double kAreaHeight = 200;
  static constexpr double kSliderHeight = 32;
  static constexpr double kHandle = 26;
  static constexpr double kMaxHue = 359.9;

  // Saturation x / width and value 1 - y / 200, both clamped; hue and alpha kept.
  static FwHsvColor areaPick(const FwHsvColor& color, QPointF p, double width);
  // (x / width, clamped) x 359.9.
  static double huePick(double x, double width);
  // Value +-0.05 within 0..1 (direction +1 or -1).
  static FwHsvColor areaStep(const FwHsvColor& color, int direction);
  // Hue +-5 modulo 360, never negative.
  static double hueStep(double hue, int direction);
  // Top-left corner of the area's handle.
  static QPointF areaHandle(const FwHsvColor& color, double width);
  // Left edge of the slider's thumb (its top is 3).
  static double hueThumbLeft(double hue, double width) { return hue / 360.0 * width - kHandle / 2; }
  // The preview's hex text colour: text unless background contrasts better.
  static FwColor previewTextColor(const FwColor& color, const FwTheme& theme);
};

// The transparent padding that enlarges a small icon button's target to 48
// points: half of the extra on the left and top, the rest right and bottom.
struct FwHitPadding {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const FwHitPadding&, const FwHitPadding&) = default;
};
FwHitPadding fwHitPadding(double edge, bool expand, bool widthFixedAtLeast48);

}  // namespace vellumo::kits

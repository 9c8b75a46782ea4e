/*
 * Converts pointer positions to colour components and components back to handle positions, without
 * any state. areaHandle reverses areaPick, less half the handle's size, provided both get the same
 * width.
 */
#include "kits/fenwyk/fw_color_surfaces.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

// At width 200, the point (50, 150) gives saturation 0.25 and value 0.25. A width of 0 gives
// saturation 0 instead of a division by zero.
FwHsvColor FwColorSurfaces::areaPick(const FwHsvColor& color, QPointF p, double width) {
  FwHsvColor c = color;
  c.saturation = width > 0 ? std::clamp(p.x() / width, 0.0, 1.0) : 0.0;
  c.value = 1 - std::clamp(p.y() / kAreaHeight, 0.0, 1.0);
  return c;
}

double FwColorSurfaces::huePick(double x, double width) {
  return (width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0) * kMaxHue;
}

FwHsvColor FwColorSurfaces::areaStep(const FwHsvColor& color, int direction) {
  FwHsvColor c = color;
  c.value = std::clamp(c.value + 0.05 * direction, 0.0, 1.0);
  return c;
}

// Wraps at both ends: 358 stepped up gives 3, and 2 stepped down gives -3, raised to 357.
double FwColorSurfaces::hueStep(double hue, int direction) {
  const double h = std::fmod(hue + 5.0 * direction, 360.0);
  return h < 0 ? h + 360.0 : h;
}

QPointF FwColorSurfaces::areaHandle(const FwHsvColor& color, double width) {
  return {color.saturation * width - kHandle / 2, (1 - color.value) * kAreaHeight - kHandle / 2};
}

FwColor FwColorSurfaces::previewTextColor(const FwColor& color, const FwTheme& theme) {
  return FwTheme::contrastRatio(theme.text, color) >= FwTheme::contrastRatio(theme.background, color) ? theme.text
                                                                                                     : theme.background;
}

// An edge of 32 lacks 16, so each side gets 8; with the width fixed, only top and bottom do.
FwHitPadding fwHitPadding(double edge, bool expand, bool widthFixedAtLeast48) {
  if (!expand || edge >= 48) return {};
  const double extra = 48 - edge;
  const double horizontal = widthFixedAtLeast48 ? 0 : extra;
  return {horizontal / 2, extra / 2, horizontal - horizontal / 2, extra - extra / 2};
}

}  // namespace vellumo::kits

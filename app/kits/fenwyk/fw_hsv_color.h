// FwHsvColor and FwHslColor: the colour models of the picker.
//
// Hue in degrees 0..360, the other components as fractions 0..1. The
// conversions follow the standard hexcone (HSV) and double-cone (HSL)
// models; a colour whose red, green and blue are equal has hue 0. Turning a
// model colour back into an FwColor rounds each channel to 8 bits, halves
// away from zero, so what the picker shows is exactly what it reports.
#pragma once
#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

struct FwHsvColor {
  double alpha = 1, hue = 0, saturation = 0, value = 0;

  static FwHsvColor fromColor(const FwColor& color);
  FwColor toColor() const;
  FwHsvColor withHue(double h) const { auto c = *this; c.hue = h; return c; }
  FwHsvColor withAlpha(double a) const { auto c = *this; c.alpha = a; return c; }

  friend bool operator==(const FwHsvColor&, const FwHsvColor&) = default;
};

struct FwHslColor {
  double alpha = 1, hue = 0, saturation = 0, lightness = 0;

  static FwHslColor fromColor(const FwColor& color);
  FwColor toColor() const;

  friend bool operator==(const FwHslColor&, const FwHslColor&) = default;
};

// round(hue) modulo 360, never negative: 359.5 and above show as 0.
int fwWholeDegrees(double hue);
// round(fraction x 100), halves away from zero.
int fwPercent(double fraction);

}  // namespace vellumo::kits

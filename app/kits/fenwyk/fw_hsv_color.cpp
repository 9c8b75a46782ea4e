/*
 * Converts colours between red-green-blue and the two hue-based models. Both fromColor functions
 * take the largest and smallest channel and share one hue calculation; they differ in how
 * saturation and the last component are derived. Both toColor functions clamp every component but
 * the hue, which wraps round the circle, and then round the channels.
 */
#include "kits/fenwyk/fw_hsv_color.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {
namespace {

// A channel fraction rounded to the nearest of the 256 steps.
double to8Bit(double fraction) { return std::round(std::clamp(fraction, 0.0, 1.0) * 255.0) / 255.0; }

// The hue of the hexcone as a turn fraction 0..1; the caller has checked
// that the channels are not all equal.
double hueTurns(double r, double g, double b, double maxc, double range) {
  // Each value is the channel's distance from the largest, as a share of the range, so the largest
  // channel has 0 and the smallest 1.
  const double rc = (maxc - r) / range, gc = (maxc - g) / range, bc = (maxc - b) / range;
  double h = 0;
  if (r == maxc) h = bc - gc;
  else if (g == maxc) h = 2.0 + rc - bc;
  else h = 4.0 + gc - rc;
  // Hues just below red come out negative here and need the added turn: channels 1, 0, 0.5 give
  // -0.5, then -1/12, then 11/12, which is 330 degrees.
  h = std::fmod(h / 6.0, 1.0);
  return h < 0 ? h + 1.0 : h;
}

// One channel of the double cone at hue fraction `h`.
double hslChannel(double m1, double m2, double h) {
  // Callers pass the hue shifted by a third of a turn either way, so it may lie outside 0..1 and
  // is wrapped first.
  h = std::fmod(h, 1.0);
  if (h < 0) h += 1.0;
  if (h < 1.0 / 6.0) return m1 + (m2 - m1) * h * 6.0;
  if (h < 0.5) return m2;
  if (h < 2.0 / 3.0) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0;
  return m1;
}

}  // namespace

FwHsvColor FwHsvColor::fromColor(const FwColor& c) {
  const double maxc = std::max({c.r, c.g, c.b});
  const double minc = std::min({c.r, c.g, c.b});
  // Equal channels leave early because the range of 0 would be a divisor in the hue, and black
  // would also divide by a maximum of 0.
  if (maxc == minc) return {c.a, 0, 0, maxc};
  const double range = maxc - minc;
  return {c.a, hueTurns(c.r, c.g, c.b, maxc, range) * 360.0, range / maxc, maxc};
}

FwColor FwHsvColor::toColor() const {
  const double s = std::clamp(saturation, 0.0, 1.0);
  const double v = std::clamp(value, 0.0, 1.0);
  double h = std::fmod(hue / 360.0, 1.0);
  if (h < 0) h += 1.0;
  double r = v, g = v, b = v;
  if (s != 0.0) {
    const int sector = int(h * 6.0);
    const double f = h * 6.0 - sector;
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    // Adding 1 to a tiny negative hue can round to exactly 1, which makes the sector 6; the modulo
    // brings it back to red's sector.
    switch (sector % 6) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  return {std::clamp(alpha, 0.0, 1.0), to8Bit(r), to8Bit(g), to8Bit(b)};
}

FwHslColor FwHslColor::fromColor(const FwColor& c) {
  const double maxc = std::max({c.r, c.g, c.b});
  const double minc = std::min({c.r, c.g, c.b});
  const double sum = maxc + minc;
  const double l = sum / 2.0;
  if (maxc == minc) return {c.a, 0, 0, l};
  const double range = maxc - minc;
  // The divisor is the widest range possible at this lightness: channels 1, 0.5, 0.5 have sum 1.5,
  // so 0.5 / 0.5 gives full saturation.
  const double s = l <= 0.5 ? range / sum : range / (2.0 - sum);
  return {c.a, hueTurns(c.r, c.g, c.b, maxc, range) * 360.0, s, l};
}

FwColor FwHslColor::toColor() const {
  const double s = std::clamp(saturation, 0.0, 1.0);
  const double l = std::clamp(lightness, 0.0, 1.0);
  const double a = std::clamp(alpha, 0.0, 1.0);
  if (s == 0.0) return {a, to8Bit(l), to8Bit(l), to8Bit(l)};
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  const double h = hue / 360.0;
  return {a, to8Bit(hslChannel(m1, m2, h + 1.0 / 3.0)), to8Bit(hslChannel(m1, m2, h)),
          to8Bit(hslChannel(m1, m2, h - 1.0 / 3.0))};
}

int fwWholeDegrees(double hue) {
  // The remainder keeps the sign of the dividend, so -30 stays -30 and becomes 330 below.
  const long d = std::lround(hue) % 360;
  return int(d < 0 ? d + 360 : d);
}

int fwPercent(double fraction) { return int(std::lround(fraction * 100.0)); }

}  // namespace vellumo::kits

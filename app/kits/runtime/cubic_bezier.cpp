#include "kits/runtime/cubic_bezier.h"

#include <cmath>

namespace vellumo::kits {
namespace {

double bezier(double a, double b, double s) {
  // One coordinate of the curve with end points 0 and 1.
  const double inv = 1 - s;
  return 3 * inv * inv * s * a + 3 * inv * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
  const double inv = 1 - s;
  return 3 * inv * inv * a + 6 * inv * s * (b - a) + 3 * s * s * (1 - b);
}

}  // namespace

double CubicBezier::transform(double t) const {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // Find the curve parameter whose x is t: Newton first (fast near smooth
  // parts), bisection when the slope is too flat for Newton to be safe.
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(x1, x2, s) - t;
    if (std::abs(err) < 1e-7) return bezier(y1, y2, s);
    const double slope = bezierSlope(x1, x2, s);
    if (std::abs(slope) < 1e-6) break;
    s -= err / slope;
  }
  double lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 60; ++i) {
    const double x = bezier(x1, x2, s);
    if (std::abs(x - t) < 1e-7) break;
    (x < t ? lo : hi) = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1, y2, s);
}

}  // namespace vellumo::kits

#include "kits/fenwyk/fw_color.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {
namespace {

// a * (1 - t) + b * t equals a + (b - a) * t but is exact at both ends, so a
// finished fade shows exactly the target colours.
double mix(double a, double b, double t) { return std::clamp(a * (1 - t) + b * t, 0.0, 1.0); }

std::uint32_t to8(double fraction) { return std::uint32_t(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0)); }

}  // namespace

FwColor FwColor::lerp(const FwColor& from, const FwColor& to, double t) {
  return {mix(from.a, to.a, t), mix(from.r, to.r, t), mix(from.g, to.g, t), mix(from.b, to.b, t)};
}

std::uint32_t FwColor::argb32() const { return (to8(a) << 24) | (to8(r) << 16) | (to8(g) << 8) | to8(b); }

QString FwColor::toHex() const {
  return QStringLiteral("#%1").arg(argb32() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace vellumo::kits

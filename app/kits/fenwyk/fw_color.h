// FwColor: a kit colour, four sRGB channels kept as fractions 0..1.
//
// Kept in floating point so chains of interpolations round like the theme
// tables say; converted to 8 bits only for hex text (toHex) and for ARGB
// comparisons (argb32).
#pragma once
#include <QtCore/QString>
#include <QtGui/QColor>
#include <cstdint>

namespace vellumo::kits {

struct FwColor {
  double a = 1, r = 0, g = 0, b = 0;

  // From 0xAARRGGBB.
  static constexpr FwColor fromArgb32(std::uint32_t argb) {
    return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
            (argb & 0xFF) / 255.0};
  }
  // Opaque, from 0xRRGGBB.
  static constexpr FwColor rgb(std::uint32_t rgb) { return fromArgb32(0xFF000000u | rgb); }

  // The same colour with its alpha replaced (not multiplied).
  constexpr FwColor withAlpha(double alpha) const { return {alpha, r, g, b}; }
  // Each channel a + (b - a) * t, clamped to 0..1.
  static FwColor lerp(const FwColor& from, const FwColor& to, double t);

  // Channels rounded to 8 bits, as 0xAARRGGBB.
  std::uint32_t argb32() const;
  // "#" and six upper-case hex digits of red, green and blue.
  QString toHex() const;
  QColor toQColor() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

  friend bool operator==(const FwColor&, const FwColor&) = default;
};

}  // namespace vellumo::kits

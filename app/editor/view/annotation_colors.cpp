/*
 * Turns a stored colour value into an opaque QColor: the names are tried first, then a hex text,
 * and a value that is neither gives none.
 */
#include "editor/view/annotation_colors.h"

#include <array>

#include "model/blocks/annotation_color.h"
#include "kits/fenwyk/hex_color.h"

namespace vellumo {
namespace {

struct Pair {
  QRgb light;
  QRgb dark;
};

// In AnnotationColor's declared order.
constexpr std::array<Pair, 7> kPairs = {{
    {0xFFF3A6, 0x5A5120},  // yellow
    {0xFFD9A8, 0x5E3F1C},  // orange
    {0xFFD0DF, 0x5C2A3B},  // pink
    {0xE2D2FF, 0x3F2E63},  // lilac
    {0xCDE3FF, 0x223E5F},  // blue
    {0xD4F5C6, 0x2F5125},  // green
    {0xE6E6E6, 0x3C3F43},  // gray
}};

QColor opaque(QRgb rgb) { return QColor::fromRgb(rgb | 0xFF000000u); }

}  // namespace

std::optional<QColor> AnnotationColors::resolve(std::string_view value, bool dark) {
  if (const auto named = AnnotationColor::parse(value)) {
    // The parsed value indexes kPairs directly, so a name added or moved in AnnotationColor needs
    // the same change in the table.
    const Pair& pair = kPairs[named->value()];
    return opaque(dark ? pair.dark : pair.light);
  }
  if (const auto hex = kits::HexColor::parse(value)) return opaque(hex->argb32());
  return std::nullopt;
}

bool AnnotationColors::isNamed(std::string_view value) { return AnnotationColor::parse(value).has_value(); }

// Reads the first row by position, so yellow must stay there.
QColor AnnotationColors::flash(bool dark) { return opaque(dark ? kPairs[0].dark : kPairs[0].light); }

}  // namespace vellumo

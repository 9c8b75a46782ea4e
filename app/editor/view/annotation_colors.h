// AnnotationColors: the colours the named highlight and callout colours are
// drawn in, and the colour of a block flash.
#pragma once

#include <optional>
#include <string_view>

#include <QColor>

namespace vellumo {

struct AnnotationColors {
  // A colour name's light or dark colour; else a "#RRGGBB" text's colour in
  // both themes; else none (three-digit and alpha forms give none).
  static std::optional<QColor> resolve(std::string_view value, bool dark);
  // Whether `value` is one of the seven names (not a hex colour).
  static bool isNamed(std::string_view value);
  // The flash of a revealed block: the yellow pair, opaque.
  static QColor flash(bool dark);
};

}  // namespace vellumo

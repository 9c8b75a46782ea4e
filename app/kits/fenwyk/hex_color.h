// HexColor: reading a colour from the text a user types or a stored id.
//
// Accepts, after trimming and one optional leading "#", three hex digits
// (each doubled: "abc" is "aabbcc") or six, in either case; the colour is
// opaque. Anything else gives no colour.
#pragma once
#include <QtCore/QString>
#include <optional>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

class HexColor {
 public:
  static std::optional<FwColor> tryParse(const QString& text);
};

}  // namespace vellumo::kits

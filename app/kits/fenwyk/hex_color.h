// HexColor: reading a colour from the text a user types or a stored id.
//
// tryParse is lenient, for typed text: after trimming, the first "#" in the
// text (wherever it stands) is removed, then three hex digits (each doubled:
// "abc" is "aabbcc") or six, in either case, give an opaque colour. parse is
// strict, for stored colour texts: "#" and exactly six hex digits. Anything
// else gives no colour.
#pragma once
#include <QtCore/QString>
#include <optional>
#include <string_view>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

class HexColor {
 public:
  static std::optional<FwColor> tryParse(const QString& text);
  static std::optional<FwColor> parse(std::string_view text);
  static bool isValid(std::string_view text) { return parse(text).has_value(); }
};

}  // namespace vellumo::kits

// HlcText: the stored text form of hybrid-logical-clock stamps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumo {

struct HlcText {
  // The current form of `stamp`; never fails:
  // - "<13 hex>-<4 hex>-<8 hex>" (the legacy form) becomes the 13 hex digits
  //   read as a number in decimal, left-padded with "0" to 13 digits, "-",
  //   the 4 hex digits, "-" and 32 zeros;
  // - "<13 digits>-<4 hex>-<32 hex>" stays as it is;
  // - anything else becomes `fallbackMs` padded to 13 digits + "-0000-" + 32
  //   zeros.
  // Hex digits are lower-case only.
  static std::string normalize(std::string_view stamp, std::int64_t fallbackMs);
};

}  // namespace vellumo

// Hex: bytes as lower-case hexadecimal text, two digits per byte.
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct Hex {
  static std::string encode(std::string_view bytes);
};

}  // namespace vellumo

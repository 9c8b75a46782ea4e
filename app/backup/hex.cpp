/*
 * Turns each byte into two digits, high half first: 0xAF becomes "af".
 */
#include "backup/hex.h"

namespace vellumo {

std::string Hex::encode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // A negative char would index before the table.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

}  // namespace vellumo

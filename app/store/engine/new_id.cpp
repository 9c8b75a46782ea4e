/*
 * Writes 16 bytes from OpenSSL's RAND_bytes as hex, the high half of each byte first, so 0x0f
 * becomes "0f" and the length stays 32.
 */
#include "store/engine/new_id.h"

#include <openssl/rand.h>

#include <array>
#include <cstdlib>

namespace vellumo {

std::string newId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  std::string id;
  id.reserve(32);
  for (unsigned char byte : bytes) {
    id.push_back(kHex[byte >> 4]);
    id.push_back(kHex[byte & 0x0f]);
  }
  return id;
}

}  // namespace vellumo

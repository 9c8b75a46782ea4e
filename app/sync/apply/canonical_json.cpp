#include "sync/apply/canonical_json.h"

#include <algorithm>
#include <vector>

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// The UTF-16 unit that the character starting at byte `i` begins with:
// characters beyond U+FFFF start with a high surrogate (0xD800..0xDBFF),
// which sorts below U+E000..U+FFFF although their UTF-8 lead byte is higher.
unsigned firstUnit(const std::string& text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return lead;
  if (lead >= 0xF0) return 0xD800;  // any high surrogate orders the same against the BMP
  if (lead >= 0xE0 && i + 2 < text.size()) {
    return ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
  }
  if (lead >= 0xC0 && i + 1 < text.size()) {
    return ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
  }
  return lead;
}

void write(const Json& value, std::string& out) {
  if (value.is_object()) {
    std::vector<const std::string*> keys;
    keys.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
    std::sort(keys.begin(), keys.end(),
              [](const std::string* a, const std::string* b) { return CanonicalJson::lessUtf16(*a, *b); });
    out += '{';
    bool first = true;
    for (const std::string* key : keys) {
      if (!first) out += ',';
      first = false;
      out += Json(*key).dump();
      out += ':';
      write(value.at(*key), out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& item : value) {
      if (!first) out += ',';
      first = false;
      write(item, out);
    }
    out += ']';
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string CanonicalJson::of(const Json& value) {
  std::string out;
  write(value, out);
  return out;
}

bool CanonicalJson::lessUtf16(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // The texts agree up to here, so both differ inside characters that
    // start at the same place: find it and compare their first units.
    std::size_t start = i;
    while (start > 0 && (static_cast<unsigned char>(a[start]) & 0xC0u) == 0x80u) --start;
    const unsigned ua = firstUnit(a, start);
    const unsigned ub = firstUnit(b, start);
    if (ua != ub) return ua < ub;
    // Both beyond U+FFFF (or equal first units): byte order is code point
    // order, which is UTF-16 order there.
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

}  // namespace vellumo

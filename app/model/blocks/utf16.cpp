/*
 * Measures, cuts and orders UTF-8 texts by their UTF-16 units without converting them whole. The
 * functions walk the bytes from the start, taking characters from decodeAt and moving on by the
 * byte count it gives. That count is at least 1, so malformed input cannot stall a loop.
 */
#include "model/blocks/utf16.h"

#include <cstdint>
#include <cstring>

namespace vellumo {
namespace {

struct CodePoint {
  char32_t value;
  std::size_t bytes;
};

// Decodes the character at `at`; a malformed sequence reads as its first
// byte alone.
CodePoint decodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t count = 0;
  char32_t value = 0;
  if (lead < 0x80) return {lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    count = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4;
    value = lead & 0x07;
  } else {
    return {lead, 1};
  }
  // A character cut off by the end of the text counts its lead byte alone, and no byte past the
  // end is read.
  if (at + count > text.size()) return {lead, 1};
  for (std::size_t i = 1; i < count; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    // Each following byte brings six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, count};
}

std::size_t unitsOf(char32_t value) { return value > 0xFFFF ? 2 : 1; }

// The UTF-16 units of a character, written into `out`; gives their number.
std::size_t encode(char32_t value, std::uint16_t out[2]) {
  if (value <= 0xFFFF) {
    out[0] = static_cast<std::uint16_t>(value);
    return 1;
  }
  // For U+1F600 v is 0xF600, which gives the units 0xD83D and 0xDE00.
  const char32_t v = value - 0x10000;
  out[0] = static_cast<std::uint16_t>(0xD800 + (v >> 10));
  out[1] = static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF));
  return 2;
}

}  // namespace

std::size_t Utf16::length(std::string_view utf8) {
  std::size_t units = 0;
  // ASCII, most of nearly every text, is one unit a byte: it is counted
  // eight bytes at a time without decoding.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (std::size_t at = 0; at < utf8.size();) {
    if (utf8.size() - at >= sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      // The copy works at any alignment, and byte order does not matter since the mask is the same
      // for every byte.
      std::memcpy(&word, utf8.data() + at, sizeof word);
      if ((word & kHighBits) == 0) {
        units += sizeof word;
        at += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      ++units;
      ++at;
      continue;
    }
    const auto cp = decodeAt(utf8, at);
    units += unitsOf(cp.value);
    at += cp.bytes;
  }
  return units;
}

std::size_t Utf16::byteOffset(std::string_view utf8, std::size_t units) {
  std::size_t at = 0;
  std::size_t counted = 0;
  while (at < utf8.size()) {
    const auto cp = decodeAt(utf8, at);
    // For "a" followed by U+1F600 and units 2, the second character would make 3, so the result is
    // 1.
    if (counted + unitsOf(cp.value) > units) break;
    counted += unitsOf(cp.value);
    at += cp.bytes;
  }
  return at;
}

bool Utf16::less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = decodeAt(a, i);
    const auto cb = decodeAt(b, j);
    if (ca.value != cb.value) {
      std::uint16_t ua[2];
      std::uint16_t ub[2];
      const auto na = encode(ca.value, ua);
      const auto nb = encode(cb.value, ub);
      // Code point order would differ here: U+1F600 is above U+FF5E, yet its first unit 0xD83D is
      // below 0xFF5E, so it sorts first.
      for (std::size_t k = 0; k < na && k < nb; ++k) {
        if (ua[k] != ub[k]) return ua[k] < ub[k];
      }
      return na < nb;
    }
    i += ca.bytes;
    j += cb.bytes;
  }
  // Only a text that ran out first is smaller; equal texts give false, as a sort needs.
  return i >= a.size() && j < b.size();
}

}  // namespace vellumo

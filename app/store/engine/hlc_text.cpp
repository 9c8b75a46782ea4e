/*
 * Brings stamp texts into one form: 13 decimal digits, 4 hex digits and a 32-character device
 * part. Text of neither known shape is replaced by a stamp built from the fallback time.
 */
#include "store/engine/hlc_text.h"

#include <algorithm>

namespace vellumo {

namespace {

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Pred>
bool allOf(std::string_view text, Pred pred) {
  return std::all_of(text.begin(), text.end(), pred);
}

// Matches "<a chars>-<b chars>-<c chars>" with the given character tests.
template <typename First>
bool shaped(std::string_view s, std::size_t a, std::size_t b, std::size_t c, First firstTest) {
  // The length is checked first, so both dash positions lie inside the text.
  if (s.size() != a + b + c + 2 || s[a] != '-' || s[a + 1 + b] != '-') return false;
  return allOf(s.substr(0, a), firstTest) && allOf(s.substr(a + 1, b), isLowerHex) &&
         allOf(s.substr(a + b + 2, c), isLowerHex);
}

std::string padded13(std::string digits) {
  if (digits.size() < 13) digits.insert(0, 13 - digits.size(), '0');
  return digits;
}

const std::string kZeros32(32, '0');

}  // namespace

std::string HlcText::normalize(std::string_view stamp, std::int64_t fallbackMs) {
  // The device length tells the shapes apart, so an all-digit wall before 8 device characters is
  // still read as hex: 00000000003e8 becomes 0000000001000, with the counter kept and the device
  // zeroed.
  if (shaped(stamp, 13, 4, 8, isLowerHex)) {
    // 13 hex digits stay below 2^52, so the value fits.
    const std::uint64_t ms = std::stoull(std::string(stamp.substr(0, 13)), nullptr, 16);
    return padded13(std::to_string(ms)) + "-" + std::string(stamp.substr(14, 4)) + "-" + kZeros32;
  }
  if (shaped(stamp, 13, 4, 32, isDigit)) return std::string(stamp);
  return padded13(std::to_string(fallbackMs)) + "-0000-" + kZeros32;
}

}  // namespace vellumo

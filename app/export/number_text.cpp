/*
 * Writes doubles as decimal text by taking the shortest digits and the exponent from std::to_chars
 * and placing the decimal point itself. cell() sorts values first: non-finite ones become words,
 * moderate integral ones go through an integer, and the rest reach shortest(), which relies on
 * that order to get finite input.
 */
#include "export/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace vellumo {
namespace {

// Plain form holds from 10^kLowestPlainExponent up to below 10^kPlainLimit.
constexpr int kLowestPlainExponent = -6;
constexpr int kPlainLimit = 21;

}  // namespace

std::string NumberText::shortest(double value) {
  // The shortest round-trip digits come from to_chars in scientific form:
  // "d.ddde±xx". The digits and the exponent are then laid out anew.
  char buffer[64];
  // The longest such text of a double has 24 characters, so the buffer cannot run out and the
  // error code needs no look.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  // The exponent carries its sign and at least two digits: "-07" reads as -7.
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits;
  for (const char c : mantissa) {
    if (c != '-' && c != '.') digits += c;
  }
  const std::string sign(mantissa.starts_with('-') ? 1 : 0, '-');
  const int count = static_cast<int>(digits.size());
  if (exponent >= kPlainLimit || exponent < kLowestPlainExponent) {
    std::string out = sign + digits.substr(0, 1);
    if (count > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
  }
  // 0.00123 has digits "123" and exponent -3, so two zeros go between the point and the digits.
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const int integerDigits = exponent + 1;
  // 1500 has digits "15" and exponent 3: four integer digits are due, so two zeros are added,
  // giving "1500.0".
  if (count <= integerDigits) return sign + digits + std::string(static_cast<std::size_t>(integerDigits - count), '0') + ".0";
  // 12.5 has digits "125" and exponent 1, so the point falls after the second digit.
  return sign + digits.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
         digits.substr(static_cast<std::size_t>(integerDigits));
}

std::string NumberText::nonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

std::string NumberText::cell(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  // The limit also keeps the cast below within the range of std::int64_t. From 10^15 on, an
  // integral value goes to shortest() and ends in ".0".
  if (std::trunc(value) == value && std::fabs(value) < kIntegerLimit) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return shortest(value);
}

}  // namespace vellumo

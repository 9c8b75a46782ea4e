/*
 * Converts between the text of a number editor and a double. Reading cleans the text, checks it
 * against a pattern and only then converts it; writing chooses plain or exponential digits by
 * magnitude and puts in the language's decimal sign last. The conversions use std::from_chars and
 * std::to_chars, which ignore the C locale, so text always has a point at that stage.
 */
#include "collections/screen/number_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <regex>

#include "l10n/decimal_numbers.h"

namespace vellumo {
namespace {

// ASCII blanks only: a no-break space, two bytes in UTF-8, is not trimmed.
bool isTrimmable(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string shortest(double value, std::chars_format format) {
  // 64 characters suffice because fixed notation is asked for only below 1e21 and, for fractions,
  // from 1e-6 up.
  std::array<char, 64> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format).ptr;
  return std::string(buffer.data(), end);
}

// "1e-07" -> "1e-7", "1.5e+21" stays: the exponent keeps its sign and loses
// leading zeros.
std::string tidyExponent(std::string text) {
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  char sign = '+';
  std::size_t digits = e + 1;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) sign = text[digits++];
  std::string exponent = text.substr(digits);
  // For "07" the first other digit is at 1, so one zero goes. The limit of size - 1 keeps one
  // digit when all are zeros.
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "e" + sign + exponent;
}

bool usesDecimalComma(const std::string& localeName) {
  return DecimalNumbers::format(0.5, 1, localeName).contains(QChar(u','));
}

}  // namespace

bool isBlankText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return isTrimmable(c); });
}

std::optional<double> parseNumberInput(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isTrimmable(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isTrimmable(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string cleaned;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    // "1,234" therefore reads as 1.234, and "1,234.5" gets two points and fails the pattern.
    cleaned.push_back(c == ',' ? '.' : c);
  }
  if (cleaned.empty()) return std::nullopt;
  // The pattern also keeps out "inf" and "nan", which from_chars would accept.
  static const std::regex literal(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
  if (!std::regex_match(cleaned, literal)) return std::nullopt;
  // from_chars takes a leading minus but no plus.
  const char* first = cleaned.data() + (cleaned.front() == '+' ? 1 : 0);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, cleaned.data() + cleaned.size(), value);
  // "1e999" fits the pattern but is out of range for a double, so it gives none.
  if (ec != std::errc() || ptr != cleaned.data() + cleaned.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string numberEditText(double value, const std::string& localeName) {
  const double magnitude = std::fabs(value);
  std::string text;
  if (value == std::trunc(value) && magnitude < 1e15) {
    // The comparison also holds for -0.0, which is thus written without its sign.
    text = value == 0 ? "0" : shortest(value, std::chars_format::fixed);
  } else if (magnitude >= 1e-6 && magnitude < 1e21) {
    text = shortest(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
  } else {
    text = tidyExponent(shortest(value, std::chars_format::scientific));
  }
  if (usesDecimalComma(localeName)) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace vellumo

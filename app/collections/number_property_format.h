// NumberPropertyFormat: a number cell's text, in the format its property's
// config chooses ("format", "decimals", "currency"), with the locale's
// symbols and patterns.
//
// integer: rounded to a whole number, halves away from zero; percent: the
// stored number itself is the percentage (12 shows as "12%"); currency:
// the code in "currency" (USD when absent), with its symbol; plain: up to
// six fraction digits. "decimals" (its integer part, within 0..6) fixes
// the fraction digits of all but integer.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

struct NumberPropertyFormat {
  static constexpr int kMaxDecimals = 6;

  static std::string format(const nlohmann::ordered_json& config, const std::string& locale, double n);
};

}  // namespace vellumo

// DecimalNumbers: numbers in the decimal format of a catalogue's language.
//
// The language's own format when ICU's number data has that language, else
// English ("en"), so a custom catalogue language still shows grouped
// figures. Thread-safe.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace vellumo {

struct DecimalNumbers {
  // A whole number with the language's grouping ("12,345" in English).
  static QString format(std::int64_t value, const std::string& localeName);
  // `value` with at most `maxFractionDigits` decimals, trailing zeros left
  // out ("9.5", "10").
  static QString format(double value, int maxFractionDigits, const std::string& localeName);
};

}  // namespace vellumo

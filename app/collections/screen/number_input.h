// Numbers as the user types them into a cell and as a cell's editor starts.
//
//   parseNumberInput(" 1 234,5 ")      -> 1234.5
//   numberEditText(2.5, "de")          -> "2,5"
//   numberEditText(1e15, "en")         -> "1000000000000000.0"
#pragma once

#include <optional>
#include <string>

namespace vellumo {

// Nothing but white space (or nothing at all).
bool isBlankText(const std::string& text);

// Trims the text and removes every space (U+0020) inside it (other blanks
// stay and make it unreadable); "," reads as the decimal point. A decimal
// literal with an optional sign and exponent, finite; none otherwise.
std::optional<double> parseNumberInput(const std::string& text);

// The text a stored number is edited as: integer digits for a whole number
// below 10^15 in magnitude; otherwise the shortest text that reads back as
// the same number (plain decimals from 10^-6 up to 10^21, a whole number
// keeping ".0"; otherwise exponential with a signed exponent: 1e-7,
// 1.5e+21). The decimal point becomes "," where the language writes it so.
std::string numberEditText(double value, const std::string& localeName);

}  // namespace vellumo

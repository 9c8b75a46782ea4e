// NumberText: how the export writes a double: the shortest decimal text
// that reads back as the same double, in plain form from 10^-6 up to (not
// including) 10^21 in magnitude and in exponent form ("1e+21", "1.5e-7")
// outside, with ".0" after an integral value written in plain form.
#pragma once

#include <string>

namespace vellumo {

struct NumberText {
  // Values at or above this magnitude are not written as bare integers:
  // 10^15 still has every integer below it exact in a double, so nothing
  // below it can look like a rounded integer.
  static constexpr double kIntegerLimit = 1e15;

  // The shortest round-trip text as described above. Precondition: `value`
  // is finite. Zero is "0.0" (a negative zero keeps its sign).
  static std::string shortest(double value);
  // "NaN", "Infinity" or "-Infinity" for the values that have no digits;
  // none is given for finite values.
  static std::string nonFinite(double value);
  // The text of a collection's number cell: an integral value below
  // kIntegerLimit in magnitude as an integer ("0" for either zero), a
  // non-finite value by nonFinite, any other value by shortest.
  static std::string cell(double value);
};

}  // namespace vellumo

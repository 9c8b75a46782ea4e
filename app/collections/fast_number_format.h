// FastNumberFormat: the text one ICU number formatter gives, written out
// directly for the numbers whose text is plain digits with the locale's
// signs, separators and grouping.
//
// Everything it writes is read off the formatter's own output for a few
// numbers (affixes, separators, group sizes, fraction digits, the sign of a
// negative zero), and it is kept only when it then gives the formatter's
// text for a set of checking numbers; the caller keeps the formatter for
// every number format() declines. Digits come from the shortest decimal
// form of the double, rounded half to even as the formatter rounds.
// Immutable once made: safe to use from several threads.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vellumo {

class FastNumberFormat {
 public:
  using Reference = std::function<std::string(double)>;

  // The format that writes what `reference` writes, or none when its output
  // has a form this one cannot write.
  static std::optional<FastNumberFormat> derive(const Reference& reference);

  // The text of `n`, or none for a number left to the formatter (not
  // finite, or 10^15 and more in size).
  std::optional<std::string> format(double n) const;

 private:
  struct Affixes {
    std::string prefix, suffix;
  };
  static std::optional<FastNumberFormat> read(const Reference& reference);

  Affixes positive_, negative_;
  std::string decimal_, grouping_;
  int primaryGroup_ = 3;
  int secondaryGroup_ = 3;
  int minGrouping_ = 1;  // digits beyond the first group needed to group at all
  int minFraction_ = 0;
  int maxFraction_ = 0;
  bool negativeZeroSigned_ = false;  // -0 and negatives rounding to 0 keep the sign
};

}  // namespace vellumo

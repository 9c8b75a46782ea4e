// FastDateFormat: the text one ICU date formatter (in UTC) gives, written out
// directly from its pattern for the dates of the Gregorian years 1583 to
// 9999.
//
// It takes patterns made of years, months (as numbers or by the
// formatter's own abbreviated or full month names), days, 24-hour hours,
// minutes and literal text, under a Gregorian calendar, and is kept only
// when it gives the formatter's text for a set of checking dates; the
// caller keeps the formatter for every date format() declines. Immutable
// once made: safe to use from several threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <unicode/smpdtfmt.h>

namespace vellumo {

class FastDateFormat {
 public:
  // The format that writes what `formatter` writes, or none when its
  // pattern or calendar has a form this one cannot write. Formats with
  // `formatter` while checking.
  static std::optional<FastDateFormat> derive(const icu::SimpleDateFormat& formatter);

  // The text of the time `ms` milliseconds after 1970-01-01 00:00 (UTC), or
  // none outside the years this format writes.
  std::optional<std::string> format(double ms) const;

 private:
  struct Piece {
    char field = 0;  // 0 for literal text
    int width = 0;
    std::string text;
  };
  std::vector<Piece> pieces_;
  std::vector<std::string> shortMonths_, longMonths_;
};

}  // namespace vellumo

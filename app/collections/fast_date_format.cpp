/*
 * Turns an ICU date pattern into a list of pieces that can be written out without calling ICU.
 * derive() splits the pattern into literal text and field letters, copies the month names, then
 * compares its own text with the formatter's on fixed dates and gives up at the first difference.
 * format() breaks a time into calendar parts with civilOf() and walks the pieces in order. msOf()
 * goes the other way and builds the checking dates.
 */
#include "collections/fast_date_format.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vellumo {
namespace {

constexpr std::int64_t kDayMs = 86400000;

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::vector<std::string> monthNames(const icu::DateFormatSymbols& symbols, icu::DateFormatSymbols::DtWidthType width) {
  int32_t count = 0;
  const icu::UnicodeString* names = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, width);
  std::vector<std::string> out;
  for (int32_t i = 0; i < count && i < 12; ++i) out.push_back(utf8(names[i]));
  return out;
}

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute;
};

// The proleptic Gregorian day of days since 1970-01-01.
Civil civilOf(std::int64_t ms) {
  // Rounds down to the earlier day, where plain division would put -1 ms in day 0. Here -1 ms
  // gives day -1 and inDay 86399999, which is 23:59.
  std::int64_t days = ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs);
  const std::int64_t inDay = ms - days * kDayMs;
  // Counts from 0000-03-01 instead of 1970-01-01. A year that starts in March has its leap day
  // last, so the month arithmetic below needs no leap year case. 146097 is the number of days in
  // 400 years.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and 153 is the length of five months such as March to July. For
  // doy 31, mp is (155 + 2) / 153 = 1 and day is 31 - 31 + 1 = 1: the first of April.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day, static_cast<unsigned>(inDay / 3600000), static_cast<unsigned>(inDay / 60000 % 60)};
}

// A number that is not negative, with zeros before it up to `width` digits.
void appendNumber(std::string& out, std::int64_t n, int width) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n);
  const auto length = static_cast<int>(end - buffer);
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(buffer, static_cast<std::size_t>(length));
}

std::int64_t msOf(int year, int month, int day, int hour, int minute) {
  // Days from civil (the inverse of civilOf).
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const auto mp = static_cast<unsigned>(month > 2 ? month - 3 : month + 9);
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * kDayMs + (hour * 60 + minute) * 60000LL;
}

}  // namespace

std::optional<FastDateFormat> FastDateFormat::derive(const icu::SimpleDateFormat& formatter) {
  if (std::strcmp(formatter.getCalendar()->getType(), "gregorian") != 0) return std::nullopt;
  icu::UnicodeString pattern;
  formatter.toPattern(pattern);
  FastDateFormat f;
  const auto literal = [&](const icu::UnicodeString& text) {
    // Neighbouring literals share one piece, so a new one starts only at the beginning or after a
    // field.
    if (f.pieces_.empty() || f.pieces_.back().field != 0) f.pieces_.push_back({});
    f.pieces_.back().text += utf8(text);
  };
  for (int32_t i = 0; i < pattern.length();) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') {
      // A doubled quote stands for one apostrophe, outside quoted text here and inside it in the
      // loop below.
      if (i + 1 < pattern.length() && pattern.charAt(i + 1) == u'\'') {
        literal(u"'");
        i += 2;
        continue;
      }
      int32_t end = i + 1;
      icu::UnicodeString quoted;
      while (end < pattern.length()) {
        if (pattern.charAt(end) == u'\'') {
          if (end + 1 < pattern.length() && pattern.charAt(end + 1) == u'\'') {
            quoted += u'\'';
            end += 2;
            continue;
          }
          break;
        }
        quoted += pattern.charAt(end++);
      }
      if (end >= pattern.length()) return std::nullopt;  // unterminated quote
      literal(quoted);
      i = end + 1;
      continue;
    }
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      int32_t end = i;
      while (end < pattern.length() && pattern.charAt(end) == c) ++end;
      const int width = end - i;
      // A two-letter year is refused because appendNumber() pads but doesn't cut: it would write
      // 2024, not 24. Letters outside this list, such as those for seconds or weekdays, end the
      // derivation.
      const bool known = (c == u'y' && width != 2) || (c == u'M' && width <= 4) || (c == u'd' && width <= 2) ||
                         (c == u'H' && width <= 2) || (c == u'm' && width <= 2);
      if (!known) return std::nullopt;
      f.pieces_.push_back({static_cast<char>(c), width, {}});
      i = end;
      continue;
    }
    literal(icu::UnicodeString(c));
    ++i;
  }
  const icu::DateFormatSymbols* symbols = formatter.getDateFormatSymbols();
  if (!symbols) return std::nullopt;
  f.shortMonths_ = monthNames(*symbols, icu::DateFormatSymbols::ABBREVIATED);
  f.longMonths_ = monthNames(*symbols, icu::DateFormatSymbols::WIDE);
  // format() indexes both lists with month - 1, so each must hold twelve names.
  if (f.shortMonths_.size() != 12 || f.longMonths_.size() != 12) return std::nullopt;
  // Every month at both ends, single and double digits, and the edges.
  std::vector<std::int64_t> checks;
  for (int month = 1; month <= 12; ++month) {
    checks.push_back(msOf(2024, month, 1, 0, 0));
    checks.push_back(msOf(2023, month, 28, 23, 59));
    checks.push_back(msOf(1999, month, 9, 9, 5));
  }
  for (const auto ms : {msOf(2000, 2, 29, 12, 30), msOf(1583, 1, 1, 0, 0), msOf(9999, 12, 31, 23, 59),
                        msOf(1969, 12, 31, 13, 7), msOf(2100, 3, 1, 10, 10)}) {
    checks.push_back(ms);
  }
  // Comparing whole texts also turns away what the pattern doesn't show, such as a locale with
  // digits other than ASCII ones, which appendNumber() can't write.
  for (const auto ms : checks) {
    icu::UnicodeString text;
    formatter.format(static_cast<double>(ms), text);
    const auto written = f.format(static_cast<double>(ms));
    if (!written || *written != utf8(text)) return std::nullopt;
  }
  return f;
}

std::optional<std::string> FastDateFormat::format(double ms) const {
  if (!std::isfinite(ms)) return std::nullopt;
  const double whole = std::floor(ms);
  // The range begins after October 1582, where ICU's calendar by default changes from Julian to
  // Gregorian dates, while civilOf() counts Gregorian days throughout. The lower bound is
  // included, the upper one is not.
  if (whole < -12212553600000.0 || whole >= 253402300800000.0) return std::nullopt;  // 1583-01-01, 10000-01-01
  const Civil c = civilOf(static_cast<std::int64_t>(whole));
  std::string out;
  out.reserve(24);
  for (const Piece& piece : pieces_) {
    switch (piece.field) {
      case 0: out += piece.text; break;
      case 'y': appendNumber(out, c.year, piece.width); break;
      case 'M':
        if (piece.width == 3) {
          out += shortMonths_[c.month - 1];
        } else if (piece.width == 4) {
          out += longMonths_[c.month - 1];
        } else {
          appendNumber(out, c.month, piece.width);
        }
        break;
      case 'd': appendNumber(out, c.day, piece.width); break;
      case 'H': appendNumber(out, c.hour, piece.width); break;
      case 'm': appendNumber(out, c.minute, piece.width); break;
      default: return std::nullopt;
    }
  }
  return out;
}

}  // namespace vellumo

/*
 * Splits an instant into a UTC day and the time within it, and writes both as fixed-width digits.
 * Each text is built from the same day parts; date() picks the instant or the day form once and
 * uses it for both ends of a range. Rounding goes downwards throughout, which matters for instants
 * before 1970.
 */
#include "export/property_value_text.h"

#include <cstdio>

namespace vellumo {
namespace {

using std::chrono::floor;

struct DayParts {
  int year;
  unsigned month;
  unsigned day;
};

DayParts dayOf(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

// `value` in `width` decimal digits, zero-padded, at `at`; gives the end.
char* putDigits(char* at, unsigned value, int width) {
  // Fills from the last digit back, so 7 in width 2 becomes "07". Digits beyond the width would be
  // dropped, hence the check of the year before this is used.
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + width;
}

}  // namespace

std::string PropertyValueText::instant(Instant instant) {
  // floor goes towards the past even before 1970, where a plain cast goes towards zero: half a
  // millisecond before the epoch becomes -1 ms, not 0.
  return PropertyValueText::instant(floor<std::chrono::milliseconds>(instant));
}

std::string PropertyValueText::instant(std::chrono::sys_time<std::chrono::milliseconds> instant) {
  // Flooring to the day keeps the remainder from being negative: -1 ms falls on 1969-12-31 at
  // 23:59:59.999.
  const auto day = floor<std::chrono::days>(instant);
  const DayParts parts = dayOf(day);
  const std::chrono::hh_mm_ss time(instant - day);
  const auto hours = static_cast<unsigned>(time.hours().count());
  const auto minutes = static_cast<unsigned>(time.minutes().count());
  const auto seconds = static_cast<unsigned>(time.seconds().count());
  const auto millis = static_cast<unsigned>(time.subseconds().count());
  char buffer[48];
  // Such years need a sign or a fifth digit, which the fixed four places below cannot hold.
  if (parts.year < 0 || parts.year > 9999) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", parts.year, parts.month, parts.day, hours,
                  minutes, seconds, millis);
    return buffer;
  }
  // Every page's file writes two of these: the digits are put in place
  // rather than through a format.
  char* at = putDigits(buffer, static_cast<unsigned>(parts.year), 4);
  *at++ = '-';
  at = putDigits(at, parts.month, 2);
  *at++ = '-';
  at = putDigits(at, parts.day, 2);
  *at++ = 'T';
  at = putDigits(at, hours, 2);
  *at++ = ':';
  at = putDigits(at, minutes, 2);
  *at++ = ':';
  at = putDigits(at, seconds, 2);
  *at++ = '.';
  at = putDigits(at, millis, 3);
  *at++ = 'Z';
  // The digits are written without a closing null, so the end pointer has to give the length.
  return std::string(buffer, at);
}

std::string PropertyValueText::isoDay(Instant instant) {
  const DayParts parts = dayOf(floor<std::chrono::days>(instant));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", parts.year, parts.month, parts.day);
  return buffer;
}

std::string PropertyValueText::date(const DateValue& value) {
  // A range of whole days reads "2024-03-01/2024-03-04".
  const auto write = [&](Instant at) { return value.hasTime() ? instant(at) : isoDay(at); };
  std::string text = write(*value.start());
  if (value.end()) {
    text += '/';
    text += write(*value.end());
  }
  return text;
}

}  // namespace vellumo

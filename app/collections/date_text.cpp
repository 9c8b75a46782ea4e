/*
 * Converts between stored date text and instants counted in microseconds. Parsing first reads the
 * fields as a wall clock in UTC, then shifts that by the written offset, or through the system
 * time zone when the text names none. Text without a time uses a stricter pattern and stands for
 * midnight UTC. Formatting writes UTC in both cases, so its output reads back as the same instant
 * whatever the system's zone.
 */
#include "collections/date_text.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdio>
#include <regex>

namespace vellumo {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Rolls out-of-range months and days over instead of rejecting them.
sys_days civilDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t monthIndex = month - 1;
  // Division truncates toward zero, so negative indexes need their own branch to round down. Month
  // 13 has index 12, shift 1 and becomes January of the next year; month 0 has index -1, shift -1
  // and becomes December of the year before.
  const std::int64_t yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
  const auto normalisedMonth = static_cast<unsigned>(monthIndex - yearShift * 12 + 1);
  const auto first = sys_days(std::chrono::year(static_cast<int>(year + yearShift)) / normalisedMonth / 1);
  // Adding days to the first of the month carries over its end: 2023-02-30 is February 1 plus 29
  // days, March 2.
  return first + days(day - 1);
}

// An absent optional group counts as 0, so "T09" means 09:00:00. The patterns pass at most four
// digits here, which keeps stoi in range.
int toInt(const std::csub_match& match) { return match.matched ? std::stoi(match.str()) : 0; }

// The first six digits of a fraction of a second, as microseconds.
std::int64_t fractionMicros(const std::csub_match& match) {
  if (!match.matched) return 0;
  const auto digits = match.str();
  std::int64_t micros = 0;
  // Short fractions are padded on the right and longer ones cut, not rounded: "5" gives 500000 and
  // "1234567" gives 123456.
  for (std::size_t i = 0; i < 6; ++i) micros = micros * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return micros;
}

// The instant at which the local wall clock shows `wall` (a time read as if
// it were UTC); wall-clock times skipped by a change of offset move forward
// as the time zone rules do.
sys_time<microseconds> fromLocalWallClock(sys_time<microseconds> wall) {
  // QDateTime holds milliseconds only, so the microseconds below that are set aside and added
  // back. Rounding down keeps them between 0 and 999 for times before 1970 too.
  const auto wallMs = floor<milliseconds>(wall);
  const auto remainder = wall - wallMs;
  const auto fields = QDateTime::fromMSecsSinceEpoch(wallMs.time_since_epoch().count(), QTimeZone::utc());
  const QDateTime local(fields.date(), fields.time(), QTimeZone::systemTimeZone());
  return sys_time<microseconds>(milliseconds(local.toMSecsSinceEpoch())) + remainder;
}

std::optional<DateText::Instant> parseDateTime(std::string_view text) {
  // Groups 1 to 7 are the date, time and fraction, 8 is the whole zone suffix, and 9 to 11 are the
  // sign, hours and minutes of an offset. The zone sits inside the optional time part, so a bare
  // date is read as local midnight.
  static const std::regex pattern(
      R"(^(\d{4})-?(\d\d)-?(\d\d))"
      R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
      R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
  std::cmatch match;
  if (!std::regex_match(text.data(), text.data() + text.size(), match, pattern)) return std::nullopt;
  const auto day = civilDay(toInt(match[1]), toInt(match[2]), toInt(match[3]));
  const auto seconds = std::int64_t{toInt(match[4])} * 3600 + std::int64_t{toInt(match[5])} * 60 + toInt(match[6]);
  const auto wall = sys_time<microseconds>(day) + microseconds(seconds * kMicrosPerSecond + fractionMicros(match[7]));
  if (!match[8].matched) return fromLocalWallClock(wall);
  if (!match[9].matched) return wall;  // "Z"
  const auto offsetMinutes = std::int64_t{toInt(match[10])} * 60 + toInt(match[11]);
  const auto offset = minutes(match[9].str() == "-" ? -offsetMinutes : offsetMinutes);
  // A positive offset is ahead of UTC and is taken off: 12:30+05:30 has an offset of 330 minutes
  // and gives 07:00 UTC.
  return wall - offset;
}

std::optional<DateText::Instant> parseDay(std::string_view text) {
  static const std::regex pattern(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  std::cmatch match;
  if (!std::regex_match(text.data(), text.data() + text.size(), match, pattern)) return std::nullopt;
  return sys_time<microseconds>(civilDay(toInt(match[1]), toInt(match[2]), toInt(match[3])));
}

}  // namespace

std::optional<DateText::Instant> DateText::parse(std::string_view text, bool hasTime) {
  return hasTime ? parseDateTime(text) : parseDay(text);
}

std::string DateText::format(Instant instant, bool hasTime) {
  // Rounding down instead of truncating keeps the time since midnight from going negative before
  // 1970.
  const auto day = floor<days>(instant);
  const year_month_day ymd(day);
  char buffer[64];
  if (!hasTime) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
  }
  const auto sinceMidnight = (instant - day).count();
  const auto micros = sinceMidnight % 1000;
  const auto millis = (sinceMidnight / 1000) % 1000;
  const auto totalSeconds = sinceMidnight / kMicrosPerSecond;
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(totalSeconds / 3600), static_cast<int>(totalSeconds / 60 % 60),
                static_cast<int>(totalSeconds % 60), static_cast<int>(millis));
  std::string text = buffer;
  // Microseconds extend the three millisecond digits only when there are some: 123456 is written
  // as ".123" and then "456", while 123000 stays ".123". The buffer can be reused because `text`
  // already holds a copy.
  if (micros != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(micros));
    text += buffer;
  }
  return text + "Z";
}

}  // namespace vellumo

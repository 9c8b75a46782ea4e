#include "model/properties/date_text.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdio>
#include <string_view>

namespace vellumo {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Rolls out-of-range months and days over instead of rejecting them.
sys_days civilDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t monthIndex = month - 1;
  const std::int64_t yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
  const auto normalisedMonth = static_cast<unsigned>(monthIndex - yearShift * 12 + 1);
  const auto first = sys_days(std::chrono::year(static_cast<int>(year + yearShift)) / normalisedMonth / 1);
  return first + days(day - 1);
}

// The longest fraction of a second a stored time may carry: nanoseconds.
// Longer texts were not written by a clock and are rejected.
constexpr std::size_t kMaxFractionDigits = 9;

// A reader of our own rather than a regular expression: stored texts are
// untrusted and may be arbitrarily long, and the standard library's matcher
// recurses once per character. One pass, no backtracking: every field has a
// fixed width and every separator is optional, so the next character decides.
class DateTimeScanner {
 public:
  explicit DateTimeScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // One of the characters of `set`, if it comes next.
  std::optional<char> takeOneOf(std::string_view set) {
    if (at_ >= text_.size() || set.find(text_[at_]) == std::string_view::npos) return std::nullopt;
    return text_[at_++];
  }
  // Exactly `count` digits as a number; none, with nothing taken, otherwise.
  std::optional<int> number(std::size_t count) {
    if (text_.size() - at_ < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[at_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    at_ += count;
    return value;
  }
  // Two digits after an optional colon; none, with nothing taken, otherwise.
  std::optional<int> field() {
    const std::size_t start = at_;
    take(':');
    if (auto value = number(2)) return value;
    at_ = start;
    return std::nullopt;
  }
  // The digits from here on.
  std::string_view digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The first six digits of a fraction of a second, as microseconds.
std::int64_t fractionMicros(std::string_view digits) {
  std::int64_t micros = 0;
  for (std::size_t i = 0; i < 6; ++i) micros = micros * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return micros;
}


// The instant at which the local wall clock shows `wall` (a time read as if
// it were UTC); wall-clock times skipped by a change of offset move forward
// as the time zone rules do.
sys_time<microseconds> fromLocalWallClock(sys_time<microseconds> wall) {
  const auto wallMs = floor<milliseconds>(wall);
  const auto remainder = wall - wallMs;
  const auto fields = QDateTime::fromMSecsSinceEpoch(wallMs.time_since_epoch().count(), QTimeZone::utc());
  const QDateTime local(fields.date(), fields.time(), QTimeZone::systemTimeZone());
  return sys_time<microseconds>(milliseconds(local.toMSecsSinceEpoch())) + remainder;
}

std::optional<DateText::Instant> parseDateTime(std::string_view text) {
  DateTimeScanner scan(text);
  const auto year = scan.number(4);
  if (!year) return std::nullopt;
  scan.take('-');
  const auto month = scan.number(2);
  if (!month) return std::nullopt;
  scan.take('-');
  const auto day = scan.number(2);
  if (!day) return std::nullopt;

  int hour = 0;
  int minute = 0;
  int second = 0;
  std::string_view fraction;
  std::optional<std::int64_t> offsetMinutes;  // none: local time
  if (scan.takeOneOf(" T")) {
    const auto h = scan.number(2);
    if (!h) return std::nullopt;
    hour = *h;
    if (const auto m = scan.field()) {
      minute = *m;
      if (const auto s = scan.field()) {
        second = *s;
        if (scan.takeOneOf(".,")) {
          fraction = scan.digits();
          if (fraction.empty() || fraction.size() > kMaxFractionDigits) return std::nullopt;
        }
      }
    }
    // A wall-clock field out of range is a damaged text, not a later time.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    scan.take(' ');
    if (scan.takeOneOf("zZ")) {
      offsetMinutes = 0;
    } else if (const auto sign = scan.takeOneOf("+-")) {
      const auto offsetHours = scan.number(2);
      if (!offsetHours) return std::nullopt;
      const auto extra = scan.field();
      const std::int64_t total = std::int64_t{*offsetHours} * 60 + extra.value_or(0);
      offsetMinutes = *sign == '-' ? -total : total;
    }
  }
  if (!scan.atEnd()) return std::nullopt;

  const auto date = civilDay(*year, *month, *day);
  const auto secondsOfDay = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  const auto wall = sys_time<microseconds>(date) + microseconds(secondsOfDay * kMicrosPerSecond + fractionMicros(fraction));
  if (!offsetMinutes) return fromLocalWallClock(wall);
  return wall - minutes(*offsetMinutes);
}

std::optional<DateText::Instant> parseDay(std::string_view text) {
  DateTimeScanner scan(text);
  const auto year = scan.number(4);
  if (!year || !scan.take('-')) return std::nullopt;
  const auto month = scan.number(2);
  if (!month || !scan.take('-')) return std::nullopt;
  const auto day = scan.number(2);
  if (!day || !scan.atEnd()) return std::nullopt;
  return sys_time<microseconds>(civilDay(*year, *month, *day));
}

}  // namespace

std::optional<DateText::Instant> DateText::parse(std::string_view text, bool hasTime) {
  return hasTime ? parseDateTime(text) : parseDay(text);
}

std::string DateText::format(Instant instant, bool hasTime) {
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
  if (micros != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(micros));
    text += buffer;
  }
  return text + "Z";
}

}  // namespace vellumo

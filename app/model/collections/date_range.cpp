/*
 * Works out which calendar days a relative range covers and turns day ranges into millisecond
 * bounds. relativeRangeBounds takes today from the local clock, then counts in whole days without
 * regard to the time zone. The zone matters again only in localMillis, where Qt finds the local
 * midnights.
 */
#include "model/collections/date_range.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace vellumo {
namespace {

using namespace std::chrono;

std::int64_t millisOf(DateRange::Day day) {
  return duration_cast<milliseconds>(day.time_since_epoch()).count();
}

QDate qdateOf(DateRange::Day day) {
  const year_month_day ymd(day);
  return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day())));
}

std::int64_t localMidnightMillis(DateRange::Day day) {
  // QDateTime moves a midnight that a change of offset skips forward to the
  // first time the clock shows that day.
  return QDateTime(qdateOf(day), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

}  // namespace

// Each end is converted by itself, so a day with a one-hour clock change comes out 23 or 25 hours
// long.
std::pair<std::int64_t, std::int64_t> DateRange::localMillis() const {
  return {localMidnightMillis(start), localMidnightMillis(end)};
}

std::pair<std::int64_t, std::int64_t> DateRange::utcMillis() const { return {millisOf(start), millisOf(end)}; }

DateRange::Day addCalendarDays(DateRange::Day day, std::int64_t n) { return day + days(n); }

DateRange::Day localToday(DateRange::Time now) {
  const QDate local =
      QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count(), QTimeZone::systemTimeZone()).date();
  return sys_days(year_month_day(year(local.year()), month(static_cast<unsigned>(local.month())),
                                 day(static_cast<unsigned>(local.day()))));
}

DateRange relativeRangeBounds(RelativeRange range, DateRange::Time now, std::int64_t dayCount) {
  const DateRange::Day today = localToday(now);
  const std::int64_t n = dayCount < 1 ? 1 : dayCount;
  switch (range.value()) {
    case RelativeRange::today:
      return DateRange::day(today);
    case RelativeRange::thisWeek: {
      const unsigned isoWeekday = weekday(today).iso_encoding();  // Monday 1 .. Sunday 7
      // The cast comes before the minus sign, as negating an unsigned would wrap. A Wednesday is
      // 3, so the week starts 2 days earlier.
      const auto monday = addCalendarDays(today, -static_cast<std::int64_t>(isoWeekday - 1));
      return {monday, addCalendarDays(monday, 7)};
    }
    case RelativeRange::thisMonth: {
      const year_month_day ymd(today);
      const year_month first = ymd.year() / ymd.month();
      // Adding a month to a year_month carries into the year, so December ends at 1 January.
      return {sys_days(first / 1), sys_days((first + months(1)) / 1)};
    }
    case RelativeRange::nextDays:
      // The end is exclusive: with n 7 the range stops before today + 8, eight days in all.
      return {today, addCalendarDays(today, n + 1)};
    case RelativeRange::lastDays:
      // With n 7 this is eight days as well, from today - 7 through today.
      return {addCalendarDays(today, -n), addCalendarDays(today, 1)};
  }
  return DateRange::day(today);
}

}  // namespace vellumo

// Date filters across changes of UTC offset: values with a time are placed
// on the local calendar day, date-only values on their own day, in zones
// west and east of UTC and on days whose midnight or an hour is skipped.
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "model/collections/date_range.h"
#include "support/scoped_time_zone.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono;

// The instant at which the wall clock of `zone` shows the time, worked out
// by Qt's own zone data.
DateText::Instant localInstant(const char* zone, int y, int m, int d, int hour, int minute) {
  const QDateTime local(QDate(y, m, d), QTime(hour, minute), QTimeZone(zone));
  return DateText::Instant(milliseconds(local.toMSecsSinceEpoch()));
}

struct ZoneDay {
  const char* zone;
  int y, m, d;  // a day on which the zone's offset changes
};

class DateFilterZoneTest : public ViewQueryTest, public ::testing::WithParamInterface<ZoneDay> {};

TEST_P(DateFilterZoneTest, LocalAndAllDayValuesFallOnTheirCalendarDay) {
  const ZoneDay z = GetParam();
  const ScopedTimeZone zone(z.zone);
  const auto due = addProperty(books, "Due", PropertyType::date);
  const QDate day(z.y, z.m, z.d);
  const std::string dayText = day.toString(Qt::ISODate).toStdString();
  const QDate next = day.addDays(1), previous = day.addDays(-1);
  const auto timed = [&](const QDate& date, int hour, int minute) {
    return DateValue::absolute(localInstant(z.zone, date.year(), date.month(), date.day(), hour, minute),
                               std::nullopt, true);
  };
  const std::map<int, DateValue> values = {
      {11, DateValue::absolute(at(dayText, false))},  // all day
      {12, timed(day, 23, 30)},
      {13, timed(day, 3, 0)},
      {14, timed(next, 0, 30)},
      {15, timed(previous, 23, 30)},
      {16, DateValue::absolute(at(next.toString(Qt::ISODate).toStdString(), false))},
  };
  for (const auto& [n, value] : values) {
    insertEntry(pageUid(n), books);
    set(pageUid(n), due, value);
  }
  const auto f = [&](FilterOp op, const std::string& text) {
    return select(ViewFilter{due.uid, op, nlohmann::ordered_json(text)});
  };
  EXPECT_EQ(f(FilterOp::equals, dayText), uids({11, 12, 13}));
  EXPECT_EQ(f(FilterOp::before, dayText), uids({15}));
  EXPECT_EQ(f(FilterOp::onOrBefore, dayText), uids({11, 12, 13, 15}));
  EXPECT_EQ(f(FilterOp::after, dayText), uids({14, 16}));
  EXPECT_EQ(f(FilterOp::onOrAfter, dayText), uids({11, 12, 13, 14, 16}));

  // "Today" at noon local time of that day.
  clock.set(time_point_cast<milliseconds>(localInstant(z.zone, z.y, z.m, z.d, 12, 0)));
  EXPECT_EQ(select(ViewFilter{due.uid, FilterOp::within, nlohmann::ordered_json{{"range", "today"}}}),
            uids({11, 12, 13}));
  EXPECT_EQ(select(ViewFilter{due.uid, FilterOp::within, nlohmann::ordered_json{{"range", "next_days"}, {"n", 1}}}),
            uids({11, 12, 13, 14, 16}));
}

INSTANTIATE_TEST_SUITE_P(Zones, DateFilterZoneTest,
                         ::testing::Values(ZoneDay{"Europe/Berlin", 2024, 3, 31},
                                           ZoneDay{"Europe/Berlin", 2024, 10, 27},
                                           ZoneDay{"America/Sao_Paulo", 2018, 11, 4},  // midnight skipped
                                           ZoneDay{"America/Sao_Paulo", 2019, 2, 16},
                                           ZoneDay{"Pacific/Auckland", 2024, 9, 29},
                                           ZoneDay{"Pacific/Auckland", 2024, 4, 7}));

DateRange::Day ymd(int y, unsigned m, unsigned d) { return sys_days(year(y) / month(m) / day(d)); }

DateRange::Time noonUtc(DateRange::Day day) { return time_point_cast<milliseconds>(day + hours(12)); }

TEST(RelativeRangeTest, RangesCountCalendarDaysFromTheLocalToday) {
  const ScopedTimeZone zone("UTC");
  struct Case {
    RelativeRange range;
    DateRange::Day today;
    std::int64_t days;
    DateRange expected;
  };
  const std::vector<Case> cases = {
      {RelativeRange::today, ymd(2024, 2, 29), 7, {ymd(2024, 2, 29), ymd(2024, 3, 1)}},
      // A Sunday belongs to the week that began the Monday before.
      {RelativeRange::thisWeek, ymd(2024, 3, 10), 7, {ymd(2024, 3, 4), ymd(2024, 3, 11)}},
      {RelativeRange::thisWeek, ymd(2024, 3, 4), 7, {ymd(2024, 3, 4), ymd(2024, 3, 11)}},
      {RelativeRange::thisWeek, ymd(2025, 1, 1), 7, {ymd(2024, 12, 30), ymd(2025, 1, 6)}},
      {RelativeRange::thisMonth, ymd(2024, 12, 31), 7, {ymd(2024, 12, 1), ymd(2025, 1, 1)}},
      {RelativeRange::thisMonth, ymd(2024, 2, 10), 7, {ymd(2024, 2, 1), ymd(2024, 3, 1)}},
      {RelativeRange::nextDays, ymd(2024, 12, 30), 7, {ymd(2024, 12, 30), ymd(2025, 1, 7)}},
      {RelativeRange::nextDays, ymd(2024, 12, 30), -3, {ymd(2024, 12, 30), ymd(2025, 1, 1)}},
      {RelativeRange::lastDays, ymd(2024, 3, 1), 0, {ymd(2024, 2, 29), ymd(2024, 3, 2)}},
      {RelativeRange::lastDays, ymd(2024, 3, 1), 30, {ymd(2024, 1, 31), ymd(2024, 3, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.range.key()) + " " + std::to_string(c.days));
    EXPECT_EQ(relativeRangeBounds(c.range, noonUtc(c.today), c.days), c.expected);
  }
}

TEST(RelativeRangeTest, TodayIsTheLocalDayNotTheUtcOne) {
  // 2024-03-10 23:30 UTC is already 11 March in Auckland and still 10 March
  // in São Paulo.
  const auto now = time_point_cast<milliseconds>(sys_days(ymd(2024, 3, 10)) + hours(23) + minutes(30));
  {
    const ScopedTimeZone zone("Pacific/Auckland");
    EXPECT_EQ(localToday(now), ymd(2024, 3, 11));
    const auto [ls, le] = DateRange::day(ymd(2024, 3, 11)).localMillis();
    EXPECT_EQ(ls, QDateTime(QDate(2024, 3, 11), QTime(0, 0), QTimeZone("Pacific/Auckland")).toMSecsSinceEpoch());
    EXPECT_EQ(le - ls, 86400000);
  }
  {
    const ScopedTimeZone zone("America/Sao_Paulo");
    EXPECT_EQ(localToday(now), ymd(2024, 3, 10));
    // The day whose midnight the clock skipped starts at 01:00 and lasts 23
    // hours.
    const auto [ls, le] = DateRange::day(ymd(2018, 11, 4)).localMillis();
    EXPECT_EQ(ls, QDateTime(QDate(2018, 11, 4), QTime(1, 0), QTimeZone("America/Sao_Paulo")).toMSecsSinceEpoch());
    EXPECT_EQ(le - ls, 23 * 3600000);
  }
}

}  // namespace
}  // namespace vellumo::testing

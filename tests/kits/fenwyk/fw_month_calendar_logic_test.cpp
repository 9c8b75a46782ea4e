// The month calendar's rules: grids against Python's calendar module from
// 1900 to 2100 with both week starts, taps, swipes, the today button, the
// slide direction and the locale texts of the header and weekday row.
#include <gtest/gtest.h>

#include "kits/fenwyk/fw_calendar_texts.h"
#include "kits/fenwyk/fw_date.h"
#include "python_reference.h"

using namespace vellumo::kits;
using vellumo::testing::pythonReference;

namespace {

// Tests the calendar's rules as plain functions and small state objects, without building a
// widget. Month grids are compared with rows produced by a Python script and then with a few
// months worked out by hand. Taps, day looks and the today button are pure functions of dates,
// while FwMonthSwipe and FwMonthSlide carry state between calls, so the order of their calls
// matters. The last test checks the header, weekday and day texts by locale.
QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(FwMonthGrid, MatchesPythonsCalendarForTwoCenturiesAndBothWeekStarts) {
  const auto rows = pythonReference(QStringLiteral("month_grids.py"));
  // Two week starts, 201 years and 12 months make 4824 rows. Without this check an empty result
  // would let the loop below pass without comparing anything.
  ASSERT_EQ(rows.size(), 2u * 201 * 12) << "python3 reference did not run";
  for (const QStringList& row : rows) {
    // The 15th stands for the month, since the grid must depend on the month and not on the day it
    // is given.
    const QDate month(row[0].toInt(), row[1].toInt(), 15);
    const FwWeekFirstDay first = row[2] == u"0" ? FwWeekFirstDay::monday : FwWeekFirstDay::sunday;
    const FwMonthGrid grid = FwMonthGrid::of(month, first);
    SCOPED_TRACE(row.join(u' ').toStdString());
    ASSERT_EQ(grid.weeks, row[3].toInt());
    // The days of a grid run on from the first cell, so the first cell, the last cell and the
    // number of weeks together pin it down.
    ASSERT_EQ(grid.day(0), QDate::fromString(row[4], Qt::ISODate));
    ASSERT_EQ(grid.day(grid.dayCount() - 1), QDate::fromString(row[5], Qt::ISODate));
  }
}

TEST(FwMonthGrid, KnownMonthsWeekStartsAndKeys) {
  const FwMonthGrid feb2026 = FwMonthGrid::of(d(2026, 2, 10), FwWeekFirstDay::monday);
  // 1 February 2026 is a Sunday, so with Monday first six days of January come before it. 6 + 28 =
  // 34 days need 5 weeks.
  EXPECT_EQ(feb2026.start, d(2026, 1, 26));
  EXPECT_EQ(feb2026.weeks, 5);
  const FwMonthGrid feb2021 = FwMonthGrid::of(d(2021, 2, 28), FwWeekFirstDay::monday);
  EXPECT_EQ(feb2021.start, d(2021, 2, 1));
  // 1 February 2021 is a Monday and the month has 28 days, so it fills 4 weeks with no days from
  // its neighbours.
  EXPECT_EQ(feb2021.weeks, 4);
  EXPECT_EQ(feb2021.height(), 184);
  // August 2026 starts on a Saturday and has 31 days.
  EXPECT_EQ(FwMonthGrid::of(d(2026, 8, 1), FwWeekFirstDay::sunday).weeks, 6);
  // A Sunday is its own week start with Sunday first, else six days later.
  EXPECT_EQ(FwDate::weekStart(d(2026, 3, 29), FwWeekFirstDay::sunday), d(2026, 3, 29));
  EXPECT_EQ(FwDate::weekStart(d(2026, 3, 29), FwWeekFirstDay::monday), d(2026, 3, 23));
  // Days around clock changes are ordinary days.
  const FwMonthGrid march = FwMonthGrid::of(d(2026, 3, 1), FwWeekFirstDay::monday);
  // The grid starts on 23 February. Six days on is 1 March and 28 more is the 29th, so index 34 is
  // the last cell of the fifth week.
  EXPECT_EQ(march.day(34), d(2026, 3, 29));
  EXPECT_EQ(FwMonthGrid::viewKey(d(2026, 3, 9)), "fw-month-calendar-2026-3");
  EXPECT_EQ(FwDate::addMonths(d(2026, 12, 1), 1), d(2027, 1, 1));
  // The result is the first of the target month whatever the day was, so no day such as 31 has to
  // be fitted into a shorter month.
  EXPECT_EQ(FwDate::addMonths(d(2026, 1, 31), -1), d(2025, 12, 1));
  EXPECT_EQ(textForm(FwWeekFirstDay::sunday), "FwWeekFirstDay.sunday");
}

TEST(FwMonthCalendarRules, DayTapsReportInOrderWithFeedbackOnlyForAChange) {
  // In the last row the tapped day is already selected but lies outside the month shown. The month
  // changes, so feedback is still given. It is withheld when neither selection nor month would
  // change.
  const struct { QDate tapped, selected, month; bool feedback; std::optional<QDate> monthChanged; } cases[] = {
      {d(2026, 3, 10), d(2026, 3, 10), d(2026, 3, 1), false, std::nullopt},  // already selected
      {d(2026, 3, 11), d(2026, 3, 10), d(2026, 3, 1), true, std::nullopt},
      {d(2026, 2, 23), d(2026, 3, 10), d(2026, 3, 5), true, d(2026, 2, 1)},  // dimmed day of February
      {d(2026, 4, 2), d(2026, 4, 2), d(2026, 3, 5), true, d(2026, 4, 1)},
  };
  for (const auto& c : cases) {
    const FwDayTap tap = fwDayTap(c.tapped, c.selected, c.month);
    EXPECT_EQ(tap.feedback, c.feedback) << c.tapped.toString().toStdString();
    EXPECT_EQ(tap.monthChanged, c.monthChanged);
    EXPECT_EQ(tap.selected, c.tapped);
  }
}

TEST(FwMonthCalendarRules, DayLooksDimOnlyUnselectedDaysOfOtherMonths) {
  using B = FwDayLook::Box;
  const QDate month(2026, 3, 1), selected(2026, 2, 27), today(2026, 3, 10);
  // The selection, 27 February, lies outside March and still is not dimmed, unlike the 26th next
  // to it.
  const struct { QDate day; FwDayLook look; } cases[] = {
      {d(2026, 2, 27), {B::selected, false}}, {d(2026, 3, 10), {B::today, false}}, {d(2026, 3, 11), {B::none, false}},
      {d(2026, 2, 26), {B::none, true}},      {d(2026, 4, 1), {B::none, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(fwDayLook(c.day, selected, today, month), c.look) << c.day.toString().toStdString();
  // Today gets no such exception: outside the month shown it keeps its box but is dimmed.
  EXPECT_EQ(fwDayLook(d(2026, 4, 2), selected, d(2026, 4, 2), month), (FwDayLook{B::today, true}));
}

TEST(FwMonthCalendarRules, SwipeNeedsThirtySixPoints) {
  // The updates add up and the total is judged at the end: 20 + 16 = 36 just reaches the limit,
  // while -50 + 50 = 0 does not. A move to the left gives 1, to the right -1, and -100 + 30 = -70
  // is still one month.
  const struct { std::vector<double> updates; int offset; } cases[] = {
      {{-35}, 0}, {{-36}, 1}, {{20, 16}, -1}, {{35}, 0}, {{-50, 50}, 0}, {{}, 0}, {{-100, 30}, 1}};
  for (const auto& c : cases) {
    FwMonthSwipe swipe;
    swipe.start();
    for (double dx : c.updates) swipe.update(dx);
    EXPECT_EQ(swipe.end(), c.offset);
    EXPECT_EQ(swipe.end(), 0) << "the distance is reset at the end";
  }
  FwMonthSwipe cancelled;
  cancelled.update(-80);
  cancelled.cancel();
  EXPECT_EQ(cancelled.end(), 0);
}

TEST(FwMonthCalendarRules, TodayButtonAndSlideDirection) {
  const QDate today = d(2026, 3, 10);
  // The button stays hidden while today is both selected and in the month shown. Either one
  // differing brings it up, unless the first argument is false.
  EXPECT_FALSE(fwShowsTodayButton(true, today, d(2026, 3, 1), today));
  EXPECT_TRUE(fwShowsTodayButton(true, d(2026, 3, 11), d(2026, 3, 1), today));
  EXPECT_TRUE(fwShowsTodayButton(true, today, d(2026, 4, 1), today));
  EXPECT_FALSE(fwShowsTodayButton(false, d(2026, 3, 11), d(2026, 4, 1), today));

  FwMonthSlide slide;
  // The first month has nothing to slide from, and another day of the same month is no change, so
  // both calls report false.
  EXPECT_FALSE(slide.show(d(2026, 3, 1)));
  EXPECT_FALSE(slide.show(d(2026, 3, 20)));
  EXPECT_TRUE(slide.show(d(2026, 2, 1)));
  EXPECT_EQ(slide.direction(), FwSlideDirection::backward);
  // January has a lower month number than February but lies in the next year, so the year must
  // take part in the comparison.
  EXPECT_TRUE(slide.show(d(2027, 1, 1)));
  EXPECT_EQ(slide.direction(), FwSlideDirection::forward);
}

TEST(FwCalendarTexts, TitlesStartUpperCaseAndWeekdaysAreNarrowInEveryLocale) {
  const QDate march(2026, 3, 1);  // a Sunday
  const struct { const char* locale; const char* title; const char* sunday; } cases[] = {
      {"en", "March 2026", "S"},   {"de", "März 2026", "S"},      {"es", "Marzo de 2026", "D"},
      {"fr", "Mars 2026", "D"},    {"pt_BR", "Março de 2026", "D"}, {"ja", "2026年3月", "日"},
      {"eo", nullptr, nullptr},
  };
  // Rows with null texts, here eo, skip the exact comparison and check just that texts exist and
  // the title's first character is its own upper case. Digits meet that too, as in the Japanese
  // title.
  for (const auto& c : cases) {
    const QString title = FwCalendarTexts::monthTitle(march, c.locale);
    SCOPED_TRACE(c.locale);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(title.at(0), title.at(0).toUpper());
    if (c.title) { EXPECT_EQ(title, QString::fromUtf8(c.title)); }
    if (c.sunday) { EXPECT_EQ(FwCalendarTexts::weekdayLetter(march, c.locale), QString::fromUtf8(c.sunday)); }
    EXPECT_FALSE(FwCalendarTexts::dayLabel(march, c.locale).isEmpty());
  }
  EXPECT_EQ(FwCalendarTexts::dayLabel(d(2026, 3, 10), "en"), "Tuesday, March 10");
  EXPECT_TRUE(FwCalendarTexts::monthTitle(march, "eo").contains("2026"));
  EXPECT_EQ(fwCapitalizeFirst(QString::fromUtf8("março")), QString::fromUtf8("Março"));
  // An empty string has no first character to read, so it must come back as it is.
  EXPECT_EQ(fwCapitalizeFirst(QString()), QString());
}

}  // namespace

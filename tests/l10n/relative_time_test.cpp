// How long ago a time was: whole minutes and hours, calendar days across
// midnight and the daylight-saving changes, the date from a week on, and a
// time ahead of the clock.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "l10n/relative_time.h"
#include "l10n/vellumo_core_localizations.h"
#include "support/scoped_time_zone.h"

namespace vellumo {
namespace {

// A local wall-clock time in Berlin, where summer time began on 29 March
// 2026 at 02:00 and ended on 25 October 2026 at 03:00.
RelativeTime::Time inBerlin(int month, int day, int hour, int minute) {
  const QDateTime local(QDate(2026, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
  return RelativeTime::Time(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

TEST(RelativeTimeTest, MinutesHoursCalendarDaysThenTheDate) {
  const testing::ScopedTimeZone zone("Europe/Berlin");
  const auto english = VellumoCoreLocalizations::load(Locale{"en", ""});
  const auto german = VellumoCoreLocalizations::load(Locale{"de", ""});
  struct Case {
    const char* name;
    RelativeTime::Time time;
    RelativeTime::Time now;
    const char* english;
    const char* german;
  };
  const std::vector<Case> cases = {
      {"59 seconds", inBerlin(6, 10, 9, 0), inBerlin(6, 10, 9, 0) + std::chrono::seconds(59), "just now",
       "gerade eben"},
      {"ahead of the clock", inBerlin(6, 10, 9, 5), inBerlin(6, 10, 9, 0), "just now", "gerade eben"},
      {"one minute", inBerlin(6, 10, 9, 0), inBerlin(6, 10, 9, 1), "1 min ago", "vor 1 Min."},
      {"59 minutes", inBerlin(6, 10, 9, 0), inBerlin(6, 10, 9, 59), "59 min ago", "vor 59 Min."},
      {"one hour", inBerlin(6, 10, 9, 0), inBerlin(6, 10, 10, 0), "1 h ago", "vor 1 Std."},
      {"late the same day", inBerlin(6, 10, 0, 10), inBerlin(6, 10, 23, 50), "23 h ago", "vor 23 Std."},
      {"two hours over midnight", inBerlin(6, 10, 23, 0), inBerlin(6, 11, 1, 0), "yesterday", "gestern"},
      {"23 hours over the spring change", inBerlin(3, 28, 12, 0), inBerlin(3, 29, 12, 0), "yesterday", "gestern"},
      {"25 hours over the autumn change", inBerlin(10, 24, 23, 30), inBerlin(10, 25, 23, 30), "yesterday",
       "gestern"},
      {"six days", inBerlin(6, 4, 9, 0), inBerlin(6, 10, 8, 0), "6 days ago", "vor 6 Tagen"},
      {"a week", inBerlin(6, 3, 9, 0), inBerlin(6, 10, 9, 0), "Jun 3, 2026", "3. Juni 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RelativeTime::format(english, c.now, c.time), QString::fromUtf8(c.english));
    EXPECT_EQ(RelativeTime::format(german, c.now, c.time), QString::fromUtf8(c.german));
  }
}

}  // namespace
}  // namespace vellumo

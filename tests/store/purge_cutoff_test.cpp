/*
 * Checks that the purge cutoff lies thirty calendar days before now in the local time zone. Each
 * case sets the process time zone and a manual clock to 12:30 on a day in 2026, then compares the
 * cutoff with the expected local date and with the hours in between.
 */
#include "store/write/purge_cutoff.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include <QDateTime>
#include <QTimeZone>

#include "support/manual_time.h"
#include "support/scoped_time_zone.h"

namespace vellumo {
namespace {

std::int64_t localMs(const char* zone, int y, int mo, int d, int h, int mi) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(zone)).toMSecsSinceEpoch();
}

struct CutoffCase {
  const char* zone;
  int nowMonth, nowDay;
  int cutMonth, cutDay;
  std::int64_t hoursBack;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of `CutoffCase`.
void PrintTo(const CutoffCase& c, std::ostream* out) {
  *out << c.zone << " " << c.nowMonth << "-" << c.nowDay;
}

class PurgeCutoffTest : public ::testing::TestWithParam<CutoffCase> {};

// Thirty calendar days back at the same wall-clock time: one hour more or
// less than 720 hours when a daylight-saving change lies in between.
TEST_P(PurgeCutoffTest, KeepsTheWallClockTimeThirtyDaysBack) {
  const CutoffCase c = GetParam();
  // `purgeCutoffMs` gets only the clock, so the zone must be set before the call.
  testing::ScopedTimeZone zone(c.zone);
  testing::ManualClock clock;
  clock.setMs(localMs(c.zone, 2026, c.nowMonth, c.nowDay, 12, 30));
  const std::int64_t cutoff = purgeCutoffMs(clock);
  EXPECT_EQ(cutoff, localMs(c.zone, 2026, c.cutMonth, c.cutDay, 12, 30));
  EXPECT_EQ(clock.nowMs() - cutoff, c.hoursBack * 3600 * 1000);
}

// Berlin's clocks go forward on 29 March 2026, so 16 March to 15 April is 30 * 24 - 1 = 719 hours;
// the autumn change gives 721.
INSTANTIATE_TEST_SUITE_P(Zones, PurgeCutoffTest,
                         ::testing::Values(CutoffCase{"Europe/Berlin", 4, 15, 3, 16, 719},
                                           CutoffCase{"Europe/Berlin", 11, 10, 10, 11, 721},
                                           CutoffCase{"Europe/Berlin", 7, 31, 7, 1, 720},
                                           CutoffCase{"America/New_York", 3, 20, 2, 18, 719},
                                           CutoffCase{"UTC", 3, 1, 1, 30, 720}),
                         [](const ::testing::TestParamInfo<CutoffCase>& testInfo) {
                           std::string name = testInfo.param.zone;
                           for (char& ch : name) {
                             // Test names may hold only letters, digits and underscores:
                             // "Europe/Berlin" in April becomes "Europe_Berlin_4". The month keeps
                             // the names of one zone apart.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name + "_" + std::to_string(testInfo.param.nowMonth);
                         });

}  // namespace
}  // namespace vellumo

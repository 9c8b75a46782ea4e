/*
 * Checks date and time text for Esperanto, which has its own pattern table and names, and for
 * languages whose data comes from ICU. Nearly every case formats the same UTC instant, so a
 * differing result comes from the skeleton, the language or the time zone. Skeletons are first
 * resolved to a pattern for the language, while formatPattern takes a finished pattern directly.
 * The zone cases also reuse one DateFormats object, because formatters it keeps must not carry one
 * time's zone over to another.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "l10n/date_formats.h"

namespace vellumo {
namespace {

// Tuesday, 5 March 2024, five past two in the afternoon.
const QDateTime kTuesday(QDate(2024, 3, 5), QTime(14, 5, 9), Qt::UTC);

class DateFormatsTest : public ::testing::Test {
 protected:
  DateFormats formats;
  QString eo(const char* skeleton) { return formats.formatSkeleton(kTuesday, skeleton, "eo"); }
};

TEST_F(DateFormatsTest, EsperantoSkeletonsUseTheOwnTable) {
  // The hour skeletons "h", "hm" and "jm" have to give 14, not 2: Esperanto stays on the 24-hour
  // clock even where the skeleton asks for twelve hours.
  const std::pair<const char*, const char*> cases[] = {
      {"yMMMMd", "la 5-a de marto 2024"},
      {"yMd", "2024-03-05"},
      {"yMMMEd", "ma, 5 mar 2024"},
      {"yMMMd", "5 mar 2024"},
      {"MMMMEEEEd", "mardo, la 5-a de marto"},
      {"yMMMMEEEEd", "mardo, la 5-a de marto 2024"},
      {"yMMMM", "marto 2024"},
      {"MMMM", "marto"},
      {"E", "ma"},
      {"Md", "03-05"},
      {"yQQQQ", "1-a kvaronjaro 2024"},
      {"yQQQ", "K1 2024"},
      {"Gy", "2024 pK"},
      {"h", "14"},
      {"hm", "14:05"},
      {"hms", "14:05:09"},
      {"jm", "14:05"},
      {"Hm", "14:05"},
  };
  for (const auto& [skeleton, expected] : cases) EXPECT_EQ(eo(skeleton), QString::fromUtf8(expected)) << skeleton;
}

TEST_F(DateFormatsTest, EsperantoPatternsUseTheOwnNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"EEEEE", "M"},       {"EEEE", "mardo"},  {"EEE", "ma"},     {"EEEEEE", "ma"}, {"cccc", "mardo"},
      {"LLLL", "marto"},    {"MMM", "mar"},     {"MMMMM", "M"},    {"GGGG", "post Kristo"},
      {"GGGGG", "pK"},      {"QQQQQ", "1"},     {"a", "ptm"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(formats.formatPattern(kTuesday, pattern, "eo"), QString::fromUtf8(expected)) << pattern;
  }
  // 1 August 2024 is a Thursday. Both its day and month names contain letters outside ASCII, which
  // the March date never exercises.
  QDateTime august(QDate(2024, 8, 1), QTime(9, 0), Qt::UTC);
  EXPECT_EQ(formats.formatPattern(august, "EEEE d MMMM", "eo"), QString::fromUtf8("ĵaŭdo 1 aŭgusto"));
}

TEST_F(DateFormatsTest, EsperantoTimesAreTwentyFourHourWithAsciiDigits) {
  const auto& table = esperantoDateLocale().patterns;
  // The exact size is pinned, so adding or dropping a table entry means updating this number too.
  EXPECT_EQ(table.size(), 58u);
  for (const auto& [skeleton, pattern] : table) {
    QString text = eo(skeleton.c_str());
    // The sample time is in the afternoon, so a pattern with a day period would print "ptm" here.
    // The loop runs over the table itself and so covers entries that the explicit cases leave out.
    EXPECT_FALSE(text.contains("atm") || text.contains("ptm")) << skeleton;
    for (QChar c : text) {
      // isDigit is also true for digits of other scripts, which is why the code point is tested
      // separately.
      if (c.isDigit()) {
        EXPECT_TRUE(c.unicode() < 128) << skeleton;
      }
    }
  }
}

TEST_F(DateFormatsTest, EsperantoOutsideItsTableTakesTheNeutralPatternWithItsNames) {
  // Only the month name and year are checked, since the order and punctuation come from the
  // neutral pattern and not from the Esperanto table.
  QString text = eo("yMMMMEd");
  EXPECT_TRUE(text.contains("marto")) << text.toStdString();
  EXPECT_TRUE(text.contains("2024")) << text.toStdString();
}

TEST_F(DateFormatsTest, OtherLocalesComeFromIcu) {
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "yMd", "en"), "3/5/2024");
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "yMMMd", "de"), QString::fromUtf8("5. März 2024"));
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "yMd", "ja"), "2024/3/5");
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "Hm", "fr"), "14:05");
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "yMMMMd", "pt_BR"), "5 de março de 2024");
  EXPECT_EQ(formats.patternFor("yMd", "de"), "d.M.y");
}

TEST_F(DateFormatsTest, FormatsInTheTimesOwnZone) {
  // Berlin is one hour ahead of UTC in early March, so 14:05 becomes 15:05. The formatter must use
  // the zone carried by the QDateTime, not the machine's.
  QDateTime berlin = kTuesday.toTimeZone(QTimeZone("Europe/Berlin"));
  EXPECT_EQ(formats.formatSkeleton(berlin, "Hm", "de"), "15:05");
  EXPECT_EQ(formats.formatSkeleton(kTuesday, "Hm", "de"), "14:05");
  // Tokyo is nine hours ahead: 14:05 becomes 23:05, still on the same Tuesday, so the full date
  // below doesn't change.
  QDateTime tokyo = kTuesday.toTimeZone(QTimeZone("Asia/Tokyo"));
  EXPECT_EQ(formats.formatSkeleton(tokyo, "Hm", "eo"), "23:05");
  EXPECT_EQ(formats.formatSkeleton(tokyo, "yMMMMEEEEd", "eo"), "mardo, la 5-a de marto 2024");
  QDateTime offset = kTuesday.toOffsetFromUtc(-3 * 3600);
  EXPECT_EQ(formats.formatSkeleton(offset, "Hm", "eo"), "11:05");
}

// Formatters are kept per zone: a named zone's formatter must follow its
// daylight saving time, and fixed offsets must never share one.
TEST_F(DateFormatsTest, KeptFormattersKeepEachTimesZoneApart) {
  const QTimeZone berlin("Europe/Berlin");
  const QDateTime august(QDate(2024, 8, 5), QTime(14, 5, 9), Qt::UTC);
  // Berlin appears with both a winter and a summer date: 14:05 UTC is 15:05 in March but 16:05 in
  // August. A formatter frozen at the first offset it saw would fail the second case. The fixed
  // offsets of -3 and +1 hours must likewise stay apart.
  const std::pair<QDateTime, const char*> cases[] = {
      {kTuesday.toTimeZone(berlin), "15:05"},
      {august.toTimeZone(berlin), "16:05"},
      {kTuesday, "14:05"},
      {kTuesday.toOffsetFromUtc(-3 * 3600), "11:05"},
      {kTuesday.toOffsetFromUtc(3600), "15:05"},
      {august.toOffsetFromUtc(-3 * 3600), "11:05"},
      {kTuesday.toTimeZone(QTimeZone("Asia/Tokyo")), "23:05"},
      {august, "14:05"},
  };
  // The second round asks for every zone again after all the others have been used, so it meets
  // formatters kept from the first.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [time, expected] : cases) {
      EXPECT_EQ(formats.formatSkeleton(time, "Hm", "de"), expected) << time.toString(Qt::ISODate).toStdString();
      EXPECT_EQ(formats.formatSkeleton(time, "Hm", "eo"), expected) << time.toString(Qt::ISODate).toStdString();
    }
  }
}

TEST_F(DateFormatsTest, TheWeekStartsOnMondayInEsperanto) {
  EXPECT_EQ(formats.firstDayOfWeek("eo"), Qt::Monday);
  // Tuesday is the second day of an Esperanto week.
  EXPECT_EQ(formats.formatPattern(kTuesday, "e", "eo"), "2");
  EXPECT_EQ(formats.firstDayOfWeek("de"), Qt::Monday);
  EXPECT_EQ(formats.firstDayOfWeek("en"), Qt::Sunday);
}

TEST(SharedDateFormats, HasEsperantoFromTheStart) {
  // Registering twice must leave the Esperanto data usable, as more than one caller may do it.
  registerEsperantoDateFormats();
  registerEsperantoDateFormats();
  EXPECT_EQ(DateFormats::shared().formatSkeleton(kTuesday, "yMMMMd", "eo"), "la 5-a de marto 2024");
}

}  // namespace
}  // namespace vellumo

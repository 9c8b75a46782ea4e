/*
 * Checks the exact text that property cells show in several languages. The first tests call the
 * number and date formatters directly; the later ones go through cellOf, which hands
 * CellText::format a fixed schema, fixed entry times and fixed labels. Whatever shows a time of
 * day depends on the process time zone, so those tests set a zone before they format anything. The
 * last test formats a list of cases, sends the same list to a Python process that uses Babel, and
 * compares the two sets of answers by position.
 */
#include "collections/cell_format_cache.h"
#include "collections/cell_text.h"
#include "collections/number_property_format.h"
#include "collections/property_date_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "model/blocks/inline_content.h"
#include "support/scoped_time_zone.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using Instant = DateText::Instant;

// ICU's spaces inside numbers and dates: the no-break space and the narrow
// no-break space.
#define NBSP "\u00a0"
// These two are macros rather than constants because the compiler joins adjacent string literals,
// so an expected text can be written as "1" NNBSP "234" and the otherwise invisible space stays
// readable.
#define NNBSP "\u202f"

// The parse result is dereferenced unchecked, here and in cellInstant, so the text must be well
// formed. The flag tells the parser whether the text carries a time: false for a day alone, true
// for a day with a time.
Instant cellDay(const char* text) { return *DateText::parse(text, false); }
Instant cellInstant(const char* text) { return *DateText::parse(text, true); }

std::string numberCell(const ordered_json& config, const std::string& locale, double n) {
  return NumberPropertyFormat::format(config, locale, n);
}

// The numbers are picked so that a wrong rule shows. Rounding halves to even would turn 2.5 into 2
// and 1234.5 into 1,234 instead of 3 and 1,235, and -0.4 as an integer must come out as 0 without
// its minus sign. In 0.1234567 the seventh digit rounds the sixth up, which gives 0.123457.
TEST(NumberPropertyFormatTest, FormatsInTheLocalesPatterns) {
  const struct {
    ordered_json config;
    double n;
    const char* en;
    const char* de;
    const char* fr;
    const char* ja;
  } cases[] = {
      // Plain: up to six fraction digits, as few as needed.
      {ordered_json::object(), 1234567.891, "1,234,567.891", "1.234.567,891", "1" NNBSP "234" NNBSP "567,891",
       "1,234,567.891"},
      {ordered_json::object(), 0.1234567, "0.123457", "0,123457", "0,123457", "0.123457"},
      {ordered_json::object(), 3, "3", "3", "3", "3"},
      {{{"decimals", 2}}, 3, "3.00", "3,00", "3,00", "3.00"},
      // Integer: halves away from zero, with the locale's grouping; decimals
      // are ignored.
      {{{"format", "integer"}}, 2.5, "3", "3", "3", "3"},
      {{{"format", "integer"}}, -2.5, "-3", "-3", "-3", "-3"},
      {{{"format", "integer"}, {"decimals", 3}}, 1234.5, "1,235", "1.235", "1" NNBSP "235", "1,235"},
      {{{"format", "integer"}}, -0.4, "0", "0", "0", "0"},
      // Percent: the stored number is the percentage.
      {{{"format", "percent"}}, 12, "12%", "12" NBSP "%", "12" NBSP "%", "12%"},
      {{{"format", "percent"}, {"decimals", 2}}, 0.25, "0.25%", "0,25" NBSP "%", "0,25" NBSP "%", "0.25%"},
      // Currency: USD unless named, the currency's digits unless decimals
      // are set.
      {{{"format", "currency"}}, 1234.5, "$1,234.50", "1.234,50" NBSP "$", "1" NNBSP "234,50" NBSP "$US", "$1,234.50"},
      {{{"format", "currency"}, {"currency", "eur"}}, 1234.5, "€1,234.50", "1.234,50" NBSP "€",
       "1" NNBSP "234,50" NBSP "€", "€1,234.50"},
      {{{"format", "currency"}, {"currency", "JPY"}}, 1234, "¥1,234", "1.234" NBSP "¥", "1" NNBSP "234" NBSP "JPY",
       "￥1,234"},
      {{{"format", "currency"}, {"currency", "EUR"}, {"decimals", 0}}, 1234.6, "€1,235", "1.235" NBSP "€",
       "1" NNBSP "235" NBSP "€", "€1,235"},
  };
  for (const auto& c : cases) {
    // All cases share the same four expectations, so the config and the number in the trace are
    // what tells a reader which case failed.
    SCOPED_TRACE(c.config.dump() + " " + std::to_string(c.n));
    EXPECT_EQ(numberCell(c.config, "en", c.n), c.en);
    EXPECT_EQ(numberCell(c.config, "de", c.n), c.de);
    EXPECT_EQ(numberCell(c.config, "fr", c.n), c.fr);
    EXPECT_EQ(numberCell(c.config, "ja", c.n), c.ja);
  }
}

// A setting that cannot be used gives a number text all the same. Decimals are cut to a whole
// number and held within 0 to 6, so 1.9 shows one digit and 2.75 becomes 2.8.
TEST(NumberPropertyFormatTest, ClampsDecimalsAndFallsBackWhereTheConfigCannotBeUsed) {
  EXPECT_EQ(numberCell({{"decimals", 9}}, "en", 1.0 / 3), "0.333333");  // 9 is used as 6
  EXPECT_EQ(numberCell({{"decimals", -1}}, "en", 2.75), "3");           // -1 as 0
  EXPECT_EQ(numberCell({{"decimals", 1.9}}, "en", 2.75), "2.8");        // the integer part
  EXPECT_EQ(numberCell({{"decimals", "2"}}, "en", 2.5), "2.5");         // a text: automatic
  // The two currency fallbacks differ: a currency that is not a text counts as unset and gives US
  // dollars, while a text that is no currency code drops the currency altogether and leaves the
  // plain number.
  EXPECT_EQ(numberCell({{"format", "currency"}, {"currency", 5}}, "en", 2), "$2.00");
  EXPECT_EQ(numberCell({{"format", "currency"}, {"currency", "dollars"}}, "en", 2), "2");
  EXPECT_EQ(numberCell({{"format", "fancy"}}, "en", 1234.5), "1,234.5");
  // Locales ICU has no number data for, and names that are not exactly
  // ICU's, format as English.
  EXPECT_EQ(numberCell(ordered_json::object(), "xx", 1234.5), "1,234.5");
  // Written with a hyphen, de-DE is not matched and gets English separators, while pt_BR with
  // ICU's underscore is matched and groups with dots.
  EXPECT_EQ(numberCell(ordered_json::object(), "de-DE", 1234.5), "1,234.5");
  EXPECT_EQ(numberCell(ordered_json::object(), "pt_BR", 1234.5), "1.234,5");
}

// The count belongs to a cache shared by the whole process, so it is compared with its own earlier
// value and not with a fixed number. The final step expects one more build, which holds only while
// no other test formats this config in "nl"; keep the combination unique to this test.
TEST(NumberPropertyFormatTest, BuildsEachFormatterOnce) {
  const ordered_json config = {{"format", "currency"}, {"currency", "CHF"}, {"decimals", 1}};
  // This first call fills the cache, so the hundred calls after the count is read must all find
  // the formatter already there.
  numberCell(config, "it", 1);
  const std::size_t built = CellFormatCache::shared().builtCount();
  for (int i = 0; i < 100; ++i) numberCell(config, "it", i);
  EXPECT_EQ(CellFormatCache::shared().builtCount(), built);
  // The same config in another locale needs a formatter of its own.
  numberCell(config, "nl", 1);
  EXPECT_EQ(CellFormatCache::shared().builtCount(), built + 1);
}

// São Paulo is three hours behind UTC on this date, so the instant 12:05 UTC shows as 09:05, while
// a day must not move back to February 29. Japanese writes the hour without a leading zero, hence
// 9:05.
TEST(PropertyDateFormatTest, DatesShowTheirDayAndTimesTheLocalTime) {
  const testing::ScopedTimeZone zone("America/Sao_Paulo");
  const struct {
    const char* locale;
    const char* day;
    const char* withTime;
  } cases[] = {
      {"en", "Mar 1, 2024", "Mar 1, 2024 09:05"},
      {"de", "1. März 2024", "1. März 2024 09:05"},
      {"fr", "1 mars 2024", "1 mars 2024 09:05"},
      {"ja", "2024年3月1日", "2024年3月1日 9:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // A date-only value holds UTC midnight: three hours west of UTC it is
    // still shown as its own day.
    EXPECT_EQ(PropertyDateFormat::format(cellDay("2024-03-01"), false, c.locale), c.day);
    EXPECT_EQ(PropertyDateFormat::format(cellInstant("2024-03-01T12:05:00Z"), true, c.locale), c.withTime);
  }
}

PropertyDef cellProperty(const char* type, ordered_json config = ordered_json::object()) {
  PropertyDef def;
  def.uid = "p1";
  def.collectionUid = "c1";
  def.type = type;
  def.config = std::move(config);
  return def;
}

// The property uid is the one cellProperty gives its definitions, so that options and property
// belong together.
PropertyOption cellOption(const char* uid, const char* name) {
  PropertyOption o;
  o.uid = uid;
  o.propertyUid = "p1";
  o.name = name;
  return o;
}

// Filled by position: the word for today, for a checked box, for an unchecked box, and for a
// related entry whose title is blank.
const CellTextLabels kLabels{"Today", "Yes", "No", "Untitled"};

// Formats one value as a cell of an entry whose surroundings do not vary, so a test states only
// the property, the value and the locale. The schema is static and built once; it knows the
// options o1 and o2, and other uids such as "gone" stand for options it cannot find.
std::optional<std::string> cellOf(const PropertyDef& def, const std::optional<PropertyValue>& value,
                                const std::string& locale = "en") {
  static const CollectionSchema schema({cellOption("o1", "Red"), cellOption("o2", "Blue")}, {}, {});
  using std::chrono::sys_days;
  // Both times are UTC and fall on either side of the change to summer time. In Berlin 08:00 in
  // January shows as 09:00, one hour ahead, and 20:00 in May shows as 22:00, two hours ahead.
  const CellText::Time created = sys_days{std::chrono::year{2024} / 1 / 2} + std::chrono::hours(8);
  const CellText::Time edited = sys_days{std::chrono::year{2024} / 5 / 6} + std::chrono::hours(20);
  return CellText::format(def, value, schema, created, edited, locale, kLabels);
}

// Option uids that the schema does not know are skipped without leaving a separator behind, and
// the others keep the order of the value, so o2, gone, o1 reads "Blue, Red". A related title made
// of spaces becomes Untitled, but other titles keep their spaces: the two spaces before Beta are
// one from the separator and one from the title.
TEST(CellTextTest, EveryKindHasItsText) {
  const testing::ScopedTimeZone zone("Europe/Berlin");
  const PropertyDef date = cellProperty("date");
  const struct {
    PropertyDef property;
    std::optional<PropertyValue> value;
    const char* text;
  } cases[] = {
      {cellProperty("text"), std::nullopt, ""},
      {cellProperty("text"), TextValue{InlineContent::fromText("Buy milk")}, "Buy milk"},
      {cellProperty("number", {{"format", "integer"}}), NumberValue{2.5}, "3"},
      {cellProperty("select"), SelectValue{"o2"}, "Blue"},
      {cellProperty("select"), SelectValue{"gone"}, ""},
      {cellProperty("status"), StatusValue{"o1"}, "Red"},
      {cellProperty("multi_select"), MultiSelectValue({"o2", "gone", "o1"}), "Blue, Red"},
      {cellProperty("multi_select"), MultiSelectValue({"gone"}), ""},
      {cellProperty("checkbox"), CheckboxValue{true}, "Yes"},
      {cellProperty("checkbox"), CheckboxValue{false}, "No"},
      {cellProperty("url"), UrlValue{" https://example.com/a b "}, " https://example.com/a b "},
      {date, DateValue::today(), "Today"},
      {date, DateValue::absolute(cellDay("2024-03-01")), "Mar 1, 2024"},
      {date, DateValue::absolute(cellDay("2024-03-01"), cellDay("2024-03-04")), "Mar 1, 2024 → Mar 4, 2024"},
      {date, DateValue::absolute(cellInstant("2024-07-01T10:30:00Z"), std::nullopt, true), "Jul 1, 2024 12:30"},
      {cellProperty("relation"), RelationValue{{{"e1", "Alpha"}, {"e2", "   "}, {"e3", " Beta "}}},
       "Alpha, Untitled,  Beta "},
      {cellProperty("relation"), RelationValue{}, ""},
      // Created and edited times show the entry's times, whatever the value.
      {cellProperty("created_time"), std::nullopt, "Jan 2, 2024 09:00"},
      {cellProperty("edited_time"), TextValue{InlineContent::fromText("ignored")}, "May 6, 2024 22:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property.type + " " + c.text);
    // The expected text is wrapped so that an empty cell has to be an optional holding an empty
    // string; a result without a value would not compare equal.
    EXPECT_EQ(cellOf(c.property, c.value), std::optional<std::string>(c.text));
  }
}

// Tokyo is nine hours ahead of UTC, which moves the created time from 08:00 to 17:00 but leaves
// the date-only range on its own days.
TEST(CellTextTest, TextsFollowTheLocale) {
  const testing::ScopedTimeZone zone("Asia/Tokyo");
  const PropertyDef money = cellProperty("number", {{"format", "currency"}, {"currency", "EUR"}});
  const PropertyDef range = cellProperty("date");
  const auto march = DateValue::absolute(cellDay("2024-03-01"), cellDay("2024-03-04"));
  EXPECT_EQ(cellOf(money, NumberValue{1234.5}, "de"), "1.234,50" NBSP "€");
  EXPECT_EQ(cellOf(money, NumberValue{1234.5}, "ja"), "€1,234.50");
  EXPECT_EQ(cellOf(range, march, "de"), "1. März 2024 → 4. März 2024");
  EXPECT_EQ(cellOf(range, march, "fr"), "1 mars 2024 → 4 mars 2024");
  EXPECT_EQ(cellOf(range, march, "ja"), "2024年3月1日 → 2024年3月4日");
  EXPECT_EQ(cellOf(cellProperty("created_time"), std::nullopt, "ja"), "2024年1月2日 17:00");
}

// Babel's answers for `cases`, from the reference script.
std::vector<std::string> babelAnswers(const QJsonArray& cases) {
  // The cases go to the script as one JSON array on its standard input, and its answers are read
  // from standard output as an array of texts in the same order.
  QProcess python;
  python.start(QStringLiteral(VELLUMO_SYSTEM_PYTHON),
               {QStringLiteral(VELLUMO_TEST_SOURCE_DIR "/reference/babel_formats.py")});
  // These checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value
  // and cannot be used in a function that returns one. After a failure the code runs on, and
  // output that is not a JSON array gives an empty list.
  EXPECT_TRUE(python.waitForStarted());
  python.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
  // This marks the end of the input. A script that reads its input to the end would otherwise keep
  // waiting until the 60 seconds below run out.
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<std::string> out;
  for (const auto& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    out.push_back(value.toString().toStdString());
  }
  return out;
}

// The cases where ICU's and Babel's CLDR data agree across their versions:
// separators and grouping, currency symbols and the yMMMd pattern. Left
// out, where the two differ by version rather than by fault: four-digit
// numbers in Spanish and Polish (ICU keeps CLDR's minimum of two grouping
// digits), the Finnish minus sign, the Dutch, Russian and Ukrainian
// abbreviations and spaces in dates, and the space ICU sets between a
// number and a currency shown by its code (CHF 1,234.50).
TEST(CellTextTest, NumbersAndDatesAgreeWithBabel) {
  // The two lists grow in step: each case appended here needs its own text pushed to ours straight
  // after, since answers are matched by index alone. Altogether there are 91 cases: 13 locales
  // with four numbers and a percentage, ten dates and 16 currencies.
  QJsonArray cases;
  std::vector<std::string> ours;
  for (const char* locale : {"en", "de", "fr", "ja", "ru", "es", "it", "nl", "pl", "pt", "tr", "uk", "fi"}) {
    const QString loc = QString::fromLatin1(locale);
    for (double n : {1234567.891, 98765.5, 0.125, 12.0}) {
      cases.append(QJsonObject{{"kind", "decimal"}, {"locale", loc}, {"n", n}});
      ours.push_back(numberCell(ordered_json::object(), locale, n));
    }
    cases.append(QJsonObject{{"kind", "percent"}, {"locale", loc}, {"n", 12}});
    ours.push_back(numberCell({{"format", "percent"}}, locale, 12));
    // The skip comes after the numbers and the percentage, so these three locales are left out of
    // the date comparison only.
    if (loc == "nl" || loc == "ru" || loc == "uk") continue;
    cases.append(QJsonObject{{"kind", "date"}, {"locale", loc}, {"day", "2024-03-01"}});
    ours.push_back(PropertyDateFormat::format(cellDay("2024-03-01"), false, locale));
  }
  for (const char* code : {"USD", "EUR", "GBP", "JPY", "CNY", "INR", "BRL", "CAD", "AUD", "KRW", "MXN", "HKD",
                           "NZD", "ILS", "VND", "TWD"}) {
    cases.append(QJsonObject{{"kind", "currency"}, {"locale", "en"}, {"n", 1234.5}, {"code", code}});
    ours.push_back(numberCell({{"format", "currency"}, {"currency", code}}, "en", 1234.5));
  }
  const std::vector<std::string> babel = babelAnswers(cases);
  // This has to stop the test, because the loop below indexes babel up to the size of ours and a
  // shorter list would be read past its end.
  ASSERT_EQ(babel.size(), ours.size()) << "Babel (python3-babel) is needed: run tools/setup";
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i], babel[i]) << QJsonDocument(cases[static_cast<int>(i)].toObject()).toJson().toStdString();
  }
}

}  // namespace
}  // namespace vellumo

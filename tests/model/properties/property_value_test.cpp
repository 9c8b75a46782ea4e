/*
 * Checks how property type keys, status group keys and property values are read from stored text
 * and written back. The value tests go through parse(), which hands a type key and a JSON text to
 * PropertyValue::tryParse, and then compare either the rewritten JSON or the decoded start
 * instant. Expected instants come from utc() where the text names a zone and from localMidnight()
 * where it does not, so those expectations follow the zone of the machine. The tests share no
 * state.
 */
#include "model/properties/property_value.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "model/properties/property_type.h"
#include "model/properties/status_group.h"

namespace vellumo {
namespace {

using namespace std::chrono;
using nlohmann::ordered_json;

// Adds plain durations to midnight UTC, so no time zone is consulted. The last argument counts
// microseconds, not milliseconds: 5000 there is written as .005.
DateText::Instant utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0, int micros = 0) {
  return sys_time<microseconds>(sys_days(year(y) / m / d)) + hours(hour) + minutes(minute) + seconds(second) +
         microseconds(micros);
}

// Asks Qt for midnight in the system zone, because a date text without a zone is expected to be
// read as local time. A UTC constant would match only where local time equals UTC on that day.
DateText::Instant localMidnight(int y, int m, int d) {
  const QDateTime local(QDate(y, m, d), QTime(0, 0), QTimeZone::systemTimeZone());
  return sys_time<microseconds>(milliseconds(local.toMSecsSinceEpoch()));
}

std::optional<PropertyValue> parse(std::string_view type, std::string_view json) {
  return PropertyValue::tryParse(type, json);
}

TEST(PropertyTypeTest, StoredKeysReadCaseSensitively) {
  const std::vector<std::pair<std::string, PropertyType>> keys = {
      {"text", PropertyType::text},         {"number", PropertyType::number},
      {"select", PropertyType::select},     {"multi_select", PropertyType::multiSelect},
      {"status", PropertyType::status},     {"date", PropertyType::date},
      {"checkbox", PropertyType::checkbox}, {"url", PropertyType::url},
      {"relation", PropertyType::relation}, {"created_time", PropertyType::createdTime},
      {"edited_time", PropertyType::editedTime},
  };
  for (const auto& [key, type] : keys) {
    EXPECT_EQ(PropertyType::fromName(key), type) << key;
    EXPECT_EQ(type.key(), key);
  }
  // The names used in code are not stored keys: multi_select reads, multiSelect does not. An
  // unknown, empty or absent key gives unsupported instead of an error, and unsupported has no key
  // to write back.
  for (const char* other : {"multiSelect", "Text", "createdTime", "", "formula"}) {
    EXPECT_EQ(PropertyType::fromName(other), PropertyType::unsupported) << other;
  }
  EXPECT_EQ(PropertyType::fromName(std::nullopt), PropertyType::unsupported);
  EXPECT_EQ(PropertyType(PropertyType::unsupported).key(), std::nullopt);
  EXPECT_EQ(PropertyType(PropertyType::multiSelect).toString(), "PropertyType.multiSelect");
}

TEST(StatusGroupTest, ParsesItsThreeKeys) {
  EXPECT_EQ(StatusGroup::parse("todo"), StatusGroup(StatusGroup::todo));
  EXPECT_EQ(StatusGroup::parse("done")->index(), 2);
  EXPECT_EQ(StatusGroup::parse("Done"), std::nullopt);
  EXPECT_EQ(StatusGroup::parse(std::nullopt), std::nullopt);
  EXPECT_EQ(StatusGroup(StatusGroup::doing).toString(), "StatusGroup.doing");
}

TEST(PropertyValueTest, StoredShapesRoundTripExactly) {
  // The comparison is on the exact text, so key order and number form count: 3.0 must not come
  // back as 3. A fraction is written with three digits when it is whole milliseconds (.000) and
  // with six otherwise (.123456). Text runs of an unknown shape, such as the "odd" one, survive
  // unchanged.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"text", R"([{"t":"Hi","m":["bold"]},{"p":"page"},{"odd":[1,2.5]}])"},
      {"number", R"({"n":3.0})"},
      {"number", R"({"n":-0.25})"},
      {"select", R"({"o":"opt1"})"},
      {"status", R"({"o":"opt2"})"},
      {"multi_select", R"({"o":["a","b"]})"},
      {"multi_select", R"({"o":[]})"},
      {"date", R"({"rel":"today"})"},
      {"date", R"({"s":"2024-01-05"})"},
      {"date", R"({"s":"2024-01-05","e":"2024-02-29"})"},
      {"date", R"({"s":"2024-01-05T09:30:00.000Z","e":"2024-01-05T10:00:00.123456Z","t":true})"},
      {"checkbox", R"({"c":true})"},
      {"checkbox", R"({"c":false})"},
      {"url", R"({"u":"https://example.com"})"},
      {"url", R"({"u":""})"},
  };
  for (const auto& [type, json] : stored) {
    const auto value = parse(type, json);
    ASSERT_TRUE(value) << type << " " << json;
    EXPECT_EQ(value->toJsonText(), json) << type;
  }
}

TEST(PropertyValueTest, DecodingNormalisesOrRejectsShapes) {
  struct Case {
    std::string type;
    std::string json;
    std::optional<std::string> written;  // none: no value
  };
  // In a multi_select list, entries that are not strings are dropped and repeats keep their first
  // place: a, 7, b, a becomes a, b. For dates, "rel" wins over "s", and an unreadable "e" is
  // dropped while an unreadable "s" rejects the value. Days without time need the full yyyy-mm-dd
  // form but may overflow: 30 February 2025 is two days past the 28th, so 2 March, and day 0 is
  // the last day of the month before.
  const std::vector<Case> cases = {
      {"number", R"({"n":5})", R"({"n":5.0})"},
      {"number", R"({"n":"5"})", std::nullopt},
      {"number", R"({"n":true})", std::nullopt},
      {"multi_select", R"({"o":["a",7,"b","a"]})", R"({"o":["a","b"]})"},
      {"multi_select", R"({"o":"a"})", std::nullopt},
      {"select", R"({"o":3})", std::nullopt},
      {"date", R"({"rel":"today","s":"2024-01-05"})", R"({"rel":"today"})"},
      {"date", R"({"s":"2024-01-05","e":"soon"})", R"({"s":"2024-01-05"})"},
      {"date", R"({"s":"2024-1-5"})", std::nullopt},
      {"date", R"({"s":"2024-01-05T10:00:00Z"})", std::nullopt},
      {"date", R"({"s":"2024-01-00"})", R"({"s":"2023-12-31"})"},
      {"date", R"({"s":"2025-02-30"})", R"({"s":"2025-03-02"})"},
      {"date", R"({"s":"2025-13-01"})", R"({"s":"2026-01-01"})"},
      {"date", R"({"s":"2024-01-05T10:00:00Z","t":"yes"})", std::nullopt},
      {"date", R"({"e":"2024-01-05"})", std::nullopt},
      {"checkbox", R"({"c":"true"})", std::nullopt},
      {"url", R"({"u":null})", std::nullopt},
      {"text", R"({"t":"a"})", std::nullopt},
      {"relation", R"({"p":["a"]})", std::nullopt},
      {"created_time", R"({"n":1.0})", std::nullopt},
      {"edited_time", R"([])", std::nullopt},
      {"formula", R"({"n":1.0})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto value = parse(c.type, c.json);
    EXPECT_EQ(value.has_value(), c.written.has_value()) << c.type << " " << c.json;
    // A mismatch in presence is already reported above; the guard keeps either empty optional from
    // being dereferenced.
    if (value && c.written) {
      EXPECT_EQ(value->toJsonText(), *c.written) << c.type << " " << c.json;
    }
  }
  for (const char* type : {"text", "number", "select", "status", "multi_select", "date", "checkbox", "url"}) {
    EXPECT_FALSE(parse(type, "null")) << type;
    EXPECT_FALSE(parse(type, "{not json")) << type;
  }
}

TEST(PropertyValueTest, DatesWithTimeReadZonesAndLocalTime) {
  // An empty result covers both a rejected text and a value that has no start.
  const auto read = [](const char* s) {
    const auto value = parse("date", std::string(R"({"s":")") + s + R"(","t":true})");
    return value ? value->as<DateValue>()->start() : std::nullopt;
  };
  EXPECT_EQ(read("2024-01-05T09:30:00.000Z"), utc(2024, 1, 5, 9, 30));
  // Digits past the sixth are cut, not rounded: .1234567 gives 123456 microseconds, where rounding
  // would give 123457.
  EXPECT_EQ(read("2024-01-05T09:30:00.1234567Z"), utc(2024, 1, 5, 9, 30, 0, 123456));
  EXPECT_EQ(read("20240105T0930Z"), utc(2024, 1, 5, 9, 30));
  // An offset is subtracted to reach UTC: 09:30:15 at +02:00 is 07:30:15, and 09:00 at -01:30 is
  // 10:30.
  EXPECT_EQ(read("2024-01-05 09:30:15+02:00"), utc(2024, 1, 5, 7, 30, 15));
  EXPECT_EQ(read("2024-01-05T09-0130"), utc(2024, 1, 5, 10, 30));
  EXPECT_EQ(read("2024-01-05"), localMidnight(2024, 1, 5));
  EXPECT_EQ(read("2024-01-05T12"), localMidnight(2024, 1, 5) + hours(12));
  EXPECT_EQ(read("05/01/2024"), std::nullopt);
  EXPECT_EQ(read("2024-01-05T09:30:00Zjunk"), std::nullopt);
  // The "t" flag alone decides hasTime(), even when the text holds only a day.
  const auto value = parse("date", R"({"s":"2024-01-05","t":true})");
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->as<DateValue>()->hasTime());
}

TEST(PropertyValueTest, DatesWithTimeRejectOutOfRangeFieldsAndOverlongTexts) {
  const auto read = [](const std::string& s) {
    const auto value = parse("date", R"({"s":")" + s + R"(","t":true})");
    return value ? value->as<DateValue>()->start() : std::nullopt;
  };
  // Clock fields do not roll over as days do: hour 24, minute 60 and second 60 are refused. A
  // fraction may have one to nine digits, so a bare dot and ten digits both fail. The texts padded
  // with 50000 characters must give no value as well.
  const std::vector<std::pair<std::string, std::optional<DateText::Instant>>> cases = {
      {"2024-01-05T23:59:59Z", utc(2024, 1, 5, 23, 59, 59)},
      {"2024-01-05T24:00:00Z", std::nullopt},
      {"2024-01-05T09:60:00Z", std::nullopt},
      {"2024-01-05T09:30:60Z", std::nullopt},
      {"2024-01-05T99Z", std::nullopt},
      {"2024-01-05T09:30:00.123456789Z", utc(2024, 1, 5, 9, 30, 0, 123456)},
      {"2024-01-05T09:30:00.1234567890Z", std::nullopt},
      {"2024-01-05T09:30:00.Z", std::nullopt},
      {"2024-01-05T09:30:00." + std::string(50000, '7') + "Z", std::nullopt},
      {"2024-01-05T09:30:00Z" + std::string(50000, ' '), std::nullopt},
      {"2024-01-05T09:30:" + std::string(50000, '0'), std::nullopt},
      {"2024-01-05T09:30 -05", utc(2024, 1, 5, 14, 30)},
      {"2024-01-05T09:", std::nullopt},
  };
  // The message shows only the first 40 characters, since some texts are 50000 long.
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text.substr(0, 40);
  // A date without time keeps its exact form and rolls the calendar over.
  EXPECT_EQ(DateText::parse("2025-02-30", false), DateText::parse("2025-03-02", false));
  EXPECT_EQ(DateText::parse("2025-02-30" + std::string(50000, '0'), false), std::nullopt);
  // Without time the dashes are required, although the form without them is accepted when a time
  // follows.
  EXPECT_EQ(DateText::parse("20250230", false), std::nullopt);
}

TEST(PropertyValueTest, EncodesDateTextsFromTheValue) {
  EXPECT_EQ(PropertyValue(DateValue::absolute(utc(2024, 3, 9, 23, 59, 59, 5000), std::nullopt, true)).toJsonText(),
            R"({"s":"2024-03-09T23:59:59.005Z","t":true})");
  // The instant lies before 1970, so its count is negative and the day must be rounded down.
  // Cutting towards zero would give 21 July.
  EXPECT_EQ(PropertyValue(DateValue::absolute(utc(1969, 7, 20, 20, 17, 40, 1))).toJsonText(), R"({"s":"1969-07-20"})");
  EXPECT_EQ(PropertyValue(DateValue::absolute(utc(1969, 7, 20, 20, 17, 40, 1), std::nullopt, true)).toJsonText(),
            R"({"s":"1969-07-20T20:17:40.000001Z","t":true})");
  EXPECT_EQ(PropertyValue(DateValue::today()).toJsonText(), R"({"rel":"today"})");
}

TEST(PropertyValueTest, RelationValuesWriteTheirTargetsOnly) {
  const RelationValue relation{{LinkedPage{"p1", "One", std::nullopt, false}, LinkedPage{"p2", "Two", "emoji:x", true}}};
  EXPECT_EQ(PropertyValue(relation).toJsonText(), R"({"p":["p1","p2"]})");
  // Repeats are removed without sorting: b, a, b becomes b, a.
  EXPECT_EQ(MultiSelectValue({"b", "a", "b"}).optionUids(), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace vellumo

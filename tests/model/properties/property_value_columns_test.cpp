/*
 * Checks how a property value is flattened into four nullable columns: a folded text, two numbers
 * and a search text in the original spelling. PropertyValueColumns::of also takes the options by
 * uid, because select and status values hold only uids and their names must be looked up. A value
 * with nothing to store leaves all four columns empty.
 */
#include "model/properties/property_value_columns.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

using namespace std::chrono;

PropertyOption option(std::string uid, std::string name, std::optional<StatusGroup> group = std::nullopt) {
  PropertyOption o;
  o.uid = uid;
  o.propertyUid = "prop";
  o.name = std::move(name);
  o.statusGroup = group;
  return o;
}

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid. Each key must equal the uid of its option.
const std::map<std::string, PropertyOption>& options() {
  static const std::map<std::string, PropertyOption> byUid = {
      {"a", option("a", "Ärger")},
      {"b", option("b", "Büro")},
      {"doing", option("doing", "In Arbeit", StatusGroup::doing)},
      {"none", option("none", "Ohne Gruppe")},
  };
  return byUid;
}

PropertyValueColumns columns(std::optional<std::string> text, std::optional<double> num, std::optional<double> num2,
                             std::optional<std::string> search) {
  return {std::move(text), num, num2, std::move(search)};
}

TEST(PropertyValueColumnsTest, ProjectsEachKind) {
  const auto none = columns(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // The 1999 microseconds past midnight show that times are cut to whole milliseconds: the result
  // ends in 001, not 002. The -1 microsecond case below must give -1, so rounding goes down and
  // not toward zero.
  const auto start = sys_time<microseconds>(sys_days(year(2024) / 1 / 5)) + microseconds(1999);
  // A mention counts as one blank and an unknown run as nothing, hence the two blanks in "strasse
  // ete". An empty text gives empty strings, while a multi-select without a known option gives
  // nulls. Known names are joined in the order of the value. A status adds a number for its group,
  // 1.0 for doing, and none without a group. Today is not a fixed instant and gives no number.
  const std::vector<std::pair<PropertyValue, PropertyValueColumns>> cases = {
      {TextValue{BlockText({TextRun("Straße "), MentionRun{"p"}, UnknownRun{{{"x", 1}}}, TextRun("ÉTÉ")})},
       columns("strasse  ete", std::nullopt, std::nullopt, "Straße  ÉTÉ")},
      {TextValue{BlockText({MentionRun{"p"}})}, columns(" ", std::nullopt, std::nullopt, " ")},
      {TextValue{BlockText()}, columns("", std::nullopt, std::nullopt, "")},
      {NumberValue{2.5}, columns(std::nullopt, 2.5, std::nullopt, std::nullopt)},
      {SelectValue{"a"}, columns("arger", std::nullopt, std::nullopt, "Ärger")},
      {SelectValue{"gone"}, none},
      {StatusValue{"doing"}, columns("in arbeit", 1.0, std::nullopt, "In Arbeit")},
      {StatusValue{"none"}, columns("ohne gruppe", std::nullopt, std::nullopt, "Ohne Gruppe")},
      {StatusValue{"gone"}, none},
      {MultiSelectValue({"b", "gone", "a"}), columns("buro, arger", std::nullopt, std::nullopt, "Büro, Ärger")},
      {MultiSelectValue({"gone"}), none},
      {MultiSelectValue({}), none},
      {DateValue::absolute(start), columns(std::nullopt, 1704412800001.0, std::nullopt, std::nullopt)},
      {DateValue::absolute(start, start + hours(24), true),
       columns(std::nullopt, 1704412800001.0, 1704499200001.0, std::nullopt)},
      {DateValue::absolute(sys_time<microseconds>(microseconds(-1))),
       columns(std::nullopt, -1.0, std::nullopt, std::nullopt)},
      {DateValue::today(), none},
      {CheckboxValue{true}, columns(std::nullopt, 1.0, std::nullopt, std::nullopt)},
      {CheckboxValue{false}, columns(std::nullopt, 0.0, std::nullopt, std::nullopt)},
      {UrlValue{"HTTPS://Exämple.org"}, columns("https://example.org", std::nullopt, std::nullopt, "HTTPS://Exämple.org")},
      {RelationValue{{LinkedPage{"p1", "One"}}}, none},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(PropertyValueColumns::of(value, options()), expected) << value.toJsonText();
  }
}

}  // namespace
}  // namespace vellumo

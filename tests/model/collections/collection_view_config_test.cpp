/*
 * Checks how the settings of a collection view are read from stored JSON and written back, along
 * with the names of filter operators, relative ranges and view types. Reading has two levels of
 * tolerance: an element that does not fit is dropped or takes its default, while a part of the
 * wrong kind makes the whole config read as the default. Most tests decode a text and compare what
 * toJson writes, so they depend on both directions.
 */
#include "model/collections/collection_view_config.h"

#include <gtest/gtest.h>

#include "model/collections/relative_range.h"
#include "model/collections/view_type.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// All six keys are written even when nothing is set, in this order. The text serves as input and
// as the expected result for configs that fall back to the default.
constexpr const char* kDefaultJson =
    R"({"properties":[],"filters":[],"sorts":[],"group":null,"cardPreview":"none","wrapCells":false})";

TEST(FilterOpTest, EveryOperatorHasItsOwnStoredName) {
  // The enumerator and its stored name often differ: equals is stored as "is" and greaterThan as
  // "gt". The position in the list is the expected enumeration value.
  const std::vector<std::pair<FilterOp, std::string>> names = {
      {FilterOp::contains, "contains"},      {FilterOp::notContains, "not_contains"},
      {FilterOp::equals, "is"},              {FilterOp::notEquals, "is_not"},
      {FilterOp::startsWith, "starts_with"}, {FilterOp::isEmpty, "empty"},
      {FilterOp::isNotEmpty, "not_empty"},   {FilterOp::greaterThan, "gt"},
      {FilterOp::greaterOrEqual, "gte"},     {FilterOp::lessThan, "lt"},
      {FilterOp::lessOrEqual, "lte"},        {FilterOp::groupIs, "group_is"},
      {FilterOp::before, "before"},          {FilterOp::after, "after"},
      {FilterOp::onOrBefore, "on_or_before"}, {FilterOp::onOrAfter, "on_or_after"},
      {FilterOp::within, "within"},          {FilterOp::checked, "checked"},
      {FilterOp::unchecked, "unchecked"},
  };
  // An operator added without an entry here stops the test before the loop.
  ASSERT_EQ(names.size(), FilterOp::kCount);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& [op, key] = names[i];
    EXPECT_EQ(op.value(), i) << key;  // the enumeration keeps its order
    EXPECT_EQ(op.key(), key);
    EXPECT_EQ(FilterOp::byName(key), op) << key;
  }
  // The enumerators' own names are not accepted, nor is another case or a trailing space. "equals"
  // is therefore unknown, although FilterOp::equals exists.
  for (const char* other : {"equals", "notContains", "IS", "", "gt "}) {
    EXPECT_EQ(FilterOp::byName(other), std::nullopt) << other;
  }
  // An absent name is allowed as input and gives no operator, so callers can pass an optional
  // straight on.
  EXPECT_EQ(FilterOp::byName(std::nullopt), std::nullopt);
  EXPECT_EQ(FilterOp(FilterOp::onOrBefore).toString(), "FilterOp.onOrBefore");
}

TEST(RelativeRangeTest, ReadsItsStoredNames) {
  EXPECT_EQ(RelativeRange::byName("today"), RelativeRange(RelativeRange::today));
  EXPECT_EQ(RelativeRange::byName("this_week"), RelativeRange(RelativeRange::thisWeek));
  EXPECT_EQ(RelativeRange::byName("this_month"), RelativeRange(RelativeRange::thisMonth));
  EXPECT_EQ(RelativeRange::byName("next_days"), RelativeRange(RelativeRange::nextDays));
  EXPECT_EQ(RelativeRange::byName("last_days"), RelativeRange(RelativeRange::lastDays));
  // Only the stored spelling with the underscore is known, not the enumerator's.
  EXPECT_EQ(RelativeRange::byName("thisWeek"), std::nullopt);
  EXPECT_EQ(RelativeRange::byName(std::nullopt), std::nullopt);
  EXPECT_EQ(RelativeRange(RelativeRange::lastDays).toString(), "RelativeRange.lastDays");
}

TEST(ViewTypeTest, UnknownTypesReadAsTableAndBoardAsList) {
  // Every name gives a view type: "board" reads as a list, and other unknown names, including
  // "List" with a capital, read as a table.
  EXPECT_EQ(ViewType::read("table"), ViewType(ViewType::table));
  EXPECT_EQ(ViewType::read("list"), ViewType(ViewType::list));
  EXPECT_EQ(ViewType::read("board"), ViewType(ViewType::list));
  EXPECT_EQ(ViewType::read("grid"), ViewType(ViewType::table));
  EXPECT_EQ(ViewType::read("List"), ViewType(ViewType::table));
  EXPECT_EQ(ViewType::read(""), ViewType(ViewType::table));
  // A board is written back as a list.
  EXPECT_EQ(ViewType::read("board").key(), "list");
  EXPECT_EQ(ViewType(ViewType::list).toString(), "ViewType.list");
}

TEST(CollectionViewConfigTest, DefaultWritesAllSixKeys) {
  EXPECT_EQ(CollectionViewConfig::empty().toJson(), kDefaultJson);
  // An object without keys takes every default, so it equals the empty config.
  EXPECT_EQ(CollectionViewConfig::decode("{}"), CollectionViewConfig::empty());
}

TEST(CollectionViewConfigTest, StoredConfigsRoundTripExactly) {
  // The second text holds the forms that must survive: widths as decimals (240.0), no width or
  // value key where none is set, 3 and 2.5 as they stand, and an empty text among the group's
  // order.
  const std::vector<std::string> stored = {
      kDefaultJson,
      R"({"properties":[{"uid":"title","visible":true,"width":240.0},{"uid":"p1","visible":false},)"
      R"({"uid":"p2","visible":true,"width":96.5}],)"
      R"("filters":[{"property":"p1","op":"is","value":"opt"},{"property":"p2","op":"empty"},)"
      R"({"property":"d","op":"within","value":{"range":"next_days","n":7}},)"
      R"({"property":"n","op":"gte","value":3},{"property":"m","op":"lt","value":2.5}],)"
      R"("sorts":[{"property":"d","dir":"asc"},{"property":"title","dir":"desc"}],)"
      R"("group":{"property":"s","order":["a","","true"],"hidden":["b"],"hideEmpty":true},)"
      R"("cardPreview":"cover","wrapCells":true})",
  };
  for (const auto& json : stored) {
    EXPECT_EQ(CollectionViewConfig::decode(json).toJson(), json);
  }
}

TEST(CollectionViewConfigTest, FilterValuesKeepTheirNumberForms) {
  const auto config = CollectionViewConfig::decode(
      R"({"filters":[{"property":"n","op":"gt","value":3},{"property":"n","op":"gt","value":3.0},)"
      R"({"property":"n","op":"gt","value":"3"}]})");
  ASSERT_EQ(config.filters.size(), 3u);
  // The dumps are compared because the JSON library treats the numbers 3 and 3.0 as equal;
  // comparing the values would not show a changed form.
  EXPECT_EQ(config.filters[0].value->dump(), "3");
  EXPECT_EQ(config.filters[1].value->dump(), "3.0");
  EXPECT_EQ(config.filters[2].value->dump(), "\"3\"");
}

TEST(CollectionViewConfigTest, ElementsThatDoNotFitAreDropped) {
  struct Case {
    std::string name;
    std::string stored;
    std::string written;  // the config as it reads, written back
  };
  // The end of the written config for the cases that leave group, card preview and wrapping at
  // their defaults. Cases that touch one of these write their expected text in full.
  const std::string tail = R"("group":null,"cardPreview":"none","wrapCells":false})";
  // Only the boolean false hides a column; "false" and 0 leave it visible. A width of 120 becomes
  // 120.0, but the text "120" is no width. The limit of three sorts counts only usable ones: the
  // entry without a property takes no place, so a, b and c all stay. Only the exact text "desc"
  // sorts downwards, so "DESC" and true read as "asc".
  const std::vector<Case> cases = {
      {"column with only a uid is visible, no width", R"({"properties":[{"uid":"a"}]})",
       R"({"properties":[{"uid":"a","visible":true}],"filters":[],"sorts":[],)" + tail},
      {"visible false only for exactly false", R"({"properties":[{"uid":"a","visible":"false"},{"uid":"b","visible":0},{"uid":"c","visible":false}]})",
       R"({"properties":[{"uid":"a","visible":true},{"uid":"b","visible":true},{"uid":"c","visible":false}],"filters":[],"sorts":[],)" + tail},
      {"width that is no number", R"({"properties":[{"uid":"a","width":"120"},{"uid":"b","width":120}]})",
       R"({"properties":[{"uid":"a","visible":true},{"uid":"b","visible":true,"width":120.0}],"filters":[],"sorts":[],)" + tail},
      {"column without a text uid", R"({"properties":[{"uid":5},{"visible":true},"a",null,{"uid":"ok"}]})",
       R"({"properties":[{"uid":"ok","visible":true}],"filters":[],"sorts":[],)" + tail},
      {"unknown op drops only its filter", R"({"filters":[{"property":"a","op":"equals"},{"property":"b","op":"is_not","value":"x"}]})",
       R"({"properties":[],"filters":[{"property":"b","op":"is_not","value":"x"}],"sorts":[],)" + tail},
      {"absent or null op drops the filter", R"({"filters":[{"property":"a"},{"property":"b","op":null},{"property":"c","op":"checked"}]})",
       R"({"properties":[],"filters":[{"property":"c","op":"checked"}],"sorts":[],)" + tail},
      {"filter without a text property", R"({"filters":[{"op":"is"},{"property":1,"op":"is"},[]]})",
       R"({"properties":[],"filters":[],"sorts":[],)" + tail},
      {"null filter value is no value", R"({"filters":[{"property":"a","op":"empty","value":null}]})",
       R"({"properties":[],"filters":[{"property":"a","op":"empty"}],"sorts":[],)" + tail},
      {"four sorts keep the first three", R"({"sorts":[{"property":"a"},{"property":"b","dir":"desc"},{"property":"c"},{"property":"d"}]})",
       R"({"properties":[],"filters":[],"sorts":[{"property":"a","dir":"asc"},{"property":"b","dir":"desc"},{"property":"c","dir":"asc"}],)" + tail},
      {"a sort without a property does not count", R"({"sorts":[{"dir":"desc"},{"property":"a","dir":"DESC"},{"property":"b"},{"property":"c","dir":true}]})",
       R"({"properties":[],"filters":[],"sorts":[{"property":"a","dir":"asc"},{"property":"b","dir":"asc"},{"property":"c","dir":"asc"}],)" + tail},
      {"null lists read as empty", R"({"properties":null,"filters":null,"sorts":null,"group":null})", kDefaultJson},
      {"group keeps only text keys", R"({"group":{"property":"s","order":[1,"a","b"],"hidden":null,"hideEmpty":"yes"}})",
       R"({"properties":[],"filters":[],"sorts":[],"group":{"property":"s","order":["a","b"],"hidden":[],"hideEmpty":false},"cardPreview":"none","wrapCells":false})"},
      {"group without a text property", R"({"group":{"property":3,"order":["a"]}})", kDefaultJson},
      {"group that is no object", R"({"group":"s"})", kDefaultJson},
      {"card preview that is no text", R"({"cardPreview":3})", kDefaultJson},
      {"card preview texts are kept", R"({"cardPreview":""})",
       R"({"properties":[],"filters":[],"sorts":[],"group":null,"cardPreview":"","wrapCells":false})"},
      {"wrap only for exactly true", R"({"wrapCells":"true"})", kDefaultJson},
      {"wrap with 1", R"({"wrapCells":1})", kDefaultJson},
      {"unknown keys are not kept", R"({"layout":"board","wrapCells":true})",
       R"({"properties":[],"filters":[],"sorts":[],"group":null,"cardPreview":"none","wrapCells":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CollectionViewConfig::decode(c.stored).toJson(), c.written) << c.name;
  }
}

// The line between dropping and resetting is narrow. A null list reads as empty, but a list given
// as an object, text or number resets the config. An operator with an unknown name or null costs
// only its filter, while a numeric one resets everything, even in a filter that would be dropped
// anyway for lack of a property.
TEST(CollectionViewConfigTest, DamagedConfigsReadAsTheDefault) {
  // Each of these also holds readable parts, which must not survive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", R"({"wrapCells":true)"},
      {"empty text", ""},
      {"a list", R"([{"wrapCells":true}])"},
      {"a text", R"("table")"},
      {"null", "null"},
      {"filters is an object", R"({"wrapCells":true,"filters":{"property":"a","op":"is"}})"},
      {"properties is a text", R"({"wrapCells":true,"properties":"a"})"},
      {"sorts is a number", R"({"wrapCells":true,"sorts":1})"},
      {"numeric op", R"({"wrapCells":true,"filters":[{"property":"a","op":"is"},{"property":"b","op":3}]})"},
      {"numeric op without a property", R"({"wrapCells":true,"filters":[{"op":3}]})"},
      {"group order is a text", R"({"wrapCells":true,"group":{"property":"s","order":"a"}})"},
      {"group hidden is an object", R"({"wrapCells":true,"group":{"property":"s","hidden":{}}})"},
  };
  for (const auto& [name, stored] : cases) {
    EXPECT_EQ(CollectionViewConfig::decode(stored), CollectionViewConfig::empty()) << name;
  }
}

TEST(CollectionViewConfigTest, BuiltConfigWritesItsParts) {
  CollectionViewConfig config;
  // The fields are uid, visible and width; a width set in code is written with its decimal, 80.0.
  config.columns = {{"p", false, 80.0}};
  // A filter value may be an object, as for a relative range, or a plain text. Both are written as
  // they are.
  config.filters = {{"d", FilterOp::onOrBefore, ordered_json{{"range", "today"}}}, {"s", FilterOp::notEquals, "done"}};
  // The second field is true for a descending sort, so false is written as "asc".
  config.sorts = {{"d", false}};
  config.group = BoardGroupConfig{"s", {"a"}, {}, false};
  EXPECT_EQ(config.toJson(),
            R"({"properties":[{"uid":"p","visible":false,"width":80.0}],)"
            R"("filters":[{"property":"d","op":"on_or_before","value":{"range":"today"}},)"
            R"({"property":"s","op":"is_not","value":"done"}],"sorts":[{"property":"d","dir":"asc"}],)"
            R"("group":{"property":"s","order":["a"],"hidden":[],"hideEmpty":false},"cardPreview":"none","wrapCells":false})");
  // Reading the written text back must give an equal config, so a part lost in either direction
  // shows here.
  EXPECT_EQ(CollectionViewConfig::decode(config.toJson()), config);
}

TEST(BoardGroupConfigTest, ReadsOnlyObjectsWithAProperty) {
  // No group is an empty optional, not a group with an empty property; the config writes it as
  // null.
  EXPECT_EQ(BoardGroupConfig::fromJson(ordered_json(nullptr)), std::nullopt);
  EXPECT_EQ(BoardGroupConfig::fromJson(ordered_json::array()), std::nullopt);
  EXPECT_EQ(BoardGroupConfig::fromJson(ordered_json{{"order", {"a"}}}), std::nullopt);
  // The property alone is enough: order and hidden become empty lists and hideEmpty false, and all
  // of them are written out again.
  const auto group = BoardGroupConfig::fromJson(ordered_json{{"property", "s"}});
  ASSERT_TRUE(group);
  EXPECT_EQ(*group, (BoardGroupConfig{"s", {}, {}, false}));
  EXPECT_EQ(group->toJson().dump(), R"({"property":"s","order":[],"hidden":[],"hideEmpty":false})");
}

}  // namespace
}  // namespace vellumo

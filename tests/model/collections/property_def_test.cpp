/*
 * Checks how a property definition keeps its configuration as JSON, how changed copies are made
 * and how typed readers take values out of the JSON. Stored text passes through parseConfig into
 * an ordered_json, which a PropertyDef carries and configJson writes back with its top-level keys
 * sorted. The PropertyConfig readers work on the same parsed object, so damaged text reaches them
 * as an empty object and they answer with none, false or a default.
 */
#include "model/collections/property_def.h"

#include <gtest/gtest.h>

#include "model/collections/property_config.h"

namespace vellumo {
namespace {

using namespace std::chrono;
using nlohmann::ordered_json;

// The fixed times, sort key and hlc give the copy test known values to compare. The config
// defaults to an explicit empty object because a default-constructed ordered_json would be null,
// not {}.
PropertyDef property(std::string type, ordered_json config = ordered_json::object()) {
  PropertyDef def;
  def.uid = "p1";
  def.collectionUid = "c1";
  def.name = "Due";
  def.type = std::move(type);
  def.config = std::move(config);
  def.sortKey = "a0";
  def.createdAt = PropertyDef::Time(milliseconds(1000));
  def.updatedAt = PropertyDef::Time(milliseconds(2000));
  def.hlc = "hlc1";
  return def;
}

TEST(PropertyDefTest, ConfigTextsRoundTripWithSortedKeys) {
  struct Case {
    std::string stored;
    std::string written;
  };
  // Only the order of the top-level keys may change on the way through: target, pair comes back as
  // pair, target. Number spelling stays, so 2.0 does not turn into 2, and a null pair is kept
  // rather than dropped.
  const std::vector<Case> cases = {
      {R"({})", R"({})"},
      {R"({"target":"c2","pair":null})", R"({"pair":null,"target":"c2"})"},
      {R"({"pair":"p9","target":"c2"})", R"({"pair":"p9","target":"c2"})"},
      {R"({"hasTime":true,"hasEnd":false})", R"({"hasEnd":false,"hasTime":true})"},
      {R"({"format":"currency","decimals":2,"currency":"eur"})", R"({"currency":"eur","decimals":2,"format":"currency"})"},
      {R"({"decimals":2.0})", R"({"decimals":2.0})"},
      // Nested values keep their own order; "Z" sorts before "a".
      {R"({"x":{"b":1,"a":2},"Z":[3.5,1]})", R"({"Z":[3.5,1],"x":{"b":1,"a":2}})"},
      // Damaged configs read as the empty object.
      {R"([])", R"({})"},
      {R"("text")", R"({})"},
      {R"({"target":)", R"({})"},
      {"", R"({})"},
      {"null", R"({})"},
  };
  for (const auto& c : cases) {
    // The type is text throughout although the configs belong to other kinds, because the written
    // text depends on the config alone. The stored text is streamed so that a failure names its
    // case.
    EXPECT_EQ(property("text", PropertyDef::parseConfig(c.stored)).configJson(), c.written) << c.stored;
  }
}

TEST(PropertyDefTest, KeysSortByUtf16CodeUnits) {
  // By UTF-8 bytes U+FF21 sorts first; by UTF-16 code units the emoji,
  // whose surrogate pair starts at 0xD83D, does.
  const auto def = property("text", ordered_json{{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}});
  // The bytes F0 9F 98 80 are U+1F600, in UTF-16 the pair D83D DE00. D83D is below FF21, so the
  // emoji is written first, while a plain std::string comparison sees F0 above EF and would
  // reverse the two.
  EXPECT_EQ(def.configJson(), "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\xA1\":1}");
}

TEST(PropertyDefTest, CopyWithReplacesOnlyWhatIsGiven) {
  const auto original = property("number", ordered_json{{"format", "percent"}});
  EXPECT_EQ(original.copyWith({}), original);

  const auto deleted = PropertyDef::Time(milliseconds(5000));
  // Fields left out of the designated initializer stay unset, and copyWith takes an unset field as
  // "keep the old value". The named ones must follow the order in which the struct declares them.
  const auto changed = original.copyWith({.name = "Share",
                                          .type = "select",
                                          .config = ordered_json::object(),
                                          .sortKey = "a1",
                                          .deletedAt = std::optional(deleted)});
  EXPECT_EQ(changed.name, "Share");
  EXPECT_EQ(changed.type, "select");
  // The enum is derived from the type string, so replacing the string is enough to change both.
  EXPECT_EQ(changed.propertyType(), PropertyType::select);
  EXPECT_EQ(changed.configJson(), "{}");
  EXPECT_EQ(changed.sortKey, "a1");
  EXPECT_EQ(changed.deletedAt, deleted);
  // Identity and stamps stay; the store stamps the saved copy.
  EXPECT_EQ(changed.uid, original.uid);
  EXPECT_EQ(changed.collectionUid, original.collectionUid);
  EXPECT_EQ(changed.createdAt, original.createdAt);
  EXPECT_EQ(changed.updatedAt, original.updatedAt);
  EXPECT_EQ(changed.hlc, original.hlc);

  // A restore sets the deletion time back to none; leaving it out keeps it.
  EXPECT_EQ(changed.copyWith({.deletedAt = std::optional<PropertyDef::Time>()}).deletedAt, std::nullopt);
  // The deletion time is an optional inside an optional: the outer one says whether to change it,
  // the inner one holds the new value. Here the outer one is unset and the old time survives; the
  // call before passes a set outer one with an empty inner one, which clears it.
  EXPECT_EQ(changed.copyWith({.name = "x"}).deletedAt, deleted);
}

// The stored string is kept as it is and mapped to the enum on request. Renaming a property of an
// unknown type therefore must not overwrite "formula" with a name for unsupported.
TEST(PropertyDefTest, UnknownStoredTypesReadAsUnsupportedAndKeepTheirKey) {
  const auto def = property("formula");
  EXPECT_EQ(def.propertyType(), PropertyType::unsupported);
  EXPECT_EQ(def.copyWith({.name = "x"}).type, "formula");
}

TEST(PropertyConfigTest, CreationDefaults) {
  EXPECT_EQ(property("date", PropertyConfig::creationDefault(PropertyType::date)).configJson(),
            R"({"hasEnd":false,"hasTime":false})");
  for (auto type : {PropertyType::text, PropertyType::number, PropertyType::status, PropertyType::url}) {
    EXPECT_EQ(property("text", PropertyConfig::creationDefault(type)).configJson(), "{}") << PropertyType(type).toString();
  }
  // Without a second argument the pair is written as an explicit null instead of being left out,
  // so both forms have the same two keys.
  EXPECT_EQ(property("relation", PropertyConfig::relation("c2")).configJson(), R"({"pair":null,"target":"c2"})");
  EXPECT_EQ(property("relation", PropertyConfig::relation("c2", "p9")).configJson(), R"({"pair":"p9","target":"c2"})");
}

// A value of the wrong JSON kind counts as missing and is not converted: the string "true" and the
// number 1 both read as false, and a target of 7 reads as none.
TEST(PropertyConfigTest, ReadersTakeOnlyTheKindTheyExpect) {
  const auto read = [](const char* text) { return PropertyDef::parseConfig(text); };

  EXPECT_EQ(PropertyConfig::target(read(R"({"target":"c2","pair":"p9"})")), "c2");
  EXPECT_EQ(PropertyConfig::pair(read(R"({"target":"c2","pair":"p9"})")), "p9");
  EXPECT_EQ(PropertyConfig::pair(read(R"({"target":"c2","pair":null})")), std::nullopt);
  EXPECT_EQ(PropertyConfig::target(read(R"({"target":7})")), std::nullopt);
  EXPECT_EQ(PropertyConfig::target(read("[]")), std::nullopt);  // no target, offers no pages

  EXPECT_TRUE(PropertyConfig::hasEnd(read(R"({"hasEnd":true})")));
  EXPECT_FALSE(PropertyConfig::hasEnd(read(R"({"hasEnd":"true"})")));
  EXPECT_FALSE(PropertyConfig::hasTime(read(R"({"hasTime":1})")));
  EXPECT_FALSE(PropertyConfig::hasTime(read("{}")));

  // Format names are matched with their case, so "Percent" falls back to plain, just like a number
  // or a missing key.
  const std::vector<std::pair<std::string, NumberFormat>> formats = {
      {R"({"format":"integer"})", NumberFormat::integer},   {R"({"format":"percent"})", NumberFormat::percent},
      {R"({"format":"currency"})", NumberFormat::currency}, {R"({"format":"plain"})", NumberFormat::plain},
      {R"({"format":"Percent"})", NumberFormat::plain},     {R"({"format":3})", NumberFormat::plain},
      {R"({})", NumberFormat::plain},
  };
  for (const auto& [text, format] : formats) EXPECT_EQ(PropertyConfig::numberFormat(read(text.c_str())), format) << text;
  // Plain has no key of its own, which matches the readers above: a config without a format
  // already reads as plain.
  EXPECT_EQ(NumberFormat(NumberFormat::plain).key(), std::nullopt);
  EXPECT_EQ(NumberFormat(NumberFormat::currency).key(), "currency");
  EXPECT_EQ(NumberFormat::fromName(""), NumberFormat(NumberFormat::plain));

  // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and values outside int stop
  // at its limits. 18446744073709551615 is the largest unsigned 64-bit number; cast to a signed
  // one it would turn into -1, so it needs its own check before narrowing. The reader sets no
  // narrower range: 9 and -1 come through unchanged.
  const std::vector<std::pair<std::string, std::optional<int>>> decimals = {
      {R"({"decimals":2})", 2},        {R"({"decimals":9})", 9},
      {R"({"decimals":-1})", -1},      {R"({"decimals":2.9})", 2},
      {R"({"decimals":-2.9})", -2},    {R"({"decimals":"2"})", std::nullopt},
      {R"({"decimals":null})", std::nullopt}, {R"({})", std::nullopt},
      {R"({"decimals":1e300})", std::numeric_limits<int>::max()},
      {R"({"decimals":-1e300})", std::numeric_limits<int>::min()},
      {R"({"decimals":99999999999999999999})", std::numeric_limits<int>::max()},
      {R"({"decimals":-9999999999999})", std::numeric_limits<int>::min()},
      {R"({"decimals":18446744073709551615})", std::numeric_limits<int>::max()},
  };
  for (const auto& [text, n] : decimals) EXPECT_EQ(PropertyConfig::decimals(read(text.c_str())), n) << text;

  // The currency is handed on as stored, without a change of case.
  EXPECT_EQ(PropertyConfig::currency(read(R"({"currency":"eur"})")), "eur");
  EXPECT_EQ(PropertyConfig::currency(read(R"({"currency":978})")), std::nullopt);
}

}  // namespace
}  // namespace vellumo

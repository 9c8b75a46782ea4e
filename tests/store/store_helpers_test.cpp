/*
 * Checks the store's small helpers one by one with fixed inputs, without opening a database. Each
 * test calls a helper directly and compares the result with a literal, a known property or a
 * simpler computation of the same answer. The tests share no state, so they can run in any order.
 * Together they pin down formats and edge cases: id shapes, rounding, key order, slice limits and
 * stamp layouts.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "store/engine/chunked.h"
#include "store/engine/db_time.h"
#include "store/engine/derived_uid.h"
#include "store/engine/first_positions.h"
#include "store/engine/hlc_text.h"
#include "store/engine/new_id.h"
#include "store/engine/store_json.h"

namespace vellumo {
namespace {

TEST(NewIdTest, Gives32LowerHexDigitsThatDoNotRepeat) {
  const std::regex form("^[0-9a-f]{32}$");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = newId();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    // The set drops repeats, so its size falls short of 2000 if two ids were equal.
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(DerivedUidTest, IsTheSha256PrefixOfTheKeyText) {
  // sha256("abc") = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
  EXPECT_EQ(DerivedUid::of("abc"), "ba7816bf8f01cfea414140de5dae2223");
  // The uid depends on nothing but this key text, so the same page and property give the same uid
  // each time. Changing the prefix or the separators would change every derived uid.
  EXPECT_EQ(DerivedUid::propertyValue("p1", "prop1"), DerivedUid::of("vellumo.value.p1.prop1"));
  EXPECT_EQ(DerivedUid::relationLink("p1", "prop1", "p3"), DerivedUid::of("vellumo.relation.p1.prop1.p3"));
  EXPECT_NE(DerivedUid::propertyValue("p1", "prop1"), DerivedUid::propertyValue("prop1", "p1"));
}

TEST(DbTimeTest, StoresWholeMillisecondsRoundedDown) {
  using namespace std::chrono;
  EXPECT_EQ(DbTime::toMillis(sys_time<microseconds>(microseconds(1'500))), 1);
  // Rounding goes down, not towards zero: -1500 microseconds is -1.5 ms and gives -2, where plain
  // integer division would give -1.
  EXPECT_EQ(DbTime::toMillis(sys_time<microseconds>(microseconds(-1'500))), -2);
  EXPECT_EQ(DbTime::fromMillis(1'700'000'000'123).time_since_epoch().count(), 1'700'000'000'123);
}

TEST(JsonTest, DecodeObjectOrEmptyTurnsEverythingButAnObjectIntoAnEmptyMap) {
  const std::optional<std::string_view> cases[] = {std::nullopt, "[1,2]", "{not json", "\"text\"", "", "42"};
  for (const auto& text : cases) {
    const auto decoded = Json::decodeObjectOrEmpty(text);
    EXPECT_TRUE(decoded.is_object() && decoded.empty()) << (text ? *text : "absent");
  }
  // The key "b" comes back before "a", so the decoded object keeps the order of the text instead
  // of sorting its keys.
  const auto object = Json::decodeObjectOrEmpty(R"({"b":"x","a":1})");
  EXPECT_EQ(object.dump(), R"({"b":"x","a":1})");
  // The strict decoder throws on the kind of malformed text that the lenient one turns into an
  // empty object.
  EXPECT_THROW(Json::decodeText("{"), nlohmann::json::parse_error);
}

TEST(ChunkedTest, CutsIntoSlicesOfAtMost500InOrder) {
  std::vector<int> items(1001);
  for (int i = 0; i < 1001; ++i) items[i] = i;
  const auto slices = chunked(items);
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0].size(), 500u);
  EXPECT_EQ(slices[1].size(), 500u);
  EXPECT_EQ(slices[2].size(), 1u);
  EXPECT_EQ(slices[1].front(), 500);
  EXPECT_EQ(slices[2].front(), 1000);
  EXPECT_TRUE(chunked(std::vector<int>{}).empty());
}

// Against a plain map of first positions: repeats near and far apart,
// empty texts, texts that differ only at the end, and a batch large enough
// that many texts share their first slots.
TEST(FirstPositionsTest, GiveEachTextsFirstPositionAsAPlainMapDoes) {
  std::vector<std::string> many;
  // 7919 and 1237 share no factor, so the endings run through all 1237 remainders before they
  // repeat. The 5000 texts therefore hold 1237 different values, each four or five times.
  for (int i = 0; i < 5000; ++i) many.push_back("00000000000000000000000000" + std::to_string((i * 7919) % 1237));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a"},
      {"a", "b", "c"},
      {"a", "a", "a"},
      {"", "x", "", "x", ""},
      {"uid-1", "uid-2", "uid-1", "uid-10", "uid-2", "uid-1"},
      many,
  };
  for (const std::vector<std::string>& texts : cases) {
    std::map<std::string, std::uint32_t> seen;
    std::vector<std::uint32_t> want;
    // emplace leaves an existing entry alone and returns it, so a repeat yields the earlier
    // position: "", "x", "", "x", "" gives 0, 1, 0, 1, 0.
    for (std::size_t i = 0; i < texts.size(); ++i) want.push_back(seen.emplace(texts[i], i).first->second);
    EXPECT_EQ(firstPositions(texts.size(), [&](std::size_t i) { return std::string_view(texts[i]); }), want)
        << texts.size() << " texts";
  }
}

TEST(HlcTextTest, NormalizesLegacyKeepsCurrentAndReplacesTheRest) {
  const std::string zeros(32, '0');
  struct Case {
    const char* stamp;
    std::int64_t fallback;
    std::string expected;
  };
  // A legacy stamp has its time in hexadecimal and an 8-digit last part; it gets a decimal time,
  // keeps its counter and takes 32 zeros as its last part. A stamp in neither form becomes the
  // fallback time, padded to 13 digits, with counter 0000.
  const Case cases[] = {
      // 0x18bcfe56800 = 1700000000000
      {"0018bcfe56800-002a-1234abcd", 5, "1700000000000-002a-" + zeros},
      {"0000000000001-ffff-00000000", 5, "0000000000001-ffff-" + zeros},
      {"1700000000001-0abc-0123456789abcdef0123456789abcdef", 5,
       "1700000000001-0abc-0123456789abcdef0123456789abcdef"},
      // Both forms are case-sensitive.
      {"0018BCFE56800-002a-1234abcd", 42, "0000000000042-0000-" + zeros},
      {"1700000000001-0ABC-0123456789abcdef0123456789abcdef", 42, "0000000000042-0000-" + zeros},
      {"", 1700000000009, "1700000000009-0000-" + zeros},
      {"garbage", 7, "0000000000007-0000-" + zeros},
  };
  for (const auto& c : cases) EXPECT_EQ(HlcText::normalize(c.stamp, c.fallback), c.expected) << c.stamp;
}

}  // namespace
}  // namespace vellumo

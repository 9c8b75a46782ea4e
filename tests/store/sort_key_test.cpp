/*
 * Checks the text keys that order siblings, where a new key can be made between any two others
 * without rewriting them. A key is an integer part, whose first letter fixes its length, and an
 * optional fraction that must not end in "0". The tests first fix exact results and error messages
 * for each operation, then check validity and strict order over long runs and random pairs. Plain
 * string comparison decides the order throughout, so the digits run 0-9, A-Z, a-z as in ASCII.
 */
#include "store/sort_key/sort_key.h"

#include <gtest/gtest.h>

#include <random>

namespace vellumo {
namespace {

using std::nullopt;
using std::optional;
using std::string;

// The two ends of the integer range, both 27 characters long. Above the largest, only a fraction
// can make a greater key; the smallest is not a valid key by itself, because nothing could be
// placed before it.
const string kLargestInteger = "z" + string(26, 'z');
const string kSmallestInteger = "A" + string(26, '0');

// Returns the message of the expected error. If nothing is thrown it records a failure and returns
// an empty string; an exception of another type passes through and fails the test.
std::string invalidArgumentMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  ADD_FAILURE() << "no invalid-argument error";
  return {};
}

struct BetweenCase {
  // An absent bound means that side is open.
  optional<string> a;
  optional<string> b;
  string expected;
};

TEST(SortKeyTest, BetweenGivesTheWorkedValues) {
  // A free integer is preferred, so a0 to b00 gives a1. Otherwise the fraction is halved, rounding
  // up: in a0 to a0V, V is digit 31 and half of it gives 16, which is G; in a0V to a1, halfway
  // from 31 to 62 gives 47, which is l.
  const std::vector<BetweenCase> cases = {
      {nullopt, nullopt, "a0"}, {"a0", nullopt, "a1"}, {nullopt, "a0", "Zz"},  {"a0", "a1", "a0V"},
      {"a1", "a2", "a1V"},      {"a0", "a0V", "a0G"},  {"a0V", "a1", "a0l"},   {"az", nullopt, "b00"},
      {nullopt, "b00", "az"},   {"Zz", "a0", "ZzV"},   {"a0", "b00", "a1"},    {"a0x", nullopt, "a1"},
      {kLargestInteger, nullopt, kLargestInteger + "V"},
      {nullopt, kSmallestInteger + "1", kSmallestInteger + "0V"},
  };
  for (const auto& c : cases) {
    const auto key = SortKey::between(c.a, c.b);
    EXPECT_EQ(key, c.expected) << c.a.value_or("(absent)") << " .. " << c.b.value_or("(absent)");
  }
}

TEST(SortKeyTest, BetweenRejectsKeysOutOfOrderNamingBoth) {
  // Equal keys are refused as well, since no key fits between them.
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::between("a0", "a0"); }), "a (a0) precisa ser menor que b (a0)");
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::between("a1", "a0"); }), "a (a1) precisa ser menor que b (a0)");
}

TEST(SortKeyTest, ValidateReportsEachFaultWithItsMessage) {
  // A final zero is a fault only in the fraction: a00 is the integer a0 with fraction 0, whereas
  // b00, valid below, is a whole integer part.
  const std::vector<std::pair<string, string>> cases = {
      {"", "chave vazia"},
      {kSmallestInteger, "chave inválida: " + kSmallestInteger},
      {"a0-", "caractere inválido em a0-"},
      {"aé", "caractere inválido em aé"},
      {"0a", "cabeça inválida: 0"},
      {"a", "parte inteira curta: a"},
      {"b0", "parte inteira curta: b0"},
      {"a00", "zero no fim: a00"},
      {"a0V0", "zero no fim: a0V0"},
  };
  for (const auto& [key, message] : cases) {
    EXPECT_EQ(invalidArgumentMessage([&] { SortKey::validate(key); }), message) << key;
  }
  for (const string& key : std::vector<string>{"a0", "a0x", "Zz", "b00", "A00000000000000000000000000V", kLargestInteger}) {
    EXPECT_NO_THROW(SortKey::validate(key)) << key;
  }
  // A bad key is rejected by between before anything is compared.
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::between("a00", nullopt); }), "zero no fim: a00");
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::between(nullopt, "a"); }), "parte inteira curta: a");
}

TEST(SortKeyTest, IntegerLengthFollowsTheHead) {
  // Lengths grow away from the middle, from a up to z and from Z down to A. Since capitals sort
  // before small letters, the longer capital heads come lowest.
  EXPECT_EQ(SortKey::integerLength('a'), 2);
  EXPECT_EQ(SortKey::integerLength('z'), 27);
  EXPECT_EQ(SortKey::integerLength('Z'), 2);
  EXPECT_EQ(SortKey::integerLength('A'), 27);
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::integerLength('5'); }), "cabeça inválida: 5");
  EXPECT_EQ(SortKey::integerPart("b12xyz"), "b12");
}

TEST(SortKeyTest, IncrementAndDecrementCrossHeads) {
  // A carry past the last digit moves to the next head: az is the last two-character integer, so
  // b00 follows. Among capitals the length shrinks instead, Yzz to Z0. Past either end the result
  // is absent, not an error.
  const std::vector<std::pair<string, optional<string>>> increments = {
      {"a0", "a1"}, {"a9", "aA"}, {"az", "b00"}, {"b0z", "b10"}, {"Zz", "a0"}, {"Yzz", "Z0"}, {kLargestInteger, nullopt},
  };
  for (const auto& [from, to] : increments) EXPECT_EQ(SortKey::increment(from), to) << from;
  const std::vector<std::pair<string, optional<string>>> decrements = {
      {"a1", "a0"}, {"a0", "Zz"}, {"b00", "az"}, {"Z0", "Yzz"}, {"b10", "b0z"}, {kSmallestInteger, nullopt},
  };
  for (const auto& [from, to] : decrements) EXPECT_EQ(SortKey::decrement(from), to) << from;
}

TEST(SortKeyTest, MidpointChecksItsArguments) {
  // Works on fractions alone: an empty lower bound means zero, an absent upper one means no limit.
  // Between 12 and 1A the shared 1 is kept, and 2 and 10 average to 6. Neighbours such as 1 and 2
  // leave no digit free, so the lower one is extended with V.
  EXPECT_EQ(SortKey::midpoint("", nullopt), "V");
  EXPECT_EQ(SortKey::midpoint("", "V"), "G");
  EXPECT_EQ(SortKey::midpoint("z", nullopt), "zV");
  EXPECT_EQ(SortKey::midpoint("1", "2"), "1V");
  EXPECT_EQ(SortKey::midpoint("12", "1A"), "16");
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::midpoint("V", "G"); }), "V >= G");
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::midpoint("G", "G"); }), "G >= G");
  // A trailing zero has to be refused because nothing fits between 1 and 10 without another one.
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::midpoint("10", nullopt); }), "zero no fim");
  EXPECT_EQ(invalidArgumentMessage([] { SortKey::midpoint("1", "20"); }), "zero no fim");
}

TEST(SortKeyTest, SpreadCountsFromTheFirstKey) {
  EXPECT_TRUE(SortKey::spread(0).empty());
  EXPECT_TRUE(SortKey::spread(-1).empty());
  EXPECT_EQ(SortKey::spread(1), std::vector<string>{"a0"});
  EXPECT_EQ(SortKey::spread(3), (std::vector<string>{"a0", "a1", "a2"}));
  const auto keys = SortKey::spread(64);
  EXPECT_EQ(keys[10], "aA");
  EXPECT_EQ(keys[61], "az");
  // The head a covers 62 keys, indexes 0 to 61, so index 62 is the first with head b.
  EXPECT_EQ(keys[62], "b00");
  EXPECT_EQ(keys[63], "b01");
}

TEST(SortKeyTest, SpreadOfLargeCountsStaysValidAndIncreasing) {
  const auto keys = SortKey::spread(250000);
  ASSERT_EQ(keys.size(), 250000u);
  // 62 keys with head a and 3844 with head b come first, so index 3906 starts head c. The full
  // count runs on into head d.
  EXPECT_EQ(keys[62 + 62 * 62], "c000");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_NO_THROW(SortKey::validate(keys[i])) << keys[i];
    if (i > 0) {
      ASSERT_LT(keys[i - 1], keys[i]);
    }
  }
}

// A random valid key: an integer part, mostly of the short heads around
// "a0" so that neighbours share prefixes, then a fraction that never ends
// in "0".
string randomKey(std::mt19937& random) {
  static constexpr std::string_view kCommonHeads = "Zab";
  std::uniform_int_distribution<int> digit(0, 61);
  std::uniform_int_distribution<int> letter(0, 51);
  std::uniform_int_distribution<int> fractionLength(0, 6);
  for (;;) {
    const int pick = letter(random);
    // Picks 0 to 38, three quarters of them, give Z, a or b. The others spread over further
    // letters: 40 gives o and 41 gives P.
    const char head = pick < 39 ? kCommonHeads[static_cast<std::size_t>(pick % 3)]
                                : static_cast<char>(pick % 2 == 0 ? 'a' + pick % 26 : 'A' + pick % 26);
    string key(1, head);
    const int length = SortKey::integerLength(head);
    for (int i = 1; i < length; ++i) key.push_back(SortKey::kAlphabet[static_cast<std::size_t>(digit(random))]);
    // Trailing zeros are dropped only as far as the integer part, whose own zeros count towards
    // its fixed length.
    const int fraction = fractionLength(random);
    for (int i = 0; i < fraction; ++i) key.push_back(SortKey::kAlphabet[static_cast<std::size_t>(digit(random))]);
    while (key.size() > static_cast<std::size_t>(length) && key.back() == '0') key.pop_back();
    if (key != kSmallestInteger) return key;
  }
}

TEST(SortKeyTest, BetweenIsStrictlyBetweenForRandomPairs) {
  // A fixed seed repeats the same pairs on each run, so a failure can be reproduced.
  std::mt19937 random(20261216);
  for (int round = 0; round < 20000; ++round) {
    auto a = randomKey(random);
    auto b = randomKey(random);
    // Half of the pairs share the integer part, where only the fraction decides.
    if (round % 2 == 0) b = SortKey::integerPart(a) + b.substr(SortKey::integerPart(b).size());
    while (b.size() > SortKey::integerPart(b).size() && b.back() == '0') b.pop_back();
    // Equal keys have nothing between them and would be rejected, so such a round is skipped.
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    const auto mid = SortKey::between(a, b);
    ASSERT_NO_THROW(SortKey::validate(mid)) << a << " .. " << b << " gave " << mid;
    ASSERT_LT(a, mid) << b;
    ASSERT_LT(mid, b) << a;
    const auto after = SortKey::between(a, nullopt);
    ASSERT_LT(a, after);
    ASSERT_NO_THROW(SortKey::validate(after)) << after;
    const auto before = SortKey::between(nullopt, b);
    ASSERT_LT(before, b);
    ASSERT_NO_THROW(SortKey::validate(before)) << before;
  }
}

TEST(SortKeyTest, RepeatedInsertionAtOneSpotKeepsOrder) {
  // Always inserting right after the first key grows the fraction; the key
  // stays valid and ordered however long it gets.
  string low = "a0";
  string high = "a1";
  for (int i = 0; i < 2000; ++i) {
    const auto mid = SortKey::between(low, high);
    ASSERT_LT(low, mid);
    ASSERT_LT(mid, high);
    high = mid;
  }
  // Halving from V goes through G, 8, 4, 2 and 1 before another digit is needed, about six
  // insertions per character, so 2000 of them give roughly 333.
  EXPECT_GT(high.size(), 300u);
}

}  // namespace
}  // namespace vellumo

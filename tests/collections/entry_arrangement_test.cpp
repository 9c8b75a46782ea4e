// Sorting and grouping a view's entries in memory: multiple rules, entries
// without a value last in both directions, folded text order, option order,
// the stable tie order, and the groups of select, status and checkbox
// properties.
#include <gtest/gtest.h>

#include <random>

#include "model/collections/entry_groups.h"
#include "model/collections/entry_sort.h"
#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

using std::chrono::milliseconds;

// Makes a property from a uid and a type. The name stays empty, as the tests here refer to
// properties by uid.
PropertyDef lookupProperty(const std::string& uid, PropertyType type) {
  PropertyDef def;
  def.uid = uid;
  def.type = std::string(type.key().value_or("unknown"));
  return def;
}

// An option is deleted once deletedAt is set. The 5 ms are an arbitrary time; its presence is what
// the tests rely on.
PropertyOption lookupOption(const std::string& uid, const std::string& propertyUid, const std::string& sortKey,
                      bool deleted = false) {
  PropertyOption o;
  o.uid = uid;
  o.propertyUid = propertyUid;
  o.sortKey = sortKey;
  if (deleted) o.deletedAt = PropertyOption::Time(milliseconds(5));
  return o;
}

// Holds one schema with a property of each kind the tests need, and small helpers to build entries
// and compare results by uid.
class EntryArrangementTest : public ::testing::Test {
 protected:
  EntryArrangementTest()
      : lookup({lookupProperty("txt", PropertyType::text), lookupProperty("num", PropertyType::number),
                lookupProperty("sel", PropertyType::select), lookupProperty("st", PropertyType::status),
                lookupProperty("ms", PropertyType::multiSelect), lookupProperty("box", PropertyType::checkbox),
                lookupProperty("day", PropertyType::date), lookupProperty("made", PropertyType::createdTime),
                lookupProperty("rel", PropertyType::relation), lookupProperty("url", PropertyType::url)},
               // Listed out of order on purpose: ranks follow the sort keys.
               {lookupOption("s2", "sel", "b"), lookupOption("s1", "sel", "a"), lookupOption("sx", "sel", "c", true),
                lookupOption("m3", "ms", "d"), lookupOption("m1", "ms", "b"), lookupOption("m0", "ms", "a"),
                lookupOption("todo", "st", "a"), lookupOption("done", "st", "b")}) {}

  // The sort key defaults to the same "a0" for all entries, so those built without one fall back
  // to uid order when the rules tie.
  static ViewEntry entry(const std::string& uid, std::map<std::string, PropertyValue> values = {},
                         std::string title = "", std::string sortKey = "a0") {
    ViewEntry e;
    e.uid = uid;
    e.title = std::move(title);
    e.sortKey = std::move(sortKey);
    e.values = std::move(values);
    return e;
  }
  static TextValue text(const std::string& plain) { return TextValue{InlineContent::fromText(plain)}; }
  static std::vector<std::string> uidsOf(const std::vector<ViewEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.uid);
    return out;
  }
  std::vector<std::string> sorted(const std::vector<ViewEntry>& entries, const std::vector<ViewSort>& rules) {
    return uidsOf(EntrySort::apply(entries, rules, lookup));
  }

  SchemaLookup lookup;
};

TEST_F(EntryArrangementTest, SortRulesOrderTheEntriesWithNoValueLastAndStableTies) {
  // The sort keys are chosen so that ties give e4, e5, e2, e3, e1, with e4 and e5 sharing a0 and
  // falling back to the uid. e3 has no number, and its blank text and blank title count as no
  // value.
  const std::vector<ViewEntry> entries = {
      entry("e1", {{"num", NumberValue{2}}, {"txt", text("banana")}}, "Émile", "a3"),
      entry("e2", {{"num", NumberValue{1}}, {"txt", text("apple")}}, "emile", "a1"),
      entry("e3", {{"txt", text("  ")}}, "  ", "a2"),
      entry("e4", {{"num", NumberValue{2}}, {"txt", text("Apple")}}, "Emile", "a0"),
      entry("e5", {{"num", NumberValue{1}}}, "zed", "a0"),
  };
  struct Case {
    std::string name;
    std::vector<ViewSort> rules;
    std::vector<std::string> expected;
  };
  // Descending turns the values round but not the ties: the two entries with number 2 come as e4,
  // e1 in both directions. With text descending, e5 and e3 have no text and stay last in tie
  // order. A rule on an unknown property decides nothing, yet it still uses up one of the three
  // places.
  const std::vector<Case> cases = {
      {"no rules: sort key, then uid", {}, {"e4", "e5", "e2", "e3", "e1"}},
      {"number ascending", {{"num", false}}, {"e5", "e2", "e4", "e1", "e3"}},
      {"number descending keeps no value last", {{"num", true}}, {"e4", "e1", "e5", "e2", "e3"}},
      {"number then text", {{"num", false}, {"txt", false}}, {"e2", "e5", "e4", "e1", "e3"}},
      // "Apple" and "apple" fold alike: lower-cased alike too, so the raw
      // code units decide and the capital comes first.
      {"text: folded, then raw", {{"txt", false}}, {"e4", "e2", "e1", "e5", "e3"}},
      {"text descending", {{"txt", true}}, {"e1", "e2", "e4", "e5", "e3"}},
      // Émile folds to emile; Emile < emile by its lower-cased... equal, then
      // by raw units E (0x45) < e (0x65) < É (0xC9).
      {"title: accents fold, blanks last", {{"title", false}}, {"e4", "e2", "e1", "e5", "e3"}},
      {"unknown property: tie order", {{"nope", true}}, {"e4", "e5", "e2", "e3", "e1"}},
      {"a fourth rule is ignored",
       {{"nope", false}, {"nope", false}, {"nope", false}, {"num", false}},
       {"e4", "e5", "e2", "e3", "e1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sorted(entries, c.rules), c.expected);
  }
}

TEST_F(EntryArrangementTest, EveryKindSortsByItsOwnValue) {
  // Builds an absolute date that many days after the epoch.
  const auto day = [](int d) {
    return DateValue::absolute(DateText::Instant(std::chrono::days(d)));
  };
  const std::vector<ViewEntry> entries = {
      entry("a", {{"sel", SelectValue{"s2"}}, {"ms", MultiSelectValue({"m3", "m1"})}, {"box", CheckboxValue{true}},
                  {"day", day(20)}, {"rel", RelationValue{{LinkedPage{"p", "Zoe"}}}}, {"url", UrlValue{"b.org"}},
                  {"st", StatusValue{"done"}}}),
      entry("b", {{"sel", SelectValue{"sx"}}, {"ms", MultiSelectValue({"m3"})}, {"box", CheckboxValue{false}},
                  {"day", DateValue::today()}, {"rel", RelationValue{}}, {"url", UrlValue{""}},
                  {"st", StatusValue{"todo"}}}),
      entry("c", {{"sel", SelectValue{"s1"}}, {"ms", MultiSelectValue({"gone", "m0"})}, {"day", day(10)},
                  {"rel", RelationValue{{LinkedPage{"q", "amy"}, LinkedPage{"r", "Zed"}}}}, {"url", UrlValue{"a.org"}}}),
      entry("d", {{"sel", SelectValue{"unknown"}}, {"ms", MultiSelectValue({"gone"})}}),
  };
  // The deleted option sx still has a rank, so b comes third. The unknown option of d has none and
  // counts as no value.
  EXPECT_EQ(sorted(entries, {{"sel", false}}), (std::vector<std::string>{"c", "a", "b", "d"}));
  // Unknown options are passed over: c leads through m0, a follows through m1, b has m3, and d is
  // left with nothing.
  EXPECT_EQ(sorted(entries, {{"ms", false}}), (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(sorted(entries, {{"box", true}}), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The relative today comes after both absolute dates, whatever day the test runs on, and d
  // without a date comes last.
  EXPECT_EQ(sorted(entries, {{"day", false}}), (std::vector<std::string>{"c", "a", "b", "d"}));
  // Linked titles are compared without case, so amy comes before Zoe although a capital Z has the
  // lower code unit. The empty relation of b counts as no value.
  EXPECT_EQ(sorted(entries, {{"rel", false}}), (std::vector<std::string>{"c", "a", "b", "d"}));
  // The empty address of b is no value and stays at the end, in descending order too.
  EXPECT_EQ(sorted(entries, {{"url", true}}), (std::vector<std::string>{"a", "c", "b", "d"}));
  EXPECT_EQ(sorted(entries, {{"st", false}}), (std::vector<std::string>{"b", "a", "c", "d"}));

  // The created time is read from the entry's own field, not from its values. The later time goes
  // to x, so sorting by uid would give the opposite result.
  std::vector<ViewEntry> timed = {entry("x"), entry("y")};
  timed[0].createdAt = ViewEntry::Time(milliseconds(9));
  timed[1].createdAt = ViewEntry::Time(milliseconds(3));
  EXPECT_EQ(sorted(timed, {{"made", false}}), (std::vector<std::string>{"y", "x"}));
}

// Values of both kinds under one rule cannot come from decoding, but the
// order must stay consistent so that sorting is well defined.
TEST_F(EntryArrangementTest, MixedKindsStillGiveOneConsistentOrder) {
  std::vector<ViewEntry> entries;
  // The fixed seed repeats the same entries on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    std::map<std::string, PropertyValue> values;
    // A third of the entries hold an address, a third a checkbox and the rest nothing. The uids
    // u1000 to u1299 are all different, so no two entries can tie completely.
    if (i % 3 == 0) values.emplace("url", UrlValue{std::string(1, static_cast<char>('a' + random() % 26))});
    if (i % 3 == 1) values.emplace("url", CheckboxValue{random() % 2 == 0});
    entries.push_back(entry("u" + std::to_string(1000 + i), std::move(values)));
  }
  const auto once = EntrySort::apply(entries, {{"url", false}}, lookup);
  // The same entries in another input order must give the same result, which shows that the order
  // comes from the entries themselves and not from where they stood.
  std::shuffle(entries.begin(), entries.end(), random);
  EXPECT_EQ(uidsOf(EntrySort::apply(entries, {{"url", false}}, lookup)), uidsOf(once));
  // Neighbours must compare strictly less one way and strictly greater the other. Zero would be
  // wrong here because the uids differ.
  for (std::size_t i = 1; i < once.size(); ++i) {
    EXPECT_LT(EntrySort::compare(once[i - 1], once[i], {{"url", false}}, lookup), 0);
    EXPECT_GT(EntrySort::compare(once[i], once[i - 1], {{"url", false}}, lookup), 0);
  }
}

// The sorted list is the order that compare() gives pair by pair, for
// random entries with repeated, case- and accent-varied texts, repeated
// numbers (0 and -0 among them), missing values and ties left to the sort
// key and the uid, under rule sets in both directions.
// Few entries are sorted on the calling thread, many on several threads at
// once: both give the order of the pairwise comparison, and the groups of
// many entries are the sorted entries split by their keys.
class EntryArrangementSizeTest : public EntryArrangementTest, public ::testing::WithParamInterface<int> {};

TEST_P(EntryArrangementSizeTest, SortedListFollowsThePairwiseComparisonUnderEveryRuleSet) {
  const char* words[] = {"Äpfel", "apfel", "Apfel", "birne", "Birne ", "  ", "çerez", "Cerez", "zebra", "é"};
  const double numbers[] = {0.0, -0.0, 2.5, -1, 1e9, 2.5};
  std::mt19937 random(11);
  std::vector<ViewEntry> entries;
  for (int i = 0; i < GetParam(); ++i) {
    // Each value is left out at random, about one text in five, one number in four and one option
    // in three, so every rule also meets entries without a value.
    std::map<std::string, PropertyValue> values;
    if (random() % 5) values.emplace("txt", text(words[random() % 10]));
    if (random() % 4) values.emplace("num", NumberValue{numbers[random() % 6]});
    if (random() % 3) values.emplace("sel", SelectValue{random() % 2 ? "s1" : "s2"});
    // The uid comes from a thousand numbers and the sort key from seven, so repeats of both are
    // expected. The test works out its expectation from this same list and needs no particular
    // values in it.
    entries.push_back(entry("u" + std::to_string(random() % 1000), std::move(values), words[random() % 10],
                            "a" + std::to_string(random() % 7)));
  }
  // The sets cover both directions, up to three rules, an unknown property ahead of a real one,
  // and no rules at all, which leaves the tie order alone.
  const std::vector<std::vector<ViewSort>> ruleSets = {
      {{"txt", false}},
      {{"txt", true}},
      {{"num", true}, {"txt", false}},
      {{"sel", false}, {"num", false}, {"txt", true}},
      {{"sel", true}, {"title", true}, {"num", true}},
      {{"gone", false}, {"title", false}},
      {},
  };
  for (const auto& rules : ruleSets) {
    SCOPED_TRACE(rules.size());
    const auto sorted = EntrySort::apply(entries, rules, lookup);
    ASSERT_EQ(sorted.size(), entries.size());
    std::vector<ViewEntry> expected = entries;
    // The reference order comes from compare() with the standard sort on one thread. It is slow
    // but simple, and apply() has to agree with it at every position.
    std::stable_sort(expected.begin(), expected.end(), [&](const ViewEntry& a, const ViewEntry& b) {
      return EntrySort::compare(a, b, rules, lookup) < 0;
    });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      // Entries that compare equal (same sort key and uid) may come in
      // either order; everything else is fixed.
      ASSERT_EQ(EntrySort::compare(sorted[i], expected[i], rules, lookup), 0) << "at " << i;
    }
  }
  const auto sorted = EntrySort::apply(entries, {{"txt", false}}, lookup);
  const PropertyDef& select = *lookup.property("sel");
  // The expected groups are made by walking the sorted list and filing each uid under its key, so
  // they also fix the order inside each group.
  std::map<std::string, std::vector<std::string>> byKey;
  for (const auto& e : sorted) byKey[EntryGroups::keyOf(e, select, lookup)].push_back(e.uid);
  std::map<std::string, std::vector<std::string>> grouped;
  // Hiding is off, so build() may return empty groups, which byKey cannot contain. The maps match
  // because s1, s2 and the group without a value all get entries at these sizes. The order of the
  // groups is not compared here.
  for (const auto& group : EntryGroups::build(sorted, {"sel", {}, {}, false}, lookup)) {
    grouped[group.key] = uidsOf(group.entries);
  }
  EXPECT_EQ(grouped, byKey);
}

// The second size is derived from the sorter's own threshold, so it grows with that constant and
// keeps reaching the path with several threads.
INSTANTIATE_TEST_SUITE_P(Sizes, EntryArrangementSizeTest, ::testing::Values(400, 3 * EntrySort::kEntriesPerThread));

// The expected groups are a list of pairs rather than a map, so the order of the groups is checked
// along with their contents.
struct GroupCase {
  std::string name;
  BoardGroupConfig group;
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;  // key, entry uids
};

TEST_F(EntryArrangementTest, GroupsFollowTheSavedOrderThenThePropertyOrder) {
  // For select, e3 has a deleted option, e4 an unknown one and e5 a value of the wrong kind. All
  // three belong in the group without a value, whose key is empty.
  const std::vector<ViewEntry> entries = {
      entry("e1", {{"sel", SelectValue{"s1"}}, {"box", CheckboxValue{true}}, {"st", StatusValue{"done"}}}),
      entry("e2", {{"sel", SelectValue{"s2"}}, {"box", CheckboxValue{false}}}),
      entry("e3", {{"sel", SelectValue{"sx"}}}),
      entry("e4", {{"sel", SelectValue{"nobody"}}, {"st", StatusValue{"done"}}}),
      entry("e5", {{"sel", CheckboxValue{true}}}),
  };
  using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // The config lists the property, the saved group order, the hidden keys and whether empty groups
  // are hidden. With the saved order s2, sx, "" the deleted sx is dropped and s1, which was not
  // saved, is added at the end. For a property that cannot group, the hidden key and the hiding of
  // empty groups have no effect, so no entry disappears.
  const std::vector<GroupCase> cases = {
      {"select: live options in option order, then no value",
       {"sel", {}, {}, false},
       Groups{{"s1", {"e1"}}, {"s2", {"e2"}}, {"", {"e3", "e4", "e5"}}}},
      {"select: saved order first, deleted option dropped",
       {"sel", {"s2", "sx", ""}, {}, false},
       Groups{{"s2", {"e2"}}, {"", {"e3", "e4", "e5"}}, {"s1", {"e1"}}}},
      {"select: hidden groups", {"sel", {}, {"s1", ""}, false}, Groups{{"s2", {"e2"}}}},
      {"checkbox: false before true, no value is false",
       {"box", {}, {}, false},
       Groups{{"false", {"e2", "e3", "e4", "e5"}}, {"true", {"e1"}}}},
      {"status by option, with and without empty groups",
       {"st", {}, {}, false},
       Groups{{"todo", {}}, {"done", {"e1", "e4"}}, {"", {"e2", "e3", "e5"}}}},
      {"status hiding empty groups", {"st", {}, {}, true}, Groups{{"done", {"e1", "e4"}}, {"", {"e2", "e3", "e5"}}}},
      {"a property that cannot group: one group of all",
       {"num", {}, {"" }, true},
       Groups{{"", {"e1", "e2", "e3", "e4", "e5"}}}},
      {"a property that is gone", {"nope", {}, {}, false}, Groups{{"", {"e1", "e2", "e3", "e4", "e5"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Groups got;
    for (const auto& g : EntryGroups::build(entries, c.group, lookup)) got.emplace_back(g.key, uidsOf(g.entries));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(EntryArrangementTest, ArrangingSortsFirstAndGroupsOnlyWithAGroup) {
  const std::vector<ViewEntry> entries = {
      entry("e1", {{"sel", SelectValue{"s2"}}, {"num", NumberValue{1}}}),
      entry("e2", {{"sel", SelectValue{"s1"}}, {"num", NumberValue{3}}}),
      entry("e3", {{"sel", SelectValue{"s2"}}, {"num", NumberValue{2}}}),
  };
  CollectionViewConfig config;
  // Number descending gives e2, e3, e1 for the values 3, 2 and 1. The groups below must keep that
  // order.
  config.sorts = {{"num", true}};
  const auto plain = arrangeEntries(entries, config, lookup);
  EXPECT_EQ(uidsOf(plain.entries), (std::vector<std::string>{"e2", "e3", "e1"}));
  EXPECT_FALSE(plain.groups);
  // Empty groups are hidden, and every entry has an option, so the group without a value is left
  // out and two remain: s1 with e2, and s2 with e3 before e1.
  config.group = BoardGroupConfig{"sel", {}, {}, true};
  const auto grouped = arrangeEntries(entries, config, lookup);
  ASSERT_TRUE(grouped.groups);
  ASSERT_EQ(grouped.groups->size(), 2u);
  EXPECT_EQ((*grouped.groups)[0].key, "s1");
  EXPECT_EQ(uidsOf((*grouped.groups)[1].entries), (std::vector<std::string>{"e3", "e1"}));
}

}  // namespace
}  // namespace vellumo

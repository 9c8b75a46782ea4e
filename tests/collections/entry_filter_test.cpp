// The entry query's filters against a real database: every property type
// with every operator it has (and some it lacks), values of the wrong kind,
// deleted options and properties, damaged stored values, and the bound
// argument types.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>


#include "store/search_index/search_index_writer.h"
#include "support/scoped_time_zone.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

class EntryFilterTest : public ViewQueryTest {
 protected:
  // Local days are UTC days here; other zones have tests of their own.
  ScopedTimeZone utc{"UTC"};

  void SetUp() override {
    ViewQueryTest::SetUp();
    clock.setMs(1768478400000);  // 2026-01-15 12:00 UTC, a Thursday
    for (int n = 11; n <= 18; ++n) insertEntry(pageUid(n), books, "Entry " + std::to_string(n));
    run([&](SqlSession& s) {
      s.execute("UPDATE pages SET title = 'Alpha', created_at = 1768471200000 WHERE uid = ?", {pageUid(11)});
      s.execute("UPDATE pages SET title = 'beta' WHERE uid = ?", {pageUid(12)});
      s.execute("UPDATE pages SET title = '  ALPHA  ' WHERE uid = ?", {pageUid(15)});
      s.execute("UPDATE pages SET archived_at = 5 WHERE uid = ?", {pageUid(16)});
      s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {pageUid(17)});
      s.execute("UPDATE pages SET is_template = 1 WHERE uid = ?", {pageUid(18)});
      // A word every entry is found by, so that each filter is also tested
      // in the form it takes next to a search.
      for (int n = 11; n <= 18; ++n) SearchIndexWriter::indexPropertyValue(s, pageUid(n), "marker-prop", "everyone");
      // A property of a type this version does not know.
      s.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, updated_at, "
                "hlc) VALUES ('formula-prop', ?, 'F', 'formula', '{}', 'z0', 1, 1, 'h')",
                {books});
    });
    props["text"] = addProperty(books, "Notes", PropertyType::text);
    props["url"] = addProperty(books, "Link", PropertyType::url);
    props["number"] = addProperty(books, "Pages", PropertyType::number);
    props["select"] = addProperty(books, "Shelf", PropertyType::select);
    props["multi"] = addProperty(books, "Tags", PropertyType::multiSelect);
    props["status"] = addProperty(books, "State", PropertyType::status, {"Open", "Busy", "Closed"});
    props["date"] = addProperty(books, "Due", PropertyType::date);
    props["checkbox"] = addProperty(books, "Read", PropertyType::checkbox);
    props["relation"] = addProperty(books, "Author", PropertyType::relation, {}, false, people);
    props["created"] = addProperty(books, "Created", PropertyType::createdTime);
    props["edited"] = addProperty(books, "Edited", PropertyType::editedTime);
    props["gone"] = addProperty(books, "Gone", PropertyType::text);
    uidOf["formula"] = "formula-prop";
    for (const auto& [key, def] : props) uidOf[key] = def.uid;

    const auto& select = props["select"];
    const auto& multi = props["multi"];
    option["s1"] = addOption(select, "Top").uid;
    option["s2"] = addOption(select, "Low").uid;
    option["s3"] = addOption(select, "Old", true).uid;
    option["m1"] = addOption(multi, "Red").uid;
    option["m2"] = addOption(multi, "Blue").uid;
    option["m3"] = addOption(multi, "Gray", true).uid;
    const auto states = options(props["status"]);
    option["open"] = states[0].uid;
    option["busy"] = states[1].uid;
    option["closed"] = states[2].uid;

    const auto e = [](int n) { return pageUid(n); };
    set(e(11), props["text"], text("Apple pie"));
    set(e(12), props["text"], text("Banana"));
    set(e(14), props["text"], text(R"(100% a_b\c)"));
    set(e(15), props["text"], text("Crème brûlée"));
    set(e(11), props["url"], UrlValue{"https://a.example/x"});
    set(e(11), props["number"], NumberValue{3});
    set(e(12), props["number"], NumberValue{10.5});
    set(e(14), props["number"], NumberValue{-2});
    set(e(11), props["select"], SelectValue{option["s1"]});
    set(e(12), props["select"], SelectValue{option["s2"]});
    set(e(13), props["select"], SelectValue{option["s3"]});
    set(e(11), props["multi"], MultiSelectValue({option["m1"], option["m2"]}));
    set(e(12), props["multi"], MultiSelectValue({option["m2"]}));
    set(e(13), props["multi"], MultiSelectValue({option["m3"]}));
    set(e(11), props["status"], StatusValue{option["open"]});
    set(e(12), props["status"], StatusValue{option["busy"]});
    set(e(13), props["status"], StatusValue{option["closed"]});
    set(e(11), props["date"], DateValue::absolute(at("2026-01-15", false)));
    set(e(12), props["date"], DateValue::absolute(at("2026-01-10", false)));
    set(e(13), props["date"], DateValue::absolute(at("2026-01-16T10:00:00Z", true), std::nullopt, true));
    set(e(14), props["date"], DateValue::today());
    set(e(11), props["checkbox"], CheckboxValue{true});
    set(e(12), props["checkbox"], CheckboxValue{false});
    set(e(11), props["gone"], text("kept"));
    link(e(11), props["relation"], target);
    link(e(12), props["relation"], trashedTarget);
    // The hidden entries carry values that every positive filter would pick.
    for (int n = 16; n <= 18; ++n) {
      set(e(n), props["text"], text("Apple pie"));
      set(e(n), props["checkbox"], CheckboxValue{true});
    }
    run([&](SqlSession& s) {
      s.execute("UPDATE pages SET edited_at = 1768471200000 WHERE uid = ?", {e(12)});
      s.execute("UPDATE pages SET edited_at = 1 WHERE uid <> ?", {e(12)});
    });
    write([&](SqlSession& s) { schema->setPropertyDeletedIn(s, props["gone"].uid, true); });
  }

  // A filter whose property is a key of uidOf (or "title", or a literal
  // uid) and whose value text is JSON, with "@name" standing for the uid of
  // option `name`.
  ViewFilter filter(const std::string& property, FilterOp op, std::optional<std::string> valueJson) {
    ViewFilter f{uidOf.count(property) ? uidOf.at(property) : property, op, std::nullopt};
    if (valueJson) {
      auto value = ordered_json::parse(*valueJson);
      if (value.is_string() && value.get<std::string>().starts_with("@")) {
        value = option.at(value.get<std::string>().substr(1));
      }
      f.value = value;
    }
    return f;
  }

  std::map<std::string, PropertyDef> props;
  std::map<std::string, std::string> uidOf;
  std::map<std::string, std::string> option;
};

struct FilterCase {
  std::string property;
  FilterOp op;
  std::optional<std::string> value;  // JSON text
  std::vector<int> expected;         // entry numbers
};

const std::vector<int> kAll = {11, 12, 13, 14, 15};

TEST_F(EntryFilterTest, EveryTypeAndOperatorSelectsTheEntriesItDescribes) {
  const std::vector<FilterCase> cases = {
      // Text: folded, trimmed, wildcards literal.
      {"text", FilterOp::contains, R"("apple")", {11}},
      {"text", FilterOp::contains, R"("  CREME ")", {15}},
      {"text", FilterOp::contains, R"("%")", {14}},
      {"text", FilterOp::contains, R"("_")", {14}},
      {"text", FilterOp::contains, R"("\\")", {14}},
      {"text", FilterOp::contains, std::nullopt, {11, 12, 14, 15}},
      {"text", FilterOp::notContains, R"("a")", {13, 15}},
      {"text", FilterOp::equals, R"("BANANA ")", {12}},
      {"text", FilterOp::equals, R"("Ban%")", {}},
      {"text", FilterOp::notEquals, R"("banana")", {11, 13, 14, 15}},
      {"text", FilterOp::startsWith, R"("app")", {11}},
      {"text", FilterOp::startsWith, R"("pie")", {}},
      {"text", FilterOp::startsWith, R"("100%")", {14}},
      {"text", FilterOp::startsWith, R"("1_0")", {}},
      {"text", FilterOp::isEmpty, std::nullopt, {13}},
      {"text", FilterOp::isNotEmpty, std::nullopt, {11, 12, 14, 15}},
      {"text", FilterOp::greaterThan, R"("a")", kAll},
      {"url", FilterOp::contains, R"("EXAMPLE")", {11}},
      {"url", FilterOp::isEmpty, std::nullopt, {12, 13, 14, 15}},
      // Number: numbers and strictly parsed texts; anything else no condition.
      {"number", FilterOp::equals, "3", {11}},
      {"number", FilterOp::equals, R"("3")", {11}},
      {"number", FilterOp::equals, R"(" 1 0.5")", {12}},
      {"number", FilterOp::equals, R"("10,5")", kAll},
      {"number", FilterOp::equals, R"("abc")", kAll},
      {"number", FilterOp::notEquals, R"("nan")", kAll},
      {"number", FilterOp::notEquals, R"("inf")", kAll},
      {"number", FilterOp::notEquals, R"("3x")", kAll},
      {"number", FilterOp::notEquals, "3", {12, 13, 14, 15}},
      {"number", FilterOp::greaterThan, "3", {12}},
      {"number", FilterOp::greaterOrEqual, "3", {11, 12}},
      {"number", FilterOp::lessThan, "3", {14}},
      {"number", FilterOp::lessOrEqual, R"("3.0")", {11, 14}},
      {"number", FilterOp::isEmpty, R"("abc")", {13, 15}},
      {"number", FilterOp::isNotEmpty, std::nullopt, {11, 12, 14}},
      {"number", FilterOp::contains, "3", kAll},
      // Select and status: a deleted option counts as no value.
      {"select", FilterOp::equals, R"("@s1")", {11}},
      {"select", FilterOp::notEquals, R"("@s1")", {12, 13, 14, 15}},
      {"select", FilterOp::equals, "5", kAll},
      {"select", FilterOp::isEmpty, std::nullopt, {13, 14, 15}},
      {"select", FilterOp::isNotEmpty, std::nullopt, {11, 12}},
      {"select", FilterOp::groupIs, R"("todo")", kAll},
      {"status", FilterOp::equals, R"("@busy")", {12}},
      {"status", FilterOp::groupIs, R"("doing")", {12}},
      {"status", FilterOp::groupIs, R"("done")", {13}},
      {"status", FilterOp::groupIs, R"("someday")", {}},
      {"status", FilterOp::isEmpty, std::nullopt, {14, 15}},
      {"status", FilterOp::isNotEmpty, std::nullopt, {11, 12, 13}},
      // Multi-select: only live options make a value.
      {"multi", FilterOp::contains, R"("@m2")", {11, 12}},
      {"multi", FilterOp::notContains, R"("@m2")", {13, 14, 15}},
      {"multi", FilterOp::contains, R"("@m3")", {13}},
      {"multi", FilterOp::isEmpty, std::nullopt, {13, 14, 15}},
      {"multi", FilterOp::isNotEmpty, std::nullopt, {11, 12}},
      {"multi", FilterOp::equals, R"("@m1")", kAll},
      // Checkbox: no value is unchecked.
      {"checkbox", FilterOp::checked, std::nullopt, {11}},
      {"checkbox", FilterOp::unchecked, std::nullopt, {12, 13, 14, 15}},
      {"checkbox", FilterOp::isEmpty, std::nullopt, kAll},
      // Relation: links to trashed pages do not count.
      {"relation", FilterOp::contains, '"' + pageUid(3) + '"', {11}},
      {"relation", FilterOp::contains, '"' + pageUid(4) + '"', {}},
      {"relation", FilterOp::isEmpty, std::nullopt, {12, 13, 14, 15}},
      {"relation", FilterOp::isNotEmpty, std::nullopt, {11}},
      // Date: date-only values by UTC day, timed values by local day; the
      // relative "today" value has no day.
      {"date", FilterOp::equals, R"("2026-01-15")", {11}},
      {"date", FilterOp::equals, R"("2026-01-15T23:00 and more")", {11}},
      {"date", FilterOp::equals, R"("2026-01-32")", {}},  // rolls over to 1 February
      {"date", FilterOp::equals, R"("15/01/2026")", kAll},
      {"date", FilterOp::equals, R"({"range":"today"})", {11}},
      {"date", FilterOp::equals, R"({"range":"this_month"})", kAll},
      {"date", FilterOp::before, R"("2026-01-15")", {12}},
      {"date", FilterOp::onOrBefore, R"("2026-01-15")", {11, 12}},
      {"date", FilterOp::after, R"("2026-01-15")", {13}},
      {"date", FilterOp::onOrAfter, R"("2026-01-15")", {11, 13}},
      {"date", FilterOp::within, R"({"range":"today"})", {11}},
      {"date", FilterOp::within, R"({"range":"next_days","n":1})", {11, 13}},
      {"date", FilterOp::within, R"({"range":"last_days","n":0})", {11}},
      {"date", FilterOp::within, R"({"range":"last_days"})", {11, 12}},
      {"date", FilterOp::within, R"({"range":"this_week"})", {11, 13}},
      {"date", FilterOp::within, R"({"range":"this_month"})", {11, 12, 13}},
      {"date", FilterOp::within, R"("2026-01-15")", kAll},
      {"date", FilterOp::isEmpty, std::nullopt, {14, 15}},
      {"date", FilterOp::isNotEmpty, std::nullopt, {11, 12, 13}},
      // Page times: no property value involved.
      {"created", FilterOp::equals, R"({"range":"today"})", {11}},
      {"created", FilterOp::before, R"("2026-01-15")", {12, 13, 14, 15}},
      {"created", FilterOp::onOrAfter, R"("2026-01-15")", {11}},
      {"created", FilterOp::isEmpty, std::nullopt, kAll},
      {"edited", FilterOp::within, R"({"range":"this_week"})", {12}},
      {"edited", FilterOp::after, R"("2026-01-14")", {12}},
      {"edited", FilterOp::onOrBefore, R"("2026-01-14")", {11, 13, 14, 15}},
      // No condition: an unknown type, a deleted or unknown property.
      {"formula", FilterOp::contains, R"("a")", kAll},
      {"gone", FilterOp::isNotEmpty, std::nullopt, kAll},
      {"no-such-property", FilterOp::isNotEmpty, std::nullopt, kAll},
      // Title, in memory: trimmed and folded; other operators pass.
      {"title", FilterOp::equals, R"("alpha")", {11, 15}},
      {"title", FilterOp::equals, R"("alph")", {}},
      {"title", FilterOp::contains, R"("ALP")", {11, 15}},
      {"title", FilterOp::notContains, R"("entry")", {11, 12, 15}},
      {"title", FilterOp::startsWith, R"("be")", {12}},
      {"title", FilterOp::isEmpty, std::nullopt, {}},
      {"title", FilterOp::isNotEmpty, std::nullopt, kAll},
      {"title", FilterOp::greaterThan, R"("zzz")", kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property + " " + std::string(c.op.key()) + " " + c.value.value_or("(none)"));
    EXPECT_EQ(select(filter(c.property, c.op, c.value)), uids(c.expected));
    EXPECT_EQ(select({filter(c.property, c.op, c.value)}, "everyone"), uids(c.expected)) << "with a search";
  }
}

TEST_F(EntryFilterTest, FiltersCombineInOrderWithTheirArgumentsBoundByType) {
  const std::vector<ViewFilter> filters = {filter("number", FilterOp::greaterThan, R"("2")"),
                                           filter("title", FilterOp::contains, R"("alp")"),
                                           filter("date", FilterOp::equals, R"("2026-01-15")"),
                                           filter("text", FilterOp::contains, R"("pie")")};
  EXPECT_EQ(select(filters), uids({11}));
  const auto statement = run([&](SqlSession& s) {
    return CollectionViewQuery::entriesStatement(s, EntryQuery{books, filters, "apple"}, clock.now());
  });
  const std::int64_t day = 1768435200000;  // 2026-01-15 00:00 UTC
  const SqlArgs expected = {books,
                            uidOf["number"], 2.0,
                            uidOf["date"], day, day + 86400000, day, day + 86400000,
                            uidOf["text"], std::string("%pie%"),
                            std::string(R"("apple"*)"), std::string(R"("apple")")};
  EXPECT_EQ(statement.query.args, expected);
  EXPECT_TRUE(std::holds_alternative<double>(statement.query.args[2]));
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(statement.query.args[4]));
  ASSERT_EQ(statement.titleFilters.size(), 1u);
  EXPECT_TRUE(statement.query.sql.starts_with(
      "SELECT p.uid, p.title FROM pages p WHERE p.collection_uid = ? AND p.trashed_at IS NULL AND "
      "p.archived_at IS NULL AND p.is_template = 0 AND EXISTS (SELECT 1 FROM property_values v INDEXED BY "
      "values_filter WHERE v.page_uid = p.uid AND v.property_uid = ? AND v.num_value > ?) AND EXISTS ("));
  EXPECT_TRUE(statement.query.sql.ends_with(" ORDER BY p.sort_key, p.uid"));
  EXPECT_NE(statement.query.sql.find(R"(v.text_value LIKE ? ESCAPE '\')"), std::string::npos);
}

// The entries come from the index of live entries in view order (no sort
// step); each value filter reads its pages once from the filter index alone;
// relation links are looked up by key.
TEST_F(EntryFilterTest, QueryPlanReadsTheLiveEntryIndexAndEachFilterFromTheFilterIndexAlone) {
  const std::vector<ViewFilter> filters = {filter("number", FilterOp::greaterThan, "2"),
                                           filter("relation", FilterOp::isNotEmpty, std::nullopt)};
  const auto planOf = [&](std::optional<std::string> search) {
    return run([&](SqlSession& s) {
      const auto statement = CollectionViewQuery::entriesStatement(s, EntryQuery{books, filters, search}, clock.now());
      std::string text;
      for (const auto& row : s.select("EXPLAIN QUERY PLAN " + statement.query.sql, statement.query.args)) {
        text += row.text("detail") + "\n";
      }
      return text;
    });
  };
  const std::string plan = planOf(std::nullopt);
  SCOPED_TRACE(plan);
  // Next to a search, each remaining entry's value is looked up by key.
  const std::string searched = planOf("everyone");
  SCOPED_TRACE(searched);
  EXPECT_NE(searched.find("SEARCH v USING COVERING INDEX values_filter (property_uid=? AND page_uid=? AND num_value>?)"),
            std::string::npos);
  EXPECT_EQ(searched.find("LIST SUBQUERY 1\n"), std::string::npos);
  EXPECT_NE(plan.find("SEARCH p USING INDEX pages_live_entries (collection_uid=?)"), std::string::npos);
  EXPECT_NE(plan.find("LIST SUBQUERY"), std::string::npos);
  EXPECT_NE(plan.find("SEARCH v USING COVERING INDEX values_filter (property_uid=?)"), std::string::npos);
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos);
  EXPECT_NE(plan.find("SEARCH r USING COVERING INDEX sqlite_autoindex_relation_links_1 (from_page_uid=? AND property_uid=?)"), std::string::npos);
}

// A value filter that few entries pass (here one in five) picks the entries:
// they are read by uid from its pages and sorted, and the other value filters
// look up those entries' own values, the one that fewer entries pass first,
// each condition followed by its own arguments. Filters that most entries
// pass keep the plain form and their order.
TEST_F(EntryFilterTest, AFilterFewEntriesPassSelectsThemAndTheOthersAreLookedUpPerEntry) {
  const std::vector<ViewFilter> filters = {filter("checkbox", FilterOp::unchecked, std::nullopt),  // 4 of 5
                                           filter("number", FilterOp::greaterThan, "-5"),          // 3 of 5
                                           filter("relation", FilterOp::isEmpty, std::nullopt),
                                           filter("text", FilterOp::equals, R"("banana")")};       // 1 of 5
  EXPECT_EQ(select(filters), uids({12}));
  const auto [statement, plan] = run([&](SqlSession& s) {
    auto made = CollectionViewQuery::entriesStatement(s, EntryQuery{books, filters, std::nullopt}, clock.now());
    std::string text;
    for (const auto& row : s.select("EXPLAIN QUERY PLAN " + made.query.sql, made.query.args)) {
      text += row.text("detail") + "\n";
    }
    return std::pair{made, text};
  });
  SCOPED_TRACE(plan);
  const SqlArgs expected = {books,           uidOf["text"],     std::string("banana"), uidOf["number"], -5.0,
                            uidOf["checkbox"], uidOf["relation"]};
  EXPECT_EQ(statement.query.args, expected);
  const std::string& sql = statement.query.sql;
  const auto at = [&](const char* part) { return sql.find(part); };
  EXPECT_TRUE(sql.starts_with("SELECT p.uid, p.title FROM pages p INDEXED BY sqlite_autoindex_pages_1 WHERE "));
  ASSERT_NE(at("p.uid IN ("), std::string::npos);
  EXPECT_LT(at("p.uid IN ("), at("v.num_value > ?"));
  EXPECT_LT(at("v.num_value > ?"), at("v.num_value = 1"));
  EXPECT_LT(at("v.num_value = 1"), at("relation_links"));
  EXPECT_NE(plan.find("SEARCH p USING INDEX sqlite_autoindex_pages_1 (uid=?)"), std::string::npos);
  EXPECT_NE(plan.find("SEARCH v USING COVERING INDEX values_filter (property_uid=? AND page_uid=? AND num_value>?)"),
            std::string::npos);

  // Without the rare filter, nothing selects: the live entries are walked in
  // view order, each filter reading its pages once.
  const std::vector<ViewFilter> common(filters.begin(), filters.begin() + 3);
  EXPECT_EQ(select(common), uids({12, 14}));
  const auto plain = run([&](SqlSession& s) {
    return CollectionViewQuery::entriesStatement(s, EntryQuery{books, common, std::nullopt}, clock.now());
  });
  EXPECT_TRUE(plain.query.sql.starts_with("SELECT p.uid, p.title FROM pages p WHERE "));
  EXPECT_EQ(plain.query.args, (SqlArgs{books, uidOf["checkbox"], uidOf["number"], -5.0, uidOf["relation"]}));
}

// Every combination of a rare filter with common ones selects the same
// entries as the filters one by one would leave, whichever filter selects.
TEST_F(EntryFilterTest, TheSelectingFilterNeverChangesWhichEntriesPass) {
  const std::vector<ViewFilter> pool = {filter("text", FilterOp::equals, R"("banana")"),
                                        filter("text", FilterOp::notContains, R"("zzz")"),
                                        filter("number", FilterOp::lessThan, "100"),
                                        filter("select", FilterOp::notEquals, R"("@s1")"),
                                        filter("checkbox", FilterOp::unchecked, std::nullopt),
                                        filter("status", FilterOp::isNotEmpty, std::nullopt)};
  for (std::size_t mask = 1; mask < (1u << pool.size()); ++mask) {
    std::vector<ViewFilter> chosen;
    const auto all = uids(kAll);
    std::set<std::string> expected(all.begin(), all.end());
    for (std::size_t i = 0; i < pool.size(); ++i) {
      if (!(mask & (1u << i))) continue;
      chosen.push_back(pool[i]);
      const auto one = select(pool[i]);
      std::erase_if(expected, [&](const std::string& uid) { return std::find(one.begin(), one.end(), uid) == one.end(); });
    }
    const auto got = select(chosen);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected) << "filter set " << mask;
  }
}

TEST_F(EntryFilterTest, DamagedStoredValuesReadAsNoValueInsteadOfFailingTheView) {
  run([&](SqlSession& s) {
    for (const char* key : {"select", "multi", "date"}) {
      s.execute("UPDATE property_values SET value = '{\"o\":' WHERE page_uid = ? AND property_uid = ?",
                {pageUid(12), uidOf[key]});
    }
  });
  EXPECT_EQ(select(filter("select", FilterOp::isEmpty, std::nullopt)), uids({12, 13, 14, 15}));
  EXPECT_EQ(select(filter("select", FilterOp::equals, R"("@s2")")), uids({}));
  EXPECT_EQ(select(filter("multi", FilterOp::notContains, R"("@m2")")), uids({12, 13, 14, 15}));
  // A date row still has its projected day, which the date-only test reads.
  EXPECT_EQ(select(filter("date", FilterOp::before, R"("2026-01-15")")), uids({12}));
  EXPECT_EQ(select(filter("status", FilterOp::groupIs, R"("doing")")), uids({12}));
}

}  // namespace
}  // namespace vellumo::testing

// The collection schema store: adding properties with their relation pairs
// and status options, the 200-property limit, options and views appended
// after deleted rows, the stored configs and view types, deleting and
// restoring a property, reordering.
#include <gtest/gtest.h>

#include "store/collections/collection_schema_store.h"
#include "store/write/page_op_exception.h"
#include "store/collections/property_option_actions.h"
#include "store/collection_store_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::pageUid;

// Exercises the schema of two collections, with a plain page beside them as an invalid relation
// target. Changes go through the schema actions where rules and refusals matter, and straight to
// the repository inside a unit of work where a test needs many rows or a particular state. Results
// are checked both as the repository reads them and as the columns store them, since the two can
// differ for old or malformed rows. Some tests also count sink reports to see how often a row was
// written.
class CollectionSchemaStoreTest : public testing::CollectionStoreTest {
 protected:
  void SetUp() override {
    CollectionStoreTest::SetUp();
    insertCollection(books, "Books");
    insertCollection(authors, "Authors");
    insertPage(plain, "Plain page");
  }
  // Turns a refusal into its code, so that a test can compare it; "none" means the action went
  // through. Exceptions of other types pass on and fail the test.
  std::string failureOf(std::function<void()> action) {
    try {
      action();
    } catch (const PageOpException& error) {
      return error.code();
    }
    return "none";
  }

  const std::string books = pageUid(1);
  const std::string authors = pageUid(2);
  const std::string plain = pageUid(3);
};

TEST_F(CollectionSchemaStoreTest, NewPropertiesStoreTheirCreationConfigsAndSortAfterDeletedOnes) {
  const PropertyDef date = addProperty(books, "Due", PropertyType::date);
  const PropertyDef text = addProperty(books, "Notes", PropertyType::text);
  EXPECT_EQ(scalar("SELECT config FROM properties WHERE uid = '" + date.uid + "'"), R"({"hasEnd":false,"hasTime":false})");
  EXPECT_EQ(scalar("SELECT config FROM properties WHERE uid = '" + text.uid + "'"), "{}");
  EXPECT_EQ(scalar("SELECT type FROM properties WHERE uid = '" + text.uid + "'"), "text");
  EXPECT_LT(date.sortKey, text.sortKey);

  awaitTask(schema->setPropertyDeleted(text.uid, true));
  const PropertyDef after = addProperty(books, "Later", PropertyType::multiSelect);
  // The deleted property keeps its row and its sort key, so a new one goes behind it and no key is
  // used twice.
  EXPECT_GT(after.sortKey, text.sortKey);
  EXPECT_EQ(scalar("SELECT type FROM properties WHERE uid = '" + after.uid + "'"), "multi_select");
  const auto live = run([&](SqlSession& s) { return repository->propertiesOf(s, books); });
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].uid, date.uid);
  EXPECT_EQ(live[1].uid, after.uid);
  // With the last argument set, deleted properties are listed too: two live ones and one deleted.
  EXPECT_EQ(run([&](SqlSession& s) { return repository->propertiesOf(s, books, true); }).size(), 3u);
  EXPECT_EQ(run([&](SqlSession& s) { return repository->propertyByUid(s, text.uid); })->deletedAt, clock.now());
}

TEST_F(CollectionSchemaStoreTest, AtMostTwoHundredLivePropertiesAndDeletedOnesDoNotCount) {
  write([&](SqlSession& s) {
    // Fills up to 199 in a single unit. The next one is the 200th and is accepted, the one after
    // it is refused, and deleting one brings the live count back to 199, so there is room again.
    for (int i = 0; i < 199; ++i) repository->addProperty(s, books, nlohmann::ordered_json::object(), "p", PropertyType::text);
  });
  const PropertyDef last = addProperty(books, "200th", PropertyType::number);
  EXPECT_EQ(failureOf([&] { addProperty(books, "201st", PropertyType::text); }), "too_many_properties");
  awaitTask(schema->setPropertyDeleted(last.uid, true));
  EXPECT_NO_THROW(addProperty(books, "again 200th", PropertyType::text));
}

TEST_F(CollectionSchemaStoreTest, RefusedRequestsWriteNothing) {
  const std::int64_t before = count("SELECT COUNT(*) AS n FROM properties");
  EXPECT_EQ(failureOf([&] { addProperty(books, "x", PropertyType::unsupported); }), "type");
  // Three ways to have no valid target: a page that is not a collection, a uid without a page, and
  // no target at all. They share one code.
  EXPECT_EQ(failureOf([&] { addProperty(books, "x", PropertyType::relation, {}, true, plain); }), "relation_target");
  EXPECT_EQ(failureOf([&] { addProperty(books, "x", PropertyType::relation, {}, true, pageUid(99)); }), "relation_target");
  EXPECT_EQ(failureOf([&] { addProperty(books, "x", PropertyType::relation); }), "relation_target");
  EXPECT_EQ(failureOf([&] { awaitTask(schema->setPropertyDeleted("gone", true)); }), "missing");
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM properties"), before);
  // A refusal is an expected answer to the caller and leaves no log entry.
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(CollectionSchemaStoreTest, ATwoWayRelationAddsItsPairAndWritesTheFirstPropertyTwice) {
  sink.clear();
  const PropertyDef written = addProperty(books, "Written by", PropertyType::relation, {}, true, authors);
  const auto pair = run([&](SqlSession& s) { return repository->propertiesOf(s, authors); });
  ASSERT_EQ(pair.size(), 1u);
  // The pair is created in the target collection and takes the name of the collection it points
  // back to.
  EXPECT_EQ(pair[0].name, "Books");
  EXPECT_EQ(pair[0].configJson(), R"({"pair":")" + written.uid + R"(","target":")" + books + R"("})");
  EXPECT_EQ(written.configJson(), R"({"pair":")" + pair[0].uid + R"(","target":")" + authors + R"("})");
  EXPECT_EQ(scalar("SELECT config FROM properties WHERE uid = '" + written.uid + "'"), written.configJson());
  // The first property is written once before its pair exists and again when the pair's uid is
  // known. The pair can name its partner from the start, so it is written once.
  EXPECT_EQ(reported("property", written.uid), 2);
  EXPECT_EQ(reported("property", pair[0].uid), 1);

  const PropertyDef oneWay = addProperty(books, "Cites", PropertyType::relation, {}, false, books);
  // A one-way relation stores an explicit null for the pair instead of leaving the key out.
  EXPECT_EQ(oneWay.configJson(), R"({"pair":null,"target":")" + books + R"("})");
  const PropertyDef self = addProperty(books, "Related", PropertyType::relation, {}, true, books);
  // The relation targets its own collection, so its pair lands there too: "Written by", "Cites",
  // "Related" and the pair of "Related" make four.
  EXPECT_EQ(run([&](SqlSession& s) { return repository->propertiesOf(s, books); }).size(), 4u);
  EXPECT_TRUE(PropertyConfig::pair(self.config).has_value());
}

TEST_F(CollectionSchemaStoreTest, StatusPropertiesGetOneOptionPerGroupOthersNone) {
  const PropertyDef status = addProperty(books, "State", PropertyType::status, {"Open"});
  const PropertyDef select = addProperty(books, "Genre", PropertyType::select, {"Crime", "Poetry"});
  const auto options = run([&](SqlSession& s) { return repository->optionsOf(s, status.uid); });
  // There are three options even though one name was given. Names are used in order, and groups
  // without a name get an empty one.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].name, "Open");
  EXPECT_EQ(options[1].name, "");
  EXPECT_EQ(options[2].name, "");
  EXPECT_EQ(options[0].statusGroup, StatusGroup::todo);
  EXPECT_EQ(options[1].statusGroup, StatusGroup::doing);
  EXPECT_EQ(options[2].statusGroup, StatusGroup::done);
  EXPECT_EQ(scalar("SELECT group_concat(status_group) FROM (SELECT status_group FROM property_options "
                   "WHERE property_uid = '" + status.uid + "' ORDER BY sort_key)"),
            "todo,doing,done");
  // The names passed for a select property are not turned into options; only a status property
  // starts with some.
  EXPECT_TRUE(run([&](SqlSession& s) { return repository->optionsOf(s, select.uid); }).empty());

  PropertyOptionActions actions(*repository, *unitOfWork);
  const PropertyOption added = awaitTask(actions.add(status.uid, "Blocked"));
  EXPECT_EQ(added.statusGroup, StatusGroup::todo);
  EXPECT_GT(added.sortKey, options[2].sortKey);
  EXPECT_EQ(awaitTask(actions.add(select.uid, "Crime")).statusGroup, std::nullopt);
  const PropertyDef text = addProperty(books, "Notes", PropertyType::text);
  // A property that cannot have options is refused with the same code as one that does not exist.
  EXPECT_EQ(failureOf([&] { awaitTask(actions.add(text.uid, "x")); }), "missing");
}

TEST_F(CollectionSchemaStoreTest, DeletedOptionsAreListedByDefaultOnlyForSeveralProperties) {
  const PropertyDef select = addProperty(books, "Genre", PropertyType::select);
  write([&](SqlSession& s) {
    PropertyOption a = repository->addOption(s, "A", select.uid, std::nullopt, "blue");
    repository->addOption(s, "B", select.uid);
    // This changes only the local copy; the deletion reaches the table with saveOption.
    a.deletedAt = repository->now();
    repository->saveOption(s, a);
  });
  EXPECT_EQ(run([&](SqlSession& s) { return repository->optionsOf(s, select.uid); }).size(), 1u);
  // Naming the property twice does not double the result: two options come back, the deleted one
  // included.
  const auto all = run([&](SqlSession& s) { return repository->optionsOfProperties(s, {select.uid, select.uid}); });
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].color, "blue");
  EXPECT_EQ(run([&](SqlSession& s) { return repository->optionsOfProperties(s, {select.uid}, false); }).size(), 1u);
  // A new option goes after the deleted one too.
  const PropertyOption c = write([&](SqlSession& s) { return repository->addOption(s, "C", select.uid); });
  EXPECT_GT(c.sortKey, all[1].sortKey);
}

TEST_F(CollectionSchemaStoreTest, ViewsKeepTheirConfigTextAndReadOldTypes) {
  CollectionViewConfig config;
  config.columns = {{"title", true, 240.0}, {"x", false, std::nullopt}};
  config.sorts = {{"title", true}};
  const CollectionView view = write([&](SqlSession& s) { return repository->addView(s, books, config, "All", ViewType::list); });
  // The flag in the sort entry means descending, so true is stored as "desc". A column without a
  // width has no width key at all.
  EXPECT_EQ(scalar("SELECT config FROM views WHERE uid = '" + view.uid + "'"),
            R"({"properties":[{"uid":"title","visible":true,"width":240.0},{"uid":"x","visible":false}],)"
            R"("filters":[],"sorts":[{"property":"title","dir":"desc"}],"group":null,"cardPreview":"none",)"
            R"("wrapCells":false})");
  EXPECT_EQ(scalar("SELECT type FROM views WHERE uid = '" + view.uid + "'"), "list");

  run([&](SqlSession& s) {
    // "board" and "grid" are older type names that read as list and table. Both rows have the key
    // "b0", behind the view added above; the deleted row is left out of the list.
    s.execute("INSERT INTO views (uid, collection_uid, name, type, config, sort_key, updated_at, hlc) VALUES "
              "('v-board', ?, 'Board', 'board', '[]', 'b0', 1, 'h'), "
              "('v-grid', ?, 'Grid', 'grid', 'not json', 'b0', 1, 'h'), "
              "('v-gone', ?, 'Gone', 'table', '{}', 'a5', 1, 'h')",
              {books, books, books});
    s.execute("UPDATE views SET deleted_at = 5 WHERE uid = 'v-gone'");
  });
  const auto views = run([&](SqlSession& s) { return repository->viewsOf(s, books); });
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].uid, view.uid);
  EXPECT_EQ(views[1].uid, "v-board");
  EXPECT_EQ(views[1].type, ViewType::list);
  // The stored "[]" is valid JSON but not an object, so it reads as the empty config.
  EXPECT_EQ(views[1].config, CollectionViewConfig::empty());
  EXPECT_EQ(views[2].type, ViewType::table);
  EXPECT_EQ(views[0].config, config);

  // Saving writes the type as it was read, so the stored "board" becomes "list" for good.
  write([&](SqlSession& s) { repository->saveView(s, views[1]); });
  EXPECT_EQ(scalar("SELECT type FROM views WHERE uid = 'v-board'"), "list");
}

TEST_F(CollectionSchemaStoreTest, MalformedConfigsReadAsEmpty) {
  run([&](SqlSession& s) {
    // The first row's config parses but is an array; the second's does not parse at all. Neither
    // makes the read fail.
    s.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, updated_at, hlc) "
              "VALUES ('odd', ?, 'Odd', 'relation', '[]', 'a0', 1, 1, 'h'), "
              "('bad', ?, 'Bad', 'teleport', 'nope', 'a1', 1, 1, 'h')",
              {books, books});
  });
  const auto properties = run([&](SqlSession& s) { return repository->propertiesOf(s, books); });
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].config, nlohmann::ordered_json::object());
  EXPECT_EQ(properties[1].config, nlohmann::ordered_json::object());
  EXPECT_EQ(properties[1].propertyType(), PropertyType::unsupported);
  // The unknown type name is kept as text beside the unsupported value, so reading the row does
  // not lose it.
  EXPECT_EQ(properties[1].type, "teleport");
}

TEST_F(CollectionSchemaStoreTest, ReorderWritesOnlyWhatMovesAndPutsUnlistedOnesBehind) {
  std::vector<PropertyDef> p;
  for (const char* name : {"a", "b", "c", "d"}) p.push_back(addProperty(books, name, PropertyType::text));
  sink.clear();
  // Only a is listed; b, c and d follow in their present order, which gives the same sequence
  // again.
  awaitTask(schema->reorderProperties(books, {p[0].uid}));  // the order it has: nothing is written
  EXPECT_TRUE(sink.reports().empty());
  sink.clear();
  // The unknown uid is skipped and takes no position. The listed c and a come first, then the
  // unlisted b and d in their old order, which gives c, a, b, d.
  awaitTask(schema->reorderProperties(books, {p[2].uid, "unknown", p[0].uid}));
  const auto order = run([&](SqlSession& s) { return repository->propertiesOf(s, books); });
  std::vector<std::string> names;
  for (const auto& def : order) names.push_back(def.name);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "d"}));
  // d keeps its key ("a3" at position 3), so it is not written again.
  EXPECT_EQ(reported("property", p[3].uid), 0);
  EXPECT_EQ(reported("property", p[2].uid), 1);
}

}  // namespace
}  // namespace vellumo

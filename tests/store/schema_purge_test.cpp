// Deleting schema for good: a collection's whole schema with the pairs and
// inbound relations of other collections, and the maintenance purge of
// properties, options and views deleted before the cutoff.
#include <gtest/gtest.h>

#include "store/search_index/search_index_writer.h"
#include "store/collection_store_fixture.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/collections/relation_editor.h"
#include "store/collections/schema_purge_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::pageUid;

// Each test starts from Books, People and Shelves with one entry apiece. Authors is a two-way
// relation between Books and People, so it comes with a second property, its pair; Holds is
// one-way, from Shelves into Books. Nickname has nothing to do with Books, which makes it the
// property that must outlive a purge of that collection.
class SchemaPurgeTest : public testing::CollectionStoreTest {
 protected:
  void SetUp() override {
    CollectionStoreTest::SetUp();
    insertCollection(books, "Books");
    insertCollection(people, "People");
    insertCollection(shelves, "Shelves");
    insertEntry(book, books, "Dune");
    insertEntry(person, people, "Ann");
    insertEntry(shelf, shelves, "Top");
    genre = addProperty(books, "Genre", PropertyType::select);
    authors = addProperty(books, "Authors", PropertyType::relation, {}, true, people);
    // The pair's uid is read from the config of Authors. The dereference needs a two-way relation,
    // which the true argument above asks for.
    authorsPair = *PropertyConfig::pair(authors.config);
    holds = addProperty(shelves, "Holds", PropertyType::relation, {}, false, books);
    nickname = addProperty(people, "Nickname", PropertyType::text);
    write([&](SqlSession& s) {
      const PropertyOption crime = repository->addOption(s, "Crime", genre.uid);
      repository->setValue(s, book, genre, SelectValue{crime.uid});
      repository->setValue(s, person, nickname, TextValue{BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":"Annie"}])"))});
      RelationEditor(*repository).setTargets(s, book, authors, {person});
      RelationEditor(*repository).setTargets(s, shelf, holds, {book});
      repository->addView(s, books, CollectionViewConfig::empty(), "All", ViewType::table);
    });
  }
  std::int64_t rows(const std::string& table) { return count("SELECT COUNT(*) AS n FROM " + table); }
  // Counts by kind of entity only, so a test that cares which row was deleted has to ask for the
  // uid as well.
  std::int64_t tombstones(const std::string& entity) {
    return count("SELECT COUNT(*) AS n FROM sync_tombstones WHERE entity = '" + entity + "'");
  }

  const std::string books = pageUid(1), people = pageUid(2), shelves = pageUid(3);
  const std::string book = pageUid(10), person = pageUid(11), shelf = pageUid(12);
  PropertyDef genre, authors, holds, nickname;
  std::string authorsPair;
};

TEST_F(SchemaPurgeTest, PurgingACollectionTakesItsPairsAndInboundRelationsAndLeavesAnIntactFile) {
  ASSERT_EQ(rows("relation_links"), 3);  // book -> person with its mirror, shelf -> book
  write([&](SqlSession& s) { SchemaPurgeStore(*context).purgeCollectionSchema(s, {books}); });

  // Left: the unrelated property of People and its value.
  EXPECT_EQ(scalar("SELECT group_concat(uid) FROM properties"), nickname.uid);
  // Two values were stored, the book's Genre and the person's Nickname; only the second belongs to
  // a collection that stays.
  EXPECT_EQ(rows("property_values"), 1);
  EXPECT_EQ(rows("relation_links"), 0);
  EXPECT_EQ(rows("property_options"), 0);
  EXPECT_EQ(rows("views"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM search_rows WHERE kind = 'p'"), 1);
  // Index rows and full-text rows have to go together: a row left behind in one table alone makes
  // these counts differ.
  EXPECT_EQ(rows("search_words"), rows("search_rows"));
  EXPECT_EQ(rows("search_grams"), rows("search_rows"));

  EXPECT_EQ(tombstones("property"), 4);  // genre, authors, its pair, and holds, which points into Books
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_tombstones WHERE entity = 'property' AND uid = '" + holds.uid + "'"),
            1);
  // All three links of the setup leave a tombstone, the mirror counted on its own.
  EXPECT_EQ(tombstones("relation_link"), 3);
  // This is the Genre value. Relation targets are recorded as links, so Authors and Holds add
  // nothing here.
  EXPECT_EQ(tombstones("property_value"), 1);
  EXPECT_EQ(tombstones("property_option"), 1);
  EXPECT_EQ(tombstones("view"), 1);
  EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(SchemaPurgeTest, ABrokenConfigElsewhereDoesNotStopThePurge) {
  run([&](SqlSession& s) {
    // A relation property of People whose config is not JSON. The purge has to get past such a row
    // and still finish its work on Books.
    s.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, updated_at, hlc) "
              "VALUES ('broken', ?, 'Broken', 'relation', '{not json', 'z0', 1, 1, 'h')",
              {people});
  });
  write([&](SqlSession& s) { SchemaPurgeStore(*context).purgeCollectionSchema(s, {books}); });
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM properties WHERE uid = 'broken'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM properties WHERE collection_uid = '" + books + "'"), 0);
}

TEST_F(SchemaPurgeTest, MaintenancePurgesWhatWasDeletedBeforeTheCutoffWithItsPair) {
  PurgeDeletedSchema purge(*context, *unitOfWork);
  // The product has to be 64-bit: 31 * 86400000 is 2678400000, above the 2147483647 that a 32-bit
  // int can hold.
  const auto daysAgo = [&](int days) { return clock.nowMs() - std::int64_t{days} * 86400000; };
  run([&](SqlSession& s) {
    // 31 and 29 days lie on either side of the cutoff, so Authors goes and Nickname stays. The
    // pair gets no deleted_at of its own and has to go because Authors does.
    s.execute("UPDATE properties SET deleted_at = ? WHERE uid = ?", {daysAgo(31), authors.uid});
    s.execute("UPDATE properties SET deleted_at = ? WHERE uid = ?", {daysAgo(29), nickname.uid});
    // No WHERE is needed, as the setup makes just one option and one view. Genre itself stays
    // live.
    s.execute("UPDATE property_options SET deleted_at = ?", {daysAgo(40)});
    s.execute("UPDATE views SET deleted_at = ?", {daysAgo(31)});
  });
  // The authors relation and its live pair, the Crime option (also removed
  // with no property of its own purged), the view.
  EXPECT_EQ(awaitTask(purge.call()), 4);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM properties WHERE uid IN ('" + authors.uid + "', '" + authorsPair + "')"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM properties WHERE uid = '" + nickname.uid + "'"), 1);
  EXPECT_EQ(rows("relation_links"), 1);  // the shelf's
  EXPECT_EQ(rows("property_options"), 0);
  EXPECT_EQ(rows("views"), 0);
  EXPECT_EQ(tombstones("property_option"), 1);
  EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
  // A second run finds nothing: the purged rows are gone and Nickname is still too recent.
  EXPECT_EQ(awaitTask(purge.call()), 0);
}

// The option qualifies twice, through its own deleted_at and through that of its property, and
// must still be handled once.
TEST_F(SchemaPurgeTest, AnOptionOfAPurgedPropertyIsTombstonedOnceByEntityAndUid) {
  PurgeDeletedSchema purge(*context, *unitOfWork);
  const std::int64_t old = clock.nowMs() - std::int64_t{60} * 86400000;
  run([&](SqlSession& s) {
    s.execute("UPDATE properties SET deleted_at = ? WHERE uid = ?", {old, genre.uid});
    s.execute("UPDATE property_options SET deleted_at = ?", {old});
  });
  // Genre and Crime make two. The book's Genre value is removed too and gets its tombstone, but is
  // not part of the returned count.
  EXPECT_EQ(awaitTask(purge.call()), 2);
  EXPECT_EQ(tombstones("property_option"), 1);
  EXPECT_EQ(tombstones("property_value"), 1);
}

}  // namespace
}  // namespace vellumo

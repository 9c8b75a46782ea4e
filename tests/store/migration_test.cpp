// Upgrades of files written by earlier versions, creation that was cut off,
// and files this build must leave alone. Fixtures are plain SQL run through
// the sqlite3 tool.
#include <gtest/gtest.h>

#include "store/engine/app_database.h"
#include "store/engine/derived_uid.h"
#include "store/engine/schema_migrator.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;
using testing::cliScript;

const std::string kZeros(32, '0');

class MigrationTest : public ::testing::Test {
 protected:
  std::filesystem::path fixture(const std::string& name) {
    auto file = temp / (name + ".sqlite");
    testing::buildFixture(name, file);
    return file;
  }
  // Opens `file` through the database object and runs one read; gives the
  // failure, if any, after the database is closed again.
  std::exception_ptr openOnce(const std::filesystem::path& file) {
    std::exception_ptr failure;
    auto db = AppDatabase::openInBackground(file);
    try {
      awaitTask(db->run([](SqlSession& s) { s.select("SELECT 1"); }));
    } catch (...) {
      failure = std::current_exception();
    }
    awaitTask(db->closeQuietly());
    return failure;
  }
  std::vector<std::string> columnsOf(const std::filesystem::path& file, const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : cliQuery(file, "PRAGMA table_info(" + table + ")")) names.push_back(row["name"]);
    return names;
  }
  // The next open leaves the entities `where` selects as they are: their
  // first pages stay where they were.
  void expectNextOpenKeeps(const std::filesystem::path& file, const std::string& where) {
    const std::string query = "SELECT group_concat(rootpage) FROM sqlite_master WHERE " + where;
    const std::string before = cliScalar(file, query);
    ASSERT_FALSE(openOnce(file));
    EXPECT_EQ(cliScalar(file, query), before);
  }
  bool hasEntity(const std::filesystem::path& file, const std::string& name) {
    return cliScalar(file, "SELECT count(*) FROM sqlite_master WHERE name = '" + name + "'") == "1";
  }
  // An upgraded file has every index of the current schema.
  void expectCurrentIndexes(const std::filesystem::path& file) {
    for (const IndexSpec& index : Schema::indexes()) EXPECT_TRUE(hasEntity(file, index.name)) << index.name;
  }
  testing::TempFolder temp;
};

TEST_F(MigrationTest, VersionOneGainsSyncColumnsDerivedIdsCurrentStampsAndFullWidth) {
  const auto file = fixture("v1");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");

  for (const char* table : {"sync_tombstones", "orbisk_executed_requests", "values_uid", "relation_uid"}) {
    EXPECT_TRUE(hasEntity(file, table)) << table;
  }
  const auto blockColumns = columnsOf(file, "blocks");
  EXPECT_EQ(blockColumns.back(), "local_edit");
  EXPECT_EQ(columnsOf(file, "pages").back(), "full_width");
  EXPECT_EQ(columnsOf(file, "attachments").back(), "blob_id");
  expectCurrentIndexes(file);
  EXPECT_EQ(cliScalar(file, "SELECT count(*) FROM pages WHERE full_width = 0"), "3");
  EXPECT_EQ(cliScalar(file, "SELECT count(*) FROM blocks WHERE base_hlc IS NULL AND local_edit = 0"), "1");

  EXPECT_EQ(cliScalar(file, "SELECT uid FROM property_values WHERE page_uid = 'p1'"),
            DerivedUid::propertyValue("p1", "prop1"));
  EXPECT_EQ(cliScalar(file, "SELECT uid FROM property_values WHERE page_uid = 'p3'"),
            DerivedUid::propertyValue("p3", "prop1"));
  EXPECT_EQ(cliScalar(file, "SELECT uid FROM relation_links"), DerivedUid::relationLink("p1", "prop1", "p3"));

  struct Stamp {
    const char* query;
    std::string expected;
  };
  const Stamp stamps[] = {
      // legacy form: 0x18bcfe56800 = 1700000000000
      {"SELECT hlc FROM pages WHERE uid = 'p1'", "1700000000000-002a-" + kZeros},
      {"SELECT hlc FROM pages WHERE uid = 'p2'", "1700000000001-0000-" + kZeros},
      {"SELECT hlc FROM pages WHERE uid = 'p3'", "1700000000002-0000-" + kZeros},
      // upper-case hex is neither form: the row's updated_at
      {"SELECT hlc FROM blocks", "1700000000003-0000-" + kZeros},
      {"SELECT hlc FROM properties", "1700000000000-0001-" + kZeros},
      {"SELECT hlc FROM property_values WHERE page_uid = 'p3'", "1700000000006-0000-" + kZeros},
      {"SELECT hlc FROM relation_links", "1700000000007-0000-" + kZeros},
      // attachments fall back to created_at
      {"SELECT hlc FROM attachments", "1600000000000-0000-" + kZeros},
  };
  for (const auto& stamp : stamps) EXPECT_EQ(cliScalar(file, stamp.query), stamp.expected) << stamp.query;
}

TEST_F(MigrationTest, VersionTwoAndThreeRunOnlyTheirLaterSteps) {
  for (const char* name : {"v2", "v3"}) {
    SCOPED_TRACE(name);
    const auto file = fixture(name);
    ASSERT_FALSE(openOnce(file));
    EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
    EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(hasEntity(file, "orbisk_executed_requests"));
    EXPECT_EQ(columnsOf(file, "pages").back(), "full_width");
    expectCurrentIndexes(file);
    // No stamp or id of a version-2 file is rewritten.
    EXPECT_EQ(cliScalar(file, "SELECT hlc FROM pages WHERE uid = 'p3'"), "garbage");
    EXPECT_EQ(cliScalar(file, "SELECT uid FROM property_values WHERE page_uid = 'p1'"), "v-p1");
  }
}

TEST_F(MigrationTest, FailedUpgradeLeavesTheFileByteIdentical) {
  const auto file = fixture("v1_without_relation_links");
  const std::string before = testing::fileBytes(file);
  EXPECT_TRUE(openOnce(file));
  EXPECT_TRUE(testing::fileBytes(file) == before) << "the file changed";
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "1");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
}

TEST_F(MigrationTest, NewerVersionIsNeitherMigratedNorStampedNorWritten) {
  const auto file = fixture("v5");
  const std::string before = testing::fileBytes(file);
  const auto failure = openOnce(file);
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const NewerSchemaError& error) {
    EXPECT_EQ(error.storedVersion(), 5);
  }
  EXPECT_TRUE(testing::fileBytes(file) == before) << "the file changed";
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "5");
  EXPECT_EQ(cliScalar(file, "SELECT body FROM future_things"), "from the future");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
}

TEST_F(MigrationTest, CreationCutOffByAnOlderBuildCompletesOnTheNextOpen) {
  const auto file = fixture("cut_off");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  for (const auto& entity : AppDatabase::allSchemaEntities()) EXPECT_TRUE(hasEntity(file, entity.name())) << entity.name();
}

TEST_F(MigrationTest, FailedCreationLeavesNothingBehindAndTheNextOpenCreatesAgain) {
  const auto file = fixture("creation_blocked");
  EXPECT_TRUE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "0");
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(name) FROM sqlite_master"), "search_rows_page");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");

  // Once the obstacle is gone, the same file is created in full.
  testing::cliQuery(file, "DROP TABLE search_rows_page");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  EXPECT_TRUE(hasEntity(file, "search_grams"));
}

TEST_F(MigrationTest, UnusableTrigramTableIsRebuiltAndRefilledFromTheSearchRows) {
  const auto file = fixture("unusable_grams");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "SELECT sql FROM sqlite_master WHERE name = 'search_grams'"),
            "CREATE VIRTUAL TABLE search_grams USING " + Schema::searchGramsModule());
  EXPECT_EQ(cliScalar(file, "SELECT rowid FROM search_grams WHERE search_grams MATCH 'mato'"), "2");
  EXPECT_EQ(cliScalar(file, "SELECT body FROM search_grams WHERE rowid = 1"), "garden plans");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  // A usable table is left as it is on the next open.
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "SELECT count(*) FROM search_grams"), "2");
}

// The declared module text of a table, from its stored declaration.
std::string declaredModule(const std::filesystem::path& file, const std::string& table) {
  return cliScalar(file, "SELECT substr(sql, instr(sql, ' USING ') + 7) FROM sqlite_master WHERE name = '" + table + "'");
}

TEST_F(MigrationTest, WordTableOfAnOlderFormIsRebuiltWithItsRowsUnderTheSameIds) {
  const auto file = fixture("v4_like");
  ASSERT_EQ(declaredModule(file, "search_words"), "fts5(title, body, tokenize = 'unicode61 remove_diacritics 2')");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(declaredModule(file, "search_words"), Schema::searchWords().module);
  EXPECT_EQ(cliScalar(file, "SELECT title || '|' || body FROM search_words WHERE rowid = 1"), "garden plans|");
  EXPECT_EQ(cliScalar(file, "SELECT title || '|' || body FROM search_words WHERE rowid = 2"), "|tomatoes and basil");
  // Short prefixes are served by the new prefix indexes.
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(rowid) FROM search_words WHERE search_words MATCH '\"g\"*'"), "1");
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(rowid) FROM search_words WHERE search_words MATCH '\"tom\"*'"), "2");
  EXPECT_EQ(cliScalar(file, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'search_words_rebuilt%'"), "0");
  cliQuery(file, "INSERT INTO search_words (search_words) VALUES ('integrity-check')");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  // A table of the current form is left as it is on the next open.
  expectNextOpenKeeps(file, "name LIKE 'search_words%'");
}

TEST_F(MigrationTest, AFileWithoutTheShortCjkTableGainsItFilledFromTheStoredTexts) {
  const auto file = fixture("v4_cjk");
  ASSERT_FALSE(hasEntity(file, "search_shorts"));
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(declaredModule(file, "search_shorts"), Schema::searchShorts().module);
  struct Case {
    const char* match;
    const char* rowids;
  };
  // The stored title and block text, not their folded forms; nothing
  // across the ideographic comma.
  const Case cases[] = {
      {"{title} : \"ä東\"", ""},  {"{title} : \"Ä東\"", "1"}, {"{title} : \"京\"", "1"},
      {"{body} : \"トマ\"", "2"}, {"{body} : \"東京\"", "2"},  {"{body} : \"、東\"", ""},
      {"{title} : \"トマ\"", ""},
  };
  for (const Case& c : cases) {
    const std::string sql =
        std::string("SELECT coalesce(group_concat(rowid), '') FROM search_shorts WHERE search_shorts MATCH '") +
        c.match + "'";
    EXPECT_EQ(cliScalar(file, sql), c.rowids) << c.match;
  }
  cliQuery(file, "INSERT INTO search_shorts (search_shorts) VALUES ('integrity-check')");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  // A file that has the table keeps it as it is.
  expectNextOpenKeeps(file, "name LIKE 'search_shorts%'");
}

TEST_F(MigrationTest, AFileWithoutTheTitleTableGainsItsTitleRowsUnderTheSameIds) {
  const auto file = fixture("v4_like");
  ASSERT_FALSE(hasEntity(file, "search_titles"));
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(declaredModule(file, "search_titles"), Schema::searchTitles().module);
  struct Case {
    const char* match;
    const char* rowids;
  };
  // The title row alone, by its words and their prefixes; no block text.
  const Case cases[] = {{"garden", "1"}, {"\"g\"*", "1"}, {"\"pla\"*", "1"}, {"tomatoes", ""}, {"\"t\"*", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(cliScalar(file, std::string("SELECT coalesce(group_concat(rowid), '') FROM search_titles WHERE "
                                          "search_titles MATCH '") + c.match + "'"),
              c.rowids)
        << c.match;
  }
  cliQuery(file, "INSERT INTO search_titles (search_titles) VALUES ('integrity-check')");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  // A file that has the table keeps it as it is.
  expectNextOpenKeeps(file, "name LIKE 'search_titles%'");
}

TEST_F(MigrationTest, AFileOfThisVersionGainsTheIndexesItLacksOnce) {
  const auto file = fixture("v4_like");
  ASSERT_FALSE(hasEntity(file, "links_pairs"));
  ASSERT_FALSE(openOnce(file));
  for (const auto& entity : AppDatabase::allSchemaEntities()) EXPECT_TRUE(hasEntity(file, entity.name())) << entity.name();
  EXPECT_EQ(cliScalar(file, "SELECT sql FROM sqlite_master WHERE name = 'links_pairs'"),
            "CREATE INDEX links_pairs ON links (source_page_uid, target_page_uid)");
  // The map's read of every link pair in order comes from the index alone.
  auto db = AppDatabase::openInBackground(file);
  const SqlRows plan = awaitTask(db->run([](SqlSession& s) {
    return s.select("EXPLAIN QUERY PLAN SELECT source_page_uid, target_page_uid FROM links "
                    "WHERE source_page_uid <> target_page_uid ORDER BY source_page_uid, target_page_uid");
  }));
  awaitTask(db->closeQuietly());
  ASSERT_EQ(plan.size(), 1U);
  EXPECT_EQ(sqlToText(plan.front().at(3)), "SCAN links USING COVERING INDEX links_pairs");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  // A file that has them all is left as it is.
  const std::string pages = cliScalar(file, "SELECT group_concat(rootpage) FROM sqlite_master WHERE type = 'index'");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(rootpage) FROM sqlite_master WHERE type = 'index'"), pages);
}

TEST_F(MigrationTest, AnIndexThatCannotBeMadeLeavesTheFileUsableAndTheOthersUnmade) {
  const auto file = fixture("v4_like");
  // A restored file with a table under the index's name: the index cannot be made.
  cliScript(file, "DROP INDEX links_target; CREATE TABLE links_pairs (x)");
  auto db = AppDatabase::openInBackground(file);
  EXPECT_EQ(awaitTask(db->run([](SqlSession& s) { return sqlToText(s.select("SELECT title FROM pages LIMIT 1").front().at(0)); })),
            cliScalar(file, "SELECT title FROM pages LIMIT 1"));
  awaitTask(db->closeQuietly());
  // All or nothing: the other missing index is not made either.
  EXPECT_FALSE(hasEntity(file, "links_target"));
  EXPECT_EQ(cliScalar(file, "SELECT type FROM sqlite_master WHERE name = 'links_pairs'"), "table");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
}

TEST_F(MigrationTest, FailedWordTableRebuildLeavesTheOldTableAndTheNextOpenRebuilds) {
  const auto file = fixture("words_rebuild_blocked");
  EXPECT_TRUE(openOnce(file));
  EXPECT_EQ(declaredModule(file, "search_words"), "fts5(title, body, tokenize = 'unicode61 remove_diacritics 2')");
  EXPECT_EQ(cliScalar(file, "SELECT rowid FROM search_words WHERE search_words MATCH 'tomatoes'"), "2");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");

  cliQuery(file, "DROP TABLE search_words_rebuilt_data");
  ASSERT_FALSE(openOnce(file));
  EXPECT_EQ(declaredModule(file, "search_words"), Schema::searchWords().module);
  EXPECT_EQ(cliScalar(file, "SELECT rowid FROM search_words WHERE search_words MATCH 'tomatoes'"), "2");
}

TEST_F(MigrationTest, FileOfTheCurrentVersionGainsTheIndexesItLacksAndKeepsItsStamp) {
  const auto file = fixture("v4_like");
  // One page trashed, one a template: the filter index must hold what the rows say.
  cliScript(file, "UPDATE pages SET trashed_at = 5 WHERE uid = 'p2'; UPDATE pages SET is_template = 1 WHERE uid = 'p3'");
  const std::string rowsBefore = cliScalar(file, "SELECT group_concat(uid || title || hlc) FROM pages");
  const char* added[] = {"pages_live_entries", "values_filter", "pages_search_filter"};
  for (const char* name : added) ASSERT_FALSE(hasEntity(file, name)) << name;
  ASSERT_FALSE(openOnce(file));
  for (const char* name : added) {
    EXPECT_EQ(cliScalar(file, std::string("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"),
              Schema::index(name).statement);
  }
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(uid || title || hlc) FROM pages"), rowsBefore);
  // A live-page test by uid reads the index alone, and it sees the rows' states.
  const std::string liveByUid =
      "FROM pages WHERE uid IN ('p1', 'p2', 'p3') AND trashed_at IS NULL AND is_template = 0 AND archived_at IS NULL";
  EXPECT_EQ(cliScalar(file, "SELECT group_concat(uid) " + liveByUid), "p1");
  auto db = AppDatabase::openInBackground(file);
  const SqlRows plan =
      awaitTask(db->run([&liveByUid](SqlSession& s) { return s.select("EXPLAIN QUERY PLAN SELECT uid " + liveByUid); }));
  awaitTask(db->closeQuietly());
  ASSERT_EQ(plan.size(), 1U);
  EXPECT_NE(sqlToText(plan.front().at(3)).find("COVERING INDEX pages_search_filter"), std::string::npos)
      << sqlToText(plan.front().at(3));
  // Indexes already there are left as they are on the next open.
  expectNextOpenKeeps(file, "type = 'index'");
}

TEST_F(MigrationTest, IndexesThatCannotAllBeAddedAreAddedNoneAndTheNextOpenAddsThem) {
  const auto file = fixture("v4_like");
  // A table under the name of the second index makes its creation fail.
  cliQuery(file, "CREATE TABLE values_filter (x)");
  // The file still opens: the indexes only speed reads up.
  EXPECT_FALSE(openOnce(file));
  EXPECT_FALSE(hasEntity(file, "pages_live_entries"));
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");

  cliQuery(file, "DROP TABLE values_filter");
  ASSERT_FALSE(openOnce(file));
  EXPECT_TRUE(hasEntity(file, "pages_live_entries"));
  EXPECT_TRUE(hasEntity(file, "values_filter"));
}

}  // namespace
}  // namespace vellumo

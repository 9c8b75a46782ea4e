// A new database file, inspected with the real sqlite3 tool.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "store/engine/app_database.h"
#include "store/engine/row_records.h"
#include "store/engine/schema.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;

// Every entity as sqlite_master keeps it (the engine drops IF NOT EXISTS and
// the final semicolon), in creation order.
const std::vector<std::pair<std::string, std::string>> kExpectedEntities = {
    {"pages",
     "CREATE TABLE pages (uid TEXT NOT NULL PRIMARY KEY, parent_uid TEXT, kind TEXT NOT NULL, collection_uid TEXT, "
     "title TEXT NOT NULL DEFAULT '', icon TEXT, cover TEXT, sort_key TEXT NOT NULL, favorite_key TEXT, is_template "
     "INTEGER NOT NULL DEFAULT 0, collection_config TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
     "edited_at INTEGER NOT NULL, archived_at INTEGER, archive_root_uid TEXT, trashed_at INTEGER, trash_root_uid "
     "TEXT, full_width INTEGER NOT NULL DEFAULT 0, hlc TEXT NOT NULL)"},
    {"pages_children", "CREATE INDEX pages_children ON pages (parent_uid, sort_key)"},
    {"pages_entries", "CREATE INDEX pages_entries ON pages (collection_uid, sort_key)"},
    {"pages_live_entries",
     "CREATE INDEX pages_live_entries ON pages (collection_uid, sort_key, uid) WHERE trashed_at IS NULL AND "
     "archived_at IS NULL AND is_template = 0"},
    {"pages_templates",
     "CREATE INDEX pages_templates ON pages (collection_uid, sort_key, uid) WHERE trashed_at IS NULL AND "
     "is_template = 1"},
    {"pages_pinned", "CREATE INDEX pages_pinned ON pages (favorite_key) WHERE favorite_key IS NOT NULL"},
    {"pages_trash", "CREATE INDEX pages_trash ON pages (trash_root_uid) WHERE trashed_at IS NOT NULL"},
    {"pages_archive", "CREATE INDEX pages_archive ON pages (archive_root_uid) WHERE archived_at IS NOT NULL"},
    {"pages_search_filter", "CREATE INDEX pages_search_filter ON pages (uid, trashed_at, is_template, archived_at)"},
    {"page_visits", "CREATE TABLE page_visits (page_uid TEXT NOT NULL PRIMARY KEY, opened_at INTEGER NOT NULL)"},
    {"page_visits_recent", "CREATE INDEX page_visits_recent ON page_visits (opened_at)"},
    {"blocks",
     "CREATE TABLE blocks (uid TEXT NOT NULL PRIMARY KEY, page_uid TEXT NOT NULL, sort_key TEXT NOT NULL, depth "
     "INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL, text TEXT NOT NULL DEFAULT '[]', props TEXT NOT NULL DEFAULT "
     "'{}', plain TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, hlc TEXT NOT "
     "NULL, base_hlc TEXT, local_edit INTEGER NOT NULL DEFAULT 0)"},
    {"blocks_page", "CREATE INDEX blocks_page ON blocks (page_uid, sort_key)"},
    {"properties",
     "CREATE TABLE properties (uid TEXT NOT NULL PRIMARY KEY, collection_uid TEXT NOT NULL, name TEXT NOT NULL, "
     "type TEXT NOT NULL, config TEXT NOT NULL DEFAULT '{}', sort_key TEXT NOT NULL, deleted_at INTEGER, created_at "
     "INTEGER NOT NULL, updated_at INTEGER NOT NULL, hlc TEXT NOT NULL)"},
    {"properties_collection", "CREATE INDEX properties_collection ON properties (collection_uid, sort_key)"},
    {"property_options",
     "CREATE TABLE property_options (uid TEXT NOT NULL PRIMARY KEY, property_uid TEXT NOT NULL, name TEXT NOT NULL, "
     "color TEXT, status_group TEXT, sort_key TEXT NOT NULL, deleted_at INTEGER, updated_at INTEGER NOT NULL, hlc "
     "TEXT NOT NULL)"},
    {"options_property", "CREATE INDEX options_property ON property_options (property_uid, sort_key)"},
    {"property_values",
     "CREATE TABLE property_values (page_uid TEXT NOT NULL, property_uid TEXT NOT NULL, value TEXT NOT NULL, "
     "text_value TEXT, num_value REAL, num_value2 REAL, legacy_value TEXT, updated_at INTEGER NOT NULL, hlc TEXT NOT "
     "NULL, uid TEXT NOT NULL DEFAULT '', PRIMARY KEY(page_uid, property_uid))"},
    {"values_uid", "CREATE UNIQUE INDEX values_uid ON property_values (uid)"},
    {"values_num", "CREATE INDEX values_num ON property_values (property_uid, num_value)"},
    {"values_text", "CREATE INDEX values_text ON property_values (property_uid, text_value)"},
    {"values_filter",
     "CREATE INDEX values_filter ON property_values (property_uid, page_uid, num_value, text_value, value)"},
    {"values_legacy", "CREATE INDEX values_legacy ON property_values (property_uid) WHERE legacy_value IS NOT NULL"},
    {"relation_links",
     "CREATE TABLE relation_links (from_page_uid TEXT NOT NULL, property_uid TEXT NOT NULL, to_page_uid TEXT NOT "
     "NULL, sort_key TEXT NOT NULL, updated_at INTEGER NOT NULL, hlc TEXT NOT NULL, uid TEXT NOT NULL DEFAULT '', "
     "PRIMARY KEY(from_page_uid, property_uid, to_page_uid))"},
    {"relation_uid", "CREATE UNIQUE INDEX relation_uid ON relation_links (uid)"},
    {"relation_to", "CREATE INDEX relation_to ON relation_links (to_page_uid)"},
    {"views",
     "CREATE TABLE views (uid TEXT NOT NULL PRIMARY KEY, collection_uid TEXT NOT NULL, name TEXT NOT NULL, type TEXT "
     "NOT NULL, config TEXT NOT NULL DEFAULT '{}', sort_key TEXT NOT NULL, deleted_at INTEGER, updated_at INTEGER NOT "
     "NULL, hlc TEXT NOT NULL)"},
    {"views_collection", "CREATE INDEX views_collection ON views (collection_uid, sort_key)"},
    {"links",
     "CREATE TABLE links (source_page_uid TEXT NOT NULL, source_block_uid TEXT NOT NULL, target_page_uid TEXT NOT "
     "NULL, kind TEXT NOT NULL, PRIMARY KEY(source_block_uid, target_page_uid))"},
    {"links_target", "CREATE INDEX links_target ON links (target_page_uid)"},
    {"links_source", "CREATE INDEX links_source ON links (source_page_uid)"},
    {"links_pairs", "CREATE INDEX links_pairs ON links (source_page_uid, target_page_uid)"},
    {"attachments",
     "CREATE TABLE attachments (uid TEXT NOT NULL PRIMARY KEY, page_uid TEXT NOT NULL, block_uid TEXT, sha256 TEXT "
     "NOT NULL, ext TEXT NOT NULL, original_name TEXT NOT NULL, mime TEXT NOT NULL, size INTEGER NOT NULL, width "
     "INTEGER, height INTEGER, created_at INTEGER NOT NULL, hlc TEXT NOT NULL, blob_id TEXT)"},
    {"attachments_sha", "CREATE INDEX attachments_sha ON attachments (sha256)"},
    {"attachments_page", "CREATE INDEX attachments_page ON attachments (page_uid)"},
    {"sync_tombstones",
     "CREATE TABLE sync_tombstones (entity TEXT NOT NULL, uid TEXT NOT NULL, hlc TEXT NOT NULL, deleted_at INTEGER "
     "NOT NULL, PRIMARY KEY(entity, uid))"},
    {"orbisk_executed_requests",
     "CREATE TABLE orbisk_executed_requests (request_id TEXT NOT NULL PRIMARY KEY, caller_app_id TEXT NOT NULL, "
     "action TEXT NOT NULL, fingerprint TEXT NOT NULL, response TEXT NOT NULL, executed_at INTEGER NOT NULL)"},
    {"meta", "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)"},
    {"search_rows",
     "CREATE TABLE search_rows (id INTEGER NOT NULL PRIMARY KEY, kind TEXT NOT NULL, ref TEXT NOT NULL UNIQUE, "
     "page_uid TEXT NOT NULL)"},
    {"search_rows_page", "CREATE INDEX search_rows_page ON search_rows (page_uid)"},
    {"search_words",
     "CREATE VIRTUAL TABLE search_words USING fts5(title, body, tokenize = 'unicode61 remove_diacritics 2', "
     "prefix = '1 2 3 4')"},
    {"search_grams", "CREATE VIRTUAL TABLE search_grams USING " + Schema::searchGramsModule()},
    {"search_shorts",
     "CREATE VIRTUAL TABLE search_shorts USING fts5(title, body, tokenize = 'ascii', detail = 'column', "
     "columnsize = 0)"},
    {"search_titles",
     "CREATE VIRTUAL TABLE search_titles USING fts5(title, tokenize = 'unicode61 remove_diacritics 2', "
     "prefix = '1 2 3 4')"},
};

// The schema's own entities as sqlite_master lists them, leaving out the
// engine's automatic indexes and the full-text shadow tables.
const char* kEntitiesQuery =
    "SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_autoindex_%' "
    "AND name NOT LIKE 'search\\_words\\_%' ESCAPE '\\' AND name NOT LIKE 'search\\_grams\\_%' ESCAPE '\\' "
    "AND name NOT LIKE 'search\\_shorts\\_%' ESCAPE '\\' AND name NOT LIKE 'search\\_titles\\_%' ESCAPE '\\' "
    "ORDER BY rowid";

// Gives each test a temporary folder to create a database in. GoogleTest builds a new fixture
// object for every test, so neither the folder object nor the cache size is carried over from one
// test to the next.
class SchemaCreationTest : public ::testing::Test {
 protected:
  // Opens a file that does not exist yet, reads the cache setting, closes the database again and
  // returns the path. No statement here creates a table, so what the sqlite3 tool later finds in
  // the file was put there by opening the database.
  std::filesystem::path createDatabase() {
    auto file = temp / "new.sqlite";
    auto db = AppDatabase::openInBackground(file);
    // The cache size belongs to the connection and is not stored in the file, so it has to be read
    // here, before closing; the sqlite3 tool would report its own value. A negative number counts
    // KiB and not pages: -32768 means 32768 × 1024 bytes, which is 32 MiB.
    cacheSize = awaitTask(db->run([](SqlSession& s) { return sqlToInteger(s.select("PRAGMA cache_size").front().at(0)); }));
    // Closing is awaited before the path is handed out, so the tool examines a file that this
    // connection has finished with.
    awaitTask(db->closeQuietly());
    return file;
  }
  testing::TempFolder temp;
  // The open connection's page cache setting.
  std::int64_t cacheSize = 0;
};

// Compares the created file with a complete expected list, in both directions: a table or index
// that was added, dropped, renamed, moved or reworded fails here. A deliberate schema change
// therefore has to be made in the expected list as well.
TEST_F(SchemaCreationTest, NewFileHasVersionSettingsAndEveryEntityInOrderWithExactText) {
  const auto file = createDatabase();
  // The schema version, the WAL mode and the auto-vacuum mode are stored in the database file,
  // which is why a separate program can read them back.
  EXPECT_EQ(cliScalar(file, "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(file, "PRAGMA journal_mode"), "wal");
  // 2 is the incremental mode, where free pages are returned on request and not at each commit.
  // SQLite takes this setting over directly only while the database has no tables; later a change
  // from no auto-vacuum needs a full VACUUM, so it must be set before the schema is created.
  EXPECT_EQ(cliScalar(file, "PRAGMA auto_vacuum"), "2");
  EXPECT_EQ(cliScalar(file, "PRAGMA integrity_check"), "ok");
  // 32 MiB, not the engine's 2 MiB.
  EXPECT_EQ(cacheSize, -32768);

  // The query orders by rowid, which for a new file is the order of creation. In its patterns the
  // underscore is escaped because LIKE treats a bare one as a wildcard for one character. The
  // closing underscore keeps search_words itself in the list while leaving out its shadow tables,
  // such as search_words_data.
  const auto rows = cliQuery(file, kEntitiesQuery);
  // Must stop the test on failure: the loop below uses one index for both lists and would run past
  // the end of the shorter one.
  ASSERT_EQ(rows.size(), kExpectedEntities.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["name"], kExpectedEntities[i].first) << "entity " << i + 1;
    // SQLite keeps the text of a CREATE statement nearly as it was written, so a change in spacing
    // or column order shows up here even where the table would behave the same.
    EXPECT_EQ(rows[i]["sql"], kExpectedEntities[i].second) << "entity " << i + 1;
  }
  // The sync engine creates its own tables later.
  EXPECT_EQ(cliScalar(file, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync\\_%' ESCAPE '\\' "
                            "AND name <> 'sync_tombstones'"),
            "0");
}

// Looks at the schema constants themselves and opens no database. Together with the test above
// this ties three things to one order: the list the code exports, the expected list and the
// created file.
TEST_F(SchemaCreationTest, StatementsMatchTheSchemaConstants) {
  // The sizes have to agree before the loop reads both lists by the same index.
  ASSERT_EQ(AppDatabase::allSchemaEntities().size(), kExpectedEntities.size());
  for (std::size_t i = 0; i < kExpectedEntities.size(); ++i) {
    EXPECT_EQ(AppDatabase::allSchemaEntities()[i].name(), kExpectedEntities[i].first);
  }
  // The first 39 characters reach into the first column. They show that the statement itself
  // carries IF NOT EXISTS, which is absent from the text kept in sqlite_master, so running it on
  // an existing table is harmless.
  EXPECT_EQ(Schema::pages().createStatement().substr(0, 39), "CREATE TABLE IF NOT EXISTS pages (uid T");
  // The number is SQLite's version as major × 1000000 + minor × 1000 + patch, so 3045000 is 3.45.0
  // and 3040001 is 3.40.1. The newer one gets the diacritics option and the older one a plain
  // trigram tokenizer. The two checks pin one version on each side, not the exact point of change.
  // Because the text depends on the version, the expected list above asks the schema for it and
  // holds no fixed string.
  EXPECT_EQ(Schema::searchGramsModuleFor(3045000), "fts5(body, tokenize = 'trigram remove_diacritics 1')");
  EXPECT_EQ(Schema::searchGramsModuleFor(3040001), "fts5(body, tokenize = 'trigram')");
}

TEST_F(SchemaCreationTest, DefaultsFillWhatAnInsertLeavesOut) {
  // Opens the database directly and does not go through createDatabase, which would hand back a
  // closed file; the inserts need a live connection.
  auto db = AppDatabase::openInBackground(temp / "new.sqlite");
  const auto rows = awaitTask(db->run([](SqlSession& s) {
    // Names exactly the seven columns that are NOT NULL without a default. If a new required
    // column were added to pages without a default, this insert would fail, as would existing
    // inserts that do not name it.
    s.execute("INSERT INTO pages (uid, kind, sort_key, created_at, updated_at, edited_at, hlc) "
              "VALUES ('p', 'page', 'a0', 1, 2, 3, 'h')");
    // Follows the same rule for blocks: the seven required columns are given, and depth, text,
    // props, plain and local_edit are left to their defaults.
    s.execute("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) "
              "VALUES ('b', 'p', 'a0', 'paragraph', 1, 2, 'h')");
    // No property q exists, and the row is still accepted because the tables declare no foreign
    // keys; keeping such references valid is up to the code that writes. The uid is given although
    // it has a default, since values_uid is unique and a second row left at the default would
    // collide with the first.
    s.execute("INSERT INTO property_values (page_uid, property_uid, value, num_value, updated_at, hlc, uid) "
              "VALUES ('p', 'q', '{}', 3, 1, 'h', 'u')");
    // The rows are returned from the task and mapped afterwards. Selecting all columns matters
    // here: a row record is read by column name, and a column it needs but does not find raises an
    // error. Mapping thus also checks that the tables offer the columns the records expect.
    return std::vector<SqlRows>{s.select("SELECT * FROM pages"), s.select("SELECT * FROM blocks"),
                                s.select("SELECT * FROM property_values")};
  }));
  const PageRow page = PageRow::map(rows[0].at(0));
  EXPECT_EQ(page.title, "");
  EXPECT_EQ(page.isTemplate, 0);
  EXPECT_EQ(page.fullWidth, 0);
  // The five optional fields are joined with "or", so the check passes when all of them are empty.
  // They have no default in the table and therefore hold NULL.
  EXPECT_FALSE(page.parentUid || page.icon || page.archivedAt || page.trashedAt || page.collectionConfig);
  const BlockRow block = BlockRow::map(rows[1].at(0));
  // The defaults are an empty JSON array for the text and an empty JSON object for the props, so a
  // block inserted without them still holds parseable JSON.
  EXPECT_EQ(block.text, "[]");
  EXPECT_EQ(block.props, "{}");
  EXPECT_EQ(block.plain, "");
  EXPECT_EQ(block.depth, 0);
  EXPECT_EQ(block.localEdit, 0);
  // The integer 3 was inserted, but num_value is declared REAL, so SQLite stores and returns it as
  // 3.0.
  EXPECT_EQ(PropertyValueRow::map(rows[2].at(0)).numValue, std::optional<double>(3.0));
  // The database is closed inside the test body, while the temporary folder still exists; the
  // folder is a member of the fixture and is destroyed after the body ends.
  awaitTask(db->closeQuietly());
}

}  // namespace
}  // namespace vellumo

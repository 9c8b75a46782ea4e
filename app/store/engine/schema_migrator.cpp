#include "store/engine/schema_migrator.h"

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "log/diagnostic_log.h"
#include "model/query_characters.h"
#include "store/engine/migration.h"
#include "store/engine/schema.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {

namespace {

constexpr const char* kAutoVacuum = "PRAGMA auto_vacuum = INCREMENTAL;";
constexpr const char* kSetupStatements[] = {
    "PRAGMA journal_mode = WAL;",
    "PRAGMA secure_delete = ON;",
    // 32 MiB of pages kept by the connection (the engine's default is 2
    // MiB): a search joins hundreds of index rows to their pages, and with
    // the small cache every one of them is read from the file again.
    "PRAGMA cache_size = -32768;",
};

constexpr const char* kStampVersion = "PRAGMA user_version = 4";

// The shadow tables FTS5 keeps for a table created with default options.
constexpr const char* kDropGramShadows[] = {
    "DROP TABLE IF EXISTS search_grams_data",    "DROP TABLE IF EXISTS search_grams_idx",
    "DROP TABLE IF EXISTS search_grams_content", "DROP TABLE IF EXISTS search_grams_docsize",
    "DROP TABLE IF EXISTS search_grams_config",
};

constexpr const char* kRefillGrams =
    "INSERT INTO search_grams (rowid, body) "
    "SELECT r.id, CASE WHEN r.kind = 't' THEN w.title ELSE w.body END "
    "FROM search_rows r JOIN search_words w ON w.rowid = r.id";

// The stored texts of the title and block rows of the index, by row id.
constexpr const char* kIndexedTitles =
    "SELECT r.id, p.title FROM search_rows r JOIN pages p ON p.uid = r.page_uid WHERE r.kind = 't'";
constexpr const char* kIndexedBlocks =
    "SELECT r.id, b.plain FROM blocks b JOIN search_rows r ON r.ref = 'b:' || b.uid";
constexpr const char* kInsertShorts = "INSERT INTO search_shorts (rowid, title, body) VALUES (?, ?, ?)";

// The title rows of search_words, read from its content table (c0 is the
// title column).
constexpr const char* kFillTitles =
    "INSERT INTO search_titles (rowid, title) SELECT w.id, w.c0 FROM search_words_content w "
    "JOIN search_rows r ON r.id = w.id WHERE r.kind = 't'";

// search_words in its current form, filled from the table it replaces; the
// engine renames the shadow tables with it.
constexpr const char* kRebuiltWords = "search_words_rebuilt";
constexpr const char* kCopyWords =
    "INSERT INTO search_words_rebuilt (rowid, title, body) SELECT rowid, title, body FROM search_words";

// The module text of a virtual table as the file declares it (what follows
// USING), or nothing when there is no such table.
std::optional<std::string> storedModule(SqlSession& session, const std::string& table) {
  const SqlRows rows = session.select("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
  if (rows.empty()) return std::nullopt;
  const std::string sql = sqlToText(rows.front().at(0));
  constexpr std::string_view kUsing = " USING ";
  const std::size_t at = sql.find(kUsing);
  if (at == std::string::npos) return sql;
  return sql.substr(at + kUsing.size());
}

bool indexExists(SqlSession& session, const std::string& name) {
  return !session.select("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {name}).empty();
}

// Whether the engine can build search_grams: preparing a read runs the
// tokenizer's constructor. Only a tokenizer error counts; a missing table
// is the search subsystem's to report.
bool searchGramsUnusable(SqliteConnection& connection) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(connection.handle(), "SELECT rowid FROM search_grams LIMIT 0", -1, &stmt, nullptr);
  const std::string message = rc == SQLITE_OK ? "" : sqlite3_errmsg(connection.handle());
  sqlite3_finalize(stmt);
  return rc != SQLITE_OK && message.find("tokenizer") != std::string::npos;
}

}  // namespace

NewerSchemaError::NewerSchemaError(int storedVersion)
    : CodedError("the database was written by a newer version (schema " + std::to_string(storedVersion) + ")"),
      storedVersion_(storedVersion) {}

std::optional<std::string> NewerSchemaError::logCode() const { return std::string("newer_schema"); }

void SchemaMigrator::setup(SqliteConnection& connection) {
  // auto_vacuum only takes effect before the first table exists, yet the
  // engine rewrites the file header whenever it is set; on a file that has
  // tables it is skipped, so a failed upgrade leaves the file byte-identical.
  if (sqlToInteger(connection.select("SELECT count(*) FROM sqlite_master").front().at(0)) == 0) {
    connection.execute(kAutoVacuum);
  }
  for (const char* statement : kSetupStatements) connection.execute(statement);
}

int SchemaMigrator::storedVersion(SqliteConnection& connection) {
  const SqlRows rows = connection.select("PRAGMA user_version");
  if (rows.empty()) throw SqliteException(SQLITE_ERROR, "PRAGMA user_version gave no row");
  return static_cast<int>(sqlToInteger(rows.front().at(0)));
}

void SchemaMigrator::open(SqliteConnection& connection) {
  // Read before the settings: journal_mode would already write the header of
  // a file that must stay untouched.
  const int version = storedVersion(connection);
  if (version > Schema::kVersion) throw NewerSchemaError(version);
  setup(connection);
  HomeWork discarded;
  SqlSession session(connection, discarded);
  if (version == 0) {
    session.transaction([](SqlSession& s) { ensureSchema(s); });
  } else if (version != Schema::kVersion) {
    bool added = false;
    session.transaction([version, &added](SqlSession& s) {
      migrate(s, version);
      // The upgrade brings the indexes of the current schema with it.
      added = addMissingIndexes(s);
      s.execute(kStampVersion);
    });
    if (added) DiagnosticLog::info("store", "indexes_added");
  } else {
    // The indexes only speed reads up: a file where they cannot be made (a
    // full disk) still opens, and the next open tries again.
    try {
      if (addMissingIndexes(session)) DiagnosticLog::info("store", "indexes_added");
    } catch (const SqliteException& error) {
      DiagnosticLog::record("store", error);
    }
  }
  if (rebuildSearchWords(session)) DiagnosticLog::info("store", "search_words_rebuilt");
  if (repairSearchGrams(session)) DiagnosticLog::info("store", "search_grams_rebuilt");
  if (addSearchShorts(session)) DiagnosticLog::info("store", "search_shorts_added");
  if (addSearchTitles(session)) DiagnosticLog::info("store", "search_titles_added");
}

void SchemaMigrator::ensureSchema(SqlSession& session) {
  for (const SchemaEntity& entity : Schema::allEntities()) {
    switch (entity.kind) {
      case SchemaEntity::Kind::table:
        session.execute(entity.statement());
        break;
      case SchemaEntity::Kind::index:
        if (!indexExists(session, entity.name())) session.execute(entity.statement());
        break;
      default:
        throw std::invalid_argument("Unknown entity type: " + entity.name());
    }
  }
  session.execute(kStampVersion);
}

void SchemaMigrator::migrate(SqlSession& session, int from) {
  if (from < 2) Migration::backfillV2(session);
  if (from < 3) session.execute(Schema::executedRequests().createStatement());
  if (from < 4) {
    Migration::addColumnIfMissing(session, Schema::pages(), *Schema::pages().column("full_width"));
  }
}

bool SchemaMigrator::addMissingIndexes(SqlSession& session) {
  std::vector<const IndexSpec*> missing;
  for (const IndexSpec& index : Schema::indexes()) {
    if (!indexExists(session, index.name)) missing.push_back(&index);
  }
  if (missing.empty()) return false;
  // All of them or none: a file is never left with part of the set.
  session.transaction([&missing](SqlSession& s) {
    for (const IndexSpec* index : missing) s.execute(index->statement);
  });
  return true;
}

bool SchemaMigrator::rebuildSearchWords(SqlSession& session) {
  const std::string& module = Schema::searchWords().module;
  const std::optional<std::string> stored = storedModule(session, Schema::searchWords().name);
  if (!stored || *stored == module) return false;
  session.transaction([&module](SqlSession& s) {
    s.execute(std::string("CREATE VIRTUAL TABLE ") + kRebuiltWords + " USING " + module);
    s.execute(kCopyWords);
    s.execute("DROP TABLE search_words");
    s.execute(std::string("ALTER TABLE ") + kRebuiltWords + " RENAME TO search_words");
  });
  return true;
}

bool SchemaMigrator::addSearchShorts(SqlSession& session) {
  if (storedModule(session, Schema::searchShorts().name)) return false;
  session.transaction([](SqlSession& s) {
    s.execute(Schema::searchShorts().createStatement());
    std::vector<SqlArgs> rows;
    auto collect = [&rows](bool title) {
      return [&rows, title](const SqlCursor& row) {
        std::string grams = QueryCharacters::shortCjkGrams(std::string(row.text(1)));
        if (grams.empty()) return;
        rows.push_back({row.integer(0), title ? grams : std::string(), title ? std::string() : std::move(grams)});
      };
    };
    s.scan(kIndexedTitles, {}, collect(true));
    s.scan(kIndexedBlocks, {}, collect(false));
    if (!rows.empty()) s.executeBatch(kInsertShorts, rows);
  });
  return true;
}

bool SchemaMigrator::addSearchTitles(SqlSession& session) {
  if (storedModule(session, Schema::searchTitles().name)) return false;
  session.transaction([](SqlSession& s) {
    s.execute(Schema::searchTitles().createStatement());
    s.execute(kFillTitles);
  });
  return true;
}

bool SchemaMigrator::repairSearchGrams(SqlSession& session) {
  if (!searchGramsUnusable(session.connection())) return false;
  // The one write of the schema table the app makes itself: its connections
  // otherwise refuse such writes (and those of shadow tables), so that no
  // file from outside can make them.
  struct Undefended {
    sqlite3* db;
    explicit Undefended(sqlite3* handle) : db(handle) { sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr); }
    ~Undefended() { sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr); }
  } undefended(session.connection().handle());
  session.transaction([](SqlSession& s) {
    // DROP TABLE needs the tokenizer too, so the shadow tables go first and
    // the table's own schema row is removed directly; the virtual table owns
    // no pages of its own.
    for (const char* statement : kDropGramShadows) s.execute(statement);
    s.execute("PRAGMA writable_schema = ON");
    s.execute("DELETE FROM sqlite_master WHERE type = 'table' AND name = 'search_grams'");
    s.execute("PRAGMA writable_schema = RESET");
    s.execute(Schema::searchGrams().createStatement());
    s.execute(kRefillGrams);
  });
  return true;
}

}  // namespace vellumo

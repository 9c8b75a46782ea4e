/*
 * Opens and configures one SQLite handle and keeps the statements prepared on it. A statement is
 * looked up by its SQL text in cache_ before it is compiled; during compilation the authorizer
 * callback notes the tables it writes in the list collecting_ points to, and that list stays with
 * the statement. Cached statements belong to the handle, so cache_ is cleared before the handle is
 * closed.
 */
#include "store/engine/sqlite_connection.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "store/engine/sqlite_exception.h"

namespace vellumo {

void SqliteConnection::setTemporaryDirectoryOnce() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
      failure = "the platform gives no temporary folder";
      return;
    }
    // The engine's documented way for a process-wide setting: it must be set
    // before any connection exists and never changed afterwards.
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
  });
  // call_once does not repeat the check, so the kept text makes later opens fail like the first.
  if (!failure.empty()) throw SqliteException(SQLITE_CANTOPEN, failure);
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Mode mode) : file_(file) {
  static std::atomic<std::uint64_t> opened{0};
  serial_ = ++opened;
  setTemporaryDirectoryOnce();
  // NOMUTEX drops the engine's lock on the connection, so two threads must not use it at the same
  // time.
  int flags = (mode == Mode::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::readWriteCreate) flags |= SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle that must be closed; the error is built first
    // because its message is read from that handle.
    SqliteException error = SqliteException::fromConnection(db_, rc, "open " + file.string());
    sqlite3_close(db_);
    db_ = nullptr;
    throw error;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Defensive mode refuses SQL that could corrupt the file, such as direct writes to shadow
  // tables. With the second setting off, views and triggers stored in the file cannot call
  // application functions that are not marked innocuous.
  const int defensive = sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  const int trusted = sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (defensive != SQLITE_OK || trusted != SQLITE_OK) {
    SqliteException error = SqliteException::fromConnection(db_, defensive != SQLITE_OK ? defensive : trusted,
                                                            "configure " + file.string());
    sqlite3_close(db_);
    db_ = nullptr;
    throw error;
  }
  sqlite3_set_authorizer(db_, &SqliteConnection::authorize, this);
}

SqliteConnection::~SqliteConnection() {
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
}

// The engine calls this while it compiles a statement, also for the writes of triggers the
// statement would fire, so their tables are listed too. It refuses nothing, and records only while
// statement() has set collecting_.
int SqliteConnection::authorize(void* self, int action, const char* a, const char*, const char*, const char*) {
  auto* connection = static_cast<SqliteConnection*>(self);
  if (!connection->collecting_ || !a) return SQLITE_OK;
  if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) {
    auto& tables = *connection->collecting_;
    if (std::find(tables.begin(), tables.end(), a) == tables.end()) tables.emplace_back(a);
  }
  return SQLITE_OK;
}

SqliteStatement& SqliteConnection::statement(const std::string& sql) {
  if (auto found = cache_.find(sql); found != cache_.end()) return *found->second;
  std::vector<std::string> written;
  collecting_ = &written;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length includes the terminating zero, which spares the engine a copy of the text.
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                    &stmt, &tail);
  collecting_ = nullptr;
  if (rc != SQLITE_OK) throw SqliteException::fromConnection(db_, rc, "prepare " + sql);
  // Blank or comment-only SQL compiles without an error but gives no statement.
  if (!stmt) throw SqliteException(SQLITE_MISUSE, "empty statement: " + sql);
  auto owned = std::make_unique<SqliteStatement>(db_, stmt, sql, std::move(written));
  auto& ref = *owned;
  cache_.emplace(sql, std::move(owned));
  return ref;
}

SqlRows SqliteConnection::select(const std::string& sql, const SqlArgs& args) {
  auto& stmt = statement(sql);
  stmt.bind(args);
  return stmt.collect();
}

void SqliteConnection::execute(const std::string& sql, const SqlArgs& args) {
  auto& stmt = statement(sql);
  stmt.bind(args);
  stmt.run();
}

std::int64_t SqliteConnection::totalChanges() const { return sqlite3_total_changes64(db_); }

std::int64_t SqliteConnection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::close() {
  if (!db_) return;
  cache_.clear();
  // sqlite3_close fails while a statement is still unfinalized; db_ then stays set, so the handle
  // remains usable. The destructor cannot report this and uses the v2 form, which defers the
  // closing instead.
  const int rc = sqlite3_close(db_);
  if (rc != SQLITE_OK) throw SqliteException::fromConnection(db_, rc, "close " + file_.string());
  db_ = nullptr;
}

}  // namespace vellumo

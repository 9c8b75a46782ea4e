// SqliteConnection: one open sqlite3 connection with a prepared-statement
// cache.
//
// Not thread-safe: a connection is used only by the thread that opened it
// (the database worker, or a short-lived background job). Closing is
// explicit, so a failed close can be reported; the destructor closes what is
// still open and ignores failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/engine/sql_value.h"
#include "store/engine/sqlite_statement.h"

struct sqlite3;

namespace vellumo {

class SqliteConnection {
 public:
  // readOnly: a reader beside the database worker's connection (a WAL
  // file lets it read while the worker writes).
  enum class Mode { readWriteCreate, readWrite, readOnly };

  // How long a statement waits for a lock another connection holds before
  // it fails as busy. Another program reading the file takes locks too, and
  // the first connection after the last one closed holds the file while it
  // takes its log up again.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens `file` with extended result codes on, defensively: the schema
  // cannot be written through the connection and runs no function that is
  // not harmless (a file may have come from a backup of anywhere). Every
  // statement waits up to kBusyTimeoutMs for a lock. Before the first
  // connection of the process, sets the engine-wide temporary folder.
  // Throws SqliteException when the file cannot be opened.
  SqliteConnection(const std::filesystem::path& file, Mode mode);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // The cached prepared statement for `sql` (one statement), prepared on
  // first use. Statements are kept for the connection's life: the program's
  // SQL comes from constants, so the cache stays small (IN lists add at most
  // one variant per slice length). The reference lives until the connection closes; it must not
  // be executed re-entrantly (run one execution to its end first).
  SqliteStatement& statement(const std::string& sql);
  // Runs `sql` (one statement) with `args` and gives its rows.
  SqlRows select(const std::string& sql, const SqlArgs& args = {});
  // Runs `sql` (one statement) with `args`; rows are discarded.
  void execute(const std::string& sql, const SqlArgs& args = {});

  // The number of rows changed since the connection opened.
  std::int64_t totalChanges() const;
  std::int64_t lastInsertRowid() const;
  bool inTransaction() const;
  const std::filesystem::path& file() const { return file_; }
  // A number no other connection opened by this process has had: together
  // with totalChanges() it tells that nothing was written through this
  // connection since an earlier look, also across a close and a reopen.
  std::uint64_t serial() const { return serial_; }
  sqlite3* handle() const { return db_; }

  // Finalises every statement and closes. Throws SqliteException when the
  // engine refuses (then the connection stays open and usable).
  void close();

  // Sets the engine-wide temporary folder to the platform's temporary folder,
  // once per process; later calls do nothing. Throws when the platform gives
  // no temporary folder.
  static void setTemporaryDirectoryOnce();

 private:
  std::filesystem::path file_;
  std::uint64_t serial_ = 0;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> cache_;
  // Filled by the authorizer while a statement is being prepared.
  std::vector<std::string>* collecting_ = nullptr;

  static int authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger);
};

}  // namespace vellumo

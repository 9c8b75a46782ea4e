// SqliteStatement: one prepared statement of a SqliteConnection.
//
// Owned by the connection's statement cache; borrowed by callers for the
// length of one execution. Not thread-safe: used only on the thread that owns
// its connection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/engine/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vellumo {

class SqlCursor;

class SqliteStatement {
 public:
  // Takes ownership of `stmt`; `writtenTables` are the tables the statement
  // may write, as the engine reported them while preparing it.
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string sql, std::vector<std::string> writtenTables);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Resets the statement and binds `args` to ?1, ?2, ... Throws
  // SqliteException when a value cannot be bound or the count is wrong.
  void bind(const SqlArgs& args);
  // Runs to the end and gives every row. Resets afterwards, also on failure.
  SqlRows collect();
  // Runs to the end and hands each row to `each` as soon as it is read: one
  // row object, refilled for every row, so that a long result is never held
  // whole and `each` may take the values over. Resets afterwards, also on
  // failure (`each` throwing included).
  void forEachRow(const std::function<void(SqlRow&)>& each);
  // Runs to the end and hands each row to `each` in place (see SqlCursor).
  // Resets afterwards, also on failure.
  void forEachCursor(const std::function<void(const SqlCursor&)>& each);
  // Runs to the end, discarding rows. Resets afterwards, also on failure.
  void run();

  const std::string& sql() const { return sql_; }
  const std::vector<std::string>& writtenTables() const { return writtenTables_; }

 private:
  friend class SqlCursor;

  // One step; true while a row is available. Throws SqliteException.
  bool step();
  // The result's column names, taken once per execution.
  void takeNames();
  // The current row's values into `values`, reusing the texts' storage.
  void readValues(std::vector<SqlValue>& values) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::string sql_;
  std::vector<std::string> writtenTables_;
  std::shared_ptr<const std::vector<std::string>> names_;
  bool uniqueNames_ = false;  // no column name of the result repeats
};

}  // namespace vellumo

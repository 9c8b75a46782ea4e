#include "store/engine/sql_cursor.h"

#include <sqlite3.h>

#include "store/engine/sqlite_statement.h"

namespace vellumo {

SqlCursor::SqlCursor(SqliteStatement& statement)
    : statement_(statement),
      stmt_(statement.stmt_),
      made_(static_cast<std::size_t>(sqlite3_column_count(statement.stmt_))) {}

namespace {

// A column read through its sqlite3_value: one call into the engine (and
// its connection mutex) a column instead of one for each question. The
// value is not protected by a mutex, which a connection used on one thread
// at a time does not need.
sqlite3_value* cellOf(sqlite3_stmt* stmt, int column) { return sqlite3_column_value(stmt, column); }

std::string_view textOf(sqlite3_value* cell) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(cell))) : std::string_view();
}

}  // namespace

std::size_t SqlCursor::size() const { return made_.size(); }

bool SqlCursor::isNull(int column) const { return sqlite3_value_type(cellOf(stmt_, column)) == SQLITE_NULL; }

std::string_view SqlCursor::text(int column) const {
  sqlite3_value* cell = cellOf(stmt_, column);
  if (sqlite3_value_type(cell) == SQLITE_TEXT) return textOf(cell);
  std::string& made = made_.at(static_cast<std::size_t>(column));
  made = sqlToText(value(column));
  return made;
}

std::int64_t SqlCursor::integer(int column) const {
  sqlite3_value* cell = cellOf(stmt_, column);
  if (sqlite3_value_type(cell) == SQLITE_INTEGER) return sqlite3_value_int64(cell);
  return sqlToInteger(value(column));
}

SqlValue SqlCursor::value(int column) const {
  sqlite3_value* cell = cellOf(stmt_, column);
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(cell));
    case SQLITE_FLOAT: return sqlite3_value_double(cell);
    case SQLITE_NULL: return SqlNull{};
    default:
      // Blobs never occur in this schema; they read as their bytes.
      return std::string(textOf(cell));
  }
}

std::optional<std::string_view> SqlCursor::exactText(int column) const {
  sqlite3_value* cell = cellOf(stmt_, column);
  if (sqlite3_value_type(cell) != SQLITE_TEXT) return std::nullopt;
  return textOf(cell);
}

std::optional<std::int64_t> SqlCursor::exactInteger(int column) const {
  sqlite3_value* cell = cellOf(stmt_, column);
  if (sqlite3_value_type(cell) != SQLITE_INTEGER) return std::nullopt;
  return static_cast<std::int64_t>(sqlite3_value_int64(cell));
}

SqlRow SqlCursor::row() const {
  if (!statement_.names_) statement_.takeNames();
  std::vector<SqlValue> values;
  statement_.readValues(values);
  return SqlRow(statement_.names_, std::move(values), statement_.uniqueNames_);
}

}  // namespace vellumo

// SqlCursor: the current row of a running statement, read in place.
//
// For results of hundreds of thousands of rows that are turned into compact
// structures at once: texts are views of the engine's own buffers, valid
// until the cursor moves on, so no value is copied unless the caller keeps
// it. Values of another type than asked read as SqlValue's conversions give
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/engine/sql_value.h"

struct sqlite3_stmt;

namespace vellumo {

class SqliteStatement;

class SqlCursor {
 public:
  SqlCursor(const SqlCursor&) = delete;
  SqlCursor& operator=(const SqlCursor&) = delete;

  std::size_t size() const;
  bool isNull(int column) const;
  // The text of a text value, else the value as sqlToText gives it.
  std::string_view text(int column) const;
  // An integer value, else the value as sqlToInteger gives it.
  std::int64_t integer(int column) const;
  // The value copied out.
  SqlValue value(int column) const;
  // The column's text, or its integer, only when it holds one: none for a
  // value of another kind.
  std::optional<std::string_view> exactText(int column) const;
  std::optional<std::int64_t> exactInteger(int column) const;
  // The whole row as SqliteStatement::forEachRow hands it.
  SqlRow row() const;

 private:
  friend class SqliteStatement;
  explicit SqlCursor(SqliteStatement& statement);

  SqliteStatement& statement_;
  sqlite3_stmt* stmt_;
  // Texts made for values that are not texts, one per column.
  mutable std::vector<std::string> made_;
};

}  // namespace vellumo

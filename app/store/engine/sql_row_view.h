// SqlRowView: the row a running statement stands on, read where the engine
// keeps it: a text is a view of the engine's own buffer, valid until the
// statement steps on. For a long result whose rows each become a record
// at once, which would otherwise copy every text into a row first and
// then out of it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/engine/sql_value.h"

struct sqlite3_stmt;

namespace vellumo {

class SqliteStatement;

class SqlRowView {
 public:
  std::size_t size() const;
  // The column's text, or none when it holds a value of another kind.
  std::optional<std::string_view> text(std::size_t column) const;
  // The column's integer, or none when it holds a value of another kind.
  std::optional<std::int64_t> integer(std::size_t column) const;
  // The whole row as SqliteStatement::forEachRow hands it, for a row read
  // the general way.
  SqlRow row() const;

 private:
  friend class SqliteStatement;
  explicit SqlRowView(SqliteStatement& statement) : statement_(statement) {}

  SqliteStatement& statement_;
};

}  // namespace vellumo

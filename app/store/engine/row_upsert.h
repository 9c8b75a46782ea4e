// The insert-or-update statement of a table's rows, built from the table's
// own column list (row_fields.h), so that it can never disagree with it:
//
//   static const std::string sql = upsertSql("blocks", {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_NAME)}, "uid");
#pragma once

#include <initializer_list>
#include <string>

namespace vellumo {

// The column name of a row_fields.h entry, for a list of the columns.
#define VELLUMO_COLUMN_NAME(field, column, kind, constraint, label) column,

// "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET a =
// excluded.a, b = excluded.b"; a plain INSERT when `key` is null.
std::string upsertSql(const char* table, std::initializer_list<const char*> columns, const char* key);

}  // namespace vellumo

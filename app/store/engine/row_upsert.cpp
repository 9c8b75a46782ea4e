/*
 * Fills the column list, the placeholders and the update assignments in one pass, so the three
 * always agree in order and a caller binds its values in the order of `columns`.
 */
#include "store/engine/row_upsert.h"

namespace vellumo {

std::string upsertSql(const char* table, std::initializer_list<const char*> columns, const char* key) {
  std::string names;
  std::string marks;
  std::string updates;
  for (const char* column : columns) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
      updates += ", ";
    }
    names += column;
    marks += "?";
    updates += std::string(column) + " = excluded." + column;
  }
  std::string sql = std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")";
  if (key != nullptr) sql += std::string(" ON CONFLICT(") + key + ") DO UPDATE SET " + updates;
  return sql;
}

}  // namespace vellumo

#include "sync/apply/remote_rows.h"

#include <initializer_list>
#include <string>

#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

SqlValue remoteBound(const std::string& value) { return value; }
SqlValue remoteBound(std::int64_t value) { return value; }
template <typename T>
SqlValue remoteBound(const std::optional<T>& value) {
  return sqlValue(value);
}

// "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET a =
// excluded.a, b = excluded.b", from the table's own column list.
std::string remoteUpsertSql(const char* table, std::initializer_list<const char*> columns, const char* key) {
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

#define VELLUMO_COLUMN_NAME(field, column, kind, constraint, label) column,
#define VELLUMO_COLUMN_ARG(field, column, kind, constraint, label) remoteBound(row.field),

}  // namespace

#define VELLUMO_REMOTE_WRITE(Row, table, COLUMNS, key)                                           \
  void RemoteRows::write(SqlSession& session, const Row& row) {                                  \
    static const std::string sql = remoteUpsertSql(table, {COLUMNS(VELLUMO_COLUMN_NAME)}, key);        \
    session.execute(sql, {COLUMNS(VELLUMO_COLUMN_ARG)});                                         \
  }

VELLUMO_REMOTE_WRITE(PageRow, "pages", VELLUMO_PAGES_COLUMNS, "uid")
VELLUMO_REMOTE_WRITE(BlockRow, "blocks", VELLUMO_BLOCKS_COLUMNS, "uid")
VELLUMO_REMOTE_WRITE(PropertyRow, "properties", VELLUMO_PROPERTIES_COLUMNS, "uid")
VELLUMO_REMOTE_WRITE(PropertyOptionRow, "property_options", VELLUMO_PROPERTY_OPTIONS_COLUMNS, "uid")
VELLUMO_REMOTE_WRITE(PropertyValueRow, "property_values", VELLUMO_PROPERTY_VALUES_COLUMNS, "page_uid, property_uid")
VELLUMO_REMOTE_WRITE(RelationLinkRow, "relation_links", VELLUMO_RELATION_LINKS_COLUMNS,
                     "from_page_uid, property_uid, to_page_uid")
VELLUMO_REMOTE_WRITE(ViewRow, "views", VELLUMO_VIEWS_COLUMNS, "uid")
VELLUMO_REMOTE_WRITE(AttachmentRow, "attachments", VELLUMO_ATTACHMENTS_COLUMNS, "uid")

void RemoteRows::insert(SqlSession& session, const BlockRow& row) {
  static const std::string sql = remoteUpsertSql("blocks", {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_NAME)}, nullptr);
  session.execute(sql, {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_ARG)});
}

#undef VELLUMO_REMOTE_WRITE
#undef VELLUMO_COLUMN_ARG
#undef VELLUMO_COLUMN_NAME

}  // namespace vellumo

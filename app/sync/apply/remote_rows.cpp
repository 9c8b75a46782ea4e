/*
 * Writes remote rows by expanding a table's column-list macro twice, once into the column names of
 * the SQL text and once into the bound arguments. Both come from the same list in the same order,
 * so a value cannot land in another column. One macro instantiation defines one write overload,
 * with the table name and key columns as its parameters.
 */
#include "sync/apply/remote_rows.h"

#include <string>

#include "store/engine/row_upsert.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

SqlValue remoteBound(const std::string& value) { return value; }
SqlValue remoteBound(std::int64_t value) { return value; }
template <typename T>
SqlValue remoteBound(const std::optional<T>& value) {
  return sqlValue(value);
}

#define VELLUMO_COLUMN_ARG(field, column, kind, constraint, label) remoteBound(row.field),

}  // namespace

// The SQL text is a function-local static, built on the first call of an overload and reused
// afterwards, so nothing in it may depend on the row.
#define VELLUMO_REMOTE_WRITE(Row, table, COLUMNS, key)                                           \
  void RemoteRows::write(SqlSession& session, const Row& row) {                                  \
    static const std::string sql = upsertSql(table, {COLUMNS(VELLUMO_COLUMN_NAME)}, key);        \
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
  // The null key sets this statement apart from the BlockRow overload of write, which passes
  // "uid".
  static const std::string sql = upsertSql("blocks", {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_NAME)}, nullptr);
  session.execute(sql, {VELLUMO_BLOCKS_COLUMNS(VELLUMO_COLUMN_ARG)});
}

#undef VELLUMO_REMOTE_WRITE
#undef VELLUMO_COLUMN_ARG
#undef VELLUMO_COLUMN_NAME

}  // namespace vellumo

/*
 * Generates the bodies of `map`, `take`, `toColumns`, `toString` and `toJson` for the eleven row
 * records. VELLUMO_DEFINE_ROW hands a small per-field macro to a column list, which expands to one
 * statement per column. A column added to a list thus reaches all five methods without an edit
 * here.
 */
#include "store/engine/row_records.h"

#include "log/diagnostic_log.h"

namespace vellumo {

// Called at most once per row however many of its fields were damaged; the log entry names neither
// table nor column.
void noteUnreadableRow() { DiagnosticLog::warn("store", "unreadable_row"); }

// The per-field macros use names from the method they expand in, here `out`, `row`, `keyOf`,
// `damaged` and `hint`; renaming one there breaks them. Each takes all five entry parts, even
// those it ignores, because the lists always pass five.
#define VELLUMO_MAP_FIELD(field, column, kind, constraint, label) \
  out.field = row_codec::read<row_codec::kind>(row, keyOf(column), damaged, hint);
// Looks up the bare column name, so `take` does not serve rows whose columns carry a prefix. The
// row arrives non-const; don't count on its values afterwards.
#define VELLUMO_TAKE_FIELD(field, column, kind, constraint, label) \
  out.field = row_codec::take<row_codec::kind>(row, column, damaged, hint);
#define VELLUMO_COLUMN_FIELD(field, column, kind, constraint, label) row_codec::addIfSet(map, column, field);
#define VELLUMO_TEXT_FIELD(field, column, kind, constraint, label) \
  parts.push_back(std::string(label) + ": " + row_codec::text(field));
// Keys are column names such as "parent_uid", not field names, and ordered_json keeps them in list
// order.
#define VELLUMO_JSON_FIELD(field, column, kind, constraint, label) out[column] = row_codec::json(field);

// In `map`, `keyOf` returns the column name itself when there is no prefix; otherwise it returns a
// view into `prefixed`, which the next call overwrites, so a key must not be kept past its own
// column. `damaged` and `hint` are shared by all columns of one row. A damaged row is noted after
// the last column and still returned, never dropped. `#Name` turns the record's name into text,
// such as "PageRow".
#define VELLUMO_DEFINE_ROW(Name, COLUMNS)                                   \
  Name Name::map(const SqlRow& row, std::optional<std::string_view> prefix) { \
    Name out;                                                               \
    bool damaged = false;                                                   \
    std::size_t hint = 0;                                                   \
    std::string prefixed;                                                   \
    const auto keyOf = [&](const char* column) -> std::string_view {        \
      if (!prefix) return column;                                           \
      prefixed = row_codec::key(prefix, column);                            \
      return prefixed;                                                      \
    };                                                                      \
    COLUMNS(VELLUMO_MAP_FIELD)                                              \
    if (damaged) noteUnreadableRow();            \
    return out;                                                             \
  }                                                                         \
  Name Name::take(SqlRow& row) {                                            \
    Name out;                                                               \
    bool damaged = false;                                                   \
    std::size_t hint = 0;                                                   \
    COLUMNS(VELLUMO_TAKE_FIELD)                                             \
    if (damaged) noteUnreadableRow();                                       \
    return out;                                                             \
  }                                                                         \
  ColumnMap Name::toColumns() const {                                       \
    ColumnMap map;                                                          \
    COLUMNS(VELLUMO_COLUMN_FIELD)                                           \
    return map;                                                             \
  }                                                                         \
  std::string Name::toString() const {                                      \
    std::vector<std::string> parts;                                         \
    COLUMNS(VELLUMO_TEXT_FIELD)                                             \
    return row_codec::textForm(#Name, parts);                   \
  }                                                                         \
  nlohmann::ordered_json Name::toJson() const {                             \
    nlohmann::ordered_json out = nlohmann::ordered_json::object();          \
    COLUMNS(VELLUMO_JSON_FIELD)                                             \
    return out;                                                             \
  }

// Each record must have a member for every field of the list beside it, or its methods do not
// compile.
VELLUMO_DEFINE_ROW(PageRow, VELLUMO_PAGES_COLUMNS)
VELLUMO_DEFINE_ROW(PageVisitRow, VELLUMO_PAGE_VISITS_COLUMNS)
VELLUMO_DEFINE_ROW(BlockRow, VELLUMO_BLOCKS_COLUMNS)
VELLUMO_DEFINE_ROW(PropertyRow, VELLUMO_PROPERTIES_COLUMNS)
VELLUMO_DEFINE_ROW(PropertyOptionRow, VELLUMO_PROPERTY_OPTIONS_COLUMNS)
VELLUMO_DEFINE_ROW(PropertyValueRow, VELLUMO_PROPERTY_VALUES_COLUMNS)
VELLUMO_DEFINE_ROW(RelationLinkRow, VELLUMO_RELATION_LINKS_COLUMNS)
VELLUMO_DEFINE_ROW(ViewRow, VELLUMO_VIEWS_COLUMNS)
VELLUMO_DEFINE_ROW(LinkRow, VELLUMO_LINKS_COLUMNS)
VELLUMO_DEFINE_ROW(AttachmentRow, VELLUMO_ATTACHMENTS_COLUMNS)
VELLUMO_DEFINE_ROW(SyncTombstoneRow, VELLUMO_SYNC_TOMBSTONES_COLUMNS)

}  // namespace vellumo

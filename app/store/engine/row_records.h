// Row records: one complete row of a table, as read from the database.
//
// Immutable values; fields in declared column order (row_fields.h). Flags and
// times stay integers here; the stores turn them into their entity records.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/engine/column_map.h"
#include "store/engine/row_fields.h"
#include "store/engine/sql_value.h"

namespace vellumo {

#define VELLUMO_ROW_FIELD(field, column, kind, constraint, label) row_codec::kind field{};

// Each record offers:
// - map(row, prefix): reads the columns by name (prefix + "." + name when a
//   prefix is given); a column the row lacks throws NullValueError. A cell
//   that cannot be read (NULL in a NOT NULL column, a value of the wrong
//   kind) reads as its kind's default, and the row leaves one warning
//   ("store", "unreadable_row") in the log.
// - take(row): as map(row) without a prefix, moving the texts out of `row`
//   instead of copying them, for a row read once and then dropped.
// - toColumns(): every non-null column, in declared order.
// - toString(): "PageRow(uid: ..., parentUid: null, ...)".
// - toJson(): the column names as keys in field order, nulls included.
#define VELLUMO_DECLARE_ROW(Name, COLUMNS)                                                       \
  struct Name {                                                                                  \
    COLUMNS(VELLUMO_ROW_FIELD)                                                                   \
    static Name map(const SqlRow& row, std::optional<std::string_view> prefix = std::nullopt);   \
    static Name take(SqlRow& row);                                                               \
    ColumnMap toColumns() const;                                                                 \
    std::string toString() const;                                                                \
    nlohmann::ordered_json toJson() const;                                                       \
    bool operator==(const Name&) const = default;                                                \
  };

VELLUMO_DECLARE_ROW(PageRow, VELLUMO_PAGES_COLUMNS)
VELLUMO_DECLARE_ROW(PageVisitRow, VELLUMO_PAGE_VISITS_COLUMNS)
VELLUMO_DECLARE_ROW(BlockRow, VELLUMO_BLOCKS_COLUMNS)
VELLUMO_DECLARE_ROW(PropertyRow, VELLUMO_PROPERTIES_COLUMNS)
VELLUMO_DECLARE_ROW(PropertyOptionRow, VELLUMO_PROPERTY_OPTIONS_COLUMNS)
VELLUMO_DECLARE_ROW(PropertyValueRow, VELLUMO_PROPERTY_VALUES_COLUMNS)
VELLUMO_DECLARE_ROW(RelationLinkRow, VELLUMO_RELATION_LINKS_COLUMNS)
VELLUMO_DECLARE_ROW(ViewRow, VELLUMO_VIEWS_COLUMNS)
VELLUMO_DECLARE_ROW(LinkRow, VELLUMO_LINKS_COLUMNS)
VELLUMO_DECLARE_ROW(AttachmentRow, VELLUMO_ATTACHMENTS_COLUMNS)
VELLUMO_DECLARE_ROW(SyncTombstoneRow, VELLUMO_SYNC_TOMBSTONES_COLUMNS)

#undef VELLUMO_DECLARE_ROW
#undef VELLUMO_ROW_FIELD

// Logs the warning ("store", "unreadable_row") for a row that could not be
// read at all.
void noteUnreadableRow();

// `read(row)` for every row in order. A row whose reading throws is left
// out with one warning: one damaged row never costs a list the others.
// Rows that are not const reach `read` as they are, which may then take a
// row over and free it as soon as it is read.
template <typename Rows, typename Read>
  requires std::same_as<std::remove_cvref_t<Rows>, SqlRows>
auto readEachRow(Rows&& rows, Read read) {
  std::vector<std::decay_t<decltype(read(rows.front()))>> records;
  records.reserve(rows.size());
  for (auto& row : rows) {
    try {
      records.push_back(read(row));
    } catch (const std::exception&) {
      noteUnreadableRow();
    }
  }
  return records;
}

}  // namespace vellumo

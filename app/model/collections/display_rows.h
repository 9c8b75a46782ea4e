// DisplayRows: a view's arranged entries as the flat list of rows a table
// shows: without groups one row per entry; with groups each group's header
// row, followed by its entries unless the group is collapsed.
//
// The rows point into the entries and groups they were built from, which
// must outlive them and stay unchanged (a table keeps both together and
// rebuilds the rows whenever its result changes).
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/collections/entry_groups.h"
#include "model/collections/view_entry.h"

namespace vellumo {

struct GroupHeaderRow {
  const EntryGroup* group = nullptr;
  bool collapsed = false;

  friend bool operator==(const GroupHeaderRow&, const GroupHeaderRow&) = default;
};

struct EntryRow {
  const ViewEntry* entry = nullptr;
  const EntryGroup* group = nullptr;  // null when the view is not grouped

  // The key of the entry's group; none when the view is not grouped.
  std::optional<std::string_view> groupKey() const {
    return group ? std::optional<std::string_view>(group->key) : std::nullopt;
  }

  friend bool operator==(const EntryRow&, const EntryRow&) = default;
};

using DisplayRow = std::variant<GroupHeaderRow, EntryRow>;

struct DisplayRows {
  // `groups` none: one row per entry of `entries`; otherwise the groups'
  // rows, and `entries` is not read. Collapsed keys of a view without
  // groups change nothing.
  static std::vector<DisplayRow> build(const std::vector<ViewEntry>& entries,
                                       const std::optional<std::vector<EntryGroup>>& groups,
                                       const std::set<std::string, std::less<>>& collapsedKeys);
  // The index of the first entry row showing the entry `uid`, header rows
  // counted; none while it is not among the rows (not loaded yet, or in a
  // collapsed group).
  static std::optional<std::size_t> indexOfEntry(const std::vector<DisplayRow>& rows, std::string_view uid);
};

}  // namespace vellumo

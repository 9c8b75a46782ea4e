/*
 * Lays plain or grouped entries out as one flat list of rows. The rows hold pointers into the
 * entries and groups passed to build, so those must outlive the rows and stay where they are in
 * memory.
 */
#include "model/collections/display_rows.h"

namespace vellumo {

std::vector<DisplayRow> DisplayRows::build(const std::vector<ViewEntry>& entries,
                                           const std::optional<std::vector<EntryGroup>>& groups,
                                           const std::set<std::string, std::less<>>& collapsedKeys) {
  std::vector<DisplayRow> rows;
  if (!groups) {
    rows.reserve(entries.size());
    for (const ViewEntry& entry : entries) rows.emplace_back(EntryRow{&entry, nullptr});
    return rows;
  }
  // With groups given, entries is not read. The count includes the entries of collapsed groups, so
  // it is an upper bound.
  std::size_t count = groups->size();
  for (const EntryGroup& group : *groups) count += group.entries.size();
  rows.reserve(count);
  for (const EntryGroup& group : *groups) {
    const bool collapsed = collapsedKeys.count(group.key) != 0;
    rows.emplace_back(GroupHeaderRow{&group, collapsed});
    if (collapsed) continue;
    for (const ViewEntry& entry : group.entries) rows.emplace_back(EntryRow{&entry, &group});
  }
  return rows;
}

std::optional<std::size_t> DisplayRows::indexOfEntry(const std::vector<DisplayRow>& rows, std::string_view uid) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Entries of a collapsed group have no row, so they are not found.
    const auto* row = std::get_if<EntryRow>(&rows[i]);
    if (row && row->entry->uid == uid) return i;
  }
  return std::nullopt;
}

}  // namespace vellumo

// The page tree's statement in its plain form: one select with the parent
// filter (an OR with the top level when it is included) and SQLite's own
// ORDER BY. The tests hold PageTreeQuery's results to this one's, and the
// benchmarks run it bare as the baseline.
#pragma once

#include <string>
#include <vector>

namespace vellumo::testing {

inline std::string pageTreeReferenceSql(const std::vector<std::string>& parentUids, bool withRoots) {
  std::string filter = "p.parent_uid IS NULL";
  if (!parentUids.empty()) {
    std::string in = "p.parent_uid IN (";
    for (std::size_t i = 0; i < parentUids.size(); ++i) in += i == 0 ? "?" : ", ?";
    in += ")";
    filter = withRoots ? "(p.parent_uid IS NULL OR " + in + ")" : in;
  }
  return "SELECT p.*, EXISTS (SELECT 1 FROM pages c WHERE c.parent_uid = p.uid AND "
         "c.trashed_at IS NULL AND c.archived_at IS NULL AND c.collection_uid IS NULL AND c.is_template = 0"
         ") AS has_children, CASE WHEN p.kind = 'collection' THEN (SELECT COUNT(*) FROM pages e WHERE "
         "e.collection_uid = p.uid AND e.trashed_at IS NULL AND e.archived_at IS NULL AND e.is_template = 0) ELSE 0 "
         "END AS entry_count FROM pages p WHERE " +
         filter +
         " AND p.trashed_at IS NULL AND p.archived_at IS NULL AND p.collection_uid IS NULL AND p.is_template = 0"
         " ORDER BY p.sort_key, p.uid";
}

}  // namespace vellumo::testing

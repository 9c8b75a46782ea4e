/*
 * Finds the highest usable stored key by running the caller's query as a probe that
 * SortKey::highestValid drives, handing it one upper bound at a time.
 */
#include "store/write/stored_sort_keys.h"

#include "log/diagnostic_log.h"
#include "store/engine/sql_session.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {

std::optional<std::string> StoredSortKeys::highest(SqlSession& session, const char* sql, const SqlArgs& args) {
  return SortKey::highestValid(
      [&](const std::string& bound) -> std::optional<std::string> {
        // Copied per probe, so each run carries exactly one bound, placed last where the query
        // expects it.
        SqlArgs withBound = args;
        withBound.emplace_back(bound);
        const SqlRows rows = session.select(sql, withBound);
        if (rows.empty()) return std::nullopt;
        return rows.front().optionalText("k");
      },
      [](const std::string&) { DiagnosticLog::warn("store", "unreadable_sort_key"); });
}

}  // namespace vellumo

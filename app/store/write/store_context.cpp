/*
 * Reduces uid lists to distinct ones and hands them to the sync sink, which also supplies the
 * stamps for tombstones. tombstone writes its rows before it reports the same uids, in the same
 * session. uidsWhereIn is a separate lookup that touches no sync state.
 */
#include "store/write/store_context.h"

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "store/engine/chunked.h"
#include "store/engine/first_positions.h"
#include "store/engine/sql_session.h"
#include "store/write/sync_change_sink.h"

namespace vellumo {
namespace {

constexpr const char* kReplaceTombstone =
    "INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES (?, ?, ?, ?)";

}  // namespace

std::vector<std::string> distinctUids(const std::vector<std::string>& uids, bool dropEmpty) {
  const std::vector<std::uint32_t> first =
      firstPositions(uids.size(), [&uids](std::size_t i) { return std::string_view(uids[i]); });
  std::vector<std::string> result;
  result.reserve(uids.size());
  for (std::size_t i = 0; i < uids.size(); ++i) {
    // For a, b, a the first positions are 0, 1, 0, so the third entry is skipped and the order of
    // first appearance is kept.
    if (first[i] != i || (dropEmpty && uids[i].empty())) continue;
    result.push_back(uids[i]);
  }
  return result;
}

void StoreContext::enqueue(SqlSession& session, const std::string& entity,
                           const std::vector<std::string>& uids) const {
  const std::vector<std::string> distinct = distinctUids(uids);
  if (distinct.empty()) return;
  sink_.enqueue(session, entity, distinct);
}

void StoreContext::tombstone(SqlSession& session, const std::string& entity,
                             const std::vector<std::string>& uids) const {
  const std::vector<std::string> distinct = distinctUids(uids, true);
  if (distinct.empty()) return;
  const std::int64_t deletedAt = clock_.nowMs();
  std::vector<SqlArgs> rows;
  rows.reserve(distinct.size());
  // Each uid takes a stamp of its own, while the deletion time is shared by the batch.
  for (const std::string& uid : distinct) rows.push_back({entity, uid, sink_.nextStamp(), deletedAt});
  session.executeBatch(kReplaceTombstone, rows);
  sink_.enqueue(session, entity, distinct);
}

// Placeholders can bind values only, so table and column enter the SQL text as they are and must
// be fixed names. Values are not made distinct: one that falls into two slices returns its rows
// twice.
std::vector<std::string> StoreContext::uidsWhereIn(SqlSession& session, const char* table, const char* column,
                                                   const std::vector<std::string>& values) {
  std::vector<std::string> uids;
  for (const auto slice : chunked(values)) {
    const std::string sql = std::string("SELECT uid AS u FROM ") + table + " WHERE " + column + " IN (" +
                            placeholders(slice.size()) + ")";
    for (const SqlRow& row : session.select(sql, SqlArgs(slice.begin(), slice.end()))) uids.push_back(row.text("u"));
  }
  return uids;
}

}  // namespace vellumo

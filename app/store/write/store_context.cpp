#include "store/write/store_context.h"

#include <string_view>
#include <unordered_set>

#include "platform/clock.h"
#include "store/engine/chunked.h"
#include "store/engine/sql_session.h"
#include "store/write/sync_change_sink.h"

namespace vellumo {
namespace {

constexpr const char* kReplaceTombstone =
    "INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES (?, ?, ?, ?)";

}  // namespace

std::vector<std::string> distinctUids(const std::vector<std::string>& uids, bool dropEmpty) {
  std::vector<std::string> result;
  // Views into `uids`, which outlives the set: a batch of thousands of rows
  // copies each uid once, into the result.
  std::unordered_set<std::string_view> seen;
  seen.reserve(uids.size());
  result.reserve(uids.size());
  for (const std::string& uid : uids) {
    if (dropEmpty && uid.empty()) continue;
    if (seen.insert(uid).second) result.push_back(uid);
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
  for (const std::string& uid : distinct) rows.push_back({entity, uid, sink_.nextStamp(), deletedAt});
  session.executeBatch(kReplaceTombstone, rows);
  sink_.enqueue(session, entity, distinct);
}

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

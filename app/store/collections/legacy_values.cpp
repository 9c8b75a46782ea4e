/*
 * Counts a property's legacy values with one statement, and discards them by sorting the rows into
 * those to delete and those to keep, changing the table and then reporting both groups to sync.
 */
#include "store/collections/legacy_values.h"

#include <vector>

#include "store/collections/property_value_store.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"

namespace vellumo {
namespace {

constexpr const char* kCount =
    "SELECT COUNT(*) AS c FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL";
constexpr const char* kKept = "SELECT uid, value FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL";
constexpr const char* kDeleteOnlyLegacy =
    "DELETE FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL AND value = 'null'";
constexpr const char* kClearLegacy = "UPDATE property_values SET legacy_value = NULL WHERE property_uid = ?";
constexpr const char* kStamp = "UPDATE property_values SET hlc = ? WHERE uid = ?";

}  // namespace

std::int64_t LegacyValues::count(SqlSession& session, const std::string& propertyUid) {
  const SqlRows rows = session.select(kCount, {propertyUid});
  return rows.empty() ? 0 : rows.front().integer("c");
}

void LegacyValues::discard(SqlSession& session, const StoreContext& context, HlcSource& stamps,
                           const std::string& propertyUid) {
  // The uids are gathered before any write: afterwards the deleted rows are gone and the others no
  // longer show that they held a legacy value.
  std::vector<std::string> removed;
  std::vector<std::string> cleared;
  for (const SqlRow& row : session.select(kKept, {propertyUid})) {
    (row.text("value") == "null" ? removed : cleared).push_back(row.text("uid"));
  }
  if (removed.empty() && cleared.empty()) return;
  // The delete must run before the clear, since it finds its rows by their legacy value. The other
  // way round, rows with the value "null" would stay behind holding nothing.
  session.execute(kDeleteOnlyLegacy, {propertyUid});
  session.execute(kClearLegacy, {propertyUid});
  std::vector<SqlArgs> stampArgs;
  stampArgs.reserve(cleared.size());
  // Each kept row takes a stamp of its own.
  for (const std::string& uid : cleared) stampArgs.push_back({stamps.nextStamp(), uid});
  if (!stampArgs.empty()) session.executeBatch(kStamp, stampArgs);
  context.enqueue(session, PropertyValueStore::kEntity, cleared);
  context.tombstone(session, PropertyValueStore::kEntity, removed);
}

}  // namespace vellumo

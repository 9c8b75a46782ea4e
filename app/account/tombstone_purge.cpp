#include "account/tombstone_purge.h"

#include "store/sync/sync_store.h"

namespace vellumo {

std::vector<std::string> TombstonePurge::purgeable(SqlSession& session, SyncStore& store, const std::string& entity,
                                                   const std::vector<Tombstone>& tombstones, std::int64_t nowMs) {
  std::vector<std::string> out;
  if (tombstones.empty()) return out;
  const bool owned = store.getMeta(session, "owner_user_id") || store.getMeta(session, "user_id");
  if (!owned) {
    for (const auto& tombstone : tombstones) {
      store.removeFromOutbox(session, entity, tombstone.uid);
      out.push_back(tombstone.uid);
    }
    return out;
  }
  const auto pending = store.outboxUids(session, entity);
  const std::int64_t cutoff = nowMs - kPurgeAgeMs;
  for (const auto& tombstone : tombstones) {
    if (!pending.contains(tombstone.uid) && tombstone.deletedAtMs < cutoff) out.push_back(tombstone.uid);
  }
  return out;
}

}  // namespace vellumo

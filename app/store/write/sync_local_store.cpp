/*
 * Applies remote records through a sink that keeps reports in memory, and runs the tombstone
 * purge. Reports gather per entity under a mutex until they are taken, while touched blocks gather
 * per page until they are cleared.
 */
#include "store/write/sync_local_store.h"

#include <algorithm>
#include <utility>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/write/sync_tombstones.h"

namespace vellumo {

void ApplyingSink::enqueue(SqlSession&, const std::string& entity, const std::vector<std::string>& uids) {
  // Leaving before the map lookup keeps an empty report from creating an entry for its entity.
  if (uids.empty()) return;
  const std::lock_guard lock(mutex_);
  auto& list = recorded_[entity];
  list.insert(list.end(), uids.begin(), uids.end());
}

std::map<std::string, std::vector<std::string>> ApplyingSink::takeRecorded() {
  const std::lock_guard lock(mutex_);
  // Taking and emptying happen under one lock, so a report arriving meanwhile lands either in this
  // result or in the next.
  return std::exchange(recorded_, {});
}

SyncLocalStore::SyncLocalStore(AppDatabase& database, const Clock& clock)
    : sink_(clock), context_(database, sink_, clock) {}

void SyncLocalStore::noteChangedBlocks(const std::string& pageUid, const std::vector<std::string>& blockUids) {
  changed_[pageUid].insert(blockUids.begin(), blockUids.end());
}

void SyncLocalStore::noteRemovedBlocks(const std::string& pageUid, const std::vector<std::string>& blockUids) {
  removed_[pageUid].insert(blockUids.begin(), blockUids.end());
}

void SyncLocalStore::clearTouchedBlocks() {
  changed_.clear();
  removed_.clear();
}

std::vector<Tombstone> SyncLocalStore::tombstonesOf(SqlSession& session, const std::string& entity) {
  std::vector<Tombstone> out;
  for (const SyncTombstoneRow& row : SyncTombstones::ofEntity(session, entity)) out.push_back({row.uid, row.deletedAt});
  // The query has no ORDER BY, so the sort is what gives callers a stable uid order.
  std::sort(out.begin(), out.end(), [](const Tombstone& a, const Tombstone& b) { return a.uid < b.uid; });
  return out;
}

void SyncLocalStore::deleteTombstones(SqlSession& session, const std::string& entity,
                                      const std::vector<std::string>& uids) {
  SyncTombstones::remove(session, entity, uids);
}

QCoro::Task<int> SyncLocalStore::purgeTombstones(std::string entity, TombstoneChoice choose) const {
  // The closure owns the entity name and the choice because it runs on the database worker.
  // Reading, choosing and deleting share one transaction, so the choice is made on the rows the
  // delete then meets.
  auto purging = context_.database().transaction([entity, choose = std::move(choose)](SqlSession& s) {
    const std::vector<std::string> chosen = choose(s, tombstonesOf(s, entity));
    deleteTombstones(s, entity, chosen);
    return static_cast<int>(chosen.size());
  });
  co_return co_await std::move(purging);
}

}  // namespace vellumo

#include "store/write/sync_local_store.h"

#include <utility>

namespace vellumo {

void ApplyingSink::enqueue(SqlSession&, const std::string& entity, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  const std::lock_guard lock(mutex_);
  auto& list = recorded_[entity];
  list.insert(list.end(), uids.begin(), uids.end());
}

std::map<std::string, std::vector<std::string>> ApplyingSink::takeRecorded() {
  const std::lock_guard lock(mutex_);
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

}  // namespace vellumo

/*
 * Holds what the entity adapters share: joining the effects of two batches, reading a payload
 * completely before writing it, and a paged walk over uids for adapters without a query of their
 * own.
 */
#include "sync/apply/record_adapter.h"

#include <algorithm>

namespace vellumo {

void ApplyEffects::merge(ApplyEffects&& other) {
  dataChanged = dataChanged || other.dataChanged;
  // set::merge moves over only the uids not yet present, which leaves `other` partly emptied; it
  // must not be read afterwards.
  for (auto& [page, uids] : other.changedBlocks) changedBlocks[page].merge(uids);
  for (auto& [page, uids] : other.removedBlocks) removedBlocks[page].merge(uids);
  settings.insert(settings.end(), std::make_move_iterator(other.settings.begin()),
                  std::make_move_iterator(other.settings.end()));
  unreadable += other.unreadable;
  for (const auto& [page, at] : other.pageEdits) {
    // try_emplace leaves an existing entry alone, so the later time is chosen by hand: 100 here
    // and 80 in `other` stays 100.
    auto [mine, added] = pageEdits.try_emplace(page, at);
    if (!added) mine->second = std::max(mine->second, at);
  }
}

}  // namespace vellumo

namespace vellumo {

bool SyncRecordAdapter::applyReadable(SqlSession& session, ApplyEffects& effects, const std::string& uid,
                                      const std::string& hlc, const std::optional<Json>& payload) {
  const SyncChange change{entity(), uid, hlc, false, SyncChange::kSchemaVersion, payload};
  // A live record without a payload is damage, never a deletion.
  const std::optional<SyncRecord> record = SyncRecordReader::read(change);
  if (!record) {
    ++effects.unreadable;
    return false;
  }
  applyRead(session, effects, change, *record);
  return true;
}

std::vector<std::string> SyncRecordAdapter::uidsAfter(SqlSession& session, const std::string& after,
                                                      std::size_t limit) {
  // Loads and sorts the whole list on each call, however small `limit` is.
  std::vector<std::string> uids = allUids(session);
  std::sort(uids.begin(), uids.end());
  uids.erase(uids.begin(), std::upper_bound(uids.begin(), uids.end(), after));
  if (uids.size() > limit) uids.resize(limit);
  return uids;
}

}  // namespace vellumo

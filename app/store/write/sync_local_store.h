// SyncLocalStore: the store through which remote records are applied.
//
// It writes through a store context of its own whose sink never reaches the
// outbox, so records that came from the server are not sent back to it. Its
// stamps come from a private clock whose node is a placeholder until the
// device id is known. It also remembers which blocks applied records changed
// or removed, per page, until the sync engine takes them.
//
// It also reads and deletes the tombstones of one entity for the purge of
// old ones.
//
// Created on first use and again after a workspace swap. The touched-block
// maps are UI-thread state; the sink is safe on the database worker.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "store/engine/hlc_clock.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"

namespace vellumo {

// The applying sink: reports are recorded per entity, stamps come from the
// private clock.
class ApplyingSink final : public SyncChangeSink {
 public:
  // "abcd" and 28 zeros: the node of stamps made before the device id is known.
  static constexpr const char* kPlaceholderNode = "abcd0000000000000000000000000000";

  explicit ApplyingSink(const Clock& clock) : stamps_(clock, std::string(kPlaceholderNode)) {}
  void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) override;
  std::string nextStamp() override { return stamps_.nextStamp(); }

  // Every (entity, uids) reported so far, in report order per entity; the
  // record is empty afterwards.
  std::map<std::string, std::vector<std::string>> takeRecorded();

 private:
  HlcClock stamps_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> recorded_;
};

// A tombstone as the purge weighs it: the uid and when it was written.
struct Tombstone {
  std::string uid;
  std::int64_t deletedAtMs = 0;
};

class SyncLocalStore {
 public:
  // Borrows both, which must outlive the store.
  SyncLocalStore(AppDatabase& database, const Clock& clock);
  SyncLocalStore(const SyncLocalStore&) = delete;
  SyncLocalStore& operator=(const SyncLocalStore&) = delete;

  const StoreContext& context() const { return context_; }
  ApplyingSink& sink() { return sink_; }

  // Filled by the after-apply hook for blocks: page uid to block uids.
  void noteChangedBlocks(const std::string& pageUid, const std::vector<std::string>& blockUids);
  void noteRemovedBlocks(const std::string& pageUid, const std::vector<std::string>& blockUids);
  const std::map<std::string, std::set<std::string>>& changedBlocks() const { return changed_; }
  const std::map<std::string, std::set<std::string>>& removedBlocks() const { return removed_; }
  void clearTouchedBlocks();

  // The tombstones of `entity`, in uid order; on the database worker.
  static std::vector<Tombstone> tombstonesOf(SqlSession& session, const std::string& entity);
  // Deletes the tombstones of `entity` among `uids`, one statement per 500.
  static void deleteTombstones(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids);
  // Picks, inside the purge's transaction, which of an entity's tombstones go.
  using TombstoneChoice = std::function<std::vector<std::string>(SqlSession&, const std::vector<Tombstone>&)>;
  // One transaction on the database worker: reads the tombstones of
  // `entity`, lets `choose` pick and deletes the picked ones. Answers how
  // many went; a database failure rolls it back and reaches the caller.
  QCoro::Task<int> purgeTombstones(std::string entity, TombstoneChoice choose) const;

 private:
  ApplyingSink sink_;
  StoreContext context_;
  std::map<std::string, std::set<std::string>> changed_;
  std::map<std::string, std::set<std::string>> removed_;
};

}  // namespace vellumo

// TombstonePurge: which deletion markers of a synced entity may go, and the
// purge that deletes them.
//
// Markers of data that never belonged to an account go at once (nothing
// will ever send them), together with their outbox rows. Otherwise a
// marker stays while it waits in the outbox or is not yet older than 90
// days, so that other devices still hear of the deletion.
//
// purgeable runs on the database worker, inside the caller's unit of work;
// run is called on the UI thread.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

#include "store/write/sync_local_store.h"

namespace vellumo {

class Clock;
class SqlSession;
class SyncStore;

struct TombstonePurge {
  // 90 days.
  static constexpr std::int64_t kPurgeAgeMs = 7'776'000'000;

  // The entities whose markers the purge looks at, in the order it goes.
  static const std::vector<std::string>& entities();

  // The uids that may be deleted, in the order given.
  static std::vector<std::string> purgeable(SqlSession& session, SyncStore& store, const std::string& entity,
                                            const std::vector<Tombstone>& tombstones, std::int64_t nowMs);

  // Every entity in order, each in a transaction of its own on the
  // database worker: its markers are read, weighed by purgeable and the
  // chosen ones deleted, 500 uids a statement. A failure is recorded in the
  // diagnostic log under "sync" and ends the purge; the entities done
  // before it stay done. Never throws. Borrows all three until it ends.
  static QCoro::Task<void> run(const SyncLocalStore& local, SyncStore& store, const Clock& clock);
};

}  // namespace vellumo

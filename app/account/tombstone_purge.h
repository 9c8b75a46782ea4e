// TombstonePurge: which deletion markers of a synced entity may go.
//
// Markers of data that never belonged to an account go at once (nothing
// will ever send them), together with their outbox rows. Otherwise a
// marker stays while it waits in the outbox or is not yet older than 90
// days, so that other devices still hear of the deletion.
//
// Runs on the database worker, inside the caller's unit of work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellumo {

class SqlSession;
class SyncStore;

struct Tombstone {
  std::string uid;
  std::int64_t deletedAtMs = 0;
};

struct TombstonePurge {
  // 90 days.
  static constexpr std::int64_t kPurgeAgeMs = 7'776'000'000;

  // The uids that may be deleted, in the order given.
  static std::vector<std::string> purgeable(SqlSession& session, SyncStore& store, const std::string& entity,
                                            const std::vector<Tombstone>& tombstones, std::int64_t nowMs);
};

}  // namespace vellumo

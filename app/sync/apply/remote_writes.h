// RemoteWrites: what applying a remote record does to the tables, entity
// by entity: the row, its search and link upkeep and its tombstone.
//
// Run on the database worker inside the caller's transaction. The records
// arrive already read (SyncPayloads): every field has been checked before
// anything is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/apply/record_adapter.h"
#include "store/sync/sync_payloads.h"

namespace vellumo {

class Clock;
class SqlSession;
struct Block;

// What a conflict copy needs of the engine: a stamp for the copy, the
// outbox that sends it, and its label for the time of the local edit
// (milliseconds since the epoch, UTC).
struct ConflictCopies {
  HlcClock& stamps;
  OutboxReader& outbox;
  const std::function<std::string(std::int64_t localEditMs)>& label;
};

struct RemoteWrites {
  // Writes the row of a live record and removes its tombstone (`isNew`:
  // there is neither row nor tombstone). The block write may leave a
  // conflict copy first (only with `copies`).
  static void upsert(SqlSession& session, ApplyEffects& effects, const std::string& entity, const SyncRecord& record,
                     const nlohmann::ordered_json& payload, const ConflictCopies* copies, const Clock& clock,
                     bool isNew = false);
  // Deletes the row of `uid` (only that row: its children go in the orphan
  // cleanup) and writes the tombstone with `hlc`, also when no row existed.
  static void deleteEntity(SqlSession& session, ApplyEffects& effects, const std::string& entity,
                           const std::string& uid, const std::string& hlc, const Clock& clock);
  // The upkeep after remote block changes: search and link rows, the
  // touched blocks and the page's edit time, noted for flushPageEdits.
  static void afterBlocksApplied(SqlSession& session, ApplyEffects& effects, const std::string& pageUid,
                                 const std::vector<Block>& changed, const std::vector<std::string>& removed,
                                 std::optional<std::int64_t> editedAtMs);
  // Moves each noted page's edit time forward (never back), one statement
  // per page, and forgets the notes. Runs before the transaction commits.
  static void flushPageEdits(SqlSession& session, ApplyEffects& effects);
};

}  // namespace vellumo

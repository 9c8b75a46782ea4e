// SyncStore: every statement on the sync engine's own tables.
//
// sync_outbox holds one row per record changed on this device and not yet
// acknowledged by the server; sync_meta the engine's text values by key;
// sync_parked remote records waiting for their parents, and
// sync_parked_waits the one parent each live parked record waits for. The
// tables are not
// part of the local store's schema: the store creates them itself before its
// first statement, and again when a statement finds one missing (after a
// restore or an erase swapped the database file).
//
// Every operation runs on the database worker inside the session it is
// given, so the caller decides the transaction; none opens one of its own
// except ackBatch. The ready flag is shared by all threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/engine/hlc_clock.h"

namespace vellumo {

class AppDatabase;
class SqlSession;

// An outbox row as the push reads it.
struct OutboxEntry {
  std::string entity;
  std::string uid;
  std::optional<std::string> batchId;
  // "OutboxEntry(page:<uid> batch=null)"
  std::string toString() const;
  bool operator==(const OutboxEntry&) const = default;
};

// A remote record waiting for a parent; a null payload is a parked deletion.
struct ParkedRecord {
  std::string entity;
  std::string uid;
  std::string hlc;
  std::optional<nlohmann::ordered_json> payload;
  std::int64_t parkedAtMs = 0;
  std::string toString() const;
};

// (entity, uid) of a record; the empty key comes before every other.
struct ParkedKey {
  std::string entity;
  std::string uid;
  bool operator==(const ParkedKey&) const = default;
};

// A parked row as read, with its record unless that could not be decoded.
struct ParkedRead {
  ParkedKey key;
  std::optional<ParkedRecord> record;
};

class SyncStore {
 public:
  // Rows one nextUnsent call returns at most.
  static constexpr int kUnsentLimit = 500;

  SyncStore() = default;
  SyncStore(const SyncStore&) = delete;
  SyncStore& operator=(const SyncStore&) = delete;

  // Creates the tables unless this store has done so already.
  void ensureReady(SqlSession& session);
  // Runs the creation statements (each IF NOT EXISTS) and sets the flag.
  void ensureTables(SqlSession& session);

  // Outbox. Rows are always ordered by enqueued_at, entity, uid.
  void enqueue(SqlSession& session, const std::string& entity, const std::string& uid, std::int64_t enqueuedAtMs);
  // One upsert per uid as one batch; nothing for an empty list.
  void enqueueMany(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids,
                   std::int64_t enqueuedAtMs);
  std::vector<OutboxEntry> nextUnsent(SqlSession& session, int limit = kUnsentLimit);
  // The rows of the batch whose earliest row is oldest; empty when no row
  // is in a batch.
  std::vector<OutboxEntry> inFlightBatch(SqlSession& session);
  void markBatch(SqlSession& session, const std::string& batchId, const std::vector<OutboxEntry>& entries);
  // In one transaction: removes the batch's rows that did not change since,
  // and returns the changed ones to unsent.
  void ackBatch(SqlSession& session, const std::string& batchId);
  void releaseBatch(SqlSession& session, const std::string& batchId);
  void removeFromOutbox(SqlSession& session, const std::string& entity, const std::string& uid);
  std::set<std::string> outboxUids(SqlSession& session, const std::string& entity);
  std::int64_t outboxCount(SqlSession& session);
  void clearOutbox(SqlSession& session);

  // The clock's state in meta: its last stamp and its offset from the
  // service's time.
  static constexpr const char* kClockLast = "hlc_last";
  static constexpr const char* kClockOffset = "hlc_offset_ms";
  // Writes both inside the caller's transaction. A write that stamped
  // records saves the clock with them, so that a program killed before
  // its next save of the clock never stamps below them once it starts
  // again (a later edit would lose against the earlier one everywhere).
  void saveClock(SqlSession& session, const HlcClock::State& state);

  // Meta. A null value deletes the key.
  std::optional<std::string> getMeta(SqlSession& session, const std::string& key);
  void setMeta(SqlSession& session, const std::string& key, const std::optional<std::string>& value);
  // Deletes every key but `keep` (all of them for an empty list).
  void clearMetaExcept(SqlSession& session, const std::vector<std::string>& keep);

  // Parked records.
  void park(SqlSession& session, const ParkedRecord& record);
  // Throws when the stored payload is not a JSON object.
  std::optional<ParkedRecord> parkedRecord(SqlSession& session, const std::string& entity, const std::string& uid);
  // The live ones by parked_at, entity, uid; a row whose payload is not a
  // JSON object is left out with a warning.
  std::vector<ParkedRecord> parkedLive(SqlSession& session);
  // Up to `limit` live ones after `after` by entity, uid: the walk over
  // all of them a share at a time.
  std::vector<ParkedRead> parkedLiveAfter(SqlSession& session, const ParkedKey& after, int limit);
  // Whether any record is parked at all.
  bool hasParked(SqlSession& session);
  // Deletes the parked record and what it waits for.
  void unpark(SqlSession& session, const std::string& entity, const std::string& uid);
  // The parent a parked live record waits for (replacing the one before).
  void waitFor(SqlSession& session, const ParkedKey& parked, const ParkedKey& parent);
  // Up to `limit` records said to wait for `parent`, after `after` by
  // entity, uid; some may no longer be parked.
  std::vector<ParkedKey> waitingFor(SqlSession& session, const ParkedKey& parent, const ParkedKey& after, int limit);
  void forgetWait(SqlSession& session, const ParkedKey& parked);
  // Deletes the parked rows whose uid is not kept for their entity; the
  // number deleted.
  int pruneParked(SqlSession& session, const std::map<std::string, std::set<std::string>>& keep);
  int purgeParkedBefore(SqlSession& session, std::int64_t cutoffMs);
  void clearParked(SqlSession& session);

  // Runs `operation(session)`; when it fails because a table is missing,
  // creates the tables and runs it once more.
  template <typename F>
  auto guarded(SqlSession& session, F&& operation) -> decltype(operation(session)) {
    if (!ready_.load()) ensureTables(session);
    try {
      return operation(session);
    } catch (const std::exception& error) {
      if (!isMissingTable(error)) throw;
    }
    ready_.store(false);
    ensureTables(session);
    return operation(session);
  }

 private:
  static bool isMissingTable(const std::exception& error);

  std::atomic<bool> ready_ = false;
};

}  // namespace vellumo

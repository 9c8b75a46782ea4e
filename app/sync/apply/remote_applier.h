// RemoteApplier: decides what becomes of every record a pull or a snapshot
// delivers: applied over the local state, skipped as older, a tie won or
// kept, or parked until the records it refers to exist here.
//
// Records are compared by stamp as text. Equal stamps are the same write,
// except stamps whose device part is 32 zeros (converted from the old
// format), which fall back to the tie key (deleted, payload): a deletion
// wins, else the greater canonical JSON text of the payloads.
//
// Untrusted input never deletes and never moves the clock: a record with an
// unreadable stamp, uid or payload is logged as unreadable and skipped
// before its stamp is observed, and only "deleted": true deletes.
//
// Everything runs on the database worker. applyPage runs one page of
// records, the restamps of the ties kept locally and the parked pass in one
// transaction; the parked flag and the touched parents change only once it
// has committed, so a rolled-back page leaves no trace. The engine applies
// its pages through RemoteApplyJobs instead, which cuts each page into
// jobs of applySlice by time, so the worker is never held for long. One
// page at a time (the engine runs one cycle at a time); the accessors are
// thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sync/apply/apply_outcome.h"
#include "sync/apply/record_adapter.h"
#include "store/sync/sync_change.h"
#include "store/sync/sync_store.h"

namespace vellumo {

class Clock;
class HlcClock;
class OutboxReader;
class SqlSession;
class SyncApplier;
class SyncStore;

using TouchedRecords = std::map<std::string, std::set<std::string>>;
using RecordKey = std::pair<std::string, std::string>;  // (entity, uid)

// The state of one run of applies inside one transaction.
struct ApplyRun {
  ApplyEffects effects;
  TouchedRecords touched;
  // A live record was applied in this run.
  bool parkedDirty = false;
  // The parked pass ran, so the flag from before the run is spent.
  bool parkedFlagTaken = false;
  std::vector<RecordKey> keptTies;
  // Whether sync_parked may hold rows: read once per run, set by parking,
  // so a run over an empty table never looks records up there.
  std::optional<bool> parkedRows;
};

struct PageApplyResult {
  std::vector<ApplyOutcome> outcomes;  // one per record, in order
  int parkedApplied = 0;
  ApplyEffects effects;
};

class RemoteApplier {
 public:
  // The time a job of applySlice spends on its records before it ends its
  // transaction: a pulled page of 500 blocks fits in one job on an idle
  // machine. The commit that follows writes only those records' rows (the
  // index merges and the WAL checkpoint it would add are held back) and
  // does not wait for the disk (RelaxedCommit: the records come from the
  // service again should a power failure take the job back, since the
  // cursor commits with them), so editor saves queued behind the job wait
  // well under 100 ms, whatever the records hold and however loaded the
  // machine and its disk are.
  static constexpr std::int64_t kJobBudgetMs = 50;

  // Borrows all four, which must outlive the applier.
  RemoteApplier(SyncApplier& adapters, HlcClock& clock, SyncStore& store, const Clock& time);
  RemoteApplier(const RemoteApplier&) = delete;
  RemoteApplier& operator=(const RemoteApplier&) = delete;

  // One page of records in order (pull leaves out this device's own), the
  // restamps of its kept ties (queued in `outbox`), then the parked pass,
  // all in one transaction on `session`, which must not be inside one.
  PageApplyResult applyPage(SqlSession& session, const std::vector<SyncChange>& changes, OutboxReader& outbox);

  // One database job's share of `changes`: records from the front in
  // order until all are applied or kJobBudgetMs has passed on the clock
  // (at least one record; a clock that went back ends the job too), then
  // the restamps of its kept ties and the parked pass, in one transaction
  // on `session`, which must not be inside one. `last` runs last in that
  // transaction when the share reaches the end of `changes`. The
  // full-text merges and the WAL checkpoint are held for the job
  // (BulkWriteUpkeep); the caller runs BulkWriteUpkeep::step in jobs of
  // their own afterwards. `outcomes` has one entry per record applied; the
  // caller hands the rest to the next job. Applying a record again after a
  // failed job is harmless: what was applied is skipped as already known.
  PageApplyResult applySlice(SqlSession& session, std::span<const SyncChange> changes, OutboxReader& outbox,
                             const std::function<void(SqlSession&)>& last = {});

  // The steps of applyPage, for the snapshot and for tests; the caller owns
  // the transaction, calls finish(run) inside it and commit(run) once it
  // has committed.
  ApplyOutcome applyRecord(SqlSession& session, ApplyRun& run, const SyncChange& change);
  // Re-applies parked live records whose parents now exist, in passes until
  // one applies nothing; nothing is read unless a live record was applied
  // since the last pass (or the engine has just started).
  int applyParked(SqlSession& session, ApplyRun& run);
  // Gives each kept tie a fresh stamp, unchanged otherwise, and queues it.
  void restampKeptTies(SqlSession& session, ApplyRun& run, OutboxReader& outbox);
  // The writes a run saves for its end (the pages' edit times, the clock's
  // state); before the transaction commits.
  void finish(SqlSession& session, ApplyRun& run);
  void commit(ApplyRun& run);

  // Adds uid when `entity` is a parent entity (page, property, block).
  void touch(const std::string& entity, const std::string& uid);
  // The parents deleted by remote records since the last call.
  TouchedRecords drainTouched();
  void markParkedDirty();

 private:
  bool parentsMissing(SqlSession& session, const SyncRecordAdapter& adapter, const nlohmann::ordered_json& payload);
  ApplyOutcome applyLive(SqlSession& session, ApplyRun& run, SyncRecordAdapter& adapter, const SyncChange& change,
                         const SyncRecord& record, bool wasParked, bool isNew);
  void park(SqlSession& session, ApplyRun& run, ParkedRecord record);
  bool isParentEntity(const std::string& entity) const;

  SyncApplier& adapters_;
  HlcClock& clock_;
  SyncStore& store_;
  const Clock& time_;
  std::set<std::string> parentEntities_;
  mutable std::mutex mutex_;
  bool parkedDirty_ = false;
  TouchedRecords touched_;
};

}  // namespace vellumo

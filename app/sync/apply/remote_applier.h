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
#include <deque>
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

// A parent record that arrived, and the last of the records waiting for it
// that the parked pass has looked at.
struct ArrivedParent {
  ParkedKey parent;
  ParkedKey after;
};

// What the parked pass has still to look at: every parked record (after a
// start), and the records waiting for the parents that arrived.
struct ParkedBacklog {
  bool sweep = false;
  // Where the walk over every parked record goes on.
  ParkedKey sweepAfter;
  std::deque<ArrivedParent> parents;
  bool empty() const { return !sweep && parents.empty(); }
};

// The state of one run of applies inside one transaction.
struct ApplyRun {
  ApplyEffects effects;
  TouchedRecords touched;
  // The parent records (pages, properties, blocks) applied live in this
  // run, whose waiting records the parked pass looks at.
  std::vector<ParkedKey> arrived;
  // The parked pass's work as this run leaves it, once the pass ran.
  std::optional<ParkedBacklog> backlog;
  std::uint64_t sweepsSeen = 0;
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
  // index merges it would add are held back, and the WAL checkpoint runs
  // beside the worker, never in it) and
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
  // full-text merges are held for the job (BulkWriteUpkeep); the caller
  // runs BulkWriteUpkeep::step in jobs of their own afterwards. `outcomes`
  // has one entry per record applied; the caller hands the rest to the
  // next job. Applying a record again after a
  // failed job is harmless: what was applied is skipped as already known.
  PageApplyResult applySlice(SqlSession& session, std::span<const SyncChange> changes, OutboxReader& outbox,
                             const std::function<void(SqlSession&)>& last = {});

  // The steps of applyPage, for the snapshot and for tests; the caller owns
  // the transaction, calls finish(run) inside it and commit(run) once it
  // has committed.
  ApplyOutcome applyRecord(SqlSession& session, ApplyRun& run, const SyncChange& change);
  // Re-applies parked live records whose parents now exist: those waiting
  // for a parent applied since the last pass, then those waiting for the
  // parked records this applies, and so on; after a start, every parked
  // record once. Nothing is read when no parent arrived (and the engine
  // has not just started). The work is the records that may have been
  // freed, never all of them again: each record is looked at once per
  // parent it waited for. With `outOfTime`, asked after each record, the
  // rest is left for the next pass (hasParkedWork).
  int applyParked(SqlSession& session, ApplyRun& run, const std::function<bool()>& outOfTime = {});
  // Whether the parked pass left work for a later one.
  bool hasParkedWork() const;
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
  // The first parent of `payload` that does not exist here, if any.
  std::optional<ParkedKey> missingParent(SqlSession& session, const SyncRecordAdapter& adapter,
                                         const nlohmann::ordered_json& payload);
  // One parked record looked at again: applied (true), left waiting for
  // its next missing parent, or dropped as older than the local row.
  bool retryParked(SqlSession& session, ApplyRun& run, ParkedBacklog& work, const ParkedRecord& parked);
  // The next share of the sweep, or of the records waiting for the first
  // arrived parent, until it is done or out of time.
  void sweepSome(SqlSession& session, ApplyRun& run, ParkedBacklog& work, int& applied,
                 const std::function<bool()>& outOfTime);
  void freeWaitingSome(SqlSession& session, ApplyRun& run, ParkedBacklog& work, int& applied,
                       const std::function<bool()>& outOfTime);
  ApplyOutcome applyLive(SqlSession& session, ApplyRun& run, SyncRecordAdapter& adapter, const SyncChange& change,
                         const SyncRecord& record, bool wasParked, bool isNew);
  void park(SqlSession& session, ApplyRun& run, ParkedRecord record);
  void wait(SqlSession& session, const ParkedRecord& record, const ParkedKey& parent);
  bool isParentEntity(const std::string& entity) const;

  SyncApplier& adapters_;
  HlcClock& clock_;
  SyncStore& store_;
  const Clock& time_;
  std::set<std::string> parentEntities_;
  mutable std::mutex mutex_;
  ParkedBacklog backlog_;
  // Counts the starts (markParkedDirty), so a run that took the backlog
  // before one does not hand back a backlog without its sweep.
  std::uint64_t sweeps_ = 0;
  TouchedRecords touched_;
};

}  // namespace vellumo

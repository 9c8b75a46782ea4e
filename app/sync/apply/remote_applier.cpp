/*
 * Decides for each remote record whether it beats the local and the parked version, then writes
 * it, skips it, or parks it until its parent exists. applyPage and applySlice run a batch in one
 * transaction: records first, then restamping of ties the local side won, then retries of parked
 * records, then the page edit times and the clock. Changes to the shared backlog and touched
 * parents are gathered in an ApplyRun and reach the members through commit, after the transaction,
 * so a rollback leaves them as they were. mutex_ guards those members.
 */
#include "sync/apply/remote_applier.h"

#include <algorithm>

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "store/engine/bulk_write_upkeep.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/relaxed_commit.h"
#include "store/engine/sql_session.h"
#include "sync/apply/canonical_json.h"
#include "sync/apply/remote_record_check.h"
#include "sync/apply/remote_writes.h"
#include "sync/apply/sync_applier.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_log.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kDevicePartLength = 32;
// Parked records the parked pass reads at a time.
constexpr int kParkedPerRead = 500;

// Stamps converted from the old format carry 32 zeros as their device part.
bool hasZeroDevice(const std::string& hlc) {
  // The size check comes first because stepping 32 characters back in a shorter string would leave
  // its range.
  return hlc.size() >= kDevicePartLength &&
         std::all_of(hlc.end() - kDevicePartLength, hlc.end(), [](char c) { return c == '0'; });
}

void logUnreadable(const std::string& entity, const std::string& field) {
  DiagnosticLog::warn("sync", "payload_unreadable " + entity + "." + field);
}

// -1, 0 or 1: the remote tie key against the other side's.
int compareTieKeys(const SyncChange& remote, bool otherDeleted, const std::optional<Json>& otherPayload) {
  if (remote.deleted != otherDeleted) return remote.deleted ? 1 : -1;
  if (remote.deleted) return 0;
  const std::string mine = CanonicalJson::of(remote.payload.value_or(Json(nullptr)));
  const std::string theirs = CanonicalJson::of(otherPayload.value_or(Json(nullptr)));
  if (mine == theirs) return 0;
  return CanonicalJson::lessUtf16(mine, theirs) ? -1 : 1;
}

}  // namespace

// The set of parent entities is computed once here, so an adapter added to `adapters` later would
// not contribute its parents.
RemoteApplier::RemoteApplier(SyncApplier& adapters, HlcClock& clock, SyncStore& store, const Clock& time)
    : adapters_(adapters), clock_(clock), store_(store), time_(time) {
  for (const SyncRecordAdapter* adapter : adapters_.all()) {
    for (const SyncParent& parent : adapter->parents()) parentEntities_.insert(parent.entity);
  }
}

// Applies the whole batch without a time limit; applySlice is the variant that may stop early.
PageApplyResult RemoteApplier::applyPage(SqlSession& session, const std::vector<SyncChange>& changes,
                                         OutboxReader& outbox) {
  ApplyRun run;
  PageApplyResult result;
  session.transaction([&](SqlSession& s) {
    result.outcomes.clear();
    result.outcomes.reserve(changes.size());
    for (const SyncChange& change : changes) result.outcomes.push_back(applyRecord(s, run, change));
    restampKeptTies(s, run, outbox);
    result.parkedApplied = applyParked(s, run);
    finish(s, run);
  });
  commit(run);
  result.effects = std::move(run.effects);
  return result;
}

// Applies records until the list or the job's time runs out. `outcomes` holds one entry per record
// handled, in order, so its size tells the caller where to resume: 40 outcomes for 100 changes
// means going on at index 40.
PageApplyResult RemoteApplier::applySlice(SqlSession& session, std::span<const SyncChange> changes,
                                          OutboxReader& outbox, const std::function<void(SqlSession&)>& last) {
  ApplyRun run;
  PageApplyResult result;
  std::optional<BulkWriteUpkeep> upkeep;
  // What a job writes comes from the service again should a power failure
  // take it back: the pull's cursor commits with the page's last records,
  // and a snapshot's end (the cursor, "snapshot_pending") with its last
  // job. So the job's commit does not wait for the disk, which under a
  // loaded disk takes longer than all the rest of the job.
  const RelaxedCommit relaxed(session);
  session.transaction([&](SqlSession& s) {
    result.outcomes.clear();
    upkeep.emplace(s);
    const std::int64_t start = time_.nowMs();
    const auto outOfTime = [this, start] {
      const std::int64_t spent = time_.nowMs() - start;
      // A negative span means the wall clock was set back; it counts as time used up, since
      // otherwise the job could run far past its budget.
      return spent < 0 || spent >= kJobBudgetMs;
    };
    for (const SyncChange& change : changes) {
      result.outcomes.push_back(applyRecord(s, run, change));
      // Checked after the record, so even a job that starts late handles at least one and a
      // repeated call makes progress.
      if (outOfTime()) break;
    }
    restampKeptTies(s, run, outbox);
    result.parkedApplied = applyParked(s, run, outOfTime);
    finish(s, run);
    // `last` commits together with the final records, and only if none is left over. An empty list
    // counts as complete, so it runs then too.
    if (last && result.outcomes.size() == changes.size()) last(s);
    upkeep->endTransaction();
  });
  commit(run);
  result.effects = std::move(run.effects);
  return result;
}

// Judges one record in a fixed order: stamp, entity, record checks, payload, then the comparison
// with what is stored. An exit before the comparison writes nothing to the database.
ApplyOutcome RemoteApplier::applyRecord(SqlSession& session, ApplyRun& run, const SyncChange& change) {
  // A stamp is checked before the clock learns from it: one from far in the
  // future would otherwise drag every later local stamp along.
  if (RemoteRecordCheck::stampProblem(change.hlc, clock_.nowMs())) {
    logUnreadable(change.entity, "hlc");
    ++run.effects.unreadable;
    return ApplyOutcome::skippedUnreadable;
  }
  clock_.observe(change.hlc);
  SyncRecordAdapter* adapter = adapters_.find(change.entity);
  if (adapter == nullptr) {
    SyncLog::log("apply_unknown_entity", {{"entity", change.entity}});
    return ApplyOutcome::skippedUnknownEntity;
  }
  if (const auto problem = RemoteRecordCheck::recordProblem(change)) {
    logUnreadable(change.entity, *problem);
    ++run.effects.unreadable;
    return ApplyOutcome::skippedUnreadable;
  }
  // Every field is read before anything is compared or written, so a record
  // that cannot be written changes nothing, not even what is parked.
  std::optional<SyncRecord> record;
  if (!change.deleted) {
    record = SyncRecordReader::read(change);
    if (!record) {
      ++run.effects.unreadable;
      return ApplyOutcome::skippedUnreadable;
    }
  }

  const std::optional<LocalStamp> local = adapter->localStamp(session, change.uid);
  std::optional<ParkedRecord> parked;
  // Asked once per run, so a batch with nothing parked saves a lookup per record. park sets it to
  // true, because a later change in the batch may concern a record parked just before.
  if (!run.parkedRows) run.parkedRows = store_.hasParked(session);
  try {
    if (*run.parkedRows) parked = store_.parkedRecord(session, change.entity, change.uid);
  } catch (const std::exception&) {
    // A damaged parked row is not a version to compare with; it stays for
    // the purge of old parked records.
    DiagnosticLog::warn("sync", "parked_unreadable");
  }

  // The version to beat is the newer of local and parked. With a local stamp of 5 and a parked one
  // of 7, a change stamped 6 is skipped although it is newer than the row. On equal stamps the
  // local one stays the reference.
  std::optional<std::string> ref;
  if (local) ref = local->hlc;
  if (parked && (!ref || parked->hlc > *ref)) ref = parked->hlc;
  if (ref) {
    const int order = change.hlc.compare(*ref);
    if (order < 0) return ApplyOutcome::skippedOlder;
    if (order == 0) {
      // An equal stamp with a real device part is the same write arriving again. Zero device parts
      // do not tell devices apart, so different contents can share a stamp and have to be
      // compared.
      if (!hasZeroDevice(change.hlc)) return ApplyOutcome::skippedOlder;
      const bool tieWithLocal = local && local->hlc == *ref;
      int tie = 0;
      if (tieWithLocal) {
        const std::optional<LocalRecord> full = adapter->localRecord(session, change.uid);
        tie = compareTieKeys(change, full ? full->deleted : true, full ? full->payload : std::nullopt);
      } else {
        tie = compareTieKeys(change, !parked->payload, parked->payload);
      }
      if (tie == 0) return ApplyOutcome::skippedOlder;
      // Losing to a parked version needs no action, as that version stays parked. Losing to the
      // local one is noted, so that restampKeptTies can give the local version a stamp that wins
      // elsewhere too.
      if (tie < 0) {
        if (!tieWithLocal) return ApplyOutcome::skippedOlder;
        SyncLog::log("tie_kept_local", {{"entity", change.entity}});
        run.keptTies.emplace_back(change.entity, change.uid);
        return ApplyOutcome::tieKeptLocal;
      }
      SyncLog::log("tie_applied", {{"entity", change.entity}});
    }
  }

  // Without a local stamp there is neither row nor tombstone, which is what `isNew` promises the
  // adapter.
  if (!change.deleted) return applyLive(session, run, *adapter, change, *record, parked.has_value(), !local);
  if (local) {
    adapter->applyRemote(session, run.effects, change.uid, true, change.hlc, std::nullopt);
    if (parked) store_.unpark(session, change.entity, change.uid);
    // Remembered for OrphanCleanup, which looks for children of deleted parents after the batch.
    if (isParentEntity(change.entity)) run.touched[change.entity].insert(change.uid);
    return ApplyOutcome::applied;
  }
  // Kept with the deletion's stamp, so a later copy of the record with an
  // older or equal stamp loses against it.
  park(session, run, ParkedRecord{change.entity, change.uid, change.hlc, std::nullopt, time_.nowMs()});
  return ApplyOutcome::parked;
}

void RemoteApplier::park(SqlSession& session, ApplyRun& run, ParkedRecord record) {
  store_.park(session, record);
  run.parkedRows = true;
}

void RemoteApplier::wait(SqlSession& session, const ParkedRecord& record, const ParkedKey& parent) {
  store_.waitFor(session, ParkedKey{record.entity, record.uid}, parent);
}

// Expects a payload in `change`, which applyRecord has ensured by reading it. If a parent is
// missing, the record is parked with the parent it waits for, and an older local row stays as it
// is until then.
ApplyOutcome RemoteApplier::applyLive(SqlSession& session, ApplyRun& run, SyncRecordAdapter& adapter,
                                      const SyncChange& change, const SyncRecord& record, bool wasParked,
                                      bool isNew) {
  if (const std::optional<ParkedKey> missing = missingParent(session, adapter, *change.payload)) {
    const ParkedRecord parked{change.entity, change.uid, change.hlc, change.payload, time_.nowMs()};
    park(session, run, parked);
    wait(session, parked, *missing);
    return ApplyOutcome::parked;
  }
  adapter.applyRead(session, run.effects, change, record, isNew);
  if (wasParked) store_.unpark(session, change.entity, change.uid);
  // Records already parked may be waiting for this one; applyParked picks it up from here.
  if (isParentEntity(change.entity)) run.arrived.push_back(ParkedKey{change.entity, change.uid});
  return ApplyOutcome::applied;
}

// Returns the first parent without a live row, so a tombstoned parent counts as missing. A record
// lacking two parents waits for the first; when that one arrives, retryParked finds the second and
// makes it wait again. Fields that are absent, empty or not text are not references.
std::optional<ParkedKey> RemoteApplier::missingParent(SqlSession& session, const SyncRecordAdapter& adapter,
                                                      const Json& payload) {
  for (const SyncParent& parent : adapter.parents()) {
    SyncRecordAdapter* parentAdapter = adapters_.find(parent.entity);
    if (parentAdapter == nullptr) continue;
    const auto value = payload.find(parent.field);
    if (value == payload.end() || !value->is_string()) continue;
    const std::string& uid = value->get_ref<const std::string&>();
    if (uid.empty()) continue;
    if (!parentAdapter->exists(session, uid)) return ParkedKey{parent.entity, uid};
  }
  return std::nullopt;
}

// Works on a copy of the backlog, and the result reaches backlog_ only in commit. A pending sweep
// over all live parked records goes before the arrived parents. Each round handles at most 500
// rows, and the time check comes after the round, so every call with work makes some progress.
int RemoteApplier::applyParked(SqlSession& session, ApplyRun& run, const std::function<bool()>& outOfTime) {
  ParkedBacklog work;
  {
    const std::lock_guard lock(mutex_);
    // A run whose pass ran already goes on from where that pass left off.
    work = run.backlog ? *run.backlog : backlog_;
    // Noted together with the copy, so commit can tell whether markParkedDirty was called in the
    // meantime.
    run.sweepsSeen = sweeps_;
  }
  for (const ParkedKey& parent : run.arrived) work.parents.push_back(ArrivedParent{parent, {}});
  run.arrived.clear();
  if (work.empty()) return 0;
  int applied = 0;
  const auto timeIsUp = [&outOfTime] { return outOfTime && outOfTime(); };
  while (!work.empty()) {
    if (work.sweep) {
      sweepSome(session, run, work, applied, timeIsUp);
    } else {
      freeWaitingSome(session, run, work, applied, timeIsUp);
    }
    if (timeIsUp()) break;
  }
  run.backlog = std::move(work);
  if (applied > 0) SyncLog::log("parked_applied", {{"records", std::to_string(applied)}});
  return applied;
}

void RemoteApplier::sweepSome(SqlSession& session, ApplyRun& run, ParkedBacklog& work, int& applied,
                              const std::function<bool()>& outOfTime) {
  const std::vector<ParkedRead> rows = store_.parkedLiveAfter(session, work.sweepAfter, kParkedPerRead);
  std::size_t done = 0;
  for (const ParkedRead& row : rows) {
    // Moves on before the retry, so a record that stays parked is not read again in this sweep. If
    // its parent arrives later, the wait entry made by retryParked brings it back.
    work.sweepAfter = row.key;
    ++done;
    if (row.record && retryParked(session, run, work, *row.record)) ++applied;
    if (outOfTime()) break;
  }
  // Only a short read that was fully handled proves the end. 1200 parked records take reads of
  // 500, 500 and 200; exactly 500 take a second, empty read.
  if (done == rows.size() && rows.size() < static_cast<std::size_t>(kParkedPerRead)) {
    work.sweep = false;
    work.sweepAfter = {};
  }
}

// Retries the records waiting for the parent at the front of the queue, from where the last round
// stopped.
void RemoteApplier::freeWaitingSome(SqlSession& session, ApplyRun& run, ParkedBacklog& work, int& applied,
                                    const std::function<bool()>& outOfTime) {
  // A reference into a deque stays valid while records are added at its end.
  ArrivedParent& next = work.parents.front();
  const std::vector<ParkedKey> waiting = store_.waitingFor(session, next.parent, next.after, kParkedPerRead);
  std::size_t done = 0;
  for (const ParkedKey& key : waiting) {
    next.after = key;
    ++done;
    std::optional<ParkedRecord> parked;
    try {
      parked = store_.parkedRecord(session, key.entity, key.uid);
    } catch (const std::exception&) {
      // A damaged parked row stays for the purge of old parked records.
      DiagnosticLog::warn("sync", "parked_unreadable");
    }
    if (parked && parked->payload) {
      if (retryParked(session, run, work, *parked)) ++applied;
    } else {
      // No live version is left to retry under this key (none stored, unreadable, or a parked
      // deletion), so only the wait entry is dropped.
      store_.forgetWait(session, key);
    }
    if (outOfTime()) break;
  }
  // The parent leaves the queue once its list is used up; otherwise it stays in front and goes on
  // after the last key. Nothing may use `next` after the pop.
  if (done == waiting.size() && waiting.size() < static_cast<std::size_t>(kParkedPerRead)) work.parents.pop_front();
}

// Needs a payload in `parked`. Answers true only if the record was written; false covers both a
// record that stays parked and an outdated one that was dropped.
bool RemoteApplier::retryParked(SqlSession& session, ApplyRun& run, ParkedBacklog& work, const ParkedRecord& parked) {
  // Without its adapter the record stays parked until purged.
  SyncRecordAdapter* adapter = adapters_.find(parked.entity);
  if (adapter == nullptr) return false;
  const std::optional<LocalStamp> local = adapter->localStamp(session, parked.uid);
  // Only a strictly newer local version makes the parked one outdated. A record that won a tie by
  // content can be parked with the same stamp as the local row and must still be applied.
  if (local && local->hlc > parked.hlc) {
    store_.unpark(session, parked.entity, parked.uid);
    return false;
  }
  if (const std::optional<ParkedKey> missing = missingParent(session, *adapter, *parked.payload)) {
    wait(session, parked, *missing);
    return false;
  }
  const SyncChange change{parked.entity, parked.uid, parked.hlc, false, SyncChange::kSchemaVersion, parked.payload};
  const std::optional<SyncRecord> record = SyncRecordReader::read(change);
  // An unreadable payload leaves the record parked and the local row untouched.
  if (!record) return false;
  adapter->applyRead(session, run.effects, change, *record);
  store_.unpark(session, parked.entity, parked.uid);
  // Queued in the same backlog, so a chain is freed in one pass if time allows: a parked page lets
  // its blocks in, and each of those the blocks below it.
  if (isParentEntity(parked.entity)) work.parents.push_back(ArrivedParent{ParkedKey{parked.entity, parked.uid}, {}});
  return true;
}

bool RemoteApplier::hasParkedWork() const {
  const std::lock_guard lock(mutex_);
  return !backlog_.empty();
}

// Writes the local version back with a new stamp and queues it, so it wins on the other devices as
// well. The state is read here, not when the tie was found, so a change applied later in the batch
// is not undone.
void RemoteApplier::restampKeptTies(SqlSession& session, ApplyRun& run, OutboxReader& outbox) {
  if (run.keptTies.empty()) return;
  for (const auto& [entity, uid] : run.keptTies) {
    SyncRecordAdapter* adapter = adapters_.find(entity);
    if (adapter == nullptr) continue;
    const std::optional<LocalRecord> local = adapter->localRecord(session, uid);
    if (!local) continue;
    const std::string stamp = clock_.nextStamp();
    adapter->applyRemote(session, run.effects, uid, local->deleted, stamp,
                         local->deleted ? std::nullopt : local->payload);
    outbox.enqueue(session, entity, uid);
  }
  SyncLog::log("tie_restamped", {{"records", std::to_string(run.keptTies.size())}});
  run.keptTies.clear();
}

void RemoteApplier::finish(SqlSession& session, ApplyRun& run) {
  RemoteWrites::flushPageEdits(session, run.effects);
  // The clock learnt from the records and stamped the restamps and the
  // conflict copies: it is saved with them.
  store_.saveClock(session, clock_.state());
}

// Call only after the transaction has committed. It publishes the remaining backlog and the
// touched parents, and empties the run's lists.
void RemoteApplier::commit(ApplyRun& run) {
  const std::lock_guard lock(mutex_);
  if (run.backlog) {
    backlog_ = std::move(*run.backlog);
    run.backlog.reset();
    // markParkedDirty ran while this run held its copy, and storing the copy has just overwritten
    // that request. The sweep starts again from the beginning, as records behind the cursor may be
    // ready by now.
    if (sweeps_ != run.sweepsSeen) {
      backlog_.sweep = true;
      backlog_.sweepAfter = {};
    }
  }
  // Parents applied by a run whose parked pass did not run wait for the next.
  for (const ParkedKey& parent : run.arrived) backlog_.parents.push_back(ArrivedParent{parent, {}});
  run.arrived.clear();
  for (auto& [entity, uids] : run.touched) touched_[entity].merge(uids);
  run.touched.clear();
}

// Entities that are nobody's parent are ignored, since they leave no orphans.
void RemoteApplier::touch(const std::string& entity, const std::string& uid) {
  if (!isParentEntity(entity)) return;
  const std::lock_guard lock(mutex_);
  touched_[entity].insert(uid);
}

// Leaves the member empty; the caller now holds the only copy and has to return it through touch
// if its work fails.
TouchedRecords RemoteApplier::drainTouched() {
  const std::lock_guard lock(mutex_);
  return std::exchange(touched_, {});
}

// Asks for a retry of all live parked records, from the first key even if a sweep is under way.
// The counter lets a run in progress notice the request when it commits.
void RemoteApplier::markParkedDirty() {
  const std::lock_guard lock(mutex_);
  backlog_.sweep = true;
  backlog_.sweepAfter = {};
  ++sweeps_;
}

bool RemoteApplier::isParentEntity(const std::string& entity) const { return parentEntities_.contains(entity); }

}  // namespace vellumo

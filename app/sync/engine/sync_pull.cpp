// The first sync (every local record queued once), the pull of other
// devices' changes page by page, the full snapshot, and the steps that end
// a cycle: the orphans of remote deletions and the adoption of settings.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "account/account_errors.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/bulk_write_upkeep.h"
#include "store/engine/relaxed_commit.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "sync/apply/remote_apply_jobs.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_settings_bridge.h"
#include "store/sync/sync_engine.h"
#include "store/sync/sync_log.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

// Local uids one look-up of the snapshot's removal reads.
constexpr std::size_t kRemovalUidsPerRead = 500;
// Local uids the first sync reads and queues at a time.
constexpr std::size_t kFirstSyncUidsPerRead = 5000;

using Seen = std::map<std::string, std::set<std::string>>;

struct FirstSync {
  bool done = false;
  std::int64_t records = 0;
  std::int64_t pending = 0;
};

struct BatchResult {
  int applied = 0;
  ApplyEffects effects;
};

struct Removal {
  int removed = 0;
  ApplyEffects effects;
};

constexpr std::int64_t kGone = 410;

// Where the walk over local uids goes on: the adapter by its place in the
// order, and the last uid looked at.
struct RemovalAt {
  std::size_t adapter = 0;
  std::string after;
};

struct RemovalJob {
  Removal removal;
  std::optional<RemovalAt> next;
};

// One job's share of the walk: local records the snapshot did not hold
// and the outbox does not hold either are deleted with a fresh stamp (and
// a tombstone), until the walk ends or the job has had its time.
RemovalJob removeSome(SqlSession& session, const SyncApplier& adapters, SyncStore& store, HlcClock& clock,
                      const Clock& time, RemoteApplier& applier, const Seen& seen, const RemovalAt& at) {
  RemovalJob result;
  std::vector<std::pair<std::string, std::string>> touched;
  std::optional<BulkWriteUpkeep> upkeep;
  // Taken back by a power failure, the removals are made again: the
  // snapshot's end commits only after them.
  const RelaxedCommit relaxed(session);
  session.transaction([&](SqlSession& s) {
    result = RemovalJob{};
    touched.clear();
    upkeep.emplace(s);
    const std::int64_t start = time.nowMs();
    const auto outOfTime = [&] {
      const std::int64_t spent = time.nowMs() - start;
      return spent < 0 || spent >= RemoteApplier::kJobBudgetMs;
    };
    RemovalAt here = at;
    const std::vector<SyncRecordAdapter*>& all = adapters.all();
    bool stop = false;
    while (here.adapter < all.size() && !stop) {
      SyncRecordAdapter* adapter = all[here.adapter];
      const std::string& entity = adapter->entity();
      const auto found = seen.find(entity);
      std::optional<std::set<std::string>> queued;
      const std::vector<std::string> uids = adapter->uidsAfter(s, here.after, kRemovalUidsPerRead);
      for (const std::string& uid : uids) {
        here.after = uid;
        if (found != seen.end() && found->second.contains(uid)) continue;
        if (!queued) queued = store.outboxUids(s, entity);
        if (queued->contains(uid)) continue;
        const std::optional<LocalStamp> local = adapter->localStamp(s, uid);
        if (!local || local->deleted) continue;
        adapter->applyRemote(s, result.removal.effects, uid, true, clock.nextStamp(), std::nullopt);
        touched.emplace_back(entity, uid);
        ++result.removal.removed;
        if (outOfTime()) {
          stop = true;
          break;
        }
      }
      if (!stop && uids.size() < kRemovalUidsPerRead) {
        ++here.adapter;
        here.after.clear();
      }
      stop = stop || outOfTime();
    }
    if (here.adapter < all.size()) result.next = std::move(here);
    // Saved with the tombstones it stamped.
    store.saveClock(s, clock.state());
    upkeep->endTransaction();
  });
  for (const auto& [entity, uid] : touched) applier.touch(entity, uid);
  return result;
}

// The whole removal, then the end of the snapshot: the parked records it
// did not hold go, the cursor moves to the snapshot's.
QCoro::Task<Removal> removeUnseen(AppDatabase& database, const SyncApplier& adapters, SyncStore& store,
                                  HlcClock& clock, const Clock& time, RemoteApplier& applier, MergePace& merges,
                                  std::shared_ptr<const Seen> seen, std::int64_t newCursor) {
  Removal total;
  std::optional<RemovalAt> at = RemovalAt{};
  while (at) {
    auto logShort = database.awaitShortLog();
    co_await std::move(logShort);
    auto job = database.run([adapters = &adapters, store = &store, clock = &clock, time = &time,
                             applier = &applier, seen, from = *at](SqlSession& s) {
      return removeSome(s, *adapters, *store, *clock, *time, *applier, *seen, from);
    });
    RemovalJob done = co_await std::move(job);
    auto upkeep = RemoteApplyJobs::catchUp(database, merges);
    co_await std::move(upkeep);
    total.removed += done.removal.removed;
    total.effects.merge(std::move(done.removal.effects));
    at = std::move(done.next);
  }
  auto ending = database.run([store = &store, seen, newCursor](SqlSession& session) {
    session.transaction([&](SqlSession& s) {
      store->pruneParked(s, *seen);
      store->setMeta(s, "cursor", std::to_string(newCursor));
      store->setMeta(s, "snapshot_pending", std::nullopt);
    });
  });
  co_await std::move(ending);
  co_return total;
}

}  // namespace

QCoro::Task<void> SyncRunner::enqueueFirstSync() {
  if (parts_.settings) co_await scope_.await([&] { return parts_.settings->refreshValues(); });
  auto queueing = parts_.database.transaction(
      [store = &store_, adapters = &parts_.adapters, now = parts_.clock.nowMs()](SqlSession& s) {
        FirstSync result;
        if (store->getMeta(s, "first_sync_done") == std::optional<std::string>("1")) {
          result.done = true;
          return result;
        }
        const bool adoptionPending = store->getMeta(s, "settings_adopt") == std::optional<std::string>("1");
        // The outbox goes out by time, then entity name: one millisecond per
        // entity keeps the adapters' order, so parents travel before the
        // records that need them and the receiver parks nothing.
        std::int64_t queuedAt = now;
        for (SyncRecordAdapter* adapter : adapters->all()) {
          if (adoptionPending && adapter->entity() == SettingsRecordAdapter::kEntity) continue;
          // Read and queued a share at a time: the memory it takes stays the
          // same however many records there are.
          for (std::string after;;) {
            const std::vector<std::string> uids = adapter->uidsAfter(s, after, kFirstSyncUidsPerRead);
            store->enqueueMany(s, adapter->entity(), uids, queuedAt);
            result.records += static_cast<std::int64_t>(uids.size());
            if (uids.size() < kFirstSyncUidsPerRead) break;
            after = uids.back();
          }
          ++queuedAt;
        }
        store->setMeta(s, "first_sync_done", "1");
        result.pending = store->outboxCount(s);
        return result;
      });
  const FirstSync result = co_await scope_.await([&] { return std::move(queueing); });
  if (result.done) co_return;
  SyncLog::log("first_sync_enqueued", {{"records", std::to_string(result.records)}});
  setStatus(withPending(static_cast<int>(result.pending)));
}

QCoro::Task<int> SyncRunner::applyBatch(std::vector<SyncChange> changes, std::optional<std::int64_t> cursor,
                                        std::shared_ptr<Seen> seen) {
  if (parts_.settings) co_await scope_.await([&] { return parts_.settings->refreshValues(); });
  if (seen) {
    for (const SyncChange& change : changes) (*seen)[change.entity].insert(change.uid);
  }
  // Short jobs, so that a save queued meanwhile waits for one of them at
  // most; the cursor moves in the job that stores the batch's last record.
  std::function<void(SqlSession&)> last;
  if (cursor) {
    last = [store = &store_, value = *cursor](SqlSession& s) { store->setMeta(s, "cursor", std::to_string(value)); };
  }
  RemoteApplyJobs jobs(parts_.database, applier_, parts_.engine.outbox(), merges_);
  // The clock learns from every record; it is saved once, after the batch.
  auto batchTask = parts_.engine.withClockBatch([&]() { return jobs.apply(std::move(changes), std::move(last)); });
  const PageApplyResult result = co_await scope_.await([&] { return std::move(batchTask); });
  effectsApplied(result.effects);
  co_return static_cast<int>(std::count(result.outcomes.begin(), result.outcomes.end(), ApplyOutcome::applied));
}

void SyncRunner::effectsApplied(const ApplyEffects& effects) {
  if (parts_.settings && !effects.settings.empty()) startTask(parts_.settings->write(effects.settings));
  if (parts_.applied) parts_.applied(effects);
}

QCoro::Task<void> SyncRunner::pull() {
  bool didSnapshot = false;
  const std::optional<std::string> pending = co_await scope_.await([&] { return meta("snapshot_pending"); });
  if (snapshotRequired_ || pending == std::optional<std::string>("1")) {
    snapshotRequired_ = false;
    co_await scope_.await([&] { return applySnapshot(); });
    didSnapshot = true;
  }
  for (;;) {
    const std::int64_t since = cursor_;
    std::optional<PullPage> page;
    bool gone = false;
    try {
      page = co_await scope_.await([&] { return parts_.api.pull(SyncApi::kDataSpace, since); });
    } catch (const SyncApiException& error) {
      if (error.status() != kGone || didSnapshot) throw;
      gone = true;
    }
    if (gone) {
      SyncLog::log("resync_required", {{"since", std::to_string(since)}});
      co_await scope_.await([&] { return applySnapshot(); });
      didSnapshot = true;
      continue;
    }
    if (page->maxSchemaVersion > SyncChange::kSchemaVersion) throw SyncSchemaNewerError();
    std::vector<SyncChange> changes;
    changes.reserve(page->changes.size());
    for (const PulledChange& pulled : page->changes) {
      // This device's own changes coming back.
      if (pulled.deviceId != parts_.engine.deviceId()) changes.push_back(pulled.change);
    }
    const int applied = co_await scope_.await([&] { return applyBatch(std::move(changes), page->nextCursor, nullptr); });
    cursor_ = page->nextCursor;
    SyncLog::log("pull", {{"received", std::to_string(page->changes.size())},
                          {"applied", std::to_string(applied)},
                          {"cursor", std::to_string(cursor_)}});
    if (!page->hasMore || since >= page->nextCursor) break;
  }
}

QCoro::Task<void> SyncRunner::applySnapshot() {
  std::int64_t newCursor = cursor_;
  auto seen = std::make_shared<Seen>();
  std::optional<std::string> after;
  bool first = true;
  bool complete = false;
  for (;;) {
    const SnapshotPage page =
        co_await scope_.await([&] { return parts_.api.snapshot(SyncApi::kDataSpace, after); });
    if (page.maxSchemaVersion > SyncChange::kSchemaVersion) throw SyncSchemaNewerError();
    if (first) newCursor = page.cursor;
    co_await scope_.await([&] { return applyBatch(page.state, std::nullopt, seen); });
    if (!page.hasMore) {
      complete = true;
      break;
    }
    // A page that says more follow but gives no way on: what is missing may
    // be on pages never read, so nothing is removed for it.
    if (!page.nextAfter || page.nextAfter == after) break;
    after = page.nextAfter;
    first = false;
  }
  if (!complete) throw SnapshotCutShortError();

  // What the server no longer has is removed in short jobs, uid by uid in
  // order, so that saves keep flowing; the cursor moves in the job after
  // the last. Cut short, the walk leaves the cursor and "snapshot_pending"
  // as they were, and the snapshot that runs again finds the rest.
  auto removing = parts_.engine.withClockBatch([&]() {
    return removeUnseen(parts_.database, parts_.adapters, store_, parts_.engine.clock(), parts_.clock, applier_,
                        merges_, std::move(seen), newCursor);
  });
  const Removal removed = co_await scope_.await([&] { return std::move(removing); });
  cursor_ = newCursor;
  effectsApplied(removed.effects);
  SyncLog::log("snapshot", {{"cursor", std::to_string(cursor_)}, {"removed", std::to_string(removed.removed)}});
}

QCoro::Task<void> SyncRunner::tombstoneOrphans() {
  auto cleaning = parts_.database.run([orphans = &orphans_](SqlSession& s) { return orphans->tombstoneOrphans(s); });
  const OrphanCleanup::Result result = co_await scope_.await([&] { return std::move(cleaning); });
  effectsApplied(result.effects);
}

QCoro::Task<void> SyncRunner::adoptSettings() {
  auto* settings = dynamic_cast<SettingsRecordAdapter*>(parts_.adapters.find(SettingsRecordAdapter::kEntity));
  if (settings == nullptr) co_return;
  if (parts_.settings) co_await scope_.await([&] { return parts_.settings->refreshValues(); });
  auto adopting = parts_.database.run([settings](SqlSession& s) { return settings->adoptSettings(s); });
  co_await scope_.await([&] { return std::move(adopting); });
}

}  // namespace vellumo

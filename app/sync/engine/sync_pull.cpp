// The first sync (every local record queued once), the pull of other
// devices' changes page by page, the full snapshot, and the steps that end
// a cycle: the orphans of remote deletions and the adoption of settings.
#include <map>
#include <memory>
#include <set>

#include "account/account_errors.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_settings_bridge.h"
#include "store/sync/sync_engine.h"
#include "store/sync/sync_log.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

// The records of a snapshot page applied in one database job, so that saves
// queued behind them wait little.
constexpr std::size_t kSnapshotRecordsPerJob = 500;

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
          const std::vector<std::string> uids = adapter->allUids(s);
          store->enqueueMany(s, adapter->entity(), uids, queuedAt++);
          result.records += static_cast<std::int64_t>(uids.size());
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
  auto job = [applier = &applier_, outbox = &parts_.engine.outbox(), store = &store_, changes = std::move(changes),
              cursor](SqlSession& session) {
    ApplyRun run;
    BatchResult result;
    session.transaction([&](SqlSession& s) {
      result.applied = 0;
      for (const SyncChange& change : changes) {
        if (applier->applyRecord(s, run, change) == ApplyOutcome::applied) ++result.applied;
      }
      applier->restampKeptTies(s, run, *outbox);
      applier->applyParked(s, run);
      applier->finish(s, run);
      if (cursor) store->setMeta(s, "cursor", std::to_string(*cursor));
    });
    applier->commit(run);
    result.effects = std::move(run.effects);
    return result;
  };
  // The clock learns from every record; it is saved once, after the batch.
  auto batchTask = parts_.engine.withClockBatch([&]() { return parts_.database.run(std::move(job)); });
  BatchResult result = co_await scope_.await([&] { return std::move(batchTask); });
  effectsApplied(result.effects);
  co_return result.applied;
}

void SyncRunner::effectsApplied(const ApplyEffects& effects) {
  if (parts_.settings && !effects.settings.empty()) scope_.start(parts_.settings->write(effects.settings), "sync");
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
    for (std::size_t at = 0; at < page.state.size(); at += kSnapshotRecordsPerJob) {
      const std::size_t end = std::min(page.state.size(), at + kSnapshotRecordsPerJob);
      std::vector<SyncChange> part(page.state.begin() + static_cast<std::ptrdiff_t>(at),
                                   page.state.begin() + static_cast<std::ptrdiff_t>(end));
      co_await scope_.await([&] { return applyBatch(std::move(part), std::nullopt, seen); });
    }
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

  auto removal = [applier = &applier_, adapters = &parts_.adapters, store = &store_, clock = &parts_.engine.clock(),
                  seen, newCursor](SqlSession& session) {
    Removal result;
    std::vector<std::pair<std::string, std::string>> touched;
    session.transaction([&](SqlSession& s) {
      result = Removal{};
      touched.clear();
      for (SyncRecordAdapter* adapter : adapters->all()) {
        const std::string& entity = adapter->entity();
        const auto found = seen->find(entity);
        const std::set<std::string> queued = store->outboxUids(s, entity);
        for (const std::string& uid : adapter->allUids(s)) {
          if ((found != seen->end() && found->second.contains(uid)) || queued.contains(uid)) continue;
          const std::optional<LocalStamp> local = adapter->localStamp(s, uid);
          if (!local || local->deleted) continue;
          adapter->applyRemote(s, result.effects, uid, true, clock->nextStamp(), std::nullopt);
          touched.emplace_back(entity, uid);
          ++result.removed;
        }
      }
      store->pruneParked(s, *seen);
      store->setMeta(s, "cursor", std::to_string(newCursor));
      store->setMeta(s, "snapshot_pending", std::nullopt);
    });
    for (const auto& [entity, uid] : touched) applier->touch(entity, uid);
    return result;
  };
  auto batchTask = parts_.engine.withClockBatch([&]() { return parts_.database.run(std::move(removal)); });
  const Removal removed = co_await scope_.await([&] { return std::move(batchTask); });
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

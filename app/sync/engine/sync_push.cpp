// The push of the outbox: batches built from the current local state, sent
// with a random id, acknowledged when they arrived; the service's answers
// to a clock ahead of its own, a conflicting batch, a refused record and a
// restarted sequence.
#include <optional>

#include "account/account_errors.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/new_id.h"
#include "store/engine/sql_session.h"
#include "sync/apply/sync_applier.h"
#include "sync/engine/sync_runner.h"
#include "store/sync/sync_engine.h"
#include "store/sync/sync_log.h"
#include "sync/wire/sync_api.h"

namespace vellumo {

using Rejected = std::vector<std::pair<OutboxEntry, std::string>>;

// One reading of the outbox. entries and changes run in parallel, so an index in the service's
// answer finds its row in entries; rows dropped while reading are in rejected alone and shift no
// index.
struct SyncRunner::PushBatch {
  std::string id;
  // Set when the rows already carried a batch id: they were marked earlier and neither
  // acknowledged nor released since.
  bool inFlight = false;
  bool read = false;  // the outbox had rows
  std::vector<OutboxEntry> entries;
  std::vector<SyncChange> changes;
  Rejected rejected;
};

namespace {

// Every path of the push that takes rows out of the outbox does so inside a transaction, so a row
// and its batch mark change together.
struct Acknowledged {
  Rejected rejected;
  std::int64_t pending = 0;
};

// The change a row stands for, from what this database holds now;
// `stamped` is set when it took a new stamp from the clock.
std::optional<SyncChange> buildChange(SqlSession& s, SyncApplier& adapters, HlcClock& clock,
                                      const OutboxEntry& entry, bool& stamped) {
  // Without an adapter for the entity there is no state to send; the empty answer makes readBatch
  // drop the row.
  SyncRecordAdapter* adapter = adapters.find(entry.entity);
  if (adapter == nullptr) return std::nullopt;
  SyncChange change;
  change.entity = entry.entity;
  change.uid = entry.uid;
  const std::optional<LocalRecord> local = adapter->localRecord(s, entry.uid);
  if (!local) {
    // Queued for a record that is gone without a tombstone: a deletion.
    change.hlc = clock.nextStamp();
    change.deleted = true;
    stamped = true;
    return change;
  }
  change.hlc = local->hlc;
  change.deleted = local->deleted;
  // A deletion travels without a payload and so counts as 0 bytes in the batch's size.
  if (!local->deleted) change.payload = local->payload;
  return change;
}

// Must run in a transaction: dropping rows, marking the batch and saving the clock belong
// together. An empty outbox gives read as false; rows that were all dropped give read as true with
// no changes, which tells push to read again.
SyncRunner::PushBatch readBatch(SqlSession& s, SyncStore& store, OutboxReader& outbox, SyncApplier& adapters,
                                HlcClock& clock, std::size_t maxRecords, std::size_t maxBytes,
                                std::size_t recordBytes) {
  SyncRunner::PushBatch batch;
  auto [batchId, rows] = outbox.next(s);
  if (rows.empty()) return batch;
  batch.read = true;
  batch.inFlight = batchId.has_value();
  // A batch marked before keeps its id when sent again; only unmarked rows get a fresh one.
  batch.id = batchId ? *batchId : newId();
  std::size_t total = 0;
  bool stamped = false;
  for (const OutboxEntry& row : rows) {
    std::optional<SyncChange> change = buildChange(s, adapters, clock, row, stamped);
    if (!change) {
      // Taken out in the same transaction, or the next reading would meet the row again and push
      // would never finish.
      store.removeFromOutbox(s, row.entity, row.uid);
      batch.rejected.emplace_back(row, "entity_unknown");
      continue;
    }
    const std::size_t size = change->payload ? change->payload->dump().size() : 0;
    if (size > recordBytes) {
      store.removeFromOutbox(s, row.entity, row.uid);
      batch.rejected.emplace_back(row, "payload_too_large");
      continue;
    }
    total += size;
    // Ends a fresh batch before the row that would overfill it. With maxBytes 100 and payloads of
    // 60, 30 and 20, the total reaches 110 at the third, which stays for the next batch. The first
    // change goes in whatever its size up to recordBytes. A batch in flight is not cut, as its
    // rows are already tied to its id.
    if (!batch.inFlight && !batch.changes.empty() && (batch.changes.size() >= maxRecords || total > maxBytes)) break;
    batch.changes.push_back(std::move(*change));
    batch.entries.push_back(row);
  }
  if (batch.changes.empty()) {
    // Nothing is left to send under this id, so its mark is lifted; a fresh batch was never
    // marked.
    if (batch.inFlight) store.releaseBatch(s, batch.id);
  } else if (!batch.inFlight) {
    // Marked before anything is sent: if the reply is lost, the rows are still known under the id
    // they went out with.
    store.markBatch(s, batch.id, batch.entries);
  }
  // The deletions' stamps go out: the clock that gave them is kept with them.
  if (stamped) store.saveClock(s, clock.state());
  return batch;
}

}  // namespace

// Logs each refusal, but cycleError_ keeps the last: of two, the second's reason is shown. With
// none, the status stays untouched.
void SyncRunner::noteRejected(const Rejected& rejected) {
  for (const auto& [entry, reason] : rejected) {
    SyncLog::log("record_rejected", {{"entity", entry.entity}, {"message", reason}});
    cycleError_ = SyncError{"record_rejected", reason, std::nullopt};
  }
  if (rejected.empty()) return;
  SyncStatus next = status_;
  next.error = cycleError_;
  setStatus(next);
}

// Sends batch after batch until a reading finds the outbox empty. The answer is true once a batch
// conflicted or its numbers did not follow directly on the cursor; from then on this run leaves
// the cursor alone, and a later pull reads from there, skipping this device's own changes.
QCoro::Task<bool> SyncRunner::push() {
  bool echo = false;
  // Both counters span the whole run and are not reset for each batch, which bounds the repeats.
  int clockRetries = 0;
  int conflicts = 0;
  SyncStore* store = &store_;
  OutboxReader* outbox = &parts_.engine.outbox();
  SyncApplier* adapters = &parts_.adapters;
  HlcClock* clock = &parts_.engine.clock();
  for (;;) {
    auto reading = parts_.database.transaction([store, outbox, adapters, clock](SqlSession& s) {
      return readBatch(s, *store, *outbox, *adapters, *clock, kBatchRecords, kBatchBytes, kRecordBytes);
    });
    const PushBatch batch = co_await scope_.await([&] { return std::move(reading); });
    noteRejected(batch.rejected);
    if (!batch.read) co_return echo;
    if (batch.changes.empty()) continue;

    std::optional<PushReply> reply;
    // The refusal is copied out of the handler because C++ allows no co_await inside a catch
    // block, and the answers below need to await.
    std::optional<SyncApiException> refused;
    try {
      reply = co_await scope_.await(
          [&] { return parts_.api.push(SyncApi::kDataSpace, PushRequest{batch.id, cursor_, batch.changes}); });
    } catch (const SyncApiException& error) {
      refused = error;
    }
    if (refused) {
      const int status = refused->status();
      const std::string& message = refused->message();
      const nlohmann::json& details = refused->details();
      if (status == 400 && message == "hlc_in_future" && clockRetries < kClockRetries) {
        std::optional<std::int64_t> serverTime;
        if (details.contains("server_time") && details["server_time"].is_number_integer()) {
          serverTime = details["server_time"].get<std::int64_t>();
        }
        // The clock is corrected before restamping, since the new stamps are drawn from it. The
        // batch is not released, so the same rows keep their id.
        parts_.engine.clock().adjustToServer(serverTime);
        co_await scope_.await([&] { return restampRecords(batch.entries); });
        SyncLog::log("hlc_adjusted", {{"offset_ms", std::to_string(parts_.engine.clock().state().offsetMs)},
                                      {"records", std::to_string(batch.entries.size())}});
        ++clockRetries;
        continue;
      }
      if (status == 409 && conflicts < kBatchConflicts) {
        // Releasing lets the next reading gather these rows under a new id. Once the conflicts are
        // used up, a 409 falls through to the throw.
        auto releasing =
            parts_.database.run([store, id = batch.id](SqlSession& s) { store->releaseBatch(s, id); });
        co_await scope_.await([&] { return std::move(releasing); });
        SyncLog::log("batch_conflict", {{"records", std::to_string(batch.entries.size())}});
        echo = true;
        ++conflicts;
        continue;
      }
      // An index counts only if it points into this batch: with three entries 0 to 2 pass, while
      // -1 or 3 leads to the throw. A clock refusal whose retries are used up can also end here if
      // it names a record.
      const bool indexed = (status == 400 || status == 413) && details.contains("index") &&
                           details["index"].is_number_integer() && details["index"].get<std::int64_t>() >= 0 &&
                           details["index"].get<std::int64_t>() < static_cast<std::int64_t>(batch.entries.size());
      if (indexed) {
        const OutboxEntry entry = batch.entries[details["index"].get<std::size_t>()];
        auto dropping = parts_.database.transaction([store, id = batch.id, entry](SqlSession& s) {
          // The batch without the refused row is a different one, so the rest is released to go
          // out under a new id.
          store->releaseBatch(s, id);
          store->removeFromOutbox(s, entry.entity, entry.uid);
        });
        co_await scope_.await([&] { return std::move(dropping); });
        noteRejected({{entry, message}});
        continue;
      }
      // The rows stay in the outbox with their mark, for a later run.
      throw *refused;
    }

    Rejected rejected;
    for (const std::int64_t index : reply->rejected) {
      if (index >= 0 && index < static_cast<std::int64_t>(batch.entries.size())) {
        rejected.emplace_back(batch.entries[static_cast<std::size_t>(index)], "rejected");
      }
    }
    // New records must be numbered above the cursor: at cursor 40, a first number of 3 means the
    // sequence began again, and the next pull takes a snapshot. A replayed reply may rightly carry
    // old numbers and is left out.
    const bool restarted = !reply->replayed && reply->firstSeq <= cursor_;
    if (restarted) {
      snapshotRequired_ = true;
      SyncLog::log("box_restarted", {{"first_seq", std::to_string(reply->firstSeq)},
                                     {"cursor", std::to_string(cursor_)}});
    }
    std::optional<std::int64_t> newCursor;
    // At cursor 40, a batch numbered 41 to 45 moves it to 45. If it starts at 44, then 41 to 43
    // are not from this batch, and skipping ahead would lose them, so the cursor stays.
    if (!echo && reply->firstSeq == cursor_ + 1) {
      newCursor = reply->acceptedUntilSeq;
    } else {
      echo = true;
    }
    // The rows leave the outbox and the stored cursor moves in one transaction, so a crash cannot
    // keep one without the other.
    auto acknowledging = parts_.database.transaction([store, id = batch.id, rejected, newCursor](SqlSession& s) {
      for (const auto& [entry, reason] : rejected) store->removeFromOutbox(s, entry.entity, entry.uid);
      store->ackBatch(s, id);
      if (newCursor) store->setMeta(s, "cursor", std::to_string(*newCursor));
      return store->outboxCount(s);
    });
    const std::int64_t pending = co_await scope_.await([&] { return std::move(acknowledging); });
    noteRejected(rejected);
    // Follows the stored cursor only after that transaction succeeded; if it throws, both keep the
    // old value.
    if (newCursor) cursor_ = *newCursor;
    SyncLog::log("push", {{"records", std::to_string(batch.changes.size())},
                          {"seq", std::to_string(reply->acceptedUntilSeq)},
                          {"replayed", reply->replayed ? "true" : "false"},
                          {"echo_free", echo ? "false" : "true"}});
    setStatus(withPending(static_cast<int>(pending)));
    // Checked after the acknowledgement, so that the accepted batch is not sent again because of
    // it.
    if (reply->maxSchemaVersion > SyncChange::kSchemaVersion) throw SyncSchemaNewerError();
  }
}

// Writes each record's own content back through its adapter under a new stamp, so that buildChange
// picks up the corrected stamp at the next reading.
QCoro::Task<void> SyncRunner::restampRecords(std::vector<OutboxEntry> entries) {
  auto restamping = parts_.database.transaction(
      [adapters = &parts_.adapters, store = &store_, clock = &parts_.engine.clock(), entries](SqlSession& s) {
        ApplyEffects effects;
        for (const OutboxEntry& entry : entries) {
          SyncRecordAdapter* adapter = adapters->find(entry.entity);
          if (adapter == nullptr) continue;
          const std::optional<LocalRecord> local = adapter->localRecord(s, entry.uid);
          // A record that is gone has no stamp to replace; buildChange gives its deletion a new
          // one at each reading.
          if (!local) continue;
          const std::optional<SyncRecordAdapter::Json> payload =
              local->deleted ? std::nullopt : local->payload;
          adapter->applyRemote(s, effects, entry.uid, local->deleted, clock->nextStamp(), payload);
        }
        // Saved with the stamps it gave: a crash cannot leave rows stamped
        // ahead of the clock it starts again from.
        store->saveClock(s, clock->state());
      });
  co_await scope_.await([&] { return std::move(restamping); });
}

}  // namespace vellumo

/*
 * Keeps the local state of sync in SQL tables: an outbox of records to send, key and value
 * metadata, and records parked until a parent arrives. An outbox entry goes from enqueue through
 * nextUnsent to markBatch; ackBatch then deletes it, or makes it unsent again if it was enqueued
 * meanwhile, and releaseBatch makes a whole batch unsent. The parent a parked record waits for is
 * held in a table of its own, written by waitFor and searched by waitingFor. ensureTables creates
 * the schema, and ready_ remembers that it did.
 */
#include "store/sync/sync_store.h"

#include <charconv>

#include "log/diagnostic_log.h"
#include "store/engine/sql_session.h"
#include "store/engine/store_json.h"

namespace vellumo {
namespace {

// Each statement has IF NOT EXISTS, so the list can run again on a complete or half-made schema.
// An index must come after its table. A NULL batch_id means an entry is unsent, and a NULL payload
// means the parked record is a deletion.
constexpr const char* kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS sync_outbox (entity TEXT NOT NULL, uid TEXT NOT NULL, enqueued_at INTEGER NOT NULL, "
    "batch_id TEXT NULL, changed_after_send INTEGER NOT NULL DEFAULT 0 CHECK (changed_after_send IN (0, 1)), "
    "PRIMARY KEY (entity, uid))",
    "CREATE TABLE IF NOT EXISTS sync_meta (key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (key))",
    "CREATE TABLE IF NOT EXISTS sync_parked (entity TEXT NOT NULL, uid TEXT NOT NULL, hlc TEXT NOT NULL, "
    "payload TEXT NULL, parked_at INTEGER NOT NULL, PRIMARY KEY (entity, uid))",
    // The primary key is (entity, uid), so without this index every read of
    // the next unsent rows sorts the whole outbox: a first push of a large
    // workspace would be quadratic. It orders exactly as the reads do.
    "CREATE INDEX IF NOT EXISTS sync_outbox_unsent ON sync_outbox (batch_id, enqueued_at, entity, uid)",
    // The parent each parked live record waits for, so that a parent's
    // arrival finds the records it may free without reading every parked
    // row. A row whose parked record is gone is harmless: readers skip it.
    "CREATE TABLE IF NOT EXISTS sync_parked_waits (entity TEXT NOT NULL, uid TEXT NOT NULL, "
    "parent_entity TEXT NOT NULL, parent_uid TEXT NOT NULL, PRIMARY KEY (entity, uid)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS sync_parked_waits_parent ON sync_parked_waits (parent_entity, parent_uid, entity, uid)",
};

// Keeps one row per record. Enqueuing it again moves its time but leaves batch_id alone, and sets
// changed_after_send if the row is in a batch. For example, block b1 sent in batch A and then
// edited stays in A with the flag at 1, so the ack of A does not delete it; an unsent row keeps 0.
constexpr const char* kEnqueue =
    "INSERT INTO sync_outbox (entity, uid, enqueued_at, batch_id, changed_after_send) VALUES (?, ?, ?, NULL, 0) "
    "ON CONFLICT (entity, uid) DO UPDATE SET enqueued_at = excluded.enqueued_at, "
    "changed_after_send = CASE WHEN sync_outbox.batch_id IS NULL THEN 0 ELSE 1 END";
constexpr const char* kNextUnsent =
    "SELECT entity, uid, enqueued_at, batch_id FROM sync_outbox WHERE batch_id IS NULL "
    "ORDER BY enqueued_at, entity, uid LIMIT ?";
// If several batches are in flight, the one holding the oldest entry is chosen.
constexpr const char* kFirstBatchId =
    "SELECT batch_id FROM sync_outbox WHERE batch_id IS NOT NULL ORDER BY enqueued_at, entity, uid LIMIT 1";
constexpr const char* kBatchRows =
    "SELECT entity, uid, enqueued_at, batch_id FROM sync_outbox WHERE batch_id = ? ORDER BY enqueued_at, entity, uid";
// Starts the flag at 0, so only an enqueue after this point raises it. As an UPDATE, it does not
// bring back an entry removed in the meantime.
constexpr const char* kMarkBatch =
    "UPDATE sync_outbox SET batch_id = ?, changed_after_send = 0 WHERE entity = ? AND uid = ?";
// Entries enqueued again while in flight carry the flag 1 and are left for kReleaseBatch.
constexpr const char* kAckUnchanged = "DELETE FROM sync_outbox WHERE batch_id = ? AND changed_after_send = 0";
// enqueued_at is not touched, so the entries keep their place in the sending order.
constexpr const char* kReleaseBatch = "UPDATE sync_outbox SET batch_id = NULL, changed_after_send = 0 WHERE batch_id = ?";
constexpr const char* kRemove = "DELETE FROM sync_outbox WHERE entity = ? AND uid = ?";
constexpr const char* kOutboxUids = "SELECT uid FROM sync_outbox WHERE entity = ?";
constexpr const char* kOutboxCount = "SELECT count(*) AS n FROM sync_outbox";
constexpr const char* kClearOutbox = "DELETE FROM sync_outbox";

constexpr const char* kGetMeta = "SELECT value FROM sync_meta WHERE key = ?";
constexpr const char* kSetMeta =
    "INSERT INTO sync_meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteMeta = "DELETE FROM sync_meta WHERE key = ?";
constexpr const char* kClearMeta = "DELETE FROM sync_meta";

// Replaces the parked version without comparing stamps; whether the new one should win is for the
// caller to decide first.
constexpr const char* kPark =
    "INSERT INTO sync_parked (entity, uid, hlc, payload, parked_at) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (entity, uid) DO UPDATE SET hlc = excluded.hlc, payload = excluded.payload, "
    "parked_at = excluded.parked_at";
constexpr const char* kParkedRecord =
    "SELECT entity, uid, hlc, payload, parked_at FROM sync_parked WHERE entity = ? AND uid = ?";
constexpr const char* kParkedLive =
    "SELECT entity, uid, hlc, payload, parked_at FROM sync_parked WHERE payload IS NOT NULL "
    "ORDER BY parked_at, entity, uid";
// Pages by key and not by offset, so rows removed between two pages do not shift the next one. The
// pair compares entity first: after (page, p2) come (page, p3) and then (property, a1).
constexpr const char* kParkedLiveAfter =
    "SELECT entity, uid, hlc, payload, parked_at FROM sync_parked WHERE payload IS NOT NULL AND (entity, uid) > (?, ?) "
    "ORDER BY entity, uid LIMIT ?";
// A record waits for one parent at a time; a second wait replaces the first.
constexpr const char* kWaitFor =
    "INSERT INTO sync_parked_waits (entity, uid, parent_entity, parent_uid) VALUES (?, ?, ?, ?) "
    "ON CONFLICT (entity, uid) DO UPDATE SET parent_entity = excluded.parent_entity, parent_uid = excluded.parent_uid";
constexpr const char* kWaitingFor =
    "SELECT entity, uid FROM sync_parked_waits WHERE parent_entity = ? AND parent_uid = ? AND (entity, uid) > (?, ?) "
    "ORDER BY entity, uid LIMIT ?";
constexpr const char* kForgetWait = "DELETE FROM sync_parked_waits WHERE entity = ? AND uid = ?";
constexpr const char* kClearWaits = "DELETE FROM sync_parked_waits";
constexpr const char* kAnyParked = "SELECT EXISTS (SELECT 1 FROM sync_parked) AS x";
constexpr const char* kUnpark = "DELETE FROM sync_parked WHERE entity = ? AND uid = ?";
constexpr const char* kParkedKeys = "SELECT entity, uid FROM sync_parked";
constexpr const char* kCountParkedBefore = "SELECT count(*) AS n FROM sync_parked WHERE parked_at < ?";
constexpr const char* kPurgeParkedBefore = "DELETE FROM sync_parked WHERE parked_at < ?";
constexpr const char* kClearParked = "DELETE FROM sync_parked";

std::vector<OutboxEntry> entriesOf(const SqlRows& rows) {
  std::vector<OutboxEntry> entries;
  entries.reserve(rows.size());
  for (const SqlRow& row : rows) entries.push_back({row.text("entity"), row.text("uid"), row.optionalText("batch_id")});
  return entries;
}

// A NULL payload gives a record without one, which stands for a deletion. Any other text must
// decode to an object, or this throws. parkedRecord lets the exception out, while the two listing
// methods catch it row by row.
ParkedRecord parkedOf(const SqlRow& row) {
  ParkedRecord record{row.text("entity"), row.text("uid"), row.text("hlc"), std::nullopt, row.integer("parked_at")};
  if (const auto payload = row.optionalText("payload")) {
    nlohmann::ordered_json decoded = Json::decodeText(*payload);
    if (!decoded.is_object()) throw std::runtime_error("parked payload is not an object");
    record.payload = std::move(decoded);
  }
  return record;
}

}  // namespace

std::string OutboxEntry::toString() const {
  return "OutboxEntry(" + entity + ":" + uid + " batch=" + batchId.value_or("null") + ")";
}

// A record with a payload prints as "vivo", a deletion as "lápide".
std::string ParkedRecord::toString() const {
  return "ParkedRecord(" + entity + ":" + uid + " " + (payload ? "vivo" : "lápide") + ")";
}

// Two callers may both find ready_ false and both create the tables; the statements allow that.
void SyncStore::ensureReady(SqlSession& session) {
  if (!ready_.load()) ensureTables(session);
}

void SyncStore::ensureTables(SqlSession& session) {
  for (const char* statement : kCreateTables) session.execute(statement);
  // Set last, so a statement that fails leaves it false and the next ensureReady tries again.
  ready_.store(true);
}

// Recognises SQLite's message by its wording, as in "no such table: sync_meta". The exception's
// type plays no part.
bool SyncStore::isMissingTable(const std::exception& error) {
  return std::string_view(error.what()).find("no such table") != std::string_view::npos;
}

void SyncStore::enqueue(SqlSession& session, const std::string& entity, const std::string& uid,
                        std::int64_t enqueuedAtMs) {
  guarded(session, [&](SqlSession& s) { s.execute(kEnqueue, {entity, uid, enqueuedAtMs}); });
}

// Same effect per record as enqueue. All rows share one time, so nextUnsent gives them back in uid
// order. An empty list returns before the session is used.
void SyncStore::enqueueMany(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids,
                            std::int64_t enqueuedAtMs) {
  if (uids.empty()) return;
  std::vector<SqlArgs> rows;
  rows.reserve(uids.size());
  for (const std::string& uid : uids) rows.push_back({entity, uid, enqueuedAtMs});
  guarded(session, [&](SqlSession& s) { s.executeBatch(kEnqueue, rows); });
}

// Only reads: the same entries come back on the next call until markBatch gives them a batch id,
// so mark one page before asking for another.
std::vector<OutboxEntry> SyncStore::nextUnsent(SqlSession& session, int limit) {
  return guarded(session, [&](SqlSession& s) { return entriesOf(s.select(kNextUnsent, {std::int64_t{limit}})); });
}

std::vector<OutboxEntry> SyncStore::inFlightBatch(SqlSession& session) {
  return guarded(session, [&](SqlSession& s) -> std::vector<OutboxEntry> {
    // The first query only finds the batch id; the second reads that batch whole, entries enqueued
    // again since included. An empty result means nothing is in flight.
    const SqlRows first = s.select(kFirstBatchId);
    if (first.empty()) return {};
    return entriesOf(s.select(kBatchRows, {first.front().text("batch_id")}));
  });
}

// What is sent for these entries must include every change enqueued before this call, because the
// flag starts at 0 here and the ack then deletes the entry.
void SyncStore::markBatch(SqlSession& session, const std::string& batchId, const std::vector<OutboxEntry>& entries) {
  if (entries.empty()) return;
  std::vector<SqlArgs> rows;
  rows.reserve(entries.size());
  for (const OutboxEntry& entry : entries) rows.push_back({batchId, entry.entity, entry.uid});
  guarded(session, [&](SqlSession& s) { s.executeBatch(kMarkBatch, rows); });
}

void SyncStore::ackBatch(SqlSession& session, const std::string& batchId) {
  guarded(session, [&](SqlSession& s) {
    s.transaction([&](SqlSession& t) {
      // The delete must come first: the release clears batch_id, after which no row would match
      // and records already accepted would be sent again. The transaction applies both or neither.
      // With b1 unchanged and b2 edited in flight, b1 is deleted and b2 becomes unsent.
      t.execute(kAckUnchanged, {batchId});
      t.execute(kReleaseBatch, {batchId});
    });
  });
}

// Deletes nothing, unlike ackBatch: nextUnsent offers the whole batch again.
void SyncStore::releaseBatch(SqlSession& session, const std::string& batchId) {
  guarded(session, [&](SqlSession& s) { s.execute(kReleaseBatch, {batchId}); });
}

// Works on an entry in flight too; a later ack of its batch simply finds no row for it.
void SyncStore::removeFromOutbox(SqlSession& session, const std::string& entity, const std::string& uid) {
  guarded(session, [&](SqlSession& s) { s.execute(kRemove, {entity, uid}); });
}

// Includes entries in flight as well as unsent ones, as outboxCount does.
std::set<std::string> SyncStore::outboxUids(SqlSession& session, const std::string& entity) {
  return guarded(session, [&](SqlSession& s) {
    std::set<std::string> uids;
    for (const SqlRow& row : s.select(kOutboxUids, {entity})) uids.insert(row.text("uid"));
    return uids;
  });
}

std::int64_t SyncStore::outboxCount(SqlSession& session) {
  // count(*) gives one row even for an empty table, so at(0) is there.
  return guarded(session, [&](SqlSession& s) { return s.select(kOutboxCount).at(0).integer("n"); });
}

void SyncStore::clearOutbox(SqlSession& session) {
  guarded(session, [&](SqlSession& s) { s.execute(kClearOutbox); });
}

std::optional<std::string> SyncStore::getMeta(SqlSession& session, const std::string& key) {
  return guarded(session, [&](SqlSession& s) -> std::optional<std::string> {
    const SqlRows rows = s.select(kGetMeta, {key});
    if (rows.empty()) return std::nullopt;
    return rows.front().text("value");
  });
}

// Stores the last time in decimal and the counter in hex, joined by a dash: a time of 1000 and a
// counter of 26 give "1000-1a". to_chars writes no terminating zero, so the text is cut at end.
void SyncStore::saveClock(SqlSession& session, const HlcClock::State& state) {
  char counter[16];
  const auto [end, error] = std::to_chars(counter, counter + sizeof counter, state.counter, 16);
  (void)error;
  setMeta(session, kClockLast, std::to_string(state.lastWallMs) + "-" + std::string(counter, end));
  setMeta(session, kClockOffset, std::to_string(state.offsetMs));
}

// No value deletes the key, so getMeta then answers none; an empty string would be stored and read
// back as such.
void SyncStore::setMeta(SqlSession& session, const std::string& key, const std::optional<std::string>& value) {
  guarded(session, [&](SqlSession& s) {
    if (value) {
      s.execute(kSetMeta, {key, *value});
    } else {
      s.execute(kDeleteMeta, {key});
    }
  });
}

void SyncStore::clearMetaExcept(SqlSession& session, const std::vector<std::string>& keep) {
  guarded(session, [&](SqlSession& s) {
    // With nothing to keep the whole table is cleared, which also avoids building an empty list.
    // Two keys give NOT IN (?, ?); a key in keep that is not stored has no effect.
    if (keep.empty()) {
      s.execute(kClearMeta);
      return;
    }
    // Only the count of "?" marks varies; every key is bound.
    std::string sql = "DELETE FROM sync_meta WHERE key NOT IN (";
    SqlArgs args;
    for (std::size_t i = 0; i < keep.size(); ++i) {
      sql += i == 0 ? "?" : ", ?";
      args.emplace_back(keep[i]);
    }
    s.execute(sql + ")", args);
  });
}

// Leaves the table of waits alone: the parent is recorded separately with waitFor, and an earlier
// wait stays until it is replaced or forgotten.
void SyncStore::park(SqlSession& session, const ParkedRecord& record) {
  const SqlValue payload = record.payload ? SqlValue(record.payload->dump()) : SqlValue(SqlNull{});
  guarded(session, [&](SqlSession& s) {
    s.execute(kPark, {record.entity, record.uid, record.hlc, payload, record.parkedAtMs});
  });
}

std::optional<ParkedRecord> SyncStore::parkedRecord(SqlSession& session, const std::string& entity,
                                                    const std::string& uid) {
  return guarded(session, [&](SqlSession& s) -> std::optional<ParkedRecord> {
    const SqlRows rows = s.select(kParkedRecord, {entity, uid});
    if (rows.empty()) return std::nullopt;
    return parkedOf(rows.front());
  });
}

std::vector<ParkedRecord> SyncStore::parkedLive(SqlSession& session) {
  return guarded(session, [&](SqlSession& s) {
    std::vector<ParkedRecord> records;
    for (const SqlRow& row : s.select(kParkedLive)) {
      // One damaged row must not hold back every other parked record; it
      // stays until the purge of old parked records.
      try {
        records.push_back(parkedOf(row));
      } catch (const std::exception&) {
        DiagnosticLog::warn("sync", "parked_unreadable");
      }
    }
    return records;
  });
}

// Parked deletions count too, unlike in parkedLive.
bool SyncStore::hasParked(SqlSession& session) {
  return guarded(session, [](SqlSession& s) { return s.select(kAnyParked).at(0).integer("x") != 0; });
}

void SyncStore::unpark(SqlSession& session, const std::string& entity, const std::string& uid) {
  guarded(session, [&](SqlSession& s) {
    // In this order, a stop between the two leaves only a stray wait, which readers skip. The
    // other way round, a record could stay parked with no parent able to find it.
    s.execute(kUnpark, {entity, uid});
    s.execute(kForgetWait, {entity, uid});
  });
}

// To page through, pass the last key received as after. Fewer results than limit means the end was
// reached.
std::vector<ParkedRead> SyncStore::parkedLiveAfter(SqlSession& session, const ParkedKey& after, int limit) {
  return guarded(session, [&](SqlSession& s) {
    std::vector<ParkedRead> records;
    for (const SqlRow& row : s.select(kParkedLiveAfter, {after.entity, after.uid, std::int64_t{limit}})) {
      ParkedRead read{{row.text("entity"), row.text("uid")}, std::nullopt};
      try {
        read.record = parkedOf(row);
      } catch (const std::exception&) {
        DiagnosticLog::warn("sync", "parked_unreadable");
      }
      // A damaged row is returned with its key but no record. Dropping it would make a full page
      // look short, or leave the caller without the key to continue from.
      records.push_back(std::move(read));
    }
    return records;
  });
}

void SyncStore::waitFor(SqlSession& session, const ParkedKey& parked, const ParkedKey& parent) {
  guarded(session, [&](SqlSession& s) {
    s.execute(kWaitFor, {parked.entity, parked.uid, parent.entity, parent.uid});
  });
}

// Pages like parkedLiveAfter. A key can outlive its parked record, since pruneParked and
// purgeParkedBefore leave waits behind, so look each one up before using it.
std::vector<ParkedKey> SyncStore::waitingFor(SqlSession& session, const ParkedKey& parent, const ParkedKey& after,
                                             int limit) {
  return guarded(session, [&](SqlSession& s) {
    std::vector<ParkedKey> keys;
    for (const SqlRow& row : s.select(kWaitingFor, {parent.entity, parent.uid, after.entity, after.uid,
                                                    std::int64_t{limit}})) {
      keys.push_back({row.text("entity"), row.text("uid")});
    }
    return keys;
  });
}

// Drops only the wait; the record itself stays parked.
void SyncStore::forgetWait(SqlSession& session, const ParkedKey& parked) {
  guarded(session, [&](SqlSession& s) { s.execute(kForgetWait, {parked.entity, parked.uid}); });
}

// Deletes each parked record, live or deletion, that keep does not name, and returns how many. An
// entity missing from keep loses all its records: with keep {page: {p1}} and page p1, page p2 and
// block b1 parked, p2 and b1 go and the result is 2.
int SyncStore::pruneParked(SqlSession& session, const std::map<std::string, std::set<std::string>>& keep) {
  return guarded(session, [&](SqlSession& s) {
    int deleted = 0;
    for (const SqlRow& row : s.select(kParkedKeys)) {
      const std::string entity = row.text("entity");
      const std::string uid = row.text("uid");
      const auto kept = keep.find(entity);
      if (kept != keep.end() && kept->second.contains(uid)) continue;
      s.execute(kUnpark, {entity, uid});
      ++deleted;
    }
    return deleted;
  });
}

// The limit is exclusive: a record parked exactly at cutoffMs stays. Rows are counted before the
// delete because the count is the result. This is also where damaged rows, which the listings pass
// over, finally leave.
int SyncStore::purgeParkedBefore(SqlSession& session, std::int64_t cutoffMs) {
  return guarded(session, [&](SqlSession& s) {
    const auto n = static_cast<int>(s.select(kCountParkedBefore, {cutoffMs}).at(0).integer("n"));
    if (n > 0) s.execute(kPurgeParkedBefore, {cutoffMs});
    return n;
  });
}

// Empties both tables, so no wait is left pointing at a record that is gone.
void SyncStore::clearParked(SqlSession& session) {
  guarded(session, [&](SqlSession& s) {
    s.execute(kClearParked);
    s.execute(kClearWaits);
  });
}

}  // namespace vellumo

/*
 * Binds the common adapter interface to one table-backed entity by passing its name to shared
 * functions. Reads are forwarded to LocalRecords and writes to RemoteWrites, so the adapter holds
 * no record data, just the clock, the label and the hooks. Its own decisions concern applying:
 * whether conflict copies are possible, and whether a record may be treated as new.
 */
#include "sync/apply/sync_entity_adapter.h"

#include <utility>

#include "sync/apply/local_records.h"
#include "sync/apply/remote_writes.h"
#include "store/sync/sync_change.h"

namespace vellumo {

SyncEntityAdapter::SyncEntityAdapter(std::string entity, std::vector<SyncParent> parents, const Clock& clock,
                                     Label label)
    : SyncRecordAdapter(std::move(entity), std::move(parents)), clock_(clock), label_(std::move(label)) {}

std::optional<LocalRecord> SyncEntityAdapter::localRecord(SqlSession& session, const std::string& uid) {
  return LocalRecords::localRecord(session, entity(), uid);
}

std::optional<LocalStamp> SyncEntityAdapter::localStamp(SqlSession& session, const std::string& uid) {
  return LocalRecords::localStamp(session, entity(), uid);
}

bool SyncEntityAdapter::exists(SqlSession& session, const std::string& uid) {
  return LocalRecords::exists(session, entity(), uid);
}

// Deleted records are listed too, through their tombstones.
std::vector<std::string> SyncEntityAdapter::allUids(SqlSession& session) {
  return LocalRecords::allUidsWithTombstones(session, entity());
}

std::vector<std::string> SyncEntityAdapter::uidsAfter(SqlSession& session, const std::string& after,
                                                      std::size_t limit) {
  return LocalRecords::uidsWithTombstonesAfter(session, entity(), after, limit);
}

std::vector<std::string> SyncEntityAdapter::uidsReferencing(SqlSession& session, const std::string& field,
                                                            const std::vector<std::string>& uids) {
  return LocalRecords::uidsReferencing(session, entity(), field, uids);
}

bool SyncEntityAdapter::applyRemote(SqlSession& session, ApplyEffects& effects, const std::string& uid,
                                    bool deleted, const std::string& hlc, const std::optional<Json>& payload) {
  // A deletion needs no payload, so it skips applyReadable and goes straight to the tables.
  if (deleted) {
    RemoteWrites::deleteEntity(session, effects, entity(), uid, hlc, clock_);
    return true;
  }
  return applyReadable(session, effects, uid, hlc, payload);
}

void SyncEntityAdapter::applyRead(SqlSession& session, ApplyEffects& effects, const SyncChange& change,
                                  const SyncRecord& record, bool isNew) {
  std::optional<ConflictCopies> copies;
  // Copies need the label, the clock and the outbox together; if one is missing, upsert gets a
  // null pointer. ConflictCopies holds references to these members, and the optional keeps it
  // alive until upsert returns.
  if (label_ && hooks_.clock != nullptr && hooks_.outbox != nullptr) copies.emplace(*hooks_.clock, *hooks_.outbox, label_);
  // Values and relation links are stored under the uid their ids derive,
  // which the record's own uid need not be: only that row says what exists.
  const bool derived = std::holds_alternative<PropertyValueRow>(record) || std::holds_alternative<RelationLinkRow>(record);
  // The payload is dereferenced without a test, so a change passed here must carry one. For
  // derived rows isNew becomes false, which makes upsert run its tombstone delete.
  RemoteWrites::upsert(session, effects, entity(), record, *change.payload, copies ? &*copies : nullptr, clock_,
                       isNew && !derived);
}

}  // namespace vellumo

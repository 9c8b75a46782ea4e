/*
 * Goes through the synced entities one after another and has the local store delete the markers
 * that are no longer needed. For each entity run passes the store a Weighing, which hands the
 * markers it is given to purgeable; that one only chooses, and the store deletes.
 */
#include "account/tombstone_purge.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

// One entity's choice, made on the database worker.
struct Weighing {
  // Borrowed from the caller of run, which waits for each purge before starting the next.
  SyncStore* store;
  std::string entity;
  std::int64_t nowMs;
  std::vector<std::string> operator()(SqlSession& session, const std::vector<Tombstone>& tombstones) const {
    return TombstonePurge::purgeable(session, *store, entity, tombstones, nowMs);
  }
};

}  // namespace

const std::vector<std::string>& TombstonePurge::entities() {
  static const std::vector<std::string> order{"page",           "block",         "property", "property_option",
                                              "property_value", "relation_link", "view",     "attachment"};
  return order;
}

std::vector<std::string> TombstonePurge::purgeable(SqlSession& session, SyncStore& store, const std::string& entity,
                                                   const std::vector<Tombstone>& tombstones, std::int64_t nowMs) {
  std::vector<std::string> out;
  if (tombstones.empty()) return out;
  // An owner under either key is enough for the careful path; the shortcut below needs both to be
  // missing.
  const bool owned = store.getMeta(session, "owner_user_id") || store.getMeta(session, "user_id");
  if (!owned) {
    for (const auto& tombstone : tombstones) {
      store.removeFromOutbox(session, entity, tombstone.uid);
      out.push_back(tombstone.uid);
    }
    return out;
  }
  const auto pending = store.outboxUids(session, entity);
  // With nowMs 10,000,000,000 the cutoff is 2,224,000,000: a marker deleted at exactly that time
  // stays, one deleted a millisecond earlier goes unless it is pending.
  const std::int64_t cutoff = nowMs - kPurgeAgeMs;
  for (const auto& tombstone : tombstones) {
    if (!pending.contains(tombstone.uid) && tombstone.deletedAtMs < cutoff) out.push_back(tombstone.uid);
  }
  return out;
}

QCoro::Task<void> TombstonePurge::run(const SyncLocalStore& local, SyncStore& store, const Clock& clock) {
  try {
    for (const std::string& entity : entities()) {
      // Weighed in the transaction that deletes, so an outbox row written
      // meanwhile is seen.
      auto purging = local.purgeTombstones(entity, Weighing{&store, entity, clock.nowMs()});
      co_await std::move(purging);
    }
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
}

}  // namespace vellumo

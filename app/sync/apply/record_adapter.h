// SyncRecordAdapter: how the sync engine sees the local state of one synced
// entity, and how a remote record of it enters this database.
//
// Every operation runs on the database worker inside the caller's
// transaction (the session passed in); none opens one of its own. What an
// apply changes beyond its rows (the blocks the open editors must reload,
// the settings the program must re-read) is collected in the ApplyEffects
// the caller hands in, so that it takes effect only once the caller's
// transaction has committed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/write/sync_entities.h"
#include "store/sync/sync_payloads.h"

namespace vellumo {

class HlcClock;
class OutboxReader;
class SqlSession;

// The local state of one record: a live row (its stamp and the payload it
// would be pushed with) or a tombstone (its stamp, deleted, no payload).
struct LocalRecord {
  std::string hlc;
  bool deleted = false;
  std::optional<nlohmann::ordered_json> payload;
};

// The stamp alone, which is all most comparisons need.
struct LocalStamp {
  std::string hlc;
  bool deleted = false;
};

// The engine's parts an adapter needs for what it writes on its own (the
// conflict copies, the stamps of settings): both must outlive the adapter.
struct SyncHooks {
  HlcClock* clock = nullptr;
  OutboxReader* outbox = nullptr;
};

// What applied records changed besides their rows.
struct ApplyEffects {
  // A record other than a setting was written or deleted: the data-change
  // listeners hear it once for the batch.
  bool dataChanged = false;
  // Page uid to the block uids remote records wrote (conflict copies
  // included), and to those they removed or moved to another page.
  std::map<std::string, std::set<std::string>> changedBlocks;
  std::map<std::string, std::set<std::string>> removedBlocks;
  // Synced settings whose value a remote record changed, in apply order,
  // with the value to store (none: remove the key).
  std::vector<std::pair<std::string, std::optional<std::string>>> settings;
  // Records skipped as unreadable.
  int unreadable = 0;
  // Page uid to the latest edit time remote blocks brought it, written
  // once per page by RemoteWrites::flushPageEdits (a page's edit time only
  // moves forward).
  std::map<std::string, std::int64_t> pageEdits;

  void merge(ApplyEffects&& other);
};

class SyncRecordAdapter {
 public:
  using Json = nlohmann::ordered_json;

  virtual ~SyncRecordAdapter() = default;

  const std::string& entity() const { return entity_; }
  // The references to the records this one depends on, in lookup order.
  const std::vector<SyncParent>& parents() const { return parents_; }

  virtual std::optional<LocalRecord> localRecord(SqlSession& session, const std::string& uid) = 0;
  virtual std::optional<LocalStamp> localStamp(SqlSession& session, const std::string& uid) = 0;
  // A live row (not a tombstone) of `uid` exists.
  virtual bool exists(SqlSession& session, const std::string& uid) = 0;
  // Every uid with a row or a tombstone.
  virtual std::vector<std::string> allUids(SqlSession& session) = 0;
  // The same uids in ascending order, the first `limit` of them above
  // `after` (all from the start for an empty `after`): a long walk over
  // them is cut into short jobs. This one sorts allUids.
  virtual std::vector<std::string> uidsAfter(SqlSession& session, const std::string& after, std::size_t limit);
  // The uids of the records whose `field` holds one of `uids`.
  virtual std::vector<std::string> uidsReferencing(SqlSession& session, const std::string& field,
                                                   const std::vector<std::string>& uids) = 0;
  // Writes a remote version (payload given, not deleted) or a deletion.
  // Only `deleted` deletes: a live record without a readable payload is
  // logged as unreadable, counted in `effects` and changes nothing.
  // Answers whether the record was written.
  virtual bool applyRemote(SqlSession& session, ApplyEffects& effects, const std::string& uid, bool deleted,
                           const std::string& hlc, const std::optional<Json>& payload) = 0;
  // Writes the live record `change` whose payload has been read into
  // `record` (every field checked). `isNew`: the caller found neither a row
  // nor a tombstone of it, so neither needs looking for again.
  virtual void applyRead(SqlSession& session, ApplyEffects& effects, const SyncChange& change,
                         const SyncRecord& record, bool isNew = false) = 0;
  // Called once when the engine starts, before its first apply job.
  virtual void attach(SyncHooks hooks) = 0;

 protected:
  SyncRecordAdapter(std::string entity, std::vector<SyncParent> parents)
      : entity_(std::move(entity)), parents_(std::move(parents)) {}

  // Reads the payload of a live record and writes it; a record that cannot
  // be read is logged (SyncRecordReader), counted and changes nothing.
  bool applyReadable(SqlSession& session, ApplyEffects& effects, const std::string& uid, const std::string& hlc,
                     const std::optional<Json>& payload);

 private:
  std::string entity_;
  std::vector<SyncParent> parents_;
};

}  // namespace vellumo

/*
 * Reads and deletes tombstones by entity, alone or narrowed to given uids. Long uid lists are cut
 * into slices, each becoming one statement whose IN list is completed to the slice's length. No
 * transaction is opened here, so a caller that needs all slices to succeed or fail together must
 * hold one, as the purge in SyncLocalStore does.
 */
#include "store/write/sync_tombstones.h"

#include "store/engine/chunked.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kOfEntity = "SELECT * FROM sync_tombstones WHERE entity = ?";
constexpr const char* kOne = "SELECT * FROM sync_tombstones WHERE entity = ? AND uid = ?";
// Completed with one placeholder per uid of a slice.
constexpr const char* kOfUids = "SELECT * FROM sync_tombstones WHERE entity = ? AND uid IN (";
constexpr const char* kDeleteOfUids = "DELETE FROM sync_tombstones WHERE entity = ? AND uid IN (";

std::vector<SyncTombstoneRow> readTombstones(const SqlRows& rows) {
  std::vector<SyncTombstoneRow> tombstones;
  tombstones.reserve(rows.size());
  for (const SqlRow& row : rows) tombstones.push_back(SyncTombstoneRow::map(row));
  return tombstones;
}

// The entity comes first because its placeholder precedes the IN list: a slice of 3 uids gives 4
// arguments.
SqlArgs entityAndUids(const std::string& entity, std::span<const std::string> uids) {
  SqlArgs args{entity};
  args.insert(args.end(), uids.begin(), uids.end());
  return args;
}

}  // namespace

std::vector<SyncTombstoneRow> SyncTombstones::ofEntity(SqlSession& session, const std::string& entity) {
  return readTombstones(session.select(kOfEntity, {entity}));
}

std::vector<SyncTombstoneRow> SyncTombstones::ofUids(SqlSession& session, const std::string& entity,
                                                     const std::vector<std::string>& uids) {
  std::vector<SyncTombstoneRow> tombstones;
  // With 1200 uids this runs three statements, for 500, 500 and 200. Rows follow slice order, with
  // no set order inside a slice, and a uid repeated in two slices is returned twice.
  for (const auto slice : chunked(uids)) {
    std::vector<SyncTombstoneRow> part =
        readTombstones(session.select(kOfUids + placeholders(slice.size()) + ")", entityAndUids(entity, slice)));
    tombstones.insert(tombstones.end(), part.begin(), part.end());
  }
  return tombstones;
}

std::optional<SyncTombstoneRow> SyncTombstones::one(SqlSession& session, const std::string& entity,
                                                    const std::string& uid) {
  const std::vector<SyncTombstoneRow> found = readTombstones(session.select(kOne, {entity, uid}));
  if (found.empty()) return std::nullopt;
  return found.front();
}

void SyncTombstones::remove(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) {
  for (const auto slice : chunked(uids)) {
    session.execute(kDeleteOfUids + placeholders(slice.size()) + ")", entityAndUids(entity, slice));
  }
}

}  // namespace vellumo

// SyncTombstones: the tombstone lookups the sync engine reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/engine/row_records.h"

namespace vellumo {

class SqlSession;

struct SyncTombstones {
  // Every tombstone of `entity`; none is not an error.
  static std::vector<SyncTombstoneRow> ofEntity(SqlSession& session, const std::string& entity);
  // The tombstones of `entity` among `uids`, one statement per 500 uids.
  static std::vector<SyncTombstoneRow> ofUids(SqlSession& session, const std::string& entity,
                                              const std::vector<std::string>& uids);
  static std::optional<SyncTombstoneRow> one(SqlSession& session, const std::string& entity, const std::string& uid);
  // Deletes the tombstones of `entity` among `uids`, one statement per 500.
  static void remove(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids);
};

}  // namespace vellumo

// LocalRecords: the table-level reads through which the sync engine sees
// the local state of the eight synced entities with tables.
//
// Run on the database worker inside the caller's transaction. An entity
// outside the eight fails with std::invalid_argument("entidade
// desconhecida: " + name).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sync/apply/record_adapter.h"

namespace vellumo {

class SqlSession;

struct LocalRecords {
  // The entity's table: page pages, block blocks, property properties,
  // property_option property_options, property_value property_values,
  // relation_link relation_links, view views, attachment attachments.
  static const char* tableOf(const std::string& entity);
  // The table column of a reference field (parentUid parent_uid, ...), or
  // nullptr for a field without one.
  static const char* columnOf(const std::string& field);

  // The live row with its outgoing payload, else the tombstone, else none.
  static std::optional<LocalRecord> localRecord(SqlSession& session, const std::string& entity,
                                                const std::string& uid);
  // The same without building the payload.
  static std::optional<LocalStamp> localStamp(SqlSession& session, const std::string& entity, const std::string& uid);
  static bool exists(SqlSession& session, const std::string& entity, const std::string& uid);
  static std::vector<std::string> allUidsWithTombstones(SqlSession& session, const std::string& entity);
  // The same in uid order, the first `limit` above `after`.
  static std::vector<std::string> uidsWithTombstonesAfter(SqlSession& session, const std::string& entity,
                                                          const std::string& after, std::size_t limit);
  // One statement per 500 uids; empty without touching the database for no
  // uids or a field without a column.
  static std::vector<std::string> uidsReferencing(SqlSession& session, const std::string& entity,
                                                  const std::string& field, const std::vector<std::string>& uids);
};

}  // namespace vellumo

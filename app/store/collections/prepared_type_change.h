// PreparedTypeChange: a type change of one property worked out ahead of
// its save (for the lost-value count the property dialog shows), kept so
// that the save converts the values from it instead of reading and
// converting every value a second time.
//
// It is good for one save, of the same property to the same type, on the
// connection that read it, while nothing has been written to the database
// since it was read, through that connection or any other: the row and
// commit counters it noted must be unchanged when the save starts.
#pragma once

#include <cstdint>
#include <string>

#include "model/properties/property_type.h"
#include "store/collections/collection_service.h"

namespace vellumo {

class SqlSession;

// Where the database stood at one moment, as far as writes go.
struct DatabaseWriteMark {
  std::uint64_t connection = 0;
  std::int64_t changes = 0;     // rows changed through the connection
  std::int64_t dataVersion = 0; // commits of other connections

  static DatabaseWriteMark of(SqlSession& session);
  friend bool operator==(const DatabaseWriteMark&, const DatabaseWriteMark&) = default;
};

struct PreparedTypeChange {
  std::string propertyUid;
  PropertyType newType = PropertyType::text;
  DatabaseWriteMark mark;
  CollectionService::TypeChangePlan plan;
  bool used = false;

  // Whether a save on `session` may take the plan for this change.
  bool fits(SqlSession& session, const std::string& uid, PropertyType type) const;
};

}  // namespace vellumo

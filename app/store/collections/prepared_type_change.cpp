/*
 * Takes a mark from the connection's serial and the database's write counters, and compares it
 * with a later one.
 */
#include "store/collections/prepared_type_change.h"

#include "store/engine/sql_session.h"

namespace vellumo {

DatabaseWriteMark DatabaseWriteMark::of(SqlSession& session) {
  const SqlRows rows = session.select("PRAGMA data_version");
  const std::int64_t version = rows.empty() ? -1 : sqlToInteger(rows.front().at(0));
  return {session.connection().serial(), session.totalChanges(), version};
}

bool PreparedTypeChange::fits(SqlSession& session, const std::string& uid, PropertyType type) const {
  // The mark is compared last, since taking it runs a statement that the plain tests can spare.
  return !used && uid == propertyUid && type == newType && DatabaseWriteMark::of(session) == mark;
}

}  // namespace vellumo

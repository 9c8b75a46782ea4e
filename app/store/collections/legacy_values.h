// LegacyValues: the values a property keeps from an earlier type, counted
// and discarded for good.
//
// A row keeps a legacy value in legacy_value; its value is the text "null"
// when it has no value under the current type. Discarding deletes those
// rows (recorded as deletions for sync) and clears the legacy value of the
// others, each of which gets a fresh clock stamp and goes to sync; their
// update time stays. Runs on the database worker inside the caller's unit
// of work.
#pragma once

#include <cstdint>
#include <string>

namespace vellumo {

class HlcSource;
class SqlSession;
class StoreContext;

struct LegacyValues {
  static std::int64_t count(SqlSession& session, const std::string& propertyUid);
  static void discard(SqlSession& session, const StoreContext& context, HlcSource& stamps,
                      const std::string& propertyUid);
};

}  // namespace vellumo

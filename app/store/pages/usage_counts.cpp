/*
 * Counts pages and collections in one aggregate query on the database's worker and hands the pair
 * back to the awaiting caller.
 */
#include "store/pages/usage_counts.h"

#include "store/engine/app_database.h"
#include "store/engine/sql_value.h"

namespace vellumo {
namespace {

// Each comparison gives 1 or 0, so sum counts the matches; over no rows sum is NULL, which
// coalesce makes 0.
constexpr const char* kUsageCounts =
    "SELECT coalesce(sum(kind = 'page' AND collection_uid IS NULL), 0), coalesce(sum(kind = 'collection'), 0) "
    "FROM pages WHERE trashed_at IS NULL AND is_template = 0";

}  // namespace

QCoro::Task<LivePageCounts> UsageCounts::read(AppDatabase& database) {
  auto counting = database.run([](SqlSession& session) {
    const SqlRows rows = session.select(kUsageCounts);
    return LivePageCounts{sqlToInteger(rows.at(0).at(0)), sqlToInteger(rows.at(0).at(1))};
  });
  const LivePageCounts counts = co_await std::move(counting);
  co_return counts;
}

}  // namespace vellumo

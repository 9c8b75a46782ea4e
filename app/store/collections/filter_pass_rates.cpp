/*
 * Builds one aggregate statement over a bounded sample of a collection's live entries and divides
 * its counts into shares.
 */
#include "store/collections/filter_pass_rates.h"

#include "store/engine/sql_session.h"

namespace vellumo {

std::vector<double> FilterPassRates::measure(SqlSession& session, const std::string& collectionUid,
                                             const std::vector<SqlCondition>& entryTests) {
  if (entryTests.empty()) return {};
  std::string sql = "SELECT count(*)";
  SqlArgs args;
  for (const auto& test : entryTests) {
    // total() gives 0 where sum() would give NULL, and a test that is false or NULL counts
    // nothing. With 256 entries sampled and 64 passing, the share is 0.25.
    sql += ", total(CASE WHEN " + test.sql + " THEN 1 END)";
    args.insert(args.end(), test.args.begin(), test.args.end());
  }
  sql += " FROM (SELECT p.uid FROM pages p WHERE p.collection_uid = ? AND p.trashed_at IS NULL AND "
         "p.archived_at IS NULL AND p.is_template = 0 LIMIT " +
         std::to_string(kSampledEntries) + ") p";
  // Bound last, because the tests' placeholders stand before the subquery's in the statement.
  args.emplace_back(collectionUid);
  std::vector<double> rates;
  session.selectEach(sql, args, [&](SqlRow& row) {
    const double sampled = sqlToReal(row.at(0));
    if (sampled <= 0) return;
    for (std::size_t i = 1; i < row.size(); ++i) rates.push_back(sqlToReal(row.at(i)) / sampled);
  });
  return rates;
}

}  // namespace vellumo

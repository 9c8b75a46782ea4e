#include "search/search_hit_queries.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>
#include <unordered_map>

#include "store/engine/sql_session.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo::SearchHitQueries {
namespace {

// Rows joined per statement while the ranked rows are taken: the first batch
// usually fills the limit; a narrow filter needs a few more.
constexpr std::size_t kJoinBatch = 500;

SqlArgs concat(SqlArgs head, const SqlArgs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Ranked {
  std::int64_t id;
  double rank;
};

// Steps a reading statement of two columns (an integer and a real) on the
// session's connection, handing over its rows until `take` answers false.
// Its own prepared statement: `take` runs the session's statements meanwhile.
void eachRanked(SqlSession& session, const std::string& sql, const std::string& match,
                const std::function<bool(const Ranked&)>& take) {
  sqlite3* db = session.connection().handle();
  sqlite3_stmt* raw = nullptr;
  if (const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr); rc != SQLITE_OK) {
    throw SqliteException::fromConnection(db, rc, "prepare");
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  if (const int rc = sqlite3_bind_text64(raw, 1, match.data(), match.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      rc != SQLITE_OK) {
    throw SqliteException::fromConnection(db, rc, "bind");
  }
  for (;;) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) throw SqliteException::fromConnection(db, rc, "step");
    if (!take({sqlite3_column_int64(raw, 0), sqlite3_column_double(raw, 1)})) return;
  }
}

// Joins one batch of ranked rows to search_rows and their pages under the
// filter, appending the rows that pass, in rank order, up to `limit`.
void joinBatch(SqlSession& session, const std::vector<Ranked>& batch, const Filter& filter, std::size_t limit,
               std::vector<SearchHit>& hits) {
  nlohmann::json ids = nlohmann::json::array();
  for (const Ranked& row : batch) ids.push_back(row.id);
  // CROSS JOIN keeps search_rows outermost: left to itself the planner may
  // start from the pages a collection filter names and probe every row of
  // each of them.
  const std::string sql =
      "SELECT r.id, r.ref, r.kind, r.page_uid FROM search_rows r CROSS JOIN pages p ON p.uid = r.page_uid "
      "WHERE r.id IN (SELECT value FROM json_each(?)) AND " +
      filter.first;
  std::unordered_map<std::int64_t, SearchHit> passed;
  for (const SqlRow& row : session.select(sql, concat({ids.dump()}, filter.second))) {
    passed.emplace(row.integer("id"), SearchHit{row.text("ref"), row.text("kind"), row.text("page_uid"), 0.0});
  }
  for (const Ranked& row : batch) {
    if (hits.size() >= limit) return;
    auto found = passed.find(row.id);
    if (found == passed.end()) continue;
    found->second.rank = row.rank;
    hits.push_back(std::move(found->second));
  }
}

// The rows of `table` matching `match`, best rank first (ties by rowid), as
// many as pass the filter up to `limit`.
std::vector<SearchHit> ranked(SqlSession& session, const std::string& table, const std::string& rankExpression,
                              const std::string& match, const Filter& filter, int limit) {
  std::vector<SearchHit> hits;
  if (limit <= 0) return hits;
  const auto wanted = static_cast<std::size_t>(limit);
  const std::string sql = "SELECT rowid AS id, " + rankExpression + " AS rank FROM " + table + " WHERE " + table +
                          " MATCH ? ORDER BY rank, rowid";
  std::vector<Ranked> batch;
  eachRanked(session, sql, match, [&](const Ranked& row) {
    batch.push_back(row);
    if (batch.size() < kJoinBatch) return true;
    joinBatch(session, batch, filter, wanted, hits);
    batch.clear();
    return hits.size() < wanted;
  });
  if (!batch.empty() && hits.size() < wanted) joinBatch(session, batch, filter, wanted, hits);
  return hits;
}

}  // namespace

std::vector<SearchHit> words(SqlSession& session, const std::string& match, const Filter& filter, int limit) {
  return ranked(session, "search_words", "bm25(search_words, 10.0, 1.0)", match, filter, limit);
}

std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const Filter& filter, int limit) {
  return ranked(session, "search_grams", "bm25(search_grams)", match, filter, limit);
}

std::vector<SearchHit> like(SqlSession& session, const std::string& pattern, const Filter& filter, int limit) {
  const std::string sql =
      "SELECT 't:' || p.uid AS ref, 't' AS kind, p.uid AS page_uid, 0.0 AS rank FROM pages p "
      "WHERE p.title LIKE ? ESCAPE '\\' AND " +
      filter.first +
      " UNION ALL SELECT 'b:' || b.uid AS ref, 'b' AS kind, p.uid AS page_uid, 0.0 AS rank FROM blocks b "
      "JOIN pages p ON p.uid = b.page_uid WHERE b.plain LIKE ? ESCAPE '\\' AND " +
      filter.first + " LIMIT ?";
  SqlArgs args = concat(concat({pattern}, filter.second), concat({pattern}, filter.second));
  args.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<SearchHit> hits;
  for (const SqlRow& row : session.select(sql, args)) hits.push_back(fromRow(row));
  return hits;
}

SearchHit fromRow(const SqlRow& row) {
  const SqlValue* rank = row.find("rank");
  return {row.text("ref"), row.text("kind"), row.text("page_uid"), rank == nullptr ? 0.0 : sqlToReal(*rank)};
}

}  // namespace vellumo::SearchHitQueries

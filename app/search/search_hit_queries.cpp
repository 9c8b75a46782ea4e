#include "search/search_hit_queries.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>
#include <unordered_map>

#include "search/search_filters.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo::SearchHitQueries {
namespace {

// Rows joined per statement while the ranked rows are taken: the first batch
// usually fills the limit; a narrow filter needs a few more.
constexpr std::size_t kJoinBatch = 500;
// How much wider the next cut of ranked rows is when the filter dropped
// some of the last one.
constexpr std::size_t kWiderCut = 4;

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
void eachRanked(SqlSession& session, const std::string& sql, const std::string& match, std::size_t cut,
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
  if (const int rc = sqlite3_bind_int64(raw, 2, static_cast<sqlite3_int64>(cut)); rc != SQLITE_OK) {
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

// The joined statement as one: every matching row joined to its page,
// filtered, ranked and cut. Only rows that pass are ranked, which is what a
// narrow filter wants.
std::vector<SearchHit> joinedFirst(SqlSession& session, const std::string& table, const std::string& rankExpression,
                                   const std::string& match, const Filter& filter, int limit) {
  const std::string sql = "SELECT r.ref, r.kind, r.page_uid, " + rankExpression + " AS rank FROM " + table +
                          " JOIN search_rows r ON r.id = " + table + ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " +
                          table + " MATCH ? AND " + filter.first + " ORDER BY rank LIMIT ?";
  SqlArgs args = concat({match}, filter.second);
  args.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<SearchHit> hits;
  for (const SqlRow& row : session.select(sql, args)) hits.push_back(fromRow(row));
  return hits;
}

// A filter beyond the live-page conditions (kinds, a collection, an edit
// time) can leave few of the matching rows.
bool narrows(const SearchFilters& filters) {
  return !filters.kinds.empty() || filters.collectionUid.has_value() || filters.editedSince.has_value();
}

// The rows of `table` matching `match`, best rank first (ties by rowid), as
// many as pass the filter up to `limit`. Under the live-page conditions
// alone nearly every row passes: the index ranks its best `limit` rows on
// its own (a top-N sort), and only those are joined; when the filter drops
// some of them, a wider cut is ranked again.
std::vector<SearchHit> ranked(SqlSession& session, const std::string& table, const std::string& rankExpression,
                              const std::string& match, const SearchFilters& filters, int limit) {
  if (limit <= 0) return {};
  const Filter filter = filters.toSql();
  if (narrows(filters)) return joinedFirst(session, table, rankExpression, match, filter, limit);
  const auto wanted = static_cast<std::size_t>(limit);
  const std::string sql = "SELECT rowid AS id, " + rankExpression + " AS rank FROM " + table + " WHERE " + table +
                          " MATCH ? ORDER BY rank, rowid LIMIT ?";
  for (std::size_t cut = wanted;; cut *= kWiderCut) {
    std::vector<SearchHit> hits;
    std::vector<Ranked> batch;
    std::size_t ranked = 0;
    eachRanked(session, sql, match, cut, [&](const Ranked& row) {
      ++ranked;
      batch.push_back(row);
      if (batch.size() < kJoinBatch) return true;
      joinBatch(session, batch, filter, wanted, hits);
      batch.clear();
      return hits.size() < wanted;
    });
    if (!batch.empty() && hits.size() < wanted) joinBatch(session, batch, filter, wanted, hits);
    if (hits.size() >= wanted || ranked < cut) return hits;
  }
}

}  // namespace

std::vector<SearchHit> words(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit) {
  return ranked(session, "search_words", "bm25(search_words, 10.0, 1.0)", match, filters, limit);
}

std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit) {
  return ranked(session, "search_grams", "bm25(search_grams)", match, filters, limit);
}

std::vector<SearchHit> like(SqlSession& session, const std::string& pattern, const SearchFilters& filters,
                            int limit) {
  const Filter filter = filters.toSql();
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

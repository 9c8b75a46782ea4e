#include "search/search_hit_queries.h"

#include <algorithm>

#include "search/search_filters.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_store.h"

namespace vellumo::SearchHitQueries {
namespace {

// How much wider the next cut of ranked rows is when the filter dropped
// some of the last one.
constexpr std::size_t kWiderCut = 4;

SqlArgs concat(SqlArgs head, const SqlArgs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Enters the head of the row's page, read from column `first` on, unless
// that page is there already.
void keepHead(const SqlRow& row, std::size_t first, PageHeads* heads) {
  if (heads == nullptr) return;
  std::string uid = sqlToText(row.at(first));
  if (heads->count(uid) == 0) heads->emplace(std::move(uid), PageStore::headFromRow(row, first));
}

// The hits of a statement whose columns are ref, kind, page_uid, rank and
// then the head of the hit's page, each page's head entered once.
std::vector<SearchHit> hitsWithHeads(SqlSession& session, const std::string& sql, const SqlArgs& args,
                                     PageHeads* heads) {
  constexpr std::size_t kHead = 4;
  std::vector<SearchHit> hits;
  for (const SqlRow& row : session.select(sql, args)) {
    hits.push_back(fromRow(row));
    keepHead(row, kHead, heads);
  }
  return hits;
}

// The joined statement as one: every matching row joined to its page,
// filtered, ranked and cut. Only rows that pass are ranked, which is what a
// narrow filter wants.
std::vector<SearchHit> joinedFirst(SqlSession& session, const std::string& table, const std::string& rankExpression,
                                   const std::string& match, const Filter& filter, int limit, PageHeads* heads) {
  const std::string sql = "SELECT r.ref, r.kind, r.page_uid, " + rankExpression + " AS rank, " +
                          PageStore::kHeadColumns + " FROM " + table +
                          " JOIN search_rows r ON r.id = " + table + ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " +
                          table + " MATCH ? AND " + filter.first + " ORDER BY rank LIMIT ?";
  SqlArgs args = concat({match}, filter.second);
  args.emplace_back(static_cast<std::int64_t>(limit));
  return hitsWithHeads(session, sql, args, heads);
}

// A filter beyond the live-page conditions (kinds, a collection, an edit
// time) can leave few of the matching rows.
bool narrows(const SearchFilters& filters) {
  return !filters.kinds.empty() || filters.collectionUid.has_value() || filters.editedSince.has_value();
}

// The rows of `table` matching `match`, best rank first (ties by rowid), as
// many as pass the filter up to `limit`. Under the live-page conditions
// alone nearly every row passes: the index ranks its best `limit` rows on
// its own (a top-N sort), and only those are joined, each to its page with
// the filter as the join's condition, so that a row that fails it still
// comes back and shows how many were ranked; when the filter dropped some
// and more rows match, a wider cut is ranked again.
std::vector<SearchHit> ranked(SqlSession& session, const std::string& table, const std::string& rankExpression,
                              const std::string& match, const SearchFilters& filters, int limit, PageHeads* heads) {
  if (limit <= 0) return {};
  const Filter filter = filters.toSql();
  if (narrows(filters)) return joinedFirst(session, table, rankExpression, match, filter, limit, heads);
  const auto wanted = static_cast<std::size_t>(limit);
  // The rows come back unordered and are put in rank order here: cheaper
  // than a second sort in the statement.
  const std::string sql = std::string("SELECT t.id, t.rank, r.ref, r.kind, ") + PageStore::kHeadColumns +
                          " FROM (SELECT rowid AS id, " + rankExpression + " AS rank FROM " + table + " WHERE " +
                          table + " MATCH ? ORDER BY rank, rowid LIMIT ?) t LEFT JOIN search_rows r ON r.id = t.id " +
                          "LEFT JOIN pages p ON p.uid = r.page_uid AND " + filter.first;
  // The page uid of a hit is its head's (the join's condition).
  constexpr std::size_t kHead = 4;
  for (std::size_t cut = wanted;; cut *= kWiderCut) {
    const SqlRows rows = session.select(sql, concat({match, static_cast<std::int64_t>(cut)}, filter.second));
    std::vector<std::pair<std::pair<double, std::int64_t>, const SqlRow*>> order;
    order.reserve(rows.size());
    for (const SqlRow& row : rows) {
      // No page: the row failed the filter (or lost its page).
      if (!isNull(row.at(kHead))) order.push_back({{sqlToReal(row.at(1)), sqlToInteger(row.at(0))}, &row});
    }
    if (order.size() < wanted && rows.size() == cut) continue;
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (order.size() > wanted) order.resize(wanted);
    std::vector<SearchHit> hits;
    hits.reserve(order.size());
    for (const auto& [key, row] : order) {
      hits.push_back({sqlToText(row->at(2)), sqlToText(row->at(3)), sqlToText(row->at(kHead)), key.first});
      keepHead(*row, kHead, heads);
    }
    return hits;
  }
}

}  // namespace

std::vector<SearchHit> words(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads) {
  return ranked(session, "search_words", "bm25(search_words, 10.0, 1.0)", match, filters, limit, heads);
}

std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads) {
  return ranked(session, "search_grams", "bm25(search_grams)", match, filters, limit, heads);
}

std::vector<SearchHit> like(SqlSession& session, const std::string& pattern, const SearchFilters& filters, int limit,
                            PageHeads* heads) {
  const Filter filter = filters.toSql();
  const std::string sql =
      std::string("SELECT 't:' || p.uid AS ref, 't' AS kind, p.uid AS page_uid, 0.0 AS rank, ") +
      PageStore::kHeadColumns + " FROM pages p WHERE p.title LIKE ? ESCAPE '\\' AND " + filter.first +
      " UNION ALL SELECT 'b:' || b.uid AS ref, 'b' AS kind, p.uid AS page_uid, 0.0 AS rank, " +
      PageStore::kHeadColumns + " FROM blocks b JOIN pages p ON p.uid = b.page_uid WHERE b.plain LIKE ? ESCAPE '\\' AND " +
      filter.first + " LIMIT ?";
  SqlArgs args = concat(concat({pattern}, filter.second), concat({pattern}, filter.second));
  args.emplace_back(static_cast<std::int64_t>(limit));
  return hitsWithHeads(session, sql, args, heads);
}

SearchHit fromRow(const SqlRow& row) {
  const SqlValue* rank = row.find("rank");
  return {row.text("ref"), row.text("kind"), row.text("page_uid"), rank == nullptr ? 0.0 : sqlToReal(*rank)};
}

}  // namespace vellumo::SearchHitQueries

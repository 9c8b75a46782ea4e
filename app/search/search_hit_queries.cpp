#include "search/search_hit_queries.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "search/search_filters.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_store.h"

namespace vellumo::SearchHitQueries {
namespace {

// How much wider the next cut of ranked rows is when the filter dropped
// some of the last one.
constexpr std::size_t kWiderCut = 4;

// The newest rows are read once, as many as decide whether to rank whole.
static_assert(kRecentRows <= kExactRows);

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

// The best `wanted` rows of the ranked sub-statement `inner` (columns id
// and rank, best first; its arguments `innerArgs`), each joined to its page
// with the filter as the join's condition, so that a row that fails it
// still comes back and shows how many were ranked; when the filter dropped
// some and the sub-statement gave its whole cut, a wider cut is ranked
// again. Rows whose id is in `taken` are left out (and do not count); the
// ids of the rows kept are added to it.
std::vector<SearchHit> rankedRows(SqlSession& session, const std::string& inner, const SqlArgs& innerArgs,
                                  const Filter& filter, std::size_t wanted, std::set<std::int64_t>& taken,
                                  PageHeads* heads) {
  if (wanted == 0) return {};
  // The rows come back unordered and are put in rank order here: cheaper
  // than a second sort in the statement.
  const std::string sql = std::string("SELECT t.id, t.rank, r.ref, r.kind, ") + PageStore::kHeadColumns + " FROM (" +
                          inner + " LIMIT ?) t LEFT JOIN search_rows r ON r.id = t.id " +
                          "LEFT JOIN pages p ON p.uid = r.page_uid AND " + filter.first;
  // The page uid of a hit is its head's (the join's condition).
  constexpr std::size_t kHead = 4;
  // A quarter more than wanted: a few of the best rows usually fail the
  // filter (trashed, archived, templates), and a second, wider cut would
  // rank every row again.
  const std::size_t first = wanted + taken.size();
  for (std::size_t cut = first + first / 4;; cut *= kWiderCut) {
    SqlArgs args = innerArgs;
    args.emplace_back(static_cast<std::int64_t>(cut));
    const SqlRows rows = session.select(sql, concat(std::move(args), filter.second));
    std::vector<std::pair<std::pair<double, std::int64_t>, const SqlRow*>> order;
    order.reserve(rows.size());
    for (const SqlRow& row : rows) {
      const std::int64_t id = sqlToInteger(row.at(0));
      // No page: the row failed the filter (or lost its page).
      if (!isNull(row.at(kHead)) && taken.count(id) == 0) order.push_back({{sqlToReal(row.at(1)), id}, &row});
    }
    if (order.size() < wanted && rows.size() == cut) continue;
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (order.size() > wanted) order.resize(wanted);
    std::vector<SearchHit> hits;
    hits.reserve(order.size());
    for (const auto& [key, row] : order) {
      hits.push_back({sqlToText(row->at(2)), sqlToText(row->at(3)), sqlToText(row->at(kHead)), key.first});
      keepHead(*row, kHead, heads);
      taken.insert(key.second);
    }
    return hits;
  }
}

// The ids of the newest `count` rows matching `match`: the index streams
// them in descending rowid order and stops there, whatever the number of
// matching rows.
std::vector<std::int64_t> newestRows(SqlSession& session, const std::string& table, const std::string& match,
                                     std::size_t count) {
  std::vector<std::int64_t> ids;
  ids.reserve(count);
  for (const SqlRow& row : session.select("SELECT rowid FROM " + table + " WHERE " + table +
                                              " MATCH ? ORDER BY rowid DESC LIMIT ?",
                                          {match, static_cast<std::int64_t>(count)})) {
    ids.push_back(sqlToInteger(row.at(0)));
  }
  return ids;
}

// The best `wanted` rows matching `match` under the ranking statement
// `ranking` (columns id and rank), given `newest`, the ids of up to
// kExactRows + 1 of its newest matching rows: every matching row is ranked
// when there are at most kExactRows of them, else the newest kRecentRows.
std::vector<SearchHit> rankedOfNewest(SqlSession& session, const std::string& ranking, const std::string& match,
                                      const std::vector<std::int64_t>& newest, const Filter& filter,
                                      std::size_t wanted, std::set<std::int64_t>& taken, PageHeads* heads) {
  if (newest.size() <= kExactRows) {
    return rankedRows(session, ranking + " ORDER BY rank, rowid", {match}, filter, wanted, taken, heads);
  }
  return rankedRows(session, ranking + " AND rowid >= ? ORDER BY rank, rowid", {match, newest[kRecentRows - 1]},
                    filter, wanted, taken, heads);
}

struct FullTextTable {
  std::string name;
  std::string rank;   // the bm25 expression
  bool hasTitles;     // a title column apart from the body
};

// The rows of `table` matching `match`, best rank first (ties by rowid), as
// many as pass the filter up to `limit`.
//
// A match of at most kExactRows rows is ranked whole, exactly as the single
// statement that joins, filters and ranks every row would. Past that, what
// a user sees first is bounded work rather than one bm25 value per
// matching row: the best title rows come first, then the best of the
// newest kRecentRows matching rows (the index finds both without visiting
// the other rows' texts). Title rows are bounded the same way: past
// kExactRows matching titles, the best of the newest kRecentRows of them.
std::vector<SearchHit> ranked(SqlSession& session, const FullTextTable& table, const std::string& match,
                              const SearchFilters& filters, int limit, PageHeads* heads) {
  if (limit <= 0) return {};
  const Filter filter = filters.toSql();
  if (narrows(filters)) return joinedFirst(session, table.name, table.rank, match, filter, limit, heads);
  const auto wanted = static_cast<std::size_t>(limit);
  const std::string ranking = "SELECT rowid AS id, " + table.rank + " AS rank FROM " + table.name + " WHERE " +
                              table.name + " MATCH ?";
  const std::vector<std::int64_t> newest = newestRows(session, table.name, match, kExactRows + 1);
  std::set<std::int64_t> taken;
  if (newest.size() <= kExactRows) {
    return rankedOfNewest(session, ranking, match, newest, filter, wanted, taken, heads);
  }
  std::vector<SearchHit> hits;
  if (table.hasTitles) {
    // A first letter can match ten thousand titles, and ranking them all
    // costs what ranking every body row would: past the same bound, only
    // the newest title rows are ranked too.
    const std::string titles = "{title} : (" + match + ")";
    hits = rankedOfNewest(session, ranking, titles, newestRows(session, table.name, titles, kExactRows + 1), filter,
                          wanted, taken, heads);
  }
  std::vector<SearchHit> recent =
      rankedOfNewest(session, ranking, match, newest, filter, wanted - hits.size(), taken, heads);
  hits.insert(hits.end(), std::make_move_iterator(recent.begin()), std::make_move_iterator(recent.end()));
  return hits;
}

}  // namespace

std::vector<SearchHit> words(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads) {
  return ranked(session, {"search_words", "bm25(search_words, 10.0, 1.0)", true}, match, filters, limit, heads);
}

std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads) {
  return ranked(session, {"search_grams", "bm25(search_grams)", false}, match, filters, limit, heads);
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

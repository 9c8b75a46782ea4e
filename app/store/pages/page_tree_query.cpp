#include "store/pages/page_tree_query.h"

#include "store/engine/app_database.h"
#include "store/engine/row_records.h"
#include "store/engine/schema.h"
#include "store/engine/sql_session.h"

#include <algorithm>

namespace vellumo {
namespace {

constexpr const char* kTreeHead = "SELECT p.*, EXISTS (SELECT 1 FROM pages c WHERE c.parent_uid = p.uid AND ";
constexpr const char* kTreeChildLive =
    "c.trashed_at IS NULL AND c.archived_at IS NULL AND c.collection_uid IS NULL AND c.is_template = 0";
constexpr const char* kTreeCounts =
    ") AS has_children, CASE WHEN p.kind = 'collection' THEN (SELECT COUNT(*) FROM pages e WHERE e.collection_uid "
    "= p.uid AND e.trashed_at IS NULL AND e.archived_at IS NULL AND e.is_template = 0) ELSE 0 END AS entry_count "
    "FROM pages p WHERE ";
// The unary plus keeps the planner off the entries index for "no collection":
// nearly every page matches it, so that index would walk the whole table
// instead of the children of the listed parents.
constexpr const char* kTreeLive =
    "p.trashed_at IS NULL AND p.archived_at IS NULL AND +p.collection_uid IS NULL AND p.is_template = 0";

// A run of the top level, in tree order: the children index gives the
// rows by sort key, so none after the run is read.
constexpr const char* kTreeRootOrder = " ORDER BY p.sort_key, p.uid LIMIT ? OFFSET ?";
constexpr const char* kTreeRootCount = "SELECT COUNT(*) AS n FROM pages p WHERE p.parent_uid IS NULL AND ";

std::string treeLevel(const std::string& parentFilter) {
  return std::string(kTreeHead) + kTreeChildLive + kTreeCounts + parentFilter + " AND " + kTreeLive;
}

}  // namespace

// The top level and the listed parents are two separate selects joined with
// UNION ALL (the two sets never overlap): each then walks the children
// index, where one filter with OR would scan every page. The rows come in
// the index's order; load() puts them in tree order.
std::string PageTreeQuery::sql() const {
  std::string roots = treeLevel("p.parent_uid IS NULL");
  const bool run = withRoots && rootLimit;
  if (run) {
    // A compound select takes a limit only on its whole; the run is a
    // select of its own.
    roots = "SELECT *, 0 AS outside_run FROM (" + roots + kTreeRootOrder + ")";
  }
  if (parentUids.empty()) return roots;
  std::string marks;
  for (std::size_t i = 0; i < parentUids.size(); ++i) marks += i == 0 ? "?" : ", ?";
  std::string children = treeLevel("p.parent_uid IN (" + marks + ")");
  if (!withRoots) return children;
  if (!run) return roots + " UNION ALL " + children;
  // The listed parents on the top level come again where they are in the
  // run; load() keeps one of each.
  return roots + " UNION ALL SELECT *, 0 AS outside_run FROM (" + children +
         ") UNION ALL SELECT *, 1 AS outside_run FROM (" +
         treeLevel("p.parent_uid IS NULL AND p.uid IN (" + marks + ")") + ")";
}

SqlArgs PageTreeQuery::args() const {
  SqlArgs bound;
  const bool run = withRoots && rootLimit;
  bound.reserve(parentUids.size() * 2 + 2);
  if (run) {
    bound.emplace_back(std::max<std::int64_t>(0, *rootLimit));
    bound.emplace_back(std::max<std::int64_t>(0, rootOffset));
  }
  for (const std::string& uid : parentUids) bound.emplace_back(uid);
  if (run && !parentUids.empty()) {
    for (const std::string& uid : parentUids) bound.emplace_back(uid);
  }
  return bound;
}

std::vector<PageTreeItem> PageTreeQuery::fromRows(SqlRows rows) {
  // The rows take as much memory as the items they become: freeing every
  // row once read lets the items' texts reuse its memory, so the two lists
  // are never both whole.
  return readEachRow(rows, [](SqlRow& row) {
    const SqlRow spent = std::move(row);
    return PageTreeItem{.page = Page::fromSql(spent),
                        .hasChildren = spent.integer("has_children") != 0,
                        .entryCount = spent.integer("entry_count"),
                        .outsideRun = spent.find("outside_run") != nullptr && spent.integer("outside_run") != 0};
  });
}

// By sort key, then uid, each compared byte by byte as SQLite compares
// texts; the uid is unique, so no two rows tie. Sorting the decoded items
// here costs a fraction of SQLite's sorter, which copies every column of
// every row into its records before it compares them.
void PageTreeQuery::sortRows(std::vector<PageTreeItem>& items) {
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&items](std::size_t a, std::size_t b) {
    const Page& x = items[a].page;
    const Page& y = items[b].page;
    const int bySortKey = x.sortKey.compare(y.sortKey);
    return bySortKey != 0 ? bySortKey < 0 : x.uid < y.uid;
  });
  std::vector<PageTreeItem> sorted;
  sorted.reserve(items.size());
  for (const std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

std::vector<PageTreeItem> PageTreeQuery::load(SqlSession& session) const {
  std::vector<PageTreeItem> items = fromRows(session.select(sql(), args()));
  sortRows(items);
  // A listed parent within the run is read twice and sorts next to itself:
  // one row stays, outside the run only when both were.
  std::vector<PageTreeItem> kept;
  kept.reserve(items.size());
  for (PageTreeItem& item : items) {
    if (!kept.empty() && kept.back().page.uid == item.page.uid) {
      kept.back().outsideRun = kept.back().outsideRun && item.outsideRun;
      continue;
    }
    kept.push_back(std::move(item));
  }
  return kept;
}

std::int64_t PageTreeQuery::countRoots(SqlSession& session) {
  const SqlRows rows = session.select(std::string(kTreeRootCount) + kTreeLive);
  return rows.empty() ? 0 : rows.front().integer("n");
}

WatchSubscription PageTreeQuery::watchRootCount(AppDatabase& database, std::function<void(std::int64_t)> onResult,
                                                WatchErrors onError) {
  return database.watch<std::int64_t>({Schema::pages()}, &PageTreeQuery::countRoots, std::move(onResult),
                                      std::move(onError));
}

WatchSubscription PageTreeQuery::watch(AppDatabase& database, std::function<void(PageTreeRows)> onResult,
                                       WatchErrors onError) const {
  return database.watch<PageTreeRows>(
      {Schema::pages()}, [query = *this](SqlSession& session) { return PageTreeRows(query.load(session)); },
      std::move(onResult), std::move(onError));
}

}  // namespace vellumo

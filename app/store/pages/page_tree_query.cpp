#include "store/pages/page_tree_query.h"

#include "store/engine/app_database.h"
#include "store/engine/row_records.h"
#include "store/engine/schema.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kTreeHead = "SELECT p.*, EXISTS (SELECT 1 FROM pages c WHERE c.parent_uid = p.uid AND ";
constexpr const char* kTreeChildLive =
    "c.trashed_at IS NULL AND c.archived_at IS NULL AND c.collection_uid IS NULL AND c.is_template = 0";
constexpr const char* kTreeCounts =
    ") AS has_children, CASE WHEN p.kind = 'collection' THEN (SELECT COUNT(*) FROM pages e WHERE e.collection_uid "
    "= p.uid AND e.trashed_at IS NULL AND e.archived_at IS NULL AND e.is_template = 0) ELSE 0 END AS entry_count "
    "FROM pages p WHERE ";
constexpr const char* kTreeLive =
    "p.trashed_at IS NULL AND p.archived_at IS NULL AND p.collection_uid IS NULL AND p.is_template = 0";
constexpr const char* kTreeOrder = " ORDER BY p.sort_key, p.uid";

std::string treeParentFilter(std::size_t parents, bool withRoots) {
  if (parents == 0) return "p.parent_uid IS NULL";
  std::string in = "p.parent_uid IN (";
  for (std::size_t i = 0; i < parents; ++i) in += i == 0 ? "?" : ", ?";
  in += ")";
  return withRoots ? "(p.parent_uid IS NULL OR " + in + ")" : in;
}

}  // namespace

std::string PageTreeQuery::sql() const {
  return std::string(kTreeHead) + kTreeChildLive + kTreeCounts + treeParentFilter(parentUids.size(), withRoots) +
         " AND " + kTreeLive + kTreeOrder;
}

SqlArgs PageTreeQuery::args() const {
  SqlArgs bound;
  bound.reserve(parentUids.size());
  for (const std::string& uid : parentUids) bound.emplace_back(uid);
  return bound;
}

std::vector<PageTreeItem> PageTreeQuery::fromRows(const SqlRows& rows) {
  return readEachRow(rows, [](const SqlRow& row) {
    return PageTreeItem{.page = Page::fromSql(row),
                        .hasChildren = row.integer("has_children") != 0,
                        .entryCount = row.integer("entry_count")};
  });
}

std::vector<PageTreeItem> PageTreeQuery::load(SqlSession& session) const {
  return fromRows(session.select(sql(), args()));
}

WatchSubscription PageTreeQuery::watch(AppDatabase& database,
                                       std::function<void(std::vector<PageTreeItem>)> onResult) const {
  return database.watch<std::vector<PageTreeItem>>(
      {Schema::pages()}, [query = *this](SqlSession& session) { return query.load(session); }, std::move(onResult));
}

}  // namespace vellumo

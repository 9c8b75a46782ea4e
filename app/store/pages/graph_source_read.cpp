/*
 * Reads the graph's pages, links and relation links with three selects on one session and gathers
 * them in a GraphSource. inTransaction runs load on the database worker; lastVisitedUid is a
 * separate read. Rows are read by column position, so a statement and its reader must change
 * together.
 */
#include "store/pages/graph_source_read.h"

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {

namespace {

constexpr const char* kGraphPages =
    "SELECT uid, title, icon, kind, parent_uid, collection_uid, edited_at FROM pages "
    "WHERE trashed_at IS NULL AND archived_at IS NULL AND is_template = 0";
constexpr const char* kGraphLinks =
    "SELECT DISTINCT source_page_uid, target_page_uid FROM links WHERE source_page_uid <> target_page_uid";
constexpr const char* kGraphRelationLinks =
    "SELECT DISTINCT from_page_uid, to_page_uid FROM relation_links WHERE from_page_uid <> to_page_uid";

// Keeps NULL apart from empty text: NULL gives no value, an empty string gives an empty value.
std::optional<std::string> optionalText(const SqlValue& value) {
  if (isNull(value)) return std::nullopt;
  return sqlToText(value);
}

// DISTINCT in both statements removes repeats: two links from A to B give one pair, while A to B
// and B to A stay two.
std::vector<GraphPair> pairs(SqlSession& session, const char* sql) {
  std::vector<GraphPair> out;
  SqlRows rows = session.select(sql);
  out.reserve(rows.size());
  for (const SqlRow& row : rows) out.emplace_back(sqlToText(row.at(0)), sqlToText(row.at(1)));
  return out;
}

GraphPage graphPage(const SqlRow& row) {
  // Columns in the statement's order.
  GraphPage page;
  page.uid = sqlToText(row.at(0));
  page.title = sqlToText(row.at(1));
  page.icon = optionalText(row.at(2));
  page.parentUid = optionalText(row.at(4));
  page.collectionUid = optionalText(row.at(5));
  // Membership wins over the kind column: a row with a collection_uid is an entry even if its kind
  // is "collection".
  if (page.collectionUid) {
    page.kind = GraphNodeKind::entry;
  } else {
    page.kind = sqlToText(row.at(3)) == "collection" ? GraphNodeKind::collection : GraphNodeKind::page;
  }
  page.editedAt = graphTimeFromMs(sqlToInteger(row.at(6)));
  return page;
}

}  // namespace

GraphSource GraphSourceRead::load(SqlSession& session) {
  GraphSource source;
  SqlRows rows = session.select(kGraphPages);
  source.pages.reserve(rows.size());
  for (const SqlRow& row : rows) source.pages.push_back(graphPage(row));
  source.links = pairs(session, kGraphLinks);
  source.relationLinks = pairs(session, kGraphRelationLinks);
  return source;
}

// The transaction keeps the three selects on one state of the store, so the links match the pages
// read before them.
QCoro::Task<GraphSource> GraphSourceRead::inTransaction(AppDatabase& database) {
  return database.transaction([](SqlSession& s) { return load(s); });
}

QCoro::Task<std::optional<std::string>> GraphSourceRead::lastVisitedUid(AppDatabase& database) {
  // The return type is spelled out because the two returns have different types.
  return database.run([](SqlSession& s) -> std::optional<std::string> {
    const std::vector<Page> recent = RecentPages::recentlyVisited(s, 1);
    if (recent.empty()) return std::nullopt;
    return recent.front().uid;
  });
}

}  // namespace vellumo

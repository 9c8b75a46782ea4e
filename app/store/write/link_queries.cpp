/*
 * Answers which blocks point to a page by joining links to their source pages and blocks.
 */
#include "store/write/link_queries.h"

#include "store/engine/db_time.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

// Both joins are inner, so a link whose source page or block row is gone yields nothing.
constexpr const char* kBacklinks =
    "SELECT p.uid AS page_uid, p.title, p.edited_at, p.archived_at, b.uid AS block_uid, b.plain "
    "FROM links l JOIN pages p ON p.uid = l.source_page_uid JOIN blocks b ON b.uid = l.source_block_uid "
    "WHERE l.target_page_uid = ? AND l.source_page_uid <> ? AND p.trashed_at IS NULL AND p.is_template = 0 "
    "ORDER BY p.edited_at DESC, p.uid, b.sort_key, b.uid";

}  // namespace

std::vector<Backlink> LinkQueries::backlinksOf(SqlSession& session, const std::string& pageUid) {
  std::vector<Backlink> backlinks;
  // The uid is bound twice, first as the target and then as the source to leave out.
  for (const SqlRow& row : session.select(kBacklinks, {pageUid, pageUid})) {
    const SqlValue* archived = row.find("archived_at");
    backlinks.push_back({row.text("page_uid"), row.text("title"), row.text("block_uid"), row.text("plain"),
                         DbTime::fromMillis(row.integer("edited_at")), archived != nullptr && !isNull(*archived)});
  }
  return backlinks;
}

}  // namespace vellumo

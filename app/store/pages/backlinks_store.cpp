/*
 * Builds and runs one query that joins links to their source page and source block, then pairs
 * each result with the page it links to. Both joins are inner, so a link whose source page or
 * block row does not exist gives no result. The text of the query varies only in its number of
 * placeholders and the archive condition; uids are bound, never pasted in.
 */
#include "store/pages/backlinks_store.h"

#include <algorithm>

#include "store/engine/db_time.h"
#include "store/engine/sql_session.h"

namespace vellumo {

std::vector<std::pair<std::string, Backlink>> BacklinksStore::forPages(SqlSession& session,
                                                                        const std::vector<std::string>& targetUids,
                                                                        bool includeArchived) {
  std::vector<std::pair<std::string, Backlink>> out;
  if (targetUids.empty()) return out;
  const std::size_t count = std::min(targetUids.size(), kMaxTargets);
  // DISTINCT folds several links from one block to the same target into one row; a block linking
  // to two targets still gives two rows.
  std::string sql =
      "SELECT DISTINCT p.uid AS page_uid, p.title, p.edited_at, p.archived_at, b.uid AS block_uid, b.plain, "
      "l.target_page_uid FROM links l JOIN pages p ON p.uid = l.source_page_uid "
      "JOIN blocks b ON b.uid = l.source_block_uid WHERE l.target_page_uid IN (";
  SqlArgs args;
  for (std::size_t i = 0; i < count; ++i) {
    sql += i == 0 ? "?" : ", ?";
    args.emplace_back(targetUids[i]);
  }
  sql += ") AND p.trashed_at IS NULL AND p.is_template = 0 ";
  if (!includeArchived) sql += "AND p.archived_at IS NULL ";
  sql += "ORDER BY p.edited_at DESC LIMIT ?";
  // Bound last because its placeholder comes after those of the targets. The limit covers all
  // targets together, so links from recently edited pages to one target can crowd out another's.
  args.emplace_back(static_cast<std::int64_t>(kMaxRows));
  for (const SqlRow& row : session.select(sql, args)) {
    const SqlValue* archived = row.find("archived_at");
    out.emplace_back(row.text("target_page_uid"),
                     Backlink{row.text("page_uid"), row.text("title"), row.text("block_uid"), row.text("plain"),
                              DbTime::fromMillis(row.integer("edited_at")), archived != nullptr && !isNull(*archived)});
  }
  return out;
}

}  // namespace vellumo

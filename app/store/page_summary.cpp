/*
 * Looks up pages by uid, singly or in bulk, and turns rows into summaries through one shared
 * reader. That reader finds columns by name, so both queries must keep the same columns and
 * aliases.
 */
#include "store/page_summary.h"

#include "store/chunked.h"
#include "store/sql_session.h"
#include "store/store_context.h"

namespace vellumo {
namespace {

constexpr const char* kByUid =
    "SELECT uid, kind, title, collection_uid, trashed_at IS NOT NULL AS trashed FROM pages WHERE uid = ?";
constexpr const char* kByUids =
    "SELECT uid, kind, title, collection_uid, trashed_at IS NOT NULL AS trashed FROM pages WHERE uid IN (";

PageSummary read(const SqlRow& row) {
  return {row.text("uid"), row.text("kind"), row.text("title"), row.optionalText("collection_uid"),
          row.integer("trashed") != 0};
}

}  // namespace

std::optional<PageSummary> PageSummary::byUid(SqlSession& session, const std::string& uid) {
  const SqlRows rows = session.select(kByUid, {uid});
  if (rows.empty()) return std::nullopt;
  return read(rows.front());
}

// Duplicates are dropped before slicing, so a, b, a binds two values. The map is ordered by uid,
// not by the order asked for.
std::map<std::string, PageSummary> PageSummary::byUids(SqlSession& session, const std::vector<std::string>& uids) {
  const std::vector<std::string> distinct = distinctUids(uids);
  std::map<std::string, PageSummary> pages;
  for (const auto slice : chunked(distinct)) {
    for (const SqlRow& row : session.select(kByUids + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()))) {
      PageSummary page = read(row);
      // The key is copied out before the page is moved, so it never depends on a moved-from
      // summary.
      std::string uid = page.uid;
      pages.emplace(std::move(uid), std::move(page));
    }
  }
  return pages;
}

}  // namespace vellumo

/*
 * Counts a page's backlinks by distinct source page: three linking blocks on one page insert the
 * same uid and count once.
 */
#include "store/pages/linking_pages.h"

#include <set>

#include "store/write/link_queries.h"

namespace vellumo {

std::int64_t LinkingPages::count(SqlSession& session, const std::string& pageUid) {
  std::set<std::string> sources;
  for (const Backlink& link : LinkQueries::backlinksOf(session, pageUid)) sources.insert(link.sourcePageUid);
  return static_cast<std::int64_t>(sources.size());
}

}  // namespace vellumo

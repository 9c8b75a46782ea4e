/*
 * Collects a page and its descendants by reading the page, then the uids below it, then those
 * pages in bulk.
 */
#include "store/pages/subtree_marks.h"

#include <algorithm>

#include "store/pages/page_repository.h"

namespace vellumo {

std::vector<Page> pageWithSubtree(SqlSession& session, const PageRepository& pages, const std::string& uid) {
  const std::optional<Page> page = pages.byUid(session, uid);
  if (!page) return {};
  std::vector<std::string> uids = pages.subtreeOf(session, uid);
  // Left in, the page would be loaded again and stand twice in the result.
  std::erase(uids, uid);  // present when the page lies on a parent cycle
  std::vector<Page> result{*page};
  std::vector<Page> descendants = pages.byUids(session, uids);
  result.insert(result.end(), std::make_move_iterator(descendants.begin()), std::make_move_iterator(descendants.end()));
  return result;
}

}  // namespace vellumo

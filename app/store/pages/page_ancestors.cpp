/*
 * Climbs from a page towards its root with one lookup per parent, then reverses the chain.
 */
#include "store/pages/page_ancestors.h"

#include <algorithm>
#include <unordered_set>

#include "store/pages/page_store.h"

namespace vellumo {

std::vector<Page> PageAncestors::call(SqlSession& session, const Page& page) {
  std::vector<Page> chain;  // nearest parent first
  // Starting with the page's own uid ends a cycle before the page repeats: if A and B are each
  // other's parent, A gets only B.
  std::unordered_set<std::string> visited{page.uid};
  std::optional<std::string> next = page.parentUid;
  while (next && visited.insert(*next).second) {
    std::optional<Page> parent = PageStore::pageByUid(session, *next);
    if (!parent) break;
    next = parent->parentUid;
    chain.push_back(std::move(*parent));
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace vellumo

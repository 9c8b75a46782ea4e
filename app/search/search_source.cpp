/*
 * Passes searches on to SearchPages and runs each other read as a single database job. These
 * functions return the task without being coroutines themselves, so each job's lambda holds its
 * arguments by value and can run after they have returned. Pages and their ancestor titles are
 * read in the same job.
 */
#include "search/search_source.h"

#include <map>

#include "search/search_pages.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_store.h"
#include "store/write/store_context.h"

namespace vellumo {

namespace {

// Reads the ancestors once for each page and keeps the order of `pages`.
std::vector<PageWithPath> withPaths(SqlSession& session, std::vector<Page> pages) {
  std::vector<PageWithPath> out;
  out.reserve(pages.size());
  for (Page& page : pages) {
    std::vector<std::string> path;
    for (const Page& ancestor : PageAncestors::call(session, page)) path.push_back(ancestor.title);
    out.emplace_back(std::move(page), std::move(path));
  }
  return out;
}

}  // namespace

QCoro::Task<SearchPage> StoreSearchSource::page(QString query, SearchFilters filters, int offset) {
  return pages_.page(std::move(query), std::move(filters), offset);
}

QCoro::Task<std::vector<PageWithPath>> StoreSearchSource::pagesWithPaths(std::vector<std::string> uids) {
  return context_.database().run([uids = std::move(uids)](SqlSession& s) {
    std::map<std::string, Page> found;
    for (Page& page : PageStore::pagesByUids(s, uids)) {
      // Copied before the page is moved from, so the key keeps its text.
      std::string uid = page.uid;
      found.emplace(std::move(uid), std::move(page));
    }
    std::vector<Page> ordered;
    for (const std::string& uid : uids) {
      const auto it = found.find(uid);
      // Copied, not moved, since a uid may come twice: a, x, a without a page for x gives a, a.
      if (it != found.end()) ordered.push_back(it->second);
    }
    return withPaths(s, std::move(ordered));
  });
}

QCoro::Task<std::vector<PageWithPath>> StoreSearchSource::recentlyVisited(int limit) {
  return context_.database().run(
      [limit](SqlSession& s) { return withPaths(s, RecentPages::recentlyVisited(s, limit)); });
}

QCoro::Task<std::vector<Page>> StoreSearchSource::liveCollections() {
  return context_.database().run([](SqlSession& s) { return LivePages::liveCollections(s); });
}

}  // namespace vellumo

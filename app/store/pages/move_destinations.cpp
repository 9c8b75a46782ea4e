/*
 * Answers the move dialog's reads, each as one closure handed to the database that owns its
 * arguments and refers to no member of this object. Page lookups go through PageStore and paths
 * through PageAncestors, with everything one answer holds read in a single session.
 */
#include "store/pages/move_destinations.h"

#include <unordered_map>

#include "store/engine/app_database.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_store.h"

namespace vellumo {

QCoro::Task<std::vector<std::string>> MoveDestinations::subtreeOf(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::subtreeUids(session, uid); });
}

QCoro::Task<std::optional<Page>> MoveDestinations::page(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::pageByUid(session, uid); });
}

QCoro::Task<std::optional<MoveLevel>> MoveDestinations::level(std::optional<std::string> uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) -> std::optional<MoveLevel> {
    MoveLevel level;
    PageTreeQuery query;
    // Without a uid the query keeps its default parentUids, and page and breadcrumb stay empty. An
    // unknown uid ends the read before any children are loaded.
    if (uid) {
      level.page = PageStore::pageByUid(session, *uid);
      if (!level.page) return std::nullopt;
      level.breadcrumb = PageAncestors::call(session, *level.page);
      query.parentUids = {*uid};
    }
    level.children = query.load(session);
    return level;
  });
}

QCoro::Task<std::vector<DestinationWithPath>> MoveDestinations::withPaths(std::vector<std::string> uids) {
  return database_.run([uids = std::move(uids)](SqlSession& session) {
    std::unordered_map<std::string, Page> found;
    for (Page& page : PageStore::pagesByUids(session, uids)) {
      // The uid is copied out first, since moving the page takes its uid along.
      std::string key = page.uid;
      found.emplace(std::move(key), std::move(page));
    }
    std::vector<DestinationWithPath> pages;
    // Walking the requested uids and not the map keeps the caller's order: a, x, b with x unknown
    // gives a, b, and a uid given twice appears twice.
    for (const std::string& uid : uids) {
      const auto at = found.find(uid);
      if (at == found.end()) continue;
      DestinationWithPath item{.page = at->second, .path = {}};
      for (const Page& ancestor : PageAncestors::call(session, at->second)) item.path.push_back(ancestor.title);
      pages.push_back(std::move(item));
    }
    return pages;
  });
}

}  // namespace vellumo

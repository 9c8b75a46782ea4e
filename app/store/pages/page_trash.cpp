/*
 * Trashing and restoring both read the pages first, build changed copies in memory and write them
 * with one saveAll inside a labelled unit of work. The members of a group are tied together by the
 * root uid written on each of them, and restoring finds them by that uid alone.
 */
#include "store/pages/page_trash.h"

#include "platform/clock.h"
#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_store.h"
#include "store/sort_key/sort_key.h"
#include "store/pages/subtree_marks.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<std::string> PageTrash::moveToTrash(std::string uid) {
  return unitOfWork_.runLabelled(page_labels::kTrash, [this, uid = std::move(uid)](SqlSession& session) {
    const Page::Time now = pages_.clock().now();
    std::vector<Page> marked;
    for (const Page& p : pageWithSubtree(session, pages_, uid)) {
      // Skipping pages already in the trash keeps their older root, so restoring this group later
      // does not bring them back.
      if (!p.isTrashed()) marked.push_back(p.copyWith({.trashedAt = Set<Page::Time>(now), .trashRootUid = Set(uid)}));
    }
    pages_.saveAll(session, marked);
    return uid;
  });
}

QCoro::Task<RestoredPage> PageTrash::call(std::string rootUid) {
  return unitOfWork_.runLabelled(page_labels::kTrash, [this, rootUid = std::move(rootUid)](SqlSession& session) {
    std::vector<Page> restored;
    std::optional<std::size_t> rootIndex;
    for (const Page& p : pages_.trashGroup(session, rootUid)) {
      Page member =
          p.copyWith({.trashedAt = Set<Page::Time>(std::nullopt), .trashRootUid = Set<std::string>(std::nullopt)});
      if (member.uid == rootUid) {
        rootIndex = restored.size();
        if (member.parentUid && !member.isEntry()) {
          const std::optional<Page> parent = pages_.byUid(session, *member.parentUid);
          // Nothing is saved until the loop ends, so a parent that is being restored in this same
          // call still reads as trashed here; its matching root tells it apart from one that stays
          // behind.
          if (!parent || (parent->isTrashed() && parent->trashRootUid != rootUid)) {
            const std::string key = SortKey::between(PageStore::maxSiblingSortKey(session, std::nullopt), std::nullopt);
            member = member.copyWith({.sortKey = key, .parentUid = Set<std::string>(std::nullopt)});
          }
        }
      }
      restored.push_back(std::move(member));
    }
    // The index noted in the loop is applied to this result, so saveAll must answer the pages in
    // the order they were given.
    const std::vector<Page> stored = pages_.saveAll(session, restored);
    RestoredPage root;
    if (rootIndex) root = stored[*rootIndex];
    return root;
  });
}

}  // namespace vellumo

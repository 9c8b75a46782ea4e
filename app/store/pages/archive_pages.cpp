/*
 * Archives and unarchives pages by building changed copies and saving them together inside one
 * labelled unit. The root uid ties the two operations together: archive() stamps it on the pages
 * it marks, and unarchive() finds the group by it.
 */
#include "store/pages/archive_pages.h"

#include "platform/clock.h"
#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/pages/subtree_marks.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<void> ArchivePages::archive(std::string uid) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, uid = std::move(uid)](SqlSession& session) {
    const Page::Time now = pages_.clock().now();
    std::vector<Page> marked;
    for (const Page& p : pageWithSubtree(session, pages_, uid)) {
      // If child C was archived earlier on its own, archiving its parent P skips C, and
      // unarchiving P later leaves C archived.
      if (!p.isArchived()) marked.push_back(p.copyWith({.archivedAt = Set<Page::Time>(now), .archiveRootUid = Set(uid)}));
    }
    pages_.saveAll(session, marked);
  });
}

QCoro::Task<void> ArchivePages::unarchive(std::string rootUid) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, rootUid = std::move(rootUid)](SqlSession& session) {
    std::vector<Page> cleared;
    for (const Page& p : pages_.archiveGroup(session, rootUid)) {
      // The empty values are wrapped in Set to ask for clearing the fields.
      cleared.push_back(p.copyWith({.archivedAt = Set<Page::Time>(std::nullopt),
                                    .archiveRootUid = Set<std::string>(std::nullopt)}));
    }
    pages_.saveAll(session, cleared);
  });
}

}  // namespace vellumo

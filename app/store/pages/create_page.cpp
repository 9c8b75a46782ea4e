/*
 * Creates a plain page: call opens the unit of work, while write does the work and can also join a
 * unit the caller already has open.
 */
#include "store/pages/create_page.h"

#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_title.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> CreatePage::call(std::optional<std::string> parentUid, std::string title) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, parentUid = std::move(parentUid),
                                                       title = std::move(title)](SqlSession& session) {
    return write(session, parentUid, title);
  });
}

Page CreatePage::write(SqlSession& session, const std::optional<std::string>& parentUid,
                       const std::string& title) const {
  std::optional<Page> parent;
  if (parentUid) {
    parent = pages_.byUid(session, *parentUid);
    if (!parent || parent->isTrashed()) throw PageOpException(PageOpException::kParentMissing);
  }
  NewPage spec{.kind = PageKind::page, .title = PageTitle::normalize(title), .parentUid = parentUid};
  // collectionUid is set only when the direct parent is a collection, not when one sits higher up.
  if (parent && parent->isCollection()) spec.collectionUid = parent->uid;
  Page page = pages_.create(session, spec);
  // The parent's own root is copied, not the parent's uid: under P, archived as part of R's group,
  // the new page gets R as root and P's archive time.
  if (parent && parent->isArchived()) {
    page = pages_.save(session, page.copyWith({.archivedAt = parent->archivedAt,
                                               .archiveRootUid = parent->archiveRootUid}));
  }
  return page;
}

}  // namespace vellumo
